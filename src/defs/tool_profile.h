// The tool profile ("ToolProfile"): the outline of the current tool with its neck,
// shank and arbor as (radius, height) points from the tip upwards, the same outline
// revolved into rings of 36 points, and the boxes and gauge length derived from it.
// tool_profile_build rebuilds it from the current tool (defs/tool_select.h) at the
// end of every selection of a defined tool, after a machine reload and when the
// angle head or the pitch changes. The 3D view draws the tool from it, the
// interference checks use its boxes, the kinematics its gauge length.
#pragma once

#include <atomic>
#include <cstdint>

enum { TOOL_PROFILE_MAX = 49, TOOL_PROFILE_RING = 36 };

// Box of one part of the revolved profile.
struct ToolProfileBox {
    double min[3];
    double max[3];
    double corners[8][3];
};

// The outline from point i to point i + 1 where it follows an arc bulging away from the axis:
// the arc of the ellipse about (rho, z), rho >= 0, with half-axes ra across and za along the
// axis (a circle when they are equal), both points on its side away from the axis. ra = 0 for a
// straight piece. The structure checks meet the arc itself, not the chord between the points.
struct ToolProfileArc {
    double rho, z;
    double ra, za;
};

extern double g_profile_r[TOOL_PROFILE_MAX];
extern double g_profile_z[TOOL_PROFILE_MAX];
extern ToolProfileArc g_profile_arc[TOOL_PROFILE_MAX];
extern int32_t g_profile_cut_count;      // points of the cutting part
extern int32_t g_profile_tool_count;     // points up to the end of the tool
extern int32_t g_profile_count;          // all points, arbor included
extern int32_t g_profile_neck_index;     // where a LENGTH2/3 shank starts (0 = none)
extern int32_t g_profile_ring_points;    // 36
extern int32_t g_profile_mesh_size;      // g_profile_count * 36
// Ring point j of profile point i is entry i*36 + j; TOOL_PROFILE_MAX*36 entries
// each, null until tool_profile_alloc.
extern double (*g_profile_mesh)[3];
extern double (*g_profile_mesh_turned)[3];   // work array for the angle head
extern double (*g_profile_mesh_work)[3];     // work array of the arbor checks
extern ToolProfileBox g_profile_tool_box;
extern ToolProfileBox g_profile_shank_box;
extern ToolProfileBox g_profile_arbor_box;
extern double g_tool_profile_height;     // height of the last profile point
extern double g_tool_gauge_length;       // holder offset + profile height
extern double g_tool_arbor_base;         // gauge length - tool length (with an arbor), else 0
// Set by every build (on the thread that selects the tool): the view must rebuild its
// tool drawing.
extern std::atomic<uint8_t> g_profile_redraw;

// Life cycle of the mesh arrays; alloc returns false when memory is short.
bool tool_profile_alloc();
void tool_profile_free();

// Building.
void tool_profile_build();
void tool_profile_from_outline();

// Turns (x, y) by deg degrees; exactly 90 and -90 turn exactly.
void util_rotate_2d(double deg, double x, double y, double* xo, double* yo);
