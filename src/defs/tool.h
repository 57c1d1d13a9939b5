// The tool table: one set of records per tool number 0..g_max_tool, filled by the
// tool table reader (defs/ttl.h) and the arbor list reader (defs/atl.h), read by
// tool selection (defs/tool_select.h), the tool display, the NC interpreter and
// the simulation. The table owns the heap members of its ToolDef records (name,
// file, outline); the current tool only borrows them.
//
// Storage: the tool tables are eight heap arrays of g_max_tool + 1 entries each,
// indexed directly by the tool number. Entry 0 exists but the reader never
// defines it; it is the slot a tool-data plug-in fills. Every index coming from
// outside (T words, command lines, plug-ins) goes through tool_number_valid first.
#pragma once

#include <cstdint>

// Tool type codes (ToolDef::type).
enum ToolType : int32_t {
    TOOL_GENERAL = 0,      // DRILL, CUTTER of general shape, BULL with negative R
    TOOL_BALL = 1,
    TOOL_FLAT = 2,
    TOOL_BULL = 3,
    TOOL_TAPERBALL = 4,
    TOOL_VERTICAL = 5,
    TOOL_OVAL = 6,
    TOOL_TTHROW = 7,
    TOOL_SPHERE = 8,
    TOOL_RADIUS = 9,
    TOOL_KEGAKI = 99,      // scribing tool
    TOOL_OUTLINE = 990,    // IMPORT-TOOL: shape from a DXF outline
    TOOL_STL = 999,        // IMPORT: shape from an STL model
};

struct ToolOutline;  // one DXF outline segment, defs/dxf.h

// Shape of one tool. Field order is fixed: plug-ins fill tool 0 through it.
struct ToolDef {
    uint32_t defined;             // 1 once a MAGAZINE line named the tool
    int32_t type;                 // ToolType code
    float diameter;               // D
    float corner_radius;          // R (negative: concave corner / clockwise first arc)
    float upper_corner_radius;    // T-THROW upper corner radius
    float flat_radius;            // flat part of the end (RADIUS: side offset; OVAL: radial semi-axis)
    float arc_radius;             // end arc radius (OVAL: axial semi-axis)
    float bottom_angle;           // degrees
    float bottom_angle_sub;       // CUTTER: number after ';' in the bottom-angle field
    float side_angle;             // degrees
    float upper_diameter;         // number after ';' (0 = not given)
    float vertical_height;
    float disc_width;             // T-THROW
    float shaft_diameter;         // T-THROW, SPHERE, IMPORT
    float flute_length;
    int32_t outline_count;        // IMPORT-TOOL: chained segments (0 = none)
    int32_t outline_cut_count;    // leading segments that cut
    int32_t outline_group_start[3];  // cut, neck, holder start; -1 when absent
    ToolOutline* outline;         // owned: outline_count segments
    double outline_box[2];        // max X, max Y of the normalised outline
    double import_offset[3];      // IMPORT: added to every STL vertex
    char* name;                   // owned, may be null
    char* file;                   // owned, may be null (IMPORT-TOOL: DXF file name)
};

// Length line kinds (ToolLength::kind).
enum : uint32_t {
    TOOL_LEN_NONE = 0,
    TOOL_LEN_1 = 1,    // LENGTH
    TOOL_LEN_2 = 2,    // LENGTH2
    TOOL_LEN_3 = 3,    // LENGTH3
    TOOL_LEN_2A = 12,  // LENGTH2A
    TOOL_LEN_3A = 13,  // LENGTH3A
};

// value[0] tool length, [1] [2] step lengths, [3] [4] taper angles (degrees),
// [5] shank diameter; sub_value the neck diameter or -1.
struct ToolLength {
    uint32_t kind;
    float value[6];
    float sub_value;
};

enum { ARBOR_MAX_STEPS = 10 };

