// Work placement and the STL import transform. A work's placement (orientation and origin)
// carries its own grid frame into machine coordinates, world = orient^T p + origin, the
// convention of geom/geom.h. This module turns a placement with the rotary table, reads the
// twelve-number placement file of the STL stock ("STL MATRIX") and writes its dump
// ("matrix.txt"), and holds the transform that the STL casts (models/stl_cast.h) apply to
// every vertex and normal: into the work's grid frame, and the scale and mirror options of the
// STL read settings.
#pragma once

#include <cstdint>

struct WorkModel;

// The import transform: set from a work before a cast, reset after it.
struct StlImportXform {
    int32_t active;
    int32_t has_offset;
    int32_t has_rotation;
    int32_t differs;       // the work's placement differs from the current work placement
    double matrix[9];      // inverse of the work's orientation (identity when not rotated)
    double offset[3];      // the work's negated origin
};
extern StlImportXform g_stl_import_xform;

// The scale and mirror options of the STL read settings, per axis X, Y, Z.
struct StlReadOptions {
    int32_t scale_on[3];
    double scale[3];
    double scale_centre[3];
    int32_t mirror_on[3];
    double mirror_plane[3];
};
extern StlReadOptions g_stl_read_options;

// Stock files are placed in work (1) or machine (0) coordinates; the stock loader's choice, read
// by the stock readers.
extern int32_t g_work_coord_mode;

// Placement of a work.

// Turns the work's placement by the rotary angles of the active work offset on machines whose
// table turns (TABLE, MIX), then refreshes the inverse orientation and the negated origin (the
// only effect on other machines). Turns again on every call.
void work_update_placement(WorkModel* work);
// Whether the orientation (nine values, row order), read as a stock file's placement is read
// (work_clean_placement: values below 1e-9 become 0), can be inverted: its inverse is finite. A
// scale or a mirror can; an orientation of zeros, or one whose rows are dependent, would fold the
// stock onto a plane or a point. The matrix file of the STL stock and the stock files hold every
// orientation to this, so that what the program places it reads back.
bool work_orientation_invertible(const double orient[9]);
// Overwrites placement with the twelve numbers (one per line, placement order) of the file
// named by "STL MATRIX". 1 when read; 0 when the key is empty or the file does not open; -1
// when the file holds fewer than twelve numbers, a value that is not finite or an orientation
// that cannot be inverted (work_orientation_invertible; a run-log line says so). The placement changes only on 1.
int work_read_place_matrix(double placement[12]);
// Writes the twelve numbers to "matrix.txt" in the current folder ("%f" per line) when "CHECK
// MATRIX" is "YES". false when the file could not be written.
bool work_dump_place_matrix(const double placement[12]);

// Import transform.
void stl_import_xform_reset();
void stl_import_xform_set(const WorkModel* work);
// An STL point or normal into the work's grid frame. The coordinate mode is "IMPORT
// COORDINATE" (1: the STL is in work coordinates of the current work placement).
void stl_import_point_to_work(double p[3]);
void stl_import_normal_to_work(double n[3]);
// True when any scale or mirror switch is on.
bool stl_import_scale_mirror_any();
void stl_import_scale_mirror_point(double p[3]);
// A normal survives scaling only when all three axes scale by one factor; otherwise it becomes
// (0, 0, 0), to be recomputed from the vertices.
void stl_import_scale_mirror_normal(double n[3]);
