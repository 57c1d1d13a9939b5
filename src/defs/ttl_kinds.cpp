// Kind words of a tool table line: the tool's shape values and type.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "defs/fld.h"
#include "defs/lang.h"
#include "defs/refusal.h"
#include "defs/stl.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "defs/ttl.h"
#include "defs/util.h"
#include "plat/enc.h"

namespace {

constexpr double DEG = 0.0174532925199433;

// The values index kind_words, so both lists must keep the same order.
enum Kind {
    K_CUTTER, K_DRILL, K_BALL, K_FLAT, K_BULL, K_KEGAKI, K_TAPERBALL, K_VERTICAL,
    K_OVALR, K_OVAL, K_TTHROW, K_SPHERE, K_RADIUS, K_IMPORT_TOOL, K_IMPORT, K_COUNT
};

// The first matching prefix wins, so a longer word must stand before its own beginning: OVALR
// before OVAL, and IMPORT-TOOL before IMPORT.
const char* const kind_words[K_COUNT] = {
    "CUTTER", "DRILL", "BALL", "FLAT", "BULL", "KEGAKI", "TAPERBALL", "VERTICAL",
    "OVALR", "OVAL", "T-THROW", "SPHERE", "RADIUS", "IMPORT-TOOL", "IMPORT"};

// Values of a kind, read one after another; missing ones read 0. A value out of range, or a size
// (diameter, length, width) below zero, marks the line refused.
struct ValueReader {
    const char* line;
    int32_t* cur;
    // Points at the line's shared flag, which the reader sets but never clears; a refused value is
    // still returned and stored.
    bool* refused;
    // The first field follows the kind word directly, while later fields are looked for after a
    // comma.
    bool first = true;
    float next(bool size = false) {
        float v;
        if (first) fld_next_float(cur, line, &v);
        else fld_next_float_after_comma(cur, line, &v);
        first = false;
        *refused = *refused || !tool_value_ok(v, size);
        return v;
    }
    float size() { return next(true); }
    // The ";s" of the field just read; 0 when absent.
    float sub(bool size = false) {
        // Must be called right after the field it belongs to, since it reads on from the cursor.
        // The value -1 marks an absent part and becomes 0.
        float s;
        fld_float_or_default(cur, line, &s);
        if (s == -1.0f) return 0;
        *refused = *refused || !tool_value_ok(s, size);
        return s;
    }
};

// Zeroes the fields the kinds list as "zero ...".
void zero_shape(ToolDef& t, bool corner, bool flat, bool arc) {
    // The flags choose which radii are cleared; the angles, tip flat and vertical height are
    // cleared on every call, so a kind that needs one of those must set it afterwards.
    if (corner) t.corner_radius = 0;
    if (flat) t.flat_radius = 0;
    if (arc) t.arc_radius = 0;
    t.bottom_angle = t.side_angle = t.bottom_angle_sub = 0;
    t.vertical_height = 0;
}

int32_t cutter_type(const ToolDef& t) {
    bool no_angles = t.bottom_angle == 0 && t.side_angle == 0;
    float D = t.diameter, R = t.corner_radius;
    // The order of the tests decides overlapping cases: diameter 0 with radius 0 already counts as
    // a ball here. The comparison is exact, so diameter 10 needs radius 5.
    if (D == 2 * R && no_angles) return TOOL_BALL;
    if (D > 0 && R == 0 && no_angles) return TOOL_FLAT;
    if (D > 0 && R > 0 && no_angles) return TOOL_BULL;
    // A tapered cutter counts as a taper ball only if its diameter is within 1e-5 of the one its
    // ball and side angle give, for example about 5.7735 for radius 5 and 30 degrees. Otherwise it
    // stays general.
    if (R > 0 && t.arc_radius == R && t.flat_radius == 0 && t.bottom_angle == 0 && t.side_angle > 0)
        return std::fabs(D - ttl_taper_ball_diameter(R, t.side_angle)) < 1e-5 ? TOOL_TAPERBALL : TOOL_GENERAL;
    return TOOL_GENERAL;
}

void read_name(ToolDef& t, const char* line, int32_t* cur) { fld_token(cur, line, &t.name); }

// Returns a malloc copy because t.name is released with free; null when the allocation fails.
char* dup_text(const char* s) {
    size_t n = std::strlen(s);
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (p) std::memcpy(p, s, n + 1);
    return p;
}

// The file's title: the name after its last folder separator. A cp932 trail byte may
// equal '\', so the scan steps over double-byte characters.
const char* file_title(const char* path) {
    const char* title = path;
    for (const char* p = path; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            // A lead byte at the very end has no partner, and skipping it would step past the
            // terminator.
            if (p[1]) p++;
            continue;
        }
        if (c == '\\' || c == '/') title = p + 1;
    }
    return title;
}

