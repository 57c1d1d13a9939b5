// STL writing: the work's surface (models/mesh.h) as ASCII, binary little-endian or binary with
// every 32-bit field byte-swapped. zev_write (models/zev.h) opens the file for a name ending
// ".STL" and calls stl_write_work; the mesh walk hands each triangle to stl_write_triangle.
//
// ASCII: "solid\n", per triangle "  facet normal %f %f %f\n", "    outer loop\n", three
// "      vertex %f %f %f\n", "    endloop\n", "  endfacet\n", then "endsolid\n" (LF only).
// Binary: 80 blanks, a u32 triangle count, then 50 bytes per triangle (normal and three vertices
// as 32-bit floats, a zero 16-bit attribute); mode 2 reverses the bytes of the count and of
// every float.
//
// The export state lives in one StlExport record per save, so that saves on different threads
// (a run's snapshot and a script's save) never share it. The mesh of a large work is built in
// pieces on several threads: each piece writes its records into memory through an export of its
// own, and the pieces are written to the file in order (stl_write_gathered).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct WorkModel;

enum { STL_EXPORT_ASCII = 0, STL_EXPORT_BINARY = 1, STL_EXPORT_SWAPPED = 2 };

// The export transform applied to every vertex: vertex - origin, then matrix x that when rotate
// is set (normals are turned by the matrix too).
struct StlExportXform {
    int apply;
    int rotate;
    double origin[3];
    double matrix[9];
};

struct StlExport {
    FILE* file;
    int mode;              // STL_EXPORT_*
    StlExportXform xform;
    bool failed;           // a write failed; nothing more is written
    std::string* memory = nullptr;  // set: records are appended here instead of to the file
};

// Sets the transform from a save's arguments: nothing with relocate off, or with a zero origin
// and rotate off; else the origin, and the matrix when rotate is on.
void stl_export_set_xform(StlExport* ex, int relocate, int rotate, const double matrix[9],
                          const double origin[3]);

// Writes one triangle with the given normal (turned with the transform). Not counted. False
// once a write has failed.
bool stl_write_facet(StlExport* ex, const double normal[3], const double p1[3], const double p2[3],
                     const double p3[3]);
// Transforms the triangle, computes its unit normal and writes it, adding 1 to *count, unless
// two of its vertices are equal as 32-bit floats or the normal has no length (then nothing is
// written or counted). False once a write has failed.
bool stl_write_triangle(StlExport* ex, int* count, const double p1[3], const double p2[3],
                        const double p3[3]);

// Writes records gathered by another export into memory. False once a write has failed.
bool stl_write_gathered(StlExport* ex, const std::string& records);

// Writes the whole STL file of the work into f: head, the mesh, and the count patched at byte
// 80 (binary) or "endsolid" (ASCII). False on a write error.
bool stl_write_work(FILE* f, const WorkModel* work, int mode, int relocate, int rotate,
                    const double matrix[9], const double origin[3]);
