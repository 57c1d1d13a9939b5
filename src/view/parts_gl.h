// Machine part lists of the 3D view: the basic models (list 3), the head parts (11 to 19), the
// table parts (21 to 26) and the vices (27). A part is the STL file the machine definition names
// for it, drawn at its model offset in its part colour; some parts have a built-in shape when no
// file is named (the head box, the head rotary cylinders, the rotary table shapes). Names and
// offsets come from defs/mach_model.h, sizes from the machine definition and the current tool.
#pragma once

#include "defs/view_hooks.h"
#include "defs/stl.h"

#include <cstdint>

// Edge of the built-in table shapes, millimetres.
extern double g_builtin_table_size;

void gl_build_list_03();
void gl_build_list_27();
void gl_build_lists_11_17();
void gl_build_list_18();
void gl_build_list_19();
void gl_build_lists_21_24();
void gl_build_list_25();
void gl_build_list_26();

// Frame: list 3 when requested; lists 11 to 27 when requested.
void gl_update_part_lists_basic();
void gl_update_part_lists();

// A part model file drawn straight from the file: each facet a GL_POLYGON with its normal and its
// vertices divided by g_view_scale, with the current GL state (inside a display-list build, with
// the context current).
void stl_draw_file(StlType type, const char* path, const double offset[3]);
