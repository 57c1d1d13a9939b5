// Arbor lines and arbor list files.
#include "defs/atl.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "defs/fld.h"
#include "defs/refusal.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "defs/util.h"
#include "plat/textio.h"

char g_atl_path[ATL_PATH_SIZE];

namespace {

constexpr int ATL_LINE_SIZE = 1024;

bool prefix_nocase(const char* s, const char* word) {
    for (; *word; s++, word++)
        if (std::toupper(static_cast<unsigned char>(*s)) != *word) return false;
    return true;
}

// Whether name names a folder: then it is used as given.
bool has_folder(const char* name) { return std::strchr(name, '\\') || std::strchr(name, '/'); }

// Truncation that saturates instead of overflowing; NaN reads 0.
int32_t truncate_to_int(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void clear_sections(ArborDef* a) {
    a->present = 0;
    a->count = 0;
    for (int i = 0; i < ARBOR_MAX_STEPS; i++) a->diameter[i] = a->length[i] = 0;
}

}  // namespace

int atl_match_arbor(const char* line, int32_t cur, int32_t* after) {
    static const struct {
        const char* word;
        int mode;
    } words[] = {{"ARBOR3", ARBOR_CONES_FLAGGED}, {"ARBOR2", ARBOR_CONES}, {"ARBOR", ARBOR_CYLINDERS}};
    for (const auto& w : words) {
        if (prefix_nocase(line + cur, w.word)) {
            *after = cur + static_cast<int32_t>(std::strlen(w.word));
            return w.mode;
        }
    }
    return -1;
}

bool atl_parse_arbor(int mode, const char* line, int32_t cur, ArborDef* a) {
    a->present = 1;
    a->mode = static_cast<uint32_t>(mode);
    bool ok = true;
    // Diameters and lengths are sizes; a flag is not.
    auto first = [&](bool size) {
        float v;
        fld_next_float(&cur, line, &v);
        ok = ok && tool_value_ok(v, size);
        return v;
    };
    auto next = [&](bool size) {
        float v;
        fld_next_float_after_comma(&cur, line, &v);
        ok = ok && tool_value_ok(v, size);
        return v;
    };
    if (mode == ARBOR_CYLINDERS) {
        int count = 0;
        for (int i = 0; i < ARBOR_MAX_STEPS; i++) {
            float d = i == 0 ? first(true) : next(true);
            if (d == 0) break;
            a->diameter[i] = d;
            a->length[i] = next(true);
            count++;
        }
        a->count = count;
    } else if (mode == ARBOR_CONES) {
        // The list ends at a zero length followed by a zero diameter; that last
        // section is not counted. The test needs a previous length, so it starts at
        // the second diameter.
        int count = ARBOR_MAX_STEPS;
        for (int i = 0; i < ARBOR_MAX_STEPS; i++) {
            float d = i == 0 ? first(true) : next(true);
            a->diameter[i] = d;
            if (i > 0 && a->length[i - 1] == 0 && d == 0) {
                count = i - 1;
                break;
            }
            a->length[i] = next(true);
        }
        a->count = count;
    } else {
        a->diameter[0] = first(true);
        int count = 0;
        for (int i = 0; i < ARBOR_MAX_STEPS; i++) {
            float l = next(true);
            float g = next(false);
            float e = next(true);
            if (l == 0 && e == 0) break;
            a->length[i] = l;
            a->flag[i] = truncate_to_int(g);
            a->diameter[i + 1] = e;
            count++;
        }
        a->count = count;
    }
    return ok;
}

void atl_read(char* name, ArborDef* arbor) {
    bool is_default = arbor == &g_default_arbor;
    clear_sections(arbor);
    const std::string given = name;
    if (!has_folder(name)) {
        char folder[UTIL_PATH_SIZE];
        char joined[UTIL_PATH_SIZE];
        util_path_folder(g_ttl_path, folder);
        // A joined name that does not fit comes back empty and opens nothing, and is no note in
        // the run log either: the tool table reader says nothing of its own.
        util_path_join_fits(folder, name, joined);
        std::memcpy(name, joined, std::strlen(joined) + 1);
    }
    if (is_default) {
        if (!cfg_file_time(name, &g_atl_time)) g_atl_time = 0;
    }
    FILE* f = name[0] ? util_fopen(name, "r") : nullptr;
    if (!f) {
        if (is_default) g_atl_state = -1;
        // The holder would be dropped in silence: the job is not to cut without it.
        refusal_note(given.c_str(), name);
        return;
    }
    if (is_default) g_atl_state = 1;
    char line[ATL_LINE_SIZE];
    int next_line_no = 1;
    bool split = false;
    while (plat_read_line(f, line, ATL_LINE_SIZE, &split)) {
        // A long line comes in pieces; they are one line.
        const int line_no = next_line_no;
        if (!split) next_line_no++;
        if (line[0] == '#') continue;
        int32_t after = 0;
        int mode = atl_match_arbor(line, 0, &after);
        if (mode < 0) continue;
        if (!atl_parse_arbor(mode, line, after, arbor)) refusal_note_value(name, line_no);
        break;
    }
    std::fclose(f);
    // A list without an arbor line (empty, or not an arbor list at all) names no holder.
    if (!arbor->present) refusal_note(given.c_str(), name);
}
