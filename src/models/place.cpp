/*
 * Keeps the placement of a work model and carries imported points and normals into that model's
 * coordinates. The placement can be read from a text file, is checked for an inverse and can be
 * dumped again. For an import, stl_import_xform_set derives the inverse placement into a global
 * that the point and normal converters then read, so it must run before them and again after the
 * placement changes. Scaling and mirroring are a separate step driven by the global read options.
 */
#include "models/place.h"

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "kin/kin_display.h"
#include "plat/file.h"
#include "plat/textio.h"
#include "geom/geom.h"
#include "work/work.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

StlImportXform g_stl_import_xform = {0, 0, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
StlReadOptions g_stl_read_options = {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
int32_t g_work_coord_mode;

namespace {

bool is_identity(const double m[9])
{
    return m[0] == 1.0 && m[4] == 1.0 && m[8] == 1.0 && m[1] == 0.0 && m[2] == 0.0 && m[3] == 0.0 &&
           m[5] == 0.0 && m[6] == 0.0 && m[7] == 0.0;
}

bool same_values(const double* a, const double* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

void refresh_inverse(WorkModel* w)
{
    geom_mat3_invert(w->orient, w->inv_orient);
    for (int i = 0; i < 3; ++i)
        w->neg_origin[i] = -w->origin[i];
}

} // namespace

// Each call under rotary type 2 or 3 multiplies the turn into the stored orientation and replaces
// the origin, so a second call turns the work again.
void work_update_placement(WorkModel* w)
{
    if (g_rot_type == 2 || g_rot_type == 3) {
        // The same turn as the table's: rotation rows and origin point of the rotary angles.
        const double pos[5] = {w->origin[0], w->origin[1], w->origin[2], g_work_offset[3], g_work_offset[4]};
        double point[3], turn[9], marks[9];
        kin_rotary_matrix(pos, point, turn, 1.0, marks);
        double orient[9];
        geom_mat3_mul(w->orient, turn, orient);
        std::memcpy(w->orient, orient, sizeof orient);
        std::memcpy(w->origin, point, sizeof point);
    }
    refresh_inverse(w);
}

// The matrix is tested after cleaning, so one that only cleaning makes singular is refused too. An
// infinite or NaN element marks a missing inverse.
bool work_orientation_invertible(const double orient[9])
{
    double placement[12] = {};
    std::memcpy(placement, orient, 9 * sizeof(double));
    double cleaned[12], inverse[9];
    work_clean_placement(placement, cleaned);
    geom_mat3_invert(cleaned, inverse);
    for (double v : inverse)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Returns 0 when no name is set or the file does not open, 1 when read, and -1 after logging bad
// content. The placement is written only on 1.
int work_read_place_matrix(double placement[12])
{
    const char* name = g_settings.stl_matrix;
    if (!name[0])
        return 0;
    FILE* f = plat_fopen(name, "r");
    if (!f)
        return 0;
    double v[12];
    int n = 0;
    char line[SETTINGS_STL_MATRIX_SIZE];
    bool split = false;
    while (n < 12 && plat_read_line(f, line, sizeof line, &split)) {
        v[n] = std::atof(line);
        // Leaving before the count goes up makes a bad line fail the check below: a NaN on the
        // fifth line leaves n at 4.
        if (split || !std::isfinite(v[n]))
            break;
        ++n;
    }
    std::fclose(f);
    if (n < 12 || !work_orientation_invertible(v)) {
        char text[320];
        std::snprintf(text, sizeof text,
                      lang_text("STL MATRIX %s: twelve numbers of an invertible placement expected",
                                "STL MATRIX %s: 逆行列のある配置の数値12個が必要です"),
                      name);
        log_entry(text);
        return -1;
    }
    std::memcpy(placement, v, sizeof v);
    return 1;
}

bool work_dump_place_matrix(const double placement[12])
{
    if (!g_settings.check_matrix)
        return true;
    FILE* f = plat_fopen("matrix.txt", "w");
    if (!f)
        return false;
    bool ok = true;
    for (int i = 0; i < 12; ++i)
        ok = std::fprintf(f, "%f\n", placement[i]) > 0 && ok;
    // The close comes first so that it happens even after a failed write, and its result reveals
    // errors in flushing buffered output.
    return std::fclose(f) == 0 && ok;
}

void stl_import_xform_reset()
{
    g_stl_import_xform.active = 0;
    g_stl_import_xform.has_offset = 0;
    g_stl_import_xform.has_rotation = 0;
    g_stl_import_xform.differs = 0;
}

void stl_import_xform_set(const WorkModel* w)
{
    StlImportXform& x = g_stl_import_xform;
    x.active = 1, x.differs = 1;
    x.has_offset = 0, x.has_rotation = 0;
    const bool work_coords = g_settings.import_coordinate == 1;
    // File coordinates already equal the model's here, as placing a point and undoing the same
    // placement cancel out. The comparison is exact.
    if (work_coords && same_values(w->orient, g_work_place_matrix, 9) &&
        same_values(w->origin, g_work_place_offset, 3)) {
        x.differs = 0;
        return;
    }
    if (is_identity(w->orient)) {
        // Stored even without a rotation, because the normal conversion multiplies by this matrix
        // without checking has_rotation.
        std::memcpy(x.matrix, w->orient, sizeof x.matrix);
    } else {
        x.has_rotation = 1;
        geom_mat3_invert(w->orient, x.matrix);
    }
    if (w->origin[0] == 0.0 && w->origin[1] == 0.0 && w->origin[2] == 0.0) {
        x.offset[0] = x.offset[1] = x.offset[2] = 0.0;
        // With work coordinates the flag stays 1, since the global work placement still has to be
        // applied to each point.
        if (!x.has_rotation && !work_coords)
            x.differs = 0;
        return;
    }
    x.has_offset = 1;
    for (int i = 0; i < 3; ++i)
        x.offset[i] = -w->origin[i];
}

void stl_import_point_to_work(double p[3])
{
    const StlImportXform& x = g_stl_import_xform;
    double q[3];
    if (g_settings.import_coordinate == 1) {
        if (g_work_place_rotated) {
            geom_mat3_mul_vec(g_work_place_matrix, p, q);
            std::memcpy(p, q, sizeof q);
        }
        vec_add(p, g_work_place_offset, p);
    }
    // The offset goes before the rotation because this undoes a placement that rotates first.
    // Without rotations, a work offset of 10 and an origin of 4 take 1 to 11, then to 7.
    if (x.has_offset)
        vec_add(p, x.offset, p);
    if (x.has_rotation) {
        geom_mat3_mul_vec(x.matrix, p, q);
        std::memcpy(p, q, sizeof q);
    }
}

// Normals are directions, so both offsets are left out.
void stl_import_normal_to_work(double n[3])
{
    double q[3];
    if (g_settings.import_coordinate == 1 && g_work_place_rotated) {
        geom_mat3_mul_vec(g_work_place_matrix, n, q);
        std::memcpy(n, q, sizeof q);
    }
    geom_mat3_mul_vec(g_stl_import_xform.matrix, n, q);
    std::memcpy(n, q, sizeof q);
}

bool stl_import_scale_mirror_any()
{
    const StlReadOptions& o = g_stl_read_options;
    for (int i = 0; i < 3; ++i)
        if (o.scale_on[i] || o.mirror_on[i])
            return true;
    return false;
}

void stl_import_scale_mirror_point(double p[3])
{
    const StlReadOptions& o = g_stl_read_options;
    for (int i = 0; i < 3; ++i)
        if (o.scale_on[i])
            p[i] = (p[i] - o.scale_centre[i]) * o.scale[i] + o.scale_centre[i];
    // Mirroring follows scaling, and the order matters: with centre 10, factor 2 and mirror plane
    // 0, 12 becomes 14, then -14.
    for (int i = 0; i < 3; ++i)
        if (o.mirror_on[i])
            p[i] = 2.0 * o.mirror_plane[i] - p[i];
}

void stl_import_scale_mirror_normal(double n[3])
{
    const StlReadOptions& o = g_stl_read_options;
    const bool uniform = o.scale_on[0] && o.scale_on[1] && o.scale_on[2] && o.scale[0] == o.scale[1] &&
                         o.scale[1] == o.scale[2];
    // True for any scaling other than equal factors on all three axes. Such scaling can tilt a
    // normal, so it is zeroed rather than kept wrong.
    if ((o.scale_on[0] && !uniform) || (!o.scale_on[0] && (o.scale_on[1] || o.scale_on[2]))) {
        n[0] = n[1] = n[2] = 0.0;
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (o.mirror_on[i])
            n[i] = -n[i];
}
