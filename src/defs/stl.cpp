// STL type detection, counting and reading into facet arrays.
#include "defs/stl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/tool_profile.h"
#include "defs/util.h"
#include "plat/file.h"
#include "plat/textio.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

constexpr int ASCII_LINE_SIZE = 256;
constexpr long long BINARY_HEADER = 84;
constexpr long long BINARY_FACET = 50;

uint32_t swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint32_t read_le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float float_of(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool starts_with_nocase(const char* s, const char* word) {
    for (; *word; ++s, ++word) {
        unsigned char a = (unsigned char)*s, b = (unsigned char)*word;
        if (a >= 'a' && a <= 'z') a = (unsigned char)(a - 32);
        if (b >= 'a' && b <= 'z') b = (unsigned char)(b - 32);
        if (a != b) return false;
    }
    return true;
}

// Keywords of an ASCII line, found at its first character out of "efsovEFSOV".
enum AsciiKey { KEY_NONE, KEY_FACET, KEY_OUTER, KEY_VERTEX, KEY_ENDLOOP, KEY_ENDFACET, KEY_ENDSOLID };

AsciiKey ascii_keyword(const char* line, const char** after) {
    const char* k = std::strpbrk(line, "efsovEFSOV");
    if (!k) return KEY_NONE;
    struct Word { const char* text; AsciiKey key; };
    static const Word words[] = {
        {"facet", KEY_FACET},       {"outer", KEY_OUTER},        {"vertex", KEY_VERTEX},
        {"endloop", KEY_ENDLOOP},   {"end loop", KEY_ENDLOOP},   {"endfacet", KEY_ENDFACET},
        {"end facet", KEY_ENDFACET}, {"endsolid", KEY_ENDSOLID}, {"end solid", KEY_ENDSOLID},
    };
    for (const Word& w : words) {
        if (starts_with_nocase(k, w.text)) {
            *after = k + std::strlen(w.text);
            return w.key;
        }
    }
    return KEY_NONE;
}

// Whether a word of the line reads as a value that is not finite ("nan", "inf", "Infinity", with
// or without a sign): the number search below starts only at digits, "-" and ".", so it would pass
// over "nan" and "inf" and take the next number in their place.
bool has_non_finite_word(const char* p) {
    for (;;) {
        p += std::strspn(p, " \t");
        if (!*p) return false;
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end != p && !std::isfinite(v)) return true;
        p += std::strcspn(p, " \t");
    }
}

// Three numbers: the first at the first of "1234567890-.\n" from p, each further one at the
// first such character after the next blank or tab. A missing number reads 0. false when a
// value of the line is not finite.
bool ascii_numbers(const char* p, double out[3]) {
    static const char starts[] = "1234567890-.\n";
    out[0] = out[1] = out[2] = 0.0;
    const char* q = std::strpbrk(p, starts);
    for (int i = 0; i < 3 && q; ++i) {
        out[i] = std::atof(q);
        const char* gap = std::strpbrk(q, " \t");
        q = gap ? std::strpbrk(gap, starts) : nullptr;
    }
    return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]) &&
           !has_non_finite_word(p);
}

// A vertex: three numbers, each a word of its own, and nothing after them. The number search of
// ascii_numbers would pass over a word that is none ("vertex abc 10 0") and read a missing number
// as 0, making a point of another shape. false for anything else or a value that is not finite.
bool ascii_vertex(const char* p, double out[3]) {
    for (int i = 0; i < 3; ++i) {
        p += std::strspn(p, " \t");
        char* end = nullptr;
        out[i] = std::strtod(p, &end);
        if (end == p || !std::isfinite(out[i]) || !std::strchr(" \t\r\n", *end)) return false;
        p = end;
    }
    return p[std::strspn(p, " \t\r\n")] == '\0';
}

// A component of exactly +-1 makes the normal that axis.
void snap_normal(double n[3]) {
    if (std::fabs(n[0]) == 1.0) n[1] = n[2] = 0.0;
    if (std::fabs(n[1]) == 1.0) n[0] = n[2] = 0.0;
    if (std::fabs(n[2]) == 1.0) n[0] = n[1] = 0.0;
}

void turn_by_angle_head(double p[3]) {
    const double* ang = g_machine_def.angle_head;
    if (ang[0] != 0.0) {
        util_rotate_2d(ang[0], p[1], p[2], &p[1], &p[2]);
    } else if (ang[1] != 0.0) {
        util_rotate_2d(ang[1], p[2], p[0], &p[2], &p[0]);
    } else {
        return;
    }
    if (ang[2] != 0.0) util_rotate_2d(ang[2], p[0], p[1], &p[0], &p[1]);
}