// Holder of a tool. Modes: 0 ARBOR (cylinders), 1 ARBOR2 (diameter at the start
// of each section, count + 1 used), 2 ARBOR3 (as ARBOR2 plus a flag per section).
struct ArborDef {
    uint32_t present;
    uint32_t mode;
    int32_t count;                          // 0..ARBOR_MAX_STEPS
    float diameter[ARBOR_MAX_STEPS + 1];
    float length[ARBOR_MAX_STEPS];
    int32_t flag[ARBOR_MAX_STEPS];
};

// Cutting limits. mode: 0 none, 1 LIMIT, 2 LIMITS (stop the run), 11 LIMITP,
// 12 LIMITSP (record only). limit[] by direction class: 0 any, 1 V, 2 U, 3 D.
struct ToolLimit {
    uint32_t mode;
    float limit[4];
};

enum { OPTF_CLASSES = 4, OPTF_MAX_PAIRS = 19 };

// OPT-F feed tables per direction class (0 plain, 1 V, 2 U, 3 D): feed[c][0] is
// the base value, feed[c][k] and key[c][k-1] the pair k (1..19).
struct ToolOptFeed {
    uint32_t enabled[OPTF_CLASSES];
    int32_t pair_count[OPTF_CLASSES];
    float feed[OPTF_CLASSES][OPTF_MAX_PAIRS + 1];
    float key[OPTF_CLASSES][OPTF_MAX_PAIRS];
};

// The eight per-tool arrays (together "the tool tables"), g_max_tool + 1 entries each.
extern int32_t g_max_tool;          // highest tool number (settings "MAX MAGAZINE")
extern uint8_t* g_tool_used;        // set by the NC data check
extern ToolDef* g_tools;
extern ToolLength* g_tool_lengths;
extern ArborDef* g_tool_arbors;
extern ToolOptFeed* g_tool_optf;
extern ToolLimit* g_tool_limits;
extern float* g_tool_arbor_shift;   // SHIFT value plus base-point shift
extern int32_t* g_tool_pens;        // PEN 0..15 (0 = none)

extern ArborDef g_default_arbor;    // arbor given before the first tool

// Gang layout (LAYOUT1), tool numbers 0..TOOL_LAYOUT_MAX whatever g_max_tool is.
enum { TOOL_LAYOUT_MAX = 200 };
extern int32_t g_layout_member[TOOL_LAYOUT_MAX + 1];
extern double g_layout_offsets[TOOL_LAYOUT_MAX + 1][3];
extern int32_t g_layout_count;
extern int32_t g_layout_tools[TOOL_LAYOUT_MAX + 1];

extern int32_t g_magazine_top;      // highest MAGAZINE tool number, never below 11
extern int32_t g_cur_tool_no;       // current tool; set by the callers of tool_select
extern int32_t g_next_tool_no;      // tool prepared by the NC program ("Ready")
extern int32_t g_ttl_state;         // 1 loaded, -1 did not open, 0 none
extern int32_t g_atl_state;
extern int64_t g_ttl_time;          // last-write times when read (cfg_file_time)
extern int64_t g_atl_time;
extern int32_t g_tool_table_read;   // 1 once read: the next read resets first

// Storage life cycle.
// Allocates the eight arrays for g_max_tool + 1 tools, cleared. A g_max_tool below 0
// or an allocation failure leaves an empty table (returns false, g_max_tool = -1).
bool tool_table_alloc();
// Frees the heap members of every tool (and the shared STL model of an IMPORT tool).
void tool_table_reset();
// tool_table_reset, then frees the arrays.
void tool_table_free();
// True when n indexes the allocated table.
bool tool_number_valid(int32_t n);

// Whether the tool table or an arbor list may hold a value it read: within the range of numbers
// (the field readers saturate an overflow to the largest float or double, which no length
// reaches), and, where the value is a size (a diameter, a length, a width), not below zero.
bool tool_value_ok(double v, bool size);

// Derived dimensions.
double tool_side_offset(double h, double r, double d);
void tool_angled_max_diameter(float d, float r, float bottom_angle, float side_angle,
                              float flute_length, float* upper);
int tool_pct_before_comma(const char* text);
float tool_effective_diameter(float d);
// tan of an angle given in degrees, exactly 1 at 45.
double tool_tan_deg(double deg);
