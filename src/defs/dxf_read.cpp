// Reading a DXF outline: LTYPE, LINE and ARC entities from code/value line pairs,
// then the normalisation and chaining of the segments.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "defs/dxf.h"
#include "defs/util.h"
#include "plat/textio.h"

namespace {

constexpr int DXF_LINE_SIZE = 256;   // a line holds at most 255 bytes
constexpr double CHAIN_TOL = 0.0001;

struct LtypeTable {
    int count = 0;
    char name[DXF_MAX_LTYPES][DXF_LTYPE_NAME_SIZE];
    int32_t elements[DXF_MAX_LTYPES];
    bool named[DXF_MAX_LTYPES];   // false when the name did not fit its slot
};

enum class Entity { NONE, LTYPE, LINE, ARC };

// Value lines lose their line end: names are compared without it.
void strip_line_end(char* s) {
    size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) s[--n] = 0;
}

bool starts_with_nocase(const char* s, const char* word) {
    for (; *word; s++, word++)
        if (std::toupper(static_cast<unsigned char>(*s)) != *word) return false;
    return true;
}

bool equal_nocase(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// Coordinates are kept in single precision, as drawings from this reader always were.
// Kept out of line: g++ 12 at -O2 lets its SLP vectorizer drop paired float round
// trips, which would leave arc end points in double precision.
[[gnu::noinline]] double to_float_and_back(double v) { return static_cast<float>(v); }

// Point of an arc at an angle, in single precision like the line coordinates.
void arc_point(const ToolOutline& arc, double deg, double* x, double* y) {
    double c, s;
    dxf_rotate_exact(deg, &c, &s);
    *x = to_float_and_back(arc.cx + arc.radius * c);
    *y = to_float_and_back(arc.cy + arc.radius * s);
}

// Line type of a finished segment. The table is searched only while it holds 1 to
// 127 entries; larger tables leave every segment at index 0, as drawings made for
// this reader expect.
// A null name (too long for any slot) matches nothing.
void attach_ltype(ToolOutline& seg, const char* name, const LtypeTable& table) {
    int found = 0;
    if (name && table.count >= 1 && table.count <= 127) {
        for (int k = 0; k < table.count; k++) {
            if (table.named[k] && equal_nocase(table.name[k], name)) {
                found = k;
                break;
            }
        }
    }
    seg.ltype_index = found;
    seg.ltype_elements = table.count > 0 ? table.elements[found] : 0;
    seg.group = -1;
}

// Reads one line of at most 255 bytes; the tail of a longer line is dropped so that
// codes and values stay paired.
bool read_line(FILE* f, char* buf) {
    bool split = false;
    if (!plat_read_line(f, buf, DXF_LINE_SIZE, &split)) return false;
    char tail[DXF_LINE_SIZE];
    while (split && plat_read_line(f, tail, DXF_LINE_SIZE, &split)) {
    }
    return true;
}

// A coordinate, radius or angle: a number with blanks or tabs around it, nothing else. atof would
// read a word or an empty line as 0 and "nan", "inf" or "1e400" as no finite value.
bool read_number(const char* value, double* out) {
    value += std::strspn(value, " \t");
    char* end = nullptr;
    *out = std::strtod(value, &end);
    return end != value && std::isfinite(*out) && end[std::strspn(end, " \t")] == '\0';
}

bool finite_ends(const ToolOutline& s) {
    return std::isfinite(s.x1) && std::isfinite(s.y1) && std::isfinite(s.x2) && std::isfinite(s.y2);
}

// The pair 0 / EOF that ends a drawing (blanks after the word allowed).
bool is_end_of_file(int code, const char* value) {
    if (code != 0 || !starts_with_nocase(value, "EOF")) return false;
    return value[std::strspn(value + 3, " \t") + 3] == 0;
}

// Reads the raw segments; returns their number. *ended: the drawing reached its 0 / EOF pair;
// a file that stops before it was cut short. A line or an arc with a value that is no number, or
// end points beyond the range of numbers, is damage: the reading stops there, not ended.
// Segments beyond the area are passed over.
int read_entities(FILE* f, ToolOutline* segs, bool* ended) {
    auto table = std::make_unique<LtypeTable>();
    char code_line[DXF_LINE_SIZE];
    char value[DXF_LINE_SIZE];
    char seg_ltype[DXF_LTYPE_NAME_SIZE] = "";
    bool seg_ltype_ok = true;
    Entity open = Entity::NONE;
    ToolOutline cur{};
    int n = 0;
    *ended = false;
    while (read_line(f, code_line) && read_line(f, value)) {
        int code = std::atoi(code_line);
        strip_line_end(value);
        if (is_end_of_file(code, value)) {
            *ended = true;
            break;
        }
        if (n >= DXF_MAX_SEGMENTS) continue;
        if (open == Entity::NONE) {
            if (code != 0) continue;
            cur = ToolOutline{};
            seg_ltype[0] = 0;
            seg_ltype_ok = true;
            if (starts_with_nocase(value, "LTYPE")) open = Entity::LTYPE;
            else if (starts_with_nocase(value, "LINE")) open = Entity::LINE;
            else if (starts_with_nocase(value, "ARC")) open = Entity::ARC;
            continue;
        }
        if (open == Entity::LTYPE) {
            // A full table, or a name too long for its slot, stores nothing: segments
            // naming such a type simply find no match.
            if (code == 2 && table->count < DXF_MAX_LTYPES) {
                size_t len = std::strlen(value);
                bool fits = len < DXF_LTYPE_NAME_SIZE;
                table->named[table->count] = fits;
                if (fits) std::memcpy(table->name[table->count], value, len + 1);
            } else if (code == 73) {
                if (table->count < DXF_MAX_LTYPES) table->elements[table->count++] = std::atoi(value);
                open = Entity::NONE;
            }
            continue;
        }
        if (code == 6) {
            size_t len = std::strlen(value);
            seg_ltype_ok = len < DXF_LTYPE_NAME_SIZE;
            if (seg_ltype_ok) std::memcpy(seg_ltype, value, len + 1);
            continue;
        }
        if (code == 62) {
            cur.colour = std::atoi(value);
            continue;
        }
        const bool used = open == Entity::LINE ? code == 10 || code == 20 || code == 11 || code == 21
                                               : code == 10 || code == 20 || code == 40 || code == 50 || code == 51;
        if (!used) continue;
        double v = 0;
        if (!read_number(value, &v)) return n;
        if (open == Entity::LINE) {
            if (code == 10) cur.x1 = to_float_and_back(v);
            else if (code == 20) cur.y1 = to_float_and_back(v);
            else if (code == 11) cur.x2 = to_float_and_back(v);
            else if (code == 21) {
                cur.y2 = to_float_and_back(v);
                if (!finite_ends(cur)) return n;
                cur.kind = OUTLINE_LINE;
                attach_ltype(cur, seg_ltype_ok ? seg_ltype : nullptr, *table);
                segs[n++] = cur;
                open = Entity::NONE;
            }
            continue;
        }
        // ARC
        if (code == 10) cur.cx = v;
        else if (code == 20) cur.cy = v;
        else if (code == 40) cur.radius = std::trunc(v * 10000.0) / 10000.0;
        else if (code == 50) {
            cur.start_angle = v;
            dxf_angle_normalize(&cur.start_angle);
        } else if (code == 51) {
            cur.end_angle = v;
            dxf_angle_normalize(&cur.end_angle);
            arc_point(cur, cur.start_angle, &cur.x1, &cur.y1);
            arc_point(cur, cur.end_angle, &cur.x2, &cur.y2);
            if (!finite_ends(cur)) return n;
            cur.kind = OUTLINE_ARC_CCW;
            attach_ltype(cur, seg_ltype_ok ? seg_ltype : nullptr, *table);
            segs[n++] = cur;
            open = Entity::NONE;
        }
    }
    return n;
}

// Drops the axis line, moves the outline onto X = 0 and Y = 0; returns the count left.
int normalise(int n, ToolOutline* segs, double max_corner[2]) {
    double mn[2], mx[2];
    dxf_bbox_2d(n, segs, mn, mx);
    int kept = 0;
    for (int i = 0; i < n; i++) {
        const ToolOutline& s = segs[i];
        if (s.kind == OUTLINE_LINE && s.x1 == mn[0] && s.x2 == mn[0]) continue;
        segs[kept++] = s;
    }
    if (kept == 0) return 0;
    dxf_bbox_2d(kept, segs, mn, mx);
    for (int i = 0; i < kept; i++) {
        ToolOutline& s = segs[i];
        if (mn[0] != 0) {
            s.x1 -= mn[0];
            s.x2 -= mn[0];
            if (s.kind != OUTLINE_LINE) s.cx -= mn[0];
        }
        if (mn[1] != 0) {
            s.y1 -= mn[1];
            s.y2 -= mn[1];
            if (s.kind != OUTLINE_LINE) s.cy -= mn[1];
        }
    }
    dxf_bbox_2d(kept, segs, mn, mx);
    max_corner[0] = mx[0];
    max_corner[1] = mx[1];
    return kept;
}

bool near(double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) <= CHAIN_TOL && std::fabs(ay - by) <= CHAIN_TOL;
}

