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

// The rings from first to end - 1 as a solid of revolution: a stack of frustums, each less the
// contact tolerance. The lines between the rings meet the models' facets only where a facet
// crosses them; an edge of a model, or a face, that enters the solid between two columns of
// the rings is met by the solid.
struct ToolSolid {
    int frame;          // the frame it is posed in, -1 none
    int n;
    GeomFrustum parts[TOOL_PROFILE_MAX];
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

// The rings' centres (the middle of each ring's first point and the one opposite) and radii,
// in the tool's own coordinates, stacked as frustums along the line of the centres and posed
// in frame f. An outline that turns back down its axis is no stack of frustums: it gets none.
void pose_solid(ArborCall& c, const ToolFrame& f)
{
    ToolSolid& s = *c.solid;
    if (s.frame == f.id)
        return;
    s.frame = f.id;
    s.n = 0;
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
    for (int k = 0; k < 3; k++) {
        axis[k] = centre[count - 1][k] - centre[0][k];
        len2 += axis[k] * axis[k];
    }
    if (!(len2 > 0.0))
        return;
    for (double& a : axis)
        a /= std::sqrt(len2);
    for (int i = 0; i < count; i++) {
        height[i] = 0.0;
        for (int k = 0; k < 3; k++)
            height[i] += (centre[i][k] - centre[0][k]) * axis[k];
        if (i > 0 && height[i] < height[i - 1] - CONTACT_TOLERANCE)
            return;
    }
    GeomFrustum g{};
    turn(f.points_turn, centre[0], g.c);
    for (int k = 0; k < 3; k++)
        g.c[k] += f.origin[k];
    turn(f.points_turn, axis, g.a);
    // Runs of one slope make one frustum (a cutter and its shank of one radius, say).
    int n = 0;
    double top_h = 0.0, top_r = 0.0;
    for (int i = 0; i + 1 < count; i++) {
        const double dh = height[i + 1] - height[i];
        if (!(dh > CONTACT_TOLERANCE))
            continue;
        const double k = (radius[i + 1] - radius[i]) / dh;
        if (n > 0 && top_h == height[i] && top_r == radius[i] && s.parts[n - 1].k == k) {
            s.parts[n - 1].h1 = height[i + 1];
        } else {
            s.parts[n] = g;
            s.parts[n].h0 = height[i];
            s.parts[n].h1 = height[i + 1];
            s.parts[n].r0 = radius[i];
            s.parts[n].k = k;
            n++;
        }
        top_h = height[i + 1];
        top_r = radius[i + 1];
    }
    for (int k = 0; k < 3; k++) {
        s.min[k] = INFINITY;
        s.max[k] = -INFINITY;
    }
    for (int i = 0; i < n; i++) {
        GeomFrustum& p = s.parts[i];
        if (!geom_frustum_shrink(&p, CONTACT_TOLERANCE))
            continue;
        for (int k = 0; k < 3; k++) {
            s.min[k] = std::fmin(s.min[k], p.box_min[k]);
            s.max[k] = std::fmax(s.max[k], p.box_max[k]);
        }
        s.parts[s.n++] = p;
    }
}

// Whether a facet of the piece, its face or an edge, enters the tool's solid.
bool solid_hit(ArborCall& c, const ToolFrame& f, const MachineModel& piece)
{
    pose_solid(c, f);
    const ToolSolid& s = *c.solid;
    if (s.n == 0 || chk_boxes_disjoint(piece.box_min, piece.box_max, s.min, s.max))
        return false;
    for (int r = 0; r < piece.count; r++) {
        const StlFacetRec& rec = piece.records[r];
        if (rec.max[2] < s.min[2])
            break;
        if (chk_boxes_disjoint(rec.min, rec.max, s.min, s.max))
            continue;
        for (int i = 0; i < s.n; i++)
            if (!chk_boxes_disjoint(rec.min, rec.max, s.parts[i].box_min, s.parts[i].box_max) &&
                geom_frustum_meets_triangle(s.parts[i], piece.facets[r].tri))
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