// The facet's normal is computed from single-precision edge vectors when a binary file
// stored (0, 0, 0); a degenerate triangle keeps the zero normal.
void compute_zero_normal(const float v[9], double n[3]) {
    float a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = v[3 + i] - v[i];
        b[i] = v[6 + i] - v[i];
    }
    n[0] = double(a[1]) * b[2] - double(a[2]) * b[1];
    n[1] = double(a[2]) * b[0] - double(a[0]) * b[2];
    n[2] = double(a[0]) * b[1] - double(a[1]) * b[0];
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0.0) {
        n[0] /= len;
        n[1] /= len;
        n[2] /= len;
    }
}

int read_binary(FILE* f, bool swapped, int count, const double offset[3], StlFacet* facets) {
    unsigned char header[BINARY_HEADER];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) return 0;
    uint32_t n = read_le32(header + 80);
    if (swapped) n = swap32(n);
    int wanted = (uint64_t(n) < uint64_t(count)) ? int(n) : count;
    for (int k = 0; k < wanted; ++k) {
        unsigned char rec[BINARY_FACET];
        if (plat_read_stopped() || std::fread(rec, 1, sizeof rec, f) != sizeof rec) return k;
        float vals[12];
        for (int i = 0; i < 12; ++i) {
            uint32_t bits = read_le32(rec + 4 * i);
            vals[i] = float_of(swapped ? swap32(bits) : bits);
            if (!std::isfinite(vals[i])) return k;
        }
        for (int i = 3; i < 12; ++i) {
            if (std::fabs(double(vals[i])) < 1e-14) vals[i] = 0.0f;
        }
        StlFacet& fc = facets[k];
        for (int i = 0; i < 9; ++i) fc.tri[i] = double(vals[3 + i]) + offset[i % 3];
        if (vals[0] == 0.0f && vals[1] == 0.0f && vals[2] == 0.0f) {
            compute_zero_normal(vals + 3, fc.normal);
        } else {
            for (int i = 0; i < 3; ++i) fc.normal[i] = vals[i];
        }
    }
    return wanted;
}

// Fills facets in file order and stops at "endsolid". A facet counts once its "endfacet"
// line came with three vertices; a facet short of vertices or a non-finite number ends the
// reading there, and facets beyond the array are passed over. A file that ends before its
// "endsolid" was cut short, perhaps inside a number of a facet that looks whole: it gives no
// facet.
int read_ascii(FILE* f, int count, const double offset[3], StlFacet* facets) {
    char line[ASCII_LINE_SIZE];
    int k = 0;
    int vertices = 0;
    bool open = false;
    int length = 0;
    for (;;) {
        if (plat_read_stopped() || !plat_read_line(f, line, sizeof line, nullptr, &length)) return 0;
        const char* after = nullptr;
        AsciiKey key = ascii_keyword(line, &after);
        // A NUL byte ends the text of the line: the values behind it would be lost.
        const bool cut_by_nul = std::strlen(line) != size_t(length);
        if (key == KEY_ENDSOLID) break;
        if (key == KEY_NONE || key == KEY_ENDLOOP) continue;
        // Facets beyond the array are not stored; the file must still reach its end.
        if (k >= count) continue;
        StlFacet& fc = facets[k];
        if (!open) {
            std::memset(&fc, 0, sizeof fc);
            vertices = 0;
            open = true;
        }
        double v[3];
        switch (key) {
        case KEY_FACET:
            if (cut_by_nul || !ascii_numbers(*after ? after + 1 : after, v)) return k;  // six characters on
            std::memcpy(fc.normal, v, sizeof v);
            break;
        case KEY_OUTER:
            vertices = 0;
            break;
        case KEY_VERTEX:
            if (cut_by_nul || !ascii_vertex(after, v)) return k;
            if (vertices < 3) {
                for (int a = 0; a < 3; ++a) fc.tri[3 * vertices + a] = v[a] + offset[a];
            }
            ++vertices;
            break;
        case KEY_ENDFACET:
            if (vertices < 3) return k;
            ++k;
            open = false;
            break;
        default:
            break;
        }
    }
    return k;
}

int read_facets(StlType type, int count, const char* path, const double offset[3], double min[3],
                double max[3], StlFacet* facets, bool placed) {
    for (int a = 0; a < 3; ++a) {
        min[a] = 1e11;
        max[a] = -1e11;
    }
    if (type != STL_ASCII && type != STL_BINARY && type != STL_BINARY_SWAPPED) return 0;
    if (count <= 0 || !facets) return 0;
    File f(util_fopen(path, type == STL_ASCII ? "r" : "rb"));
    if (!f) return -1;
    int n = (type == STL_ASCII) ? read_ascii(f.get(), count, offset, facets)
                                : read_binary(f.get(), type == STL_BINARY_SWAPPED, count, offset, facets);
    bool turn = placed && g_machine_def.angle_head_active;
    for (int k = 0; k < n; ++k) {
        StlFacet& fc = facets[k];
        snap_normal(fc.normal);
        if (turn) {
            turn_by_angle_head(fc.normal);
            for (int v = 0; v < 3; ++v) turn_by_angle_head(fc.tri + 3 * v);
        }
        stl_widen_box(fc.tri, min, max);
    }
    return n;
}