// The chain starts at the lowest point nearest the axis among the continuous segments.
int chain(int n, ToolOutline* segs) {
    double cx = 1e8, cy = 1e8;
    for (int i = 0; i < n; i++) {
        if (segs[i].ltype_elements != 0) continue;
        if (segs[i].x1 <= cx && segs[i].y1 <= cy) {
            cx = segs[i].x1;
            cy = segs[i].y1;
        }
        if (segs[i].x2 <= cx && segs[i].y2 <= cy) {
            cx = segs[i].x2;
            cy = segs[i].y2;
        }
    }
    bool has_prev = false;
    double px = 0, py = 0;
    int p = 0;
    while (p < n) {
        int found = -1;
        bool reverse = false;
        for (int i = p; i < n; i++) {
            const ToolOutline& s = segs[i];
            if (near(s.x1, s.y1, cx, cy) && !(has_prev && near(s.x2, s.y2, px, py))) {
                found = i;
                break;
            }
            if (near(s.x2, s.y2, cx, cy) && !(has_prev && near(s.x1, s.y1, px, py))) {
                found = i;
                reverse = true;
                break;
            }
        }
        if (found < 0) break;
        ToolOutline s = segs[found];
        if (reverse) {
            std::swap(s.x1, s.x2);
            std::swap(s.y1, s.y2);
            if (s.kind == OUTLINE_ARC_CCW) {
                std::swap(s.start_angle, s.end_angle);
                s.kind = OUTLINE_ARC_CW;
            }
        }
        s.group = p;
        segs[found] = segs[p];
        segs[p] = s;
        px = s.x1;
        py = s.y1;
        cx = s.x2;
        cy = s.y2;
        has_prev = true;
        p++;
    }
    return p;
}

}  // namespace

