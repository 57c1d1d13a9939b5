// Controller offset tables: MEMORY lines and bare D/H/F lines into the radius, length,
// feed and work-offset tables, and the active origin from the selected work offset.
#include <cmath>
#include <cstring>
#include <limits>

#include "defs/cfg_hooks.h"
#include "defs/ctl.h"
#include "defs/ctl_lines.h"
#include "defs/fld.h"

namespace {

// The five values of a work offset: the first number, then the number after each of the
// next four commas.
void read_five(const char* line, int32_t pos, double out[5]) {
    fld_next_double(&pos, line, &out[0]);
    for (int i = 1; i < 5; ++i) fld_next_double_after_comma(&pos, line, &out[i]);
}

// Geometry at value_pos; wear after the first blank, tab or comma behind its start.
void read_geometry_wear(const char* line, int32_t value_pos, float* geometry, float* wear) {
    int32_t pos = value_pos;
    fld_next_float(&pos, line, geometry);
    *wear = 0.0f;
    size_t sep = std::strcspn(line + pos, " \t,");
    if (line[pos + int32_t(sep)] == 0) return;
    int32_t wpos = pos + int32_t(sep);
    fld_next_float(&wpos, line, wear);
}

void set_work_offset(int entry, const char* line, int32_t value_pos) {
    read_five(line, value_pos, g_work_offsets[entry]);
}

}  // namespace

int ctl_offset_number(const char* line, int32_t pos, bool long_numbers, int32_t* value_pos) {
    const char* start = std::strpbrk(line + pos, "1234567890-.\n");
    if (!start || *start == '\n') return std::numeric_limits<int>::min();
    int32_t at = int32_t(start - line);
    double v = 0.0;
    fld_next_double(&at, line, &v);
    if (!std::isfinite(v)) return std::numeric_limits<int>::min();
    int n = ctl_trunc_int(v);
    int32_t skip = (long_numbers && n > 99) ? 3 : 2;
    int32_t len = int32_t(std::strlen(line));
    *value_pos = at + skip > len ? len : at + skip;
    return n;
}

// Lines whose number lies outside its table are ignored: in particular "G53" would
// otherwise land on the common shift.
void ctl_memory_line(const char* line, int32_t pos) {
    fld_skip_blanks_eq(&pos, line);
    const char* p = line + pos;
    int32_t value_pos = 0;
    if (ctl_starts_with(p, "D") || ctl_starts_with(p, "H")) {
        bool is_d = ctl_starts_with(p, "D");
        int n = ctl_offset_number(line, pos + 1, true, &value_pos);
        if (n < 0 || n >= CTL_OFFSET_ENTRIES) return;
        if (is_d) read_geometry_wear(line, value_pos, &g_rad_offsets[n], &g_rad_wear[n]);
        else read_geometry_wear(line, value_pos, &g_len_offsets[n], &g_len_wear[n]);
    } else if (ctl_starts_with(p, "F")) {
        int n = ctl_offset_number(line, pos + 1, false, &value_pos);
        if (n < 0 || n >= CTL_FEED_ENTRIES) return;
        fld_next_float(&value_pos, line, &g_feed_table[n]);
    } else if (ctl_starts_with(p, "EXOFS")) {
        set_work_offset(0, line, pos + 5);
    } else if (ctl_starts_with(p, "WK")) {
        int n = ctl_offset_number(line, pos + 2, true, &value_pos);
        if (n < 0 || n >= CTL_WORK_OFFSETS) return;
        set_work_offset(n, line, value_pos);
    } else if (ctl_starts_with(p, "G5")) {
        int d = ctl_offset_number(line, pos + 2, false, &value_pos);
        if (d < 4 || d > 9) return;
        set_work_offset(d - 3, line, value_pos);
    }
}

void ctl_apply_work_offset() {
    int idx = g_work_offset_index;
    for (int i = 0; i < 5; ++i) {
        g_work_offset[i] = g_work_offsets[0][i];
        if (idx > 0 && idx < CTL_WORK_OFFSETS) g_work_offset[i] += g_work_offsets[idx][i];
    }
    cfg_call(g_cfg_kin_active_origin_update);
}