// The vertices of a facet to draw, in mm: offset added, turned while the part rotation is on.
void place_drawn(StlDrawnFacet& fc, const double offset[3]) {
    for (int v = 0; v < 3; ++v) {
        double* p = fc.tri + 3 * v;
        for (int a = 0; a < 3; ++a) p[a] += offset[a];
        if (g_part_rotation.on) stl_rotate_about_centre(p);
    }
}

int draw_binary(FILE* f, bool swapped, const double offset[3], StlDrawnSink sink, void* ctx) {
    unsigned char header[BINARY_HEADER];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) return 0;
    uint32_t n = read_le32(header + 80);
    if (swapped) n = swap32(n);
    int done = 0;
    for (uint32_t k = 0; k < n && done < 0x7FFFFFFF; ++k) {
        unsigned char rec[BINARY_FACET];
        if (plat_read_stopped() || std::fread(rec, 1, sizeof rec, f) != sizeof rec) break;
        StlDrawnFacet fc = {};
        fc.binary = 1;
        float vals[12];
        bool finite = true;
        for (int i = 0; i < 12; ++i) {
            uint32_t bits = read_le32(rec + 4 * i);
            vals[i] = float_of(swapped ? swap32(bits) : bits);
            finite = finite && std::isfinite(vals[i]);
        }
        if (!finite) break;
        for (int i = 0; i < 3; ++i) fc.normal_f[i] = vals[i];
        for (int i = 0; i < 9; ++i) {
            double x = double(vals[3 + i]);
            fc.tri[i] = std::fabs(x) < 1e-14 ? 0.0 : x;
        }
        place_drawn(fc, offset);
        sink(fc, ctx);
        ++done;
    }
    return done;
}

int draw_ascii(FILE* f, const double offset[3], StlDrawnSink sink, void* ctx) {
    char line[ASCII_LINE_SIZE];
    StlDrawnFacet fc = {};
    int vertices = 0;
    int done = 0;
    int length = 0;
    while (!plat_read_stopped() && plat_read_line(f, line, sizeof line, nullptr, &length)) {
        const char* after = nullptr;
        AsciiKey key = ascii_keyword(line, &after);
        if (key == KEY_ENDSOLID) break;
        const bool cut_by_nul = std::strlen(line) != size_t(length);
        double v[3];
        if (key == KEY_FACET) {
            if (cut_by_nul || !ascii_numbers(*after ? after + 1 : after, v)) break;  // six characters on
            std::memcpy(fc.normal_d, v, sizeof v);
        } else if (key == KEY_OUTER) {
            vertices = 0;
        } else if (key == KEY_VERTEX) {
            if (cut_by_nul || !ascii_vertex(after, v)) break;
            if (vertices < 3) std::memcpy(fc.tri + 3 * vertices, v, sizeof v);
            ++vertices;
        } else if (key == KEY_ENDLOOP) {
            if (vertices < 3) break;
            StlDrawnFacet placed = fc;
            place_drawn(placed, offset);
            sink(placed, ctx);
            ++done;
            vertices = 0;
        }
    }
    return done;
}

}  // namespace

bool stl_facets_in_range(const StlFacet* facets, int n) {
    for (int k = 0; k < n; ++k) {
        for (double v : facets[k].tri) {
            if (!(std::fabs(v) < STL_COORD_RANGE)) return false;
        }
    }
    return true;
}

void stl_widen_box(const double* tri, double min[3], double max[3]) {
    for (int v = 0; v < 3; ++v) {
        for (int a = 0; a < 3; ++a) {
            double x = tri[3 * v + a];
            if (x < min[a]) min[a] = x;
            if (x > max[a]) max[a] = x;
        }
    }
}

int stl_read_drawn(StlType type, const char* path, const double offset[3], StlDrawnSink sink,
                   void* context) {
    if (type != STL_ASCII && type != STL_BINARY && type != STL_BINARY_SWAPPED) return 0;
    if (!path || !path[0] || !sink) return 0;
    File f(util_fopen(path, type == STL_ASCII ? "r" : "rb"));
    if (!f) return 0;
    return type == STL_ASCII ? draw_ascii(f.get(), offset, sink, context)
                             : draw_binary(f.get(), type == STL_BINARY_SWAPPED, offset, sink, context);
}