int dxf_read_tool_outline(const char* path, int32_t* count, ToolOutline* segs,
                          double max_corner[2]) {
    FILE* f = util_fopen(path, "r");
    if (!f) return 0;
    bool ended = false;
    int n = read_entities(f, segs, &ended);
    std::fclose(f);
    if (n == 0 || !ended) return 0;
    double corner[2] = {0, 0};
    int kept = normalise(n, segs, corner);
    *count = chain(kept, segs);
    max_corner[0] = corner[0];
    max_corner[1] = corner[1];
    return n;
}

void dxf_bbox_2d(int32_t count, const ToolOutline* segs, double min[2], double max[2]) {
    if (count < 1) return;
    min[0] = min[1] = 1e9;
    max[0] = max[1] = -1e9;
    for (int32_t i = 0; i < count; i++) {
        const ToolOutline& s = segs[i];
        min[0] = std::fmin(min[0], std::fmin(s.x1, s.x2));
        min[1] = std::fmin(min[1], std::fmin(s.y1, s.y2));
        max[0] = std::fmax(max[0], std::fmax(s.x1, s.x2));
        max[1] = std::fmax(max[1], std::fmax(s.y1, s.y2));
    }
}

void dxf_rotate_exact(double deg, double* c, double* s) {
    if (deg == 0 || deg == 360 || deg == -360) {
        *c = 1;
        *s = 0;
    } else if (deg == 90 || deg == -270) {
        *c = 0;
        *s = 1;
    } else if (deg == -90 || deg == 270) {
        *c = 0;
        *s = -1;
    } else if (deg == 180 || deg == -180) {
        *c = -1;
        *s = 0;
    } else {
        double a = deg * 3.141592653589793 / 180;
        *c = std::cos(a);
        *s = std::sin(a);
    }
}

void dxf_angle_normalize(double* deg) {
    if (std::fabs(*deg) < 1e-5) *deg = 0;
}
