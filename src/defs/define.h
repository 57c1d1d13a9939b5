// Section Define of the settings file: display, colours, checks, pitches, tool kinds,
// keys and view. ini_read_settings reads it in two runs (define_read_first after
// section Optimize, define_read_second after section ExecSelf); the check dialogs call
// cfg_update_check_flag whenever they change a check.
#pragma once

#include <cstdint>

// Reading the section (from the settings file g_ini_path).
// LIGHT VECTOR .. TOOL DIALOG ZOOM RATE, the colours, alphas, work, pitch, tool kind,
// check and run keys; MAX MAGAZINE sizes the tool table here.
void define_read_first();
// ANGLE-A .. STL MATRIX.
void define_read_second();

// Colour keys of section Define, parsed by the settings-file rule (defs/colors.h).
void ini_get_color(const char* key, const char* def, uint32_t* color);
void ini_get_color_flags(const char* key, const char* def, uint32_t* color, uint8_t* shown,
                         uint8_t* flag2);

// Recomputes g_any_check_on from g_check_switches: 1 when any check is at its stopping
// level (INTERFERENCE 2, ARBOR CHECK 4, HEIGHT CHECK 3, CHIP-W CHECK 3, a pair 2,
// SPINDLE CHECK 2), else 0.
void cfg_update_check_flag();

// The two light angles (degrees) of a light vector, which is normalised in place.
void define_light_angles(double v[3], double angles[2]);
