#include "sim/chk_arbor.h"

#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "geom/frustum.h"
#include "kin/kin_pose.h"
#include "kin/kin_rotary.h"
#include "nc/nc_state.h"
#include "sim/chk_scan.h"
#include "work/alarm_flags.h"

#include <algorithm>
#include <cmath>

namespace {

// The parts in the order they are tested; the pair settings and flags of each side follow the
// same order from PAIR_TOOL_VICE and PAIR_ARBOR_VICE.
enum Part { PART_VICE, PART_TABLE2, PART_TABLE1, PART_TABLE, PART_BASIC, PART_COUNT };
const int kPartCode[PART_COUNT] = {4, 7, 6, 5, 9};

enum Turn { TURN_NONE, TURN_A, TURN_B };
// Frames that can hold different posed points within one call.
enum Frame { FRAME_WORK, FRAME_TABLE1, FRAME_TABLE, FRAME_BASIC };

struct ToolFrame {
    Frame id;
    double origin[3];
    Turn corners_turn;
    Turn points_turn;
    double min[3];
    double max[3];
};

// A model that comes no nearer into the tool's solid than this only touches it.
constexpr double CONTACT_TOLERANCE = 1e-9;

// The rings from first to end - 1 as a solid of revolution: frustums between the rings, and a
// zone of a sphere, a torus or a spheroid along each arc of the outline, each less the contact
// tolerance. The lines between the rings meet the models' facets only where a facet crosses
// them; an edge of a model, or a face, that enters the solid between two columns of the rings,
// or between the chord of an arc and the arc, is met by the solid.
struct ToolSolid {
    int frame;          // the frame it is posed in, -1 none
    int cones, zones;
    GeomFrustum cone[TOOL_PROFILE_MAX];
    GeomZone zone[TOOL_PROFILE_MAX];
    double min[3], max[3];
};

struct ArborCall {
    int first, end, columns;
    const double* box_lo;
    const double* box_hi;
    const double (*corners)[3];
    const double* pos;
    const double* origin;
    int posed_frame;  // frame whose points g_profile_mesh_work holds, -1 none
    ToolSolid* solid;
};

void copy3(const double in[3], double out[3])
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

void turn(Turn how, const double in[3], double out[3])
{
    if (how == TURN_A)
        kin_rotate_part_a(in, out);
    else if (how == TURN_B)
        kin_rotate_part_b(in, out);
    else
        copy3(in, out);
}

void make_frame(const ArborCall& c, Part part, ToolFrame* f)
{
    double copy[5];
    for (int i = 0; i < 5; i++)
        copy[i] = c.pos[i];
    const int type = g_rot_type;
    Turn corners = TURN_A, points = TURN_A;
    Frame id = FRAME_WORK;
    if (part == PART_TABLE1 && type == 2) {
        id = FRAME_TABLE1;
        copy[4] = 0.0;
        corners = points = TURN_B;
    } else if (part == PART_TABLE && (type == 2 || type == 3)) {
        id = FRAME_TABLE;
        if (type == 2)
            copy[3] = 0.0;
        copy[4] = 0.0;
        corners = points = TURN_B;
    } else if (part == PART_BASIC) {
        id = FRAME_BASIC;
        for (int i = 0; i < 3; i++)
            if (g_machine_def.table_moves[i])
                copy[i] = 0.0;
        if (type == 1) {
            corners = TURN_B;
        } else if (type == 2 || type == 3) {
            if (type == 2)
                copy[3] = 0.0;
            copy[4] = 0.0;
            corners = points = TURN_B;
        }
    }
    if (copy[3] == 0.0 && copy[4] == 0.0)
        corners = points = TURN_NONE;
    f->id = id;
    f->corners_turn = corners;
    f->points_turn = points;
    if (id == FRAME_WORK) {
        copy3(c.origin, f->origin);
    } else {
        double axis[3];
        kin_tool_pose(copy, f->origin, axis);
    }
    if (corners == TURN_NONE) {
        for (int i = 0; i < 3; i++) {
            f->min[i] = c.box_lo[i] + f->origin[i];
            f->max[i] = c.box_hi[i] + f->origin[i];
        }
        return;
    }
    for (int i = 0; i < 3; i++) {
        f->min[i] = 1e12;
        f->max[i] = -1e12;
    }
    for (int k = 0; k < 8; k++) {
        double p[3];
        turn(corners, c.corners[k], p);
        for (int i = 0; i < 3; i++) {
            p[i] += f->origin[i];
            if (p[i] < f->min[i]) f->min[i] = p[i];
            if (p[i] > f->max[i]) f->max[i] = p[i];
        }
    }
}

void pose_points(ArborCall& c, const ToolFrame& f)
{
    if (c.posed_frame == f.id)
        return;
    for (int i = c.first; i < c.end; i++)
        for (int j = 0; j < c.columns; j++) {
            const int idx = i * c.columns + j;
            double* out = g_profile_mesh_work[idx];
            turn(f.points_turn, g_profile_mesh[idx], out);
            for (int k = 0; k < 3; k++)
                out[k] += f.origin[k];
        }
    c.posed_frame = f.id;
}

// The outline's arc from ring i to ring i + 1 (rings counted from the first), with its centre's
// height taken from the first ring's, when the rings' radii and heights are the outline's own.
bool ring_arc(int first, int i, const double radius[], const double height[], ToolProfileArc* arc)
{
    *arc = g_profile_arc[first + i];
    if (!(arc->ra > 0.0))
        return false;
    const double z0 = g_profile_z[first];
    for (int j = i; j <= i + 1; j++)
        if (std::fabs(radius[j] - g_profile_r[first + j]) > 1e-9 * (1.0 + radius[j]) ||
            std::fabs(height[j] - (g_profile_z[first + j] - z0)) > 1e-9 * (1.0 + std::fabs(height[j])))
            return false;
    arc->z -= z0;
    return true;
}

// Whether the piece between heights h0 < h1 of radii r0 and r1 lies within a frustum stacked
// before it.
bool inside_cones(const ToolSolid& s, double h0, double r0, double h1, double r1)
{
    auto within = [](const GeomFrustum& f, double h, double r) {
        return h >= f.h0 && h <= f.h1 && r <= f.r0 + f.k * (h - f.h0) + CONTACT_TOLERANCE;
    };
    for (int i = 0; i < s.cones; i++)
        if (within(s.cone[i], h0, r0) && within(s.cone[i], h1, r1))
            return true;
    return false;
}

// The rings' centres (the middle of each ring's first point and the one opposite) and radii,
// in the tool's own coordinates, stacked along the line from the first centre to the farthest
// and posed in frame f. An outline that turns back down its side within what is stacked below
// (a cutter set shorter than its flutes, whose side runs back down into the holder) adds
// nothing; one that turns back down anywhere else undercuts itself, is no stack, and gets none.
void pose_solid(ArborCall& c, const ToolFrame& f)
{
    ToolSolid& s = *c.solid;
    if (s.frame == f.id)
        return;
    s.frame = f.id;
    s.cones = s.zones = 0;
    if (c.columns % 2 != 0)
        return;
    const int count = c.end - c.first;
    double centre[TOOL_PROFILE_MAX][3], radius[TOOL_PROFILE_MAX], height[TOOL_PROFILE_MAX];
    for (int i = 0; i < count; i++) {
        const double* p = g_profile_mesh[(c.first + i) * c.columns];
        const double* q = g_profile_mesh[(c.first + i) * c.columns + c.columns / 2];
        double r2 = 0.0;
        for (int k = 0; k < 3; k++) {
            centre[i][k] = 0.5 * (p[k] + q[k]);
            r2 += (p[k] - centre[i][k]) * (p[k] - centre[i][k]);
        }
        radius[i] = std::sqrt(r2);
    }
    double axis[3], len2 = 0.0;
    for (int i = 1; i < count; i++) {
        double d[3], d2 = 0.0;
        for (int k = 0; k < 3; k++) {
            d[k] = centre[i][k] - centre[0][k];
            d2 += d[k] * d[k];
        }
        if (d2 > len2) {
            len2 = d2;
            copy3(d, axis);
        }
    }
    if (!(len2 > 0.0))
        return;
    for (double& a : axis)
        a /= std::sqrt(len2);
    for (int i = 0; i < count; i++) {
        height[i] = 0.0;
        for (int k = 0; k < 3; k++)
            height[i] += (centre[i][k] - centre[0][k]) * axis[k];
    }
    double at[3], along[3];
    turn(f.points_turn, centre[0], at);
    for (int k = 0; k < 3; k++)
        at[k] += f.origin[k];
    turn(f.points_turn, axis, along);
    double top_h = 0.0, top_r = 0.0;  // the top of the last frustum
    for (int i = 0; i + 1 < count; i++) {
        const double h0 = height[i], h1 = height[i + 1];
        if (!(std::fabs(h1 - h0) > CONTACT_TOLERANCE))
            continue;
        if (h1 < h0) {
            if (inside_cones(s, h1, radius[i + 1], h0, radius[i]))
                continue;
            s.cones = s.zones = 0;
            return;
        }
        ToolProfileArc arc;
        if (ring_arc(c.first, i, radius, height, &arc)) {
            // Runs along one arc make one zone.
            GeomZone* last = s.zones > 0 ? &s.zone[s.zones - 1] : nullptr;
            if (last && last->h1 == h0 && last->hc == arc.z && last->rc == arc.rho &&
                last->ra == arc.ra && last->ha == arc.za) {
                last->h1 = h1;
                continue;
            }
            GeomZone& z = s.zone[s.zones++];
            copy3(at, z.c);
            copy3(along, z.a);
            z.h0 = h0;
            z.h1 = h1;
            z.hc = arc.z;
            z.rc = arc.rho;
            z.ra = arc.ra;
            z.ha = arc.za;
            continue;
        }
        // Runs of one slope make one frustum (a cutter and its shank of one radius, say).
        const double k = (radius[i + 1] - radius[i]) / (h1 - h0);
        if (s.cones > 0 && top_h == h0 && top_r == radius[i] && s.cone[s.cones - 1].k == k) {
            s.cone[s.cones - 1].h1 = top_h = h1;
            top_r = radius[i + 1];
            continue;
        }
        GeomFrustum& g = s.cone[s.cones++];
        g = GeomFrustum{};
        copy3(at, g.c);
        copy3(along, g.a);
        g.h0 = h0;
        g.h1 = h1;
        g.r0 = radius[i];
        g.k = k;
        top_h = h1;
        top_r = radius[i + 1];
    }
    for (int k = 0; k < 3; k++) {
        s.min[k] = INFINITY;
        s.max[k] = -INFINITY;
    }
    auto widen = [&s](const double* lo, const double* hi) {
        for (int k = 0; k < 3; k++) {
            s.min[k] = std::fmin(s.min[k], lo[k]);
            s.max[k] = std::fmax(s.max[k], hi[k]);
        }
    };
    int n = 0;
    for (int i = 0; i < s.cones; i++)
        if (geom_frustum_shrink(&s.cone[i], CONTACT_TOLERANCE)) {
            widen(s.cone[i].box_min, s.cone[i].box_max);
            s.cone[n++] = s.cone[i];
        }
    s.cones = n;
    n = 0;
    for (int i = 0; i < s.zones; i++)
        if (geom_zone_shrink(&s.zone[i], CONTACT_TOLERANCE)) {
            widen(s.zone[i].box_min, s.zone[i].box_max);
            s.zone[n++] = s.zone[i];
        }
    s.zones = n;
}

// Whether a facet of the piece, its face or an edge, enters the tool's solid.
bool solid_hit(ArborCall& c, const ToolFrame& f, const MachineModel& piece)
{
    pose_solid(c, f);
    const ToolSolid& s = *c.solid;
    if (s.cones + s.zones == 0 || chk_boxes_disjoint(piece.box_min, piece.box_max, s.min, s.max))
        return false;
    for (int r = 0; r < piece.count; r++) {
        const StlFacetRec& rec = piece.records[r];
        if (rec.max[2] < s.min[2])
            break;
        if (chk_boxes_disjoint(rec.min, rec.max, s.min, s.max))
            continue;
        const double* tri = piece.facets[r].tri;
        for (int i = 0; i < s.cones; i++)
            if (!chk_boxes_disjoint(rec.min, rec.max, s.cone[i].box_min, s.cone[i].box_max) &&
                geom_frustum_meets_triangle(s.cone[i], tri))
                return true;
        for (int i = 0; i < s.zones; i++)
            if (!chk_boxes_disjoint(rec.min, rec.max, s.zone[i].box_min, s.zone[i].box_max) &&
                geom_zone_meets_triangle(s.zone[i], tri))
                return true;
    }
    return false;
}

enum LinesResult { LINES_CLEAR = 0, LINES_HIT = 1, LINES_IN_FREE_BOX = 2 };

// The lines between neighbouring rings against one piece. With a free box, a line whose two
// ends lie strictly inside it ends the test.
LinesResult lines_hit(ArborCall& c, const ToolFrame& f, const MachineModel& piece,
                      const double* free_min, const double* free_max)
{
    pose_points(c, f);
    for (int i = c.first; i + 1 < c.end; i++)
        for (int j = 0; j < c.columns; j++) {
            const double* p0 = g_profile_mesh_work[i * c.columns + j];
            const double* p1 = g_profile_mesh_work[(i + 1) * c.columns + j];
            if (free_min && chk_point_strictly_inside(p0, free_min, free_max) &&
                chk_point_strictly_inside(p1, free_min, free_max))
                return LINES_IN_FREE_BOX;
            const double* const ends[2] = {p0, p1};
            if (chk_points_beyond_one_face(ends, 2, piece.box_min, piece.box_max))
                continue;
            if (chk_line_hits_model(&piece, p0, p1))
                return LINES_HIT;
        }
    return LINES_CLEAR;
}

bool pieces_hit(ArborCall& c, const ToolFrame& f, const MachineModel* pieces, int count)
{
    for (int p = 0; p < count; p++) {
        const MachineModel& piece = pieces[p];
        if (piece.count <= 0 || chk_boxes_disjoint(piece.box_min, piece.box_max, f.min, f.max))
            continue;
        if (lines_hit(c, f, piece, nullptr, nullptr) == LINES_HIT || solid_hit(c, f, piece))
            return true;
    }
    return false;
}

bool basic_hit(ArborCall& c, const ToolFrame& f)
{
    const MachineModels& mm = g_machine_models;
    if (mm.basic_group_count > 0) {
        if (chk_box_strictly_inside(f.min, f.max, mm.basic_free_min[0], mm.basic_free_max[0]))
            return false;
        return pieces_hit(c, f, mm.basic_groups, mm.basic_group_count);
    }
    for (int m = 0; m < mm.basic_loaded_count; m++) {
        const MachineModel& model = mm.basics[m];
        if (model.count <= 0 || chk_boxes_disjoint(model.box_min, model.box_max, f.min, f.max))
            continue;
        // One line clear inside a model's free box ends the part, later models untested.
        LinesResult r = lines_hit(c, f, model, mm.basic_free_min[m], mm.basic_free_max[m]);
        if (r == LINES_IN_FREE_BOX)
            return false;
        if (r == LINES_HIT || solid_hit(c, f, model))
            return true;
    }
    return false;
}

bool any_facets(const MachineModel* pieces, int count)
{
    for (int p = 0; p < count; p++)
        if (pieces[p].count > 0)
            return true;
    return false;
}

bool part_has_facets(Part part)
{
    const MachineModels& mm = g_machine_models;
    switch (part) {
    case PART_VICE: return any_facets(mm.vices, mm.vice_count);
    case PART_TABLE2: return mm.table2.count > 0;
    case PART_TABLE1: return any_facets(mm.table1, mm.table1_group_count);
    case PART_TABLE: return mm.table.count > 0;
    default:
        return any_facets(mm.basics, mm.basic_loaded_count) ||
               any_facets(mm.basic_groups, mm.basic_group_count);
    }
}

bool part_hit(ArborCall& c, Part part)
{
    const MachineModels& mm = g_machine_models;
    ToolFrame f;
    make_frame(c, part, &f);
    switch (part) {
    case PART_VICE: return pieces_hit(c, f, mm.vices, mm.vice_count);
    case PART_TABLE2: return pieces_hit(c, f, &mm.table2, 1);
    case PART_TABLE1: return pieces_hit(c, f, mm.table1, mm.table1_group_count);
    case PART_TABLE: return pieces_hit(c, f, &mm.table, 1);
    default: return basic_hit(c, f);
    }
}

void run_check(int first_ring, int ring_end, const double box_lo[3], const double box_hi[3],
               const double corners[8][3], const double pos[5], const double origin[3],
               bool in_move)
{
    if (in_move)
        g_chk_tool_code = 0;
    // No line between rings, or rings outside the outline's arrays.
    if (first_ring < 0 || ring_end > TOOL_PROFILE_MAX || first_ring >= ring_end - 1 ||
        !g_profile_mesh || !g_profile_mesh_work || g_profile_ring_points <= 0 ||
        g_profile_ring_points > TOOL_PROFILE_RING)
        return;
    const bool arbor = first_ring > 0;
    const CheckSwitches& cs = g_check_switches;
    const bool measuring = in_move && arbor && g_run_mode.load() > 0 && cs.len_check_all == 1 &&
                           cs.arbor_check_mode == 1;
    ToolSolid solid;
    solid.frame = -1;
    ArborCall c{first_ring, ring_end, g_profile_ring_points, box_lo, box_hi, corners, pos, origin,
                -1, &solid};
    double saved[4];
    const bool replaced = chk_angles_of_position(pos, saved);
    const int base = arbor ? PAIR_ARBOR_VICE : PAIR_TOOL_VICE;
    for (int p = 0; p < PART_COUNT; p++) {
        const Part part = static_cast<Part>(p);
        if (cs.pair[base + p] <= 0 || !part_has_facets(part))
            continue;
        if (!part_hit(c, part))
            continue;
        if (measuring) {
            g_chk_tool_code = kPartCode[p];
            break;
        }
        g_chk_pair_flags[base + p] = 1;
    }
    chk_angles_restore(replaced, saved);
}

}  // namespace

int chk_arbor_interference(int first_ring, int ring_end, const double box_lo[3],
                           const double box_hi[3], const double corners[8][3],
                           const double origin[3])
{
    run_check(first_ring, ring_end, box_lo, box_hi, corners, g_mach_pos, origin, false);
    return 0;
}

int chk_arbor_interference_move(int first_ring, int ring_end, const double box_lo[3],
                                const double box_hi[3], const double corners[8][3],
                                const double pos[5], const double origin[3])
{
    run_check(first_ring, ring_end, box_lo, box_hi, corners, pos, origin, true);
    return 0;
}