void load_import(ToolDef& t) {
    // Noted here, where the table is read; the tool's selection during a run loads it again.
    if (!tool_model_load(t.name, t.import_offset, false) && t.name && t.name[0])
        refusal_note(t.name, t.name);
    // The load above replaced the shared model, so the sizes must be taken before another tool is
    // loaded. The diameter is the mean of the X and Y extents: a box 20 by 10 gives 15. The Z
    // extent becomes the flute length.
    const ToolModel& m = g_tool_model;
    if (m.count > 0) {
        t.diameter = static_cast<float>(((m.box_max[0] - m.box_min[0]) + (m.box_max[1] - m.box_min[1])) / 2);
        t.flute_length = static_cast<float>(m.box_max[2] - m.box_min[2]);
    } else {
        // An empty model gets zero sizes so that values of an earlier definition do not remain.
        t.diameter = 0;
        t.flute_length = 0;
    }
}

void load_outline(TtlContext& ctx, int32_t n) {
    ToolDef& t = g_tools[n];
    if (!t.file) return;
    // A name no path holds is refused as an outline that cannot be read, never cut as the
    // default tool the line left.
    if (std::strlen(t.file) >= UTIL_PATH_SIZE) {
        refusal_note(t.file, t.file);
        return;
    }
    // The scratch area belongs to the context and is reused by later outline tools; only the
    // segments actually read are copied out.
    ctx.dxf_scratch.resize(DXF_MAX_SEGMENTS);
    int32_t count = 0;
    // The reader works on a local copy of the box, so a failed read leaves the tool's own box
    // unchanged.
    double box[2] = {t.outline_box[0], t.outline_box[1]};
    dxf_read_tool_outline(t.file, &count, ctx.dxf_scratch.data(), box);
    if (count <= 0) {
        // The tool would keep a shape of before and cut as that: the outline is refused.
        refusal_note(t.file, t.file);
        return;
    }
    auto* copy = static_cast<ToolOutline*>(std::malloc(sizeof(ToolOutline) * static_cast<size_t>(count)));
    // Up to this point neither the type nor the old outline has been touched, so a failed
    // allocation leaves them as they were.
    if (!copy) return;
    std::copy(ctx.dxf_scratch.begin(), ctx.dxf_scratch.begin() + count, copy);
    // The tool owns its outline, so the earlier one is released before the pointer is replaced.
    if (t.outline_count > 0) std::free(t.outline);
    t.type = TOOL_OUTLINE;
    t.outline = copy;
    t.outline_count = count;
    t.outline_box[0] = box[0];
    t.outline_box[1] = box[1];
    // Grouping comes first because the next call takes the group starts. That call gets pointers
    // to the diameter, radius, flute length, tool length and first arbor step, so the drawing can
    // supply them all.
    tool_outline_group(count, t.outline_group_start, t.outline);
    tool_outline_points(count, t.outline_group_start, t.outline, &t.diameter, &t.corner_radius,
                        &t.flute_length, &g_tool_lengths[n].value[5], &g_tool_lengths[n].value[0],
                        &g_tool_arbors[n].diameter[0], &g_tool_arbors[n].length[0]);
    // All segments cut at first; a later length line on the tool reduces this to the first group
    // when a second group exists.
    t.outline_cut_count = count;
    // The title of the drawing file replaces the earlier name, which is freed first.
    std::free(t.name);
    t.name = dup_text(file_title(t.file));
}

}  // namespace

// A text shorter than the word fails at its terminator, so nothing is read past its end. No word
// boundary is needed after the match.
bool ttl_prefix(const char* s, const char* word) {
    for (; *word; s++, word++)
        if (std::toupper(static_cast<unsigned char>(*s)) != *word) return false;
    return true;
}

