/*
 * Turns triangles into STL records, as text or as 50-byte binary, and frames a whole file around
 * them. stl_write_work writes the head, hands its StlExport to mesh_build and then adds the
 * closing line or the triangle count. A triangle is transformed, tested for collapse and given a
 * normal; write_record then formats it and put sends the bytes to memory or to the file. The
 * failed flag in StlExport links these steps: once it is set, later records are refused.
 */
#include "models/stl_write.h"

#include "models/mesh.h"
#include "defs/stl.h"
#include "geom/geom.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace {

// The origin is taken off before the matrix is applied, so the turn is about that origin. With
// origin (10, 0, 0) the point (12, 5, 0) becomes (2, 5, 0) and is then rotated. in and out must
// not overlap, because of memcpy.
void transform_point(const StlExportXform& x, const double in[3], double out[3])
{
    if (!x.apply) {
        std::memcpy(out, in, 3 * sizeof(double));
        return;
    }
    double rel[3];
    vec_sub(in, x.origin, rel);
    if (x.rotate)
        geom_mat3_mul_vec(x.matrix, rel, out);
    else
        std::memcpy(out, rel, sizeof rel);
}

// 32-bit little-endian (or, in mode 2, byte-reversed) field.
void put_field(uint8_t* p, uint32_t v, int mode)
{
    if (mode == STL_EXPORT_SWAPPED)
        stl_swap32(&v, 1);
    // The shifts put the low byte first on any host: 0x01020304 goes out as 04 03 02 01, and as 01
    // 02 03 04 when it was swapped beforehand.
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

// Appends bytes to the export's memory or writes them to its file.
bool put(StlExport* ex, const void* bytes, size_t n)
{
    if (!ex->memory)
        return std::fwrite(bytes, 1, n, ex->file) == n;
    // Running out of memory is reported like a short write, so the callers latch it in failed.
    try {
        ex->memory->append((const char*)bytes, n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// One line of text with three numbers in the format's "%f".
bool put_line(StlExport* ex, const char* format, double a, double b, double c)
{
    char line[128];
    const int n = std::snprintf(line, sizeof line, format, a, b, c);
    if (n < 0)
        return false;
    // snprintf returns the length without the terminator, so a line of exactly 128 characters has
    // been cut and takes the longer path.
    if ((size_t)n < sizeof line)
        return put(ex, line, (size_t)n);
    // Numbers of hundreds of digits.
    std::string longer((size_t)n + 1, '\0');
    std::snprintf(longer.data(), longer.size(), format, a, b, c);
    return put(ex, longer.data(), (size_t)n);
}

// One record from already transformed values.
bool write_record(StlExport* ex, const double n[3], const double* const v[3])
{
    if (ex->failed)
        return false;
    if (ex->mode == STL_EXPORT_ASCII) {
        static const char loop[] = "    outer loop\n";
        static const char end[] = "    endloop\n  endfacet\n";
        bool ok = put_line(ex, "  facet normal %f %f %f\n", n[0], n[1], n[2]) &&
                  put(ex, loop, sizeof loop - 1);
        for (int k = 0; k < 3 && ok; ++k)
            ok = put_line(ex, "      vertex %f %f %f\n", v[k][0], v[k][1], v[k][2]);
        ok = ok && put(ex, end, sizeof end - 1);
        ex->failed = !ok;
        return ok;
    }
    // 12 bytes of normal, 36 of vertices and 2 of attribute; y of the third vertex (k 2, q 1)
    // lands at 12 + 24 + 4 = 40.
    uint8_t rec[50];
    for (int q = 0; q < 3; ++q)
        put_field(rec + 4 * q, std::bit_cast<uint32_t>((float)n[q]), ex->mode);
    for (int k = 0; k < 3; ++k)
        for (int q = 0; q < 3; ++q)
            put_field(rec + 12 + 12 * k + 4 * q, std::bit_cast<uint32_t>((float)v[k][q]), ex->mode);
    rec[48] = rec[49] = 0;
    ex->failed = !put(ex, rec, sizeof rec);
    return !ex->failed;
}

// Different doubles can fall together once narrowed to the stored width: 16777216 and 16777217
// give the same float.
bool same_as_floats(const double a[3], const double b[3])
{
    return (float)a[0] == (float)b[0] && (float)a[1] == (float)b[1] && (float)a[2] == (float)b[2];
}

} // namespace

void stl_export_set_xform(StlExport* ex, int relocate, int rotate, const double matrix[9], const double origin[3])
{
    StlExportXform& x = ex->xform;
    x = StlExportXform{};
    x.apply = relocate ? 1 : 0;
    // The matrix is copied even with rotate off, so a nonzero origin also needs nine readable
    // doubles in matrix.
    if (relocate && (origin[0] != 0.0 || origin[1] != 0.0 || origin[2] != 0.0 || rotate)) {
        x.rotate = rotate ? 1 : 0;
        std::memcpy(x.origin, origin, sizeof x.origin);
        std::memcpy(x.matrix, matrix, sizeof x.matrix);
    } else {
        x.apply = 0;
    }
}

bool stl_write_facet(StlExport* ex, const double normal[3], const double p1[3], const double p2[3], const double p3[3])
{
    double v[3][3], n[3];
    transform_point(ex->xform, p1, v[0]);
    transform_point(ex->xform, p2, v[1]);
    transform_point(ex->xform, p3, v[2]);
    // A normal is a direction: it is turned, but the origin is not taken off it.
    if (ex->xform.apply && ex->xform.rotate)
        geom_mat3_mul_vec(ex->xform.matrix, normal, n);
    else
        std::memcpy(n, normal, sizeof n);
    const double* vp[3] = {v[0], v[1], v[2]};
    return write_record(ex, n, vp);
}

bool stl_write_triangle(StlExport* ex, int* count, const double p1[3], const double p2[3], const double p3[3])
{
    if (ex->failed)
        return false;
    double v[3][3];
    transform_point(ex->xform, p1, v[0]);
    transform_point(ex->xform, p2, v[1]);
    transform_point(ex->xform, p3, v[2]);
    // A collapsed triangle is skipped, not failed: the result is true and *count stays as it was.
    if (same_as_floats(v[0], v[1]) || same_as_floats(v[1], v[2]) || same_as_floats(v[0], v[2]))
        return true;
    double e1[3], e2[3], n[3];
    vec_sub(v[1], v[0], e1);
    vec_sub(v[2], v[0], e2);
    vec_cross(e1, e2, n);
    double len = vec_length(n);
    // Distinct points on one line still give a zero cross product, which must not become the
    // divisor below.
    if (len == 0.0)
        return true;
    for (double& c : n)
        c = c / len + 0.0;  // no "-0.000000" in the text form
    const double* vp[3] = {v[0], v[1], v[2]};
    if (!write_record(ex, n, vp))
        return false;
    ++*count;
    return true;
}

// The bytes pass through unchanged, so the records must have been made in this export's mode. No
// triangle count is updated here.
bool stl_write_gathered(StlExport* ex, const std::string& records)
{
    if (ex->failed)
        return false;
    ex->failed = !put(ex, records.data(), records.size());
    return !ex->failed;
}

bool stl_write_work(FILE* f, const WorkModel* work, int mode, int relocate, int rotate, const double matrix[9],
                    const double origin[3])
{
    StlExport ex{f, mode == STL_EXPORT_BINARY || mode == STL_EXPORT_SWAPPED ? mode : STL_EXPORT_ASCII, {}, false};
    stl_export_set_xform(&ex, relocate, rotate, matrix, origin);
    if (ex.mode == STL_EXPORT_ASCII) {
        if (std::fputs("solid\n", f) < 0)
            return false;
    } else {
        uint8_t head[84];
        std::memset(head, ' ', 80);
        // The count stays zero until the mesh is done, because the number of triangles kept is
        // known only then.
        std::memset(head + 80, 0, 4);
        if (std::fwrite(head, 1, sizeof head, f) != sizeof head)
            return false;
    }
    int word = MESH_WORD_STL;
    if (!mesh_build(work, &word, nullptr, &ex, 0, nullptr) || ex.failed)
        return false;
    if (ex.mode == STL_EXPORT_ASCII)
        return std::fputs("endsolid\n", f) >= 0;
    uint8_t count[4];
    put_field(count, (uint32_t)word, ex.mode);
    // Needs a seekable file, and leaves the position at byte 84 rather than at the end.
    return std::fseek(f, 80, SEEK_SET) == 0 && std::fwrite(count, 1, 4, f) == 4;
}