int stl_rotate_axis(double v[3]) {
    const double c = g_part_rotation.cos, s = g_part_rotation.sin;
    const double x = v[0], y = v[1], z = v[2];
    switch (g_part_rotation.axis) {
    case 0:
        v[1] = y * c - z * s;
        v[2] = y * s + z * c;
        return 0;
    case 1:
        v[0] = x * c + z * s;
        v[2] = z * c - x * s;
        return 1;
    default:
        v[0] = x * c - y * s;
        v[1] = x * s + y * c;
        return 2;
    }
}

void stl_rotate_about_centre(double point[3]) {
    for (int a = 0; a < 3; ++a) point[a] -= g_part_rotation.centre[a];
    stl_rotate_axis(point);
    for (int a = 0; a < 3; ++a) point[a] += g_part_rotation.centre[a];
}

void stl_direction_snap(const double v[3], double out[3]) {
    if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0) return;
    for (int zero = 0; zero < 3; ++zero) {
        const int a = (zero + 1) % 3, b = (zero + 2) % 3;
        if (v[zero] == 0.0 && std::fabs(v[a]) == std::fabs(v[b])) {
            out[zero] = 0.0;
            out[a] = v[a] > 0.0 ? 1.0 : -1.0;
            out[b] = v[b] > 0.0 ? 1.0 : -1.0;
            return;
        }
    }
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int a = 0; a < 3; ++a) out[a] = v[a] / len;
}

void stl_swap32(uint32_t* values, int n) {
    for (int i = 0; i < n; ++i) values[i] = swap32(values[i]);
}

StlType stl_get_type(const char* path) {
    File f(util_fopen(path, "rb"));
    if (!f) return STL_NONE;
    unsigned char head[256];
    size_t got = std::fread(head, 1, sizeof head, f.get());
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return STL_NONE;
    long long size = std::ftell(f.get());
    if (size <= 0) return STL_NONE;
    bool has_facet_word = false;
    for (size_t i = 0; i < 250 && i + 5 <= got && !has_facet_word; ++i) {
        has_facet_word = starts_with_nocase((const char*)head + i, "facet");
    }
    // A file too short to hold the count field can only be ASCII.
    if (got < size_t(BINARY_HEADER)) return has_facet_word ? STL_ASCII : STL_NONE;
    uint64_t n = read_le32(head + 80);
    uint64_t m = uint64_t((size < BINARY_HEADER ? BINARY_HEADER : size) - BINARY_HEADER) / BINARY_FACET;
    if (n == m) return STL_BINARY;
    if (swap32(uint32_t(n)) == m) return STL_BINARY_SWAPPED;
    if (has_facet_word) return STL_ASCII;
    if (n == 0 || m == 0 || n > m) return STL_NONE;
    return STL_BINARY;
}

int stl_count_facets(StlType type, const char* path) {
    if (type == STL_BINARY || type == STL_BINARY_SWAPPED) {
        File f(util_fopen(path, "rb"));
        if (!f) return 0;
        unsigned char header[BINARY_HEADER];
        if (std::fread(header, 1, sizeof header, f.get()) != sizeof header) return 0;
        uint32_t n = read_le32(header + 80);
        if (type == STL_BINARY_SWAPPED) n = swap32(n);
        return n > 0x7FFFFFFFu ? 0 : int(n);
    }
    if (type != STL_ASCII) return 0;
    File f(util_fopen(path, "r"));
    if (!f) return 0;
    char line[ASCII_LINE_SIZE];
    int n = 0;
    while (plat_read_line(f.get(), line, sizeof line, nullptr)) {
        const char* after = nullptr;
        AsciiKey key = ascii_keyword(line, &after);
        if (key == KEY_ENDSOLID) break;
        if (key == KEY_ENDFACET && n < 0x7FFFFFFF) ++n;
        // A count cut short would size the array for part of the model: a stop counts nothing.
        if (plat_read_stopped()) return 0;
    }
    return n;
}

int stl_read_facets(StlType type, int count, const char* path, const double offset[3],
                    double min[3], double max[3], StlFacet* facets) {
    return read_facets(type, count, path, offset, min, max, facets, false);
}

int stl_read_facets_placed(StlType type, int count, const char* path, const double offset[3],
                           double min[3], double max[3], StlFacet* facets) {
    return read_facets(type, count, path, offset, min, max, facets, true);
}

int stl_read_model(const char* path, const double offset[3], bool placed, std::vector<StlFacet>* facets,
                   double min[3], double max[3]) {
    *facets = {};
    const StlType type = stl_get_type(path);
    const int count = stl_count_facets(type, path);
    try {
        facets->resize(size_t(count > 0 ? count : 0));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (count > 0 && read_facets(type, count, path, offset, min, max, facets->data(), placed) == count)
        return count;
    *facets = {};
    return 0;
}
