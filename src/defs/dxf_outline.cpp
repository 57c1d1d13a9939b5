// Grouping a chained DXF outline into cutting part, neck and holder, and measuring
// the tool's dimensions from it.
#include <algorithm>
#include <cmath>

#include "defs/dxf.h"

namespace {

// The line attributes that tell the tool's parts apart; two segments can share a part by attribute
// only when all three values are equal.
struct Attr {
    int32_t ltype_index, ltype_elements, colour;
    bool operator==(const Attr& o) const {
        return ltype_index == o.ltype_index && ltype_elements == o.ltype_elements &&
               colour == o.colour;
    }
};

Attr attr_of(const ToolOutline& s) { return {s.ltype_index, s.ltype_elements, s.colour}; }

}  // namespace

// Collects the attribute triples first, then walks the segments once with a forward-only state.
// The segments must already be chained, because the roles depend on their order; the chain
// position in group is overwritten by the part.
void tool_outline_group(int32_t count, int32_t group_start[3], ToolOutline* segs) {
    // Distinct attribute triples in order of first appearance, the first three kept.
    Attr seen[3];
    int distinct = 0;
    for (int32_t i = 0; i < count; i++) {
        Attr a = attr_of(segs[i]);
        bool known = false;
        for (int k = 0; k < distinct; k++) known = known || seen[k] == a;
        if (!known) {
            // Leaving here keeps the search above from running with distinct at 4, which would
            // read past the three entries of seen.
            if (distinct == 3) {
                distinct = 4;  // more than three: only the first three take part
                break;
            }
            seen[distinct++] = a;
        }
    }
    bool has_a = distinct >= 1, has_b = distinct >= 2, has_k = distinct >= 3;
    // An absent triple is all zeros and could equal a real segment's attributes, so the has_ flags
    // must be tested before each comparison.
    Attr a = has_a ? seen[0] : Attr{}, b = has_b ? seen[1] : Attr{}, k = has_k ? seen[2] : Attr{};
    // With two triples, a dashed first triple that differs from the second marks the neck.
    if (distinct == 2 && seen[0].ltype_elements != 0 &&
        seen[0].ltype_elements != seen[1].ltype_elements)
        std::swap(a, b);

    group_start[0] = group_start[1] = group_start[2] = -1;
    // 0 nothing yet, 1 in the cut, 2 neck seen, 3 holder seen. Each start index is written only on
    // the step into its state.
    int state = 0;
    for (int32_t i = 0; i < count; i++) {
        Attr t = attr_of(segs[i]);
        int32_t g = OUTLINE_PART_NONE;
        if (has_a && t == a) {
            if (state <= 1) {
                g = OUTLINE_PART_CUT;
                if (state == 0) {
                    group_start[0] = i;
                    state = 1;
                }
            } else {
                // Cut attributes after the neck has begun mean neck between two b segments,
                // otherwise holder. The order a a b a b a gives cut, cut, neck, neck, neck, holder
                // and starts 0, 2, 5.
                bool inner = i > 0 && i < count - 1 && has_b && attr_of(segs[i - 1]) == b &&
                             attr_of(segs[i + 1]) == b;
                if (inner) {
                    g = OUTLINE_PART_NECK;
                } else {
                    g = OUTLINE_PART_HOLDER;
                    if (state == 2) {
                        group_start[2] = i;
                        state = 3;
                    }
                }
            }
        } else if (has_b && t == b) {
            // Segments of b before the cut or after the holder start stay OUTLINE_PART_NONE.
            if (state == 1 || state == 2) {
                g = OUTLINE_PART_NECK;
                if (state == 1) {
                    group_start[1] = i;
                    state = 2;
                }
            }
        } else if (has_k && t == k) {
            g = OUTLINE_PART_HOLDER;
            if (state == 2) {
                group_start[2] = i;
                state = 3;
            }
        }
        segs[i].group = g;
    }
}

// Works from group_start alone and does not read the group field; a count of 0 yields zero for
// every result.
void tool_outline_points(int32_t count, const int32_t group_start[3], const ToolOutline* segs,
                         float* diameter, float* corner_radius, float* flute_length,
                         float* length5, float* length0, float* holder_diameter,
                         float* holder_length) {
    int32_t neck = group_start[1], holder = group_start[2];
    // With no neck, or a neck at index 0, the whole chain is measured as cutting part.
    int32_t cut_end = neck >= 1 ? std::min(neck, count) : count;
    double max_x = 0, max_y = 0, radius = 0;
    bool arc_found = false;
    for (int32_t i = 0; i < cut_end; i++) {
        const ToolOutline& s = segs[i];
        max_x = std::max(max_x, s.x2);
        max_y = std::max(max_y, s.y2);
        // Only the first arc with a radius counts, and its sign keeps the direction: radius 5
        // gives 5 as drawn, -5 when chaining reversed it.
        if (!arc_found && s.kind != OUTLINE_LINE && s.radius != 0) {
            arc_found = true;
            radius = s.kind == OUTLINE_ARC_CCW ? s.radius : -s.radius;
        }
    }
    *diameter = static_cast<float>(2 * max_x);
    *flute_length = static_cast<float>(max_y);
    *corner_radius = static_cast<float>(radius);

    if (count < 1) {
        *length5 = *length0 = 0;
    } else if (neck >= 0 && holder >= 1 && neck < holder && holder < count) {
        *length5 = static_cast<float>(2 * segs[holder].x1);
        *length0 = static_cast<float>(segs[holder].y1);
    } else {
        const ToolOutline& last = segs[count - 1];
        *length5 = static_cast<float>(2 * std::max(last.x1, last.x2));
        *length0 = static_cast<float>(last.y2);
    }

    double hd = 0, hl = 0;
    if (holder >= 1 && holder < count) {
        double top = 0;
        for (int32_t i = holder; i < count; i++) {
            hd = std::max(hd, segs[i].x2);
            top = std::max(top, segs[i].y2);
        }
        // Until here hd is a distance from the axis; doubling makes it a diameter.
        hd = std::max(0.0, 2 * hd);
        hl = std::max(0.0, top - segs[holder].y2);
    }
    *holder_diameter = static_cast<float>(hd);
    *holder_length = static_cast<float>(hl);
}