bool ttl_read_kind(TtlContext& ctx, const char* line, int32_t* cur) {
    int kind = -1;
    for (int k = 0; k < K_COUNT; k++) {
        if (ttl_prefix(line + *cur, kind_words[k])) {
            kind = k;
            break;
        }
    }
    // The cursor is left alone when no word matches, so the caller can try the tool keywords at
    // the same place.
    if (kind < 0) return false;
    *cur += static_cast<int32_t>(std::strlen(kind_words[kind]));
    // ctx.tool is used as an index unchecked and must already name a valid table entry.
    ToolDef& t = g_tools[ctx.tool];
    ValueReader v{line, cur, &ctx.refused};
    switch (kind) {
    case K_CUTTER: {
        t.diameter = v.size();
        t.corner_radius = v.next();
        t.flat_radius = v.next();
        t.arc_radius = v.next();
        t.bottom_angle = v.next();
        // The part after ';' is read only for a positive angle, and it must be read before the
        // next field moves the cursor on.
        t.bottom_angle_sub = t.bottom_angle > 0 ? v.sub() : 0;
        t.side_angle = v.next();
        t.upper_diameter = t.side_angle > 0 ? v.sub(true) : 0;
        t.flute_length = v.size();
        t.vertical_height = 0;
        read_name(t, line, cur);
        // Decided last, from the values just stored, so a CUTTER line can also describe a ball,
        // flat, bull or taper ball.
        t.type = cutter_type(t);
        break;
    }
    case K_DRILL: {
        t.diameter = v.size();
        float b = v.next();
        t.flute_length = v.size();
        t.corner_radius = 0;
        t.flat_radius = t.diameter / 2;
        t.arc_radius = static_cast<float>(t.diameter / 2.0 * std::tan(t.side_angle * DEG));
        t.bottom_angle = b;
        t.side_angle = 0;
        t.vertical_height = 0;
        read_name(t, line, cur);
        // A drill without a name gets a default in the interface language, copied so that the tool
        // owns it like a name that was read.
        if (!t.name) t.name = dup_text(g_english_ui ? "Drill" : enc_sjis("ドリル"));
        t.type = TOOL_GENERAL;
        break;
    }
    case K_BALL:
        t.diameter = v.size();
        t.flute_length = v.size();
        zero_shape(t, false, false, false);
        t.corner_radius = t.diameter / 2;
        t.flat_radius = 0;
        t.arc_radius = t.diameter / 2;
        read_name(t, line, cur);
        t.type = TOOL_BALL;
        break;
    case K_FLAT:
    case K_KEGAKI:
        t.diameter = v.size();
        t.flute_length = v.size();
        zero_shape(t, true, true, true);
        read_name(t, line, cur);
        // The name has to be read first: a FLAT line whose name begins with KEGAKI also gets that
        // type.
        t.type = kind == K_KEGAKI || (t.name && ttl_prefix(t.name, "KEGAKI")) ? TOOL_KEGAKI : TOOL_FLAT;
        break;
    case K_BULL: {
        t.diameter = v.size();
        float R = v.next();
        t.flute_length = v.size();
        zero_shape(t, false, false, false);
        t.corner_radius = R;
        // The sign of R picks the type. Diameter 10 with R = 2 gives flat radius 3, arc radius 2
        // and a bull; R = 0 gives a flat. R = -2 gives arc radius 2 and a general tool whose
        // corner_radius stays negative, which derive_corner tests for.
        if (R > 0) {
            t.flat_radius = t.diameter / 2 - R;
            t.arc_radius = R;
            t.type = TOOL_BULL;
        } else if (R == 0) {
            t.flat_radius = t.arc_radius = 0;
            t.type = TOOL_FLAT;
        } else {
            t.flat_radius = 0;
            t.arc_radius = -R;
            t.type = TOOL_GENERAL;
        }
        read_name(t, line, cur);
        break;
    }
    case K_TAPERBALL:
        t.corner_radius = v.size();
        t.side_angle = v.next();
        t.upper_diameter = v.sub(true);
        t.flute_length = v.size();
        t.flat_radius = t.arc_radius = 0;
        t.bottom_angle = t.bottom_angle_sub = 0;
        t.vertical_height = 0;
        // The line gives the ball radius and not a diameter, so the diameter is derived once
        // radius and side angle are known.
        t.diameter = static_cast<float>(ttl_taper_ball_diameter(t.corner_radius, t.side_angle));
        read_name(t, line, cur);
        t.type = TOOL_TAPERBALL;
        break;
    case K_VERTICAL:
        t.diameter = v.size();
        t.vertical_height = v.size();
        t.flute_length = v.size();
        t.corner_radius = t.flat_radius = t.arc_radius = 0;
        t.bottom_angle = t.side_angle = t.bottom_angle_sub = 0;
        read_name(t, line, cur);
        t.type = TOOL_VERTICAL;
        break;
    case K_OVALR:
    case K_OVAL:
        t.diameter = v.size();
        // derive_oval uses arc_radius as the half axis along the tool and flat_radius as the
        // radial one. Only OVALR has a corner radius field, standing before the flute length.
        t.arc_radius = v.next();
        t.flat_radius = v.next();
        t.corner_radius = kind == K_OVALR ? v.next() : 0;
        t.flute_length = v.size();
        zero_shape(t, false, false, false);
        read_name(t, line, cur);
        t.type = TOOL_OVAL;
        break;
    case K_TTHROW: {
        t.diameter = v.size();
        t.upper_diameter = v.sub(true);
        float w = v.size();
        t.corner_radius = v.next();
        t.upper_corner_radius = v.next();
        t.shaft_diameter = v.size();
        // A second diameter that differs from the first leaves no rounded corners; this has to
        // precede the width calculation, which uses both radii.
        if (t.upper_diameter != 0 && t.upper_diameter != t.diameter)
            t.corner_radius = t.upper_corner_radius = 0;
        t.flute_length = 5 * w;
        zero_shape(t, false, false, false);
        float r1 = t.corner_radius, r2 = t.upper_corner_radius;
        // The disc is widened until either corner arc fits: width 4 with radii 3 and 1 gives 6.
        // The flute length still follows the width as read, here 20.
        t.disc_width = std::max({w, r1 + r2, 2 * r1, 2 * r2});
        read_name(t, line, cur);
        t.type = TOOL_TTHROW;
        break;
    }
    case K_SPHERE:
        t.diameter = v.size();
        t.shaft_diameter = v.size();
        t.flute_length = 5 * t.diameter;
        read_name(t, line, cur);
        t.type = TOOL_SPHERE;
        break;
    case K_RADIUS: {
        t.diameter = v.size();
        t.corner_radius = v.next();
        t.arc_radius = v.next();
        // Derived from the three values just read, so it has to follow them.
        t.flat_radius = static_cast<float>(tool_side_offset(t.diameter, t.corner_radius, t.arc_radius));
        t.flute_length = t.corner_radius;
        t.bottom_angle = t.side_angle = t.bottom_angle_sub = 0;
        t.vertical_height = 0;
        read_name(t, line, cur);
        t.type = TOOL_RADIUS;
        break;
    }
    case K_IMPORT_TOOL:
        fld_token(cur, line, &t.file);
        // Starting sizes, set before the load because a readable outline overwrites them through
        // load_outline.
        t.diameter = 10;
        t.flute_length = 10;
        zero_shape(t, true, true, true);
        load_outline(ctx, ctx.tool);
        break;
    case K_IMPORT:
        read_name(t, line, cur);
        {
            double x, y, z;
            float s;
            fld_next_double(cur, line, &x);
            fld_next_double_after_comma(cur, line, &y);
            fld_next_double_after_comma(cur, line, &z);
            fld_next_float_after_comma(cur, line, &s);
            ctx.refused = ctx.refused || !tool_value_ok(x, false) || !tool_value_ok(y, false) ||
                          !tool_value_ok(z, false) || !tool_value_ok(s, true);
            // Stored before load_import runs, as the loader adds this offset to the vertices.
            t.import_offset[0] = x;
            t.import_offset[1] = y;
            t.import_offset[2] = z;
            t.shaft_diameter = s;
        }
        zero_shape(t, true, true, true);
        load_import(t);
        t.type = TOOL_STL;
        break;
    default:
        break;
    }
    // Runs after the switch because it needs the final diameter, angles and flute length. It gets
    // a pointer to the upper diameter and may change it; lines that give none are left out.
    if ((kind == K_CUTTER || kind == K_TAPERBALL) && t.upper_diameter > 0)
        tool_angled_max_diameter(t.diameter, t.corner_radius, t.bottom_angle, t.side_angle,
                                 t.flute_length, &t.upper_diameter);
    return true;
}

double ttl_taper_ball_diameter(double R, double a_deg) {
    double a = a_deg * DEG;
    // The side line touches the ball and is followed down to the tip plane z = 0; this is twice
    // its radius there, equal to 2R(1 - sin a) / cos a. Angle 0 gives 2R, and radius 5 with 30
    // degrees gives about 5.7735.
    return 2 * R * (std::sin(a) * std::tan(a) - std::tan(a) + std::cos(a));
}
