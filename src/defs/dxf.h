// DXF tool outlines: the half profile of an IMPORT-TOOL tool drawn in a DXF file
// (X the distance from the tool axis, Y the height above the tip), read into a chain
// of line and arc segments, split into cutting part, neck and holder by the drawing's
// line attributes, and measured for the tool's dimensions. The tool table reader
// calls these; the tool profile builder walks the chain later.
//
// Only the LTYPE, LINE and ARC entities are read, from strict pairs of a group-code
// line and a value line, up to the pair 0 / EOF that ends the drawing; a file cut short
// before it gives no outline. The reader never holds more than DXF_MAX_SEGMENTS segments
// or DXF_MAX_LTYPES line types; further entities are ignored.
#pragma once

#include <cstdint>

enum { DXF_MAX_SEGMENTS = 300, DXF_MAX_LTYPES = 200, DXF_LTYPE_NAME_SIZE = 64 };

// Segment kinds.
enum : uint32_t {
    OUTLINE_LINE = 1,
    OUTLINE_ARC_CW = 2,   // an arc the chaining reversed
    OUTLINE_ARC_CCW = 3,  // as drawn: counter-clockwise from start to end angle
};

// Outline part of a segment after grouping.
enum { OUTLINE_PART_NONE = 0, OUTLINE_PART_CUT = 1, OUTLINE_PART_NECK = 2, OUTLINE_PART_HOLDER = 3 };

// One outline segment. Field order is fixed: plug-ins and the tool records share it.
struct ToolOutline {
    uint32_t kind;
    int32_t ltype_index;      // index in the file's line-type table, 0 when not found
    int32_t ltype_elements;   // element count of that line type; 0 = continuous
    int32_t colour;
    double x1, y1, x2, y2;
    double cx, cy, radius;
    double start_angle, end_angle;  // degrees
    int32_t group;            // -1 read, chain position after chaining, part after grouping
};

// Reading. Reads, normalises (axis line dropped, outline moved to touch X = 0 and
// Y = 0) and chains the outline from the start point. On success writes the number of
// chained segments and the maximum corner (X, Y); a file that does not open, holds no
// segment, ends before its EOF or is damaged (a coordinate, radius or angle of a line or an
// arc that is no finite number: "nan", "inf", "1e400", a word, an empty value) leaves both
// untouched. segs has room for DXF_MAX_SEGMENTS. Returns the number of segments read from the
// file (0 when none, unreadable, cut short or damaged).
int dxf_read_tool_outline(const char* path, int32_t* count, ToolOutline* segs,
                          double max_corner[2]);

// Grouping and measuring (group_start: cut, neck, holder; -1 when absent).
void tool_outline_group(int32_t count, int32_t group_start[3], ToolOutline* segs);
void tool_outline_points(int32_t count, const int32_t group_start[3], const ToolOutline* segs,
                         float* diameter, float* corner_radius, float* flute_length,
                         float* length5, float* length0, float* holder_diameter,
                         float* holder_length);

// Helpers.
// Box of all segment end points (arc bulges excluded); nothing for count < 1.
void dxf_bbox_2d(int32_t count, const ToolOutline* segs, double min[2], double max[2]);
// Cosine and sine of an angle in degrees, exact at the multiples of 90 from -360 to 360.
void dxf_rotate_exact(double deg, double* c, double* s);
// An angle whose magnitude is below 1e-5 becomes exactly 0.
void dxf_angle_normalize(double* deg);
