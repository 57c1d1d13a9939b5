/*
 * Turns the current state of the run, the measuring and the work into lists of panel cells. The
 * pane_cells_ functions append a cell number, text and style to the caller's list and draw nothing
 * themselves. Axis labels come from a table that pane_build_columns has to fill from the axis
 * letters before pane_cells_axis_values reads it, with the row picked by pane_axis_label_row.
 * Nothing is remembered about what was listed before, so a changed state shows only when its group
 * is asked for again.
 */
#include "shell/pane_info.h"

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "kin/kin_chain.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "defs/lang.h"
#include "shell/pane_hooks.h"
#include "defs/panel_cells.h"
#include "shell/pane_sync.h"
#include "sim/run_control.h"
#include "defs/run_state.h"
#include "view/pick.h"
#include "view/view_nav.h"
#include "work/bounds.h"
#include "work/work.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Indexed by display state, then by axis (three linear, two rotary); the texts are empty until
// pane_build_columns has run.
char g_axis_label_rows[PANE_LABEL_ROWS][5][PANE_LABEL_SIZE];
// Nonzero takes the work offset off the measured point and turns the label suffix from m to w;
// g_extents_in_work does the same for the extents.
int32_t g_measure_in_work = 0;
int32_t g_extents_in_work = 0;

namespace {

// Appends only: the list is not cleared, and a cell added twice stays in it twice.
void add(PaneCells& out, int cell, const std::string& t, int style)
{
    out.push_back(PaneCellText{cell, t, style});
}

std::string formatted(const char* format, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The decimals follow the least increment: at 1000 a value of 12.5 reads 12.500, at 100 it reads
// 12.50, and otherwise 12.5000.
const char* length_format()
{
    switch (g_least_increment) {
    case 1000: return "%9.3f";
    case 100: return "%8.2f";
    default: return "%10.4f";
    }
}

// The suffix is cut to three characters, so a label takes at most five before its end: X with "mt"
// gives a tab and "Xmt".
void set_label(int row, int column, char letter, const char* suffix)
{
    std::snprintf(g_axis_label_rows[row][column], PANE_LABEL_SIZE, "\t%c%.3s", letter, suffix);
}

void set_fixed(int row, int column, const char* label)
{
    std::snprintf(g_axis_label_rows[row][column], PANE_LABEL_SIZE, "\t%.4s", label);
}

}  // namespace

std::string pane_format_length(double value)
{
    return "\t\t" + formatted(length_format(), value);
}

// Clamped to 0-5 because the label table has five columns and the axis cell groups (17, 22, 27 and
// 32 onwards) are five cells apart; a larger count would run into the next group.
int pane_axis_rows()
{
    return g_axis_count < 0 ? 0 : g_axis_count > 5 ? 5 : g_axis_count;
}

void pane_build_columns()
{
    const char letters[5] = {g_axis_letters[0], g_axis_letters[1], g_axis_letters[2],
                             g_rot_letters[0], g_rot_letters[1]};
    std::memset(g_axis_label_rows, 0, sizeof g_axis_label_rows);
    // Every row starts with the bare letters, so a column that no later step overwrites, such as
    // the fourth in rows 6-8, still names its axis.
    for (int r = 0; r < PANE_LABEL_ROWS; ++r)
        for (int c = 0; c < 5; ++c)
            set_label(r, c, letters[c], "");
    // Suffixes of the linear axes by row; the rotary axes keep their letter except where noted.
    const char* linear[PANE_LABEL_ROWS] = {"", "m", "mt", "(t)", "(w)", "(r)", "", "", "", "h", "hr"};
    // Rows 6-8 are passed over here, since the interpolation modes get their own labels below.
    for (int r = 1; r < PANE_LABEL_ROWS; ++r)
        if (r < 6 || r > 8)
            for (int c = 0; c < 3; ++c)
                set_label(r, c, letters[c], linear[r]);
    set_label(1, 3, letters[3], "m");
    set_label(1, 4, letters[4], "m");
    set_label(2, 3, letters[3], "m");
    set_label(2, 4, letters[4], "m");
    // Polar coordinate interpolation: the angle is carried by the second column.
    set_label(6, 0, letters[0], "(p)");
    set_fixed(6, 1, g_product == 1 ? "Y(p)" : "C(p)");
    set_fixed(6, 4, "-");
    // Cylindrical interpolation: the developed circumference on X (plane 18) or Y.
    set_fixed(7, 0, "C(c)");
    set_fixed(7, 1, "X");
    set_fixed(7, 2, "Z(c)");
    set_fixed(7, 4, "CR");
    set_fixed(8, 0, "X");
    set_fixed(8, 1, "C(c)");
    set_fixed(8, 2, "Z(c)");
    set_fixed(8, 4, "CR");
}

// The first match wins, so the order is the priority: a machine display mode hides the rest, and
// tool centre point control on a tilted plane gives row 3, "(t)", not row 4.
int pane_axis_label_row()
{
    if (g_coord_disp_mode == 1 || g_coord_disp_mode == 2)
        return g_coord_disp_mode;
    if (g_tcp_mode != 0)
        return 3;
    if (g_tilt_plane_on == 1)
        return 4;
    if (g_rot_state == 2)
        return 5;
    if (g_polar_on)
        return 6;
    if (g_cyl_on)
        return g_cyl_axis == 0 ? 7 : 8;
    return 0;
}

void pane_cells_coord_mode(PaneCells& out)
{
    const char* t = g_coord_disp_mode == 1   ? lang_text("\tMachine(Ctrl-Pt)", "\t機械座標(指令位置)")
                    : g_coord_disp_mode == 2 ? lang_text("\tMachine(Tool-Pt)", "\t機械座標(工具先端)")
                                             : lang_text("\tControl Point", "\t制御点座標値");
    add(out, 5, t, PANE_RAISED);
}

void pane_cells_jog(PaneCells& out)
{
    for (int i = 0; i < pane_axis_rows(); ++i) {
        add(out, 17 + i, "\t+", PANE_RAISED);
        add(out, 22 + i, "\t-", PANE_RAISED);
    }
}

void pane_cells_axis_values(PaneCells& out)
{
    const int row = pane_axis_label_row();
    for (int i = 0; i < pane_axis_rows(); ++i)
        add(out, 27 + i, g_axis_label_rows[row][i], PANE_SUNKEN);
}

void pane_cells_positions(int all, PaneCells& out)
{
    const int n = pane_axis_rows();
    for (int i = 0; i < n; ++i) {
        double value = g_prog_pos[i];
        std::string shown;
        if (g_coord_disp_mode == 1) {
            value = g_mach_pos[i];
        } else if (g_coord_disp_mode == 2) {
            // Only this mode skips unmoved axes, judged by the commanded position and not by the
            // value shown; the list can then be shorter than the axis count.
            if (!all && g_nc_cmd_pos[i] == g_nc_cmd_prev[i])
                continue;
            value = i < 3 ? g_tool_tip[i] : g_mach_pos[i];
        } else if (i >= 3 && g_tilt_plane_on == 1) {
            // On a tilted plane the rotary axes show their machine position, while the linear ones
            // keep the programmed one.
            value = g_mach_pos[i];
        }
        // The divisor is the circumference per degree, and zero would break the division. With
        // radius 50 it is about 0.87266: a position of 78.54 shows as 90 degrees and the fifth
        // cell as 50.
        if (g_coord_disp_mode == 0 && g_cyl_on && g_cyl_divisor != 0.0) {
            // The developed circumference as the rotary angle, the radius in the fifth cell.
            const char* f = g_least_increment == 100 ? "%9.2f" : length_format();
            if (i == g_cyl_axis)
                shown = "\t\t" + formatted(f, g_prog_pos[i] / g_cyl_divisor);
            else if (i == 4)
                shown = "\t\t" + formatted(f, g_cyl_divisor * 180.0 / M_PI);
        }
        // An empty text means no cylindrical value was set for this axis, so the plain length is
        // used.
        add(out, 32 + i, shown.empty() ? pane_format_length(value) : shown, PANE_SUNKEN);
    }
}

void pane_cells_buttons(PaneCells& out)
{
    add(out, 12, lang_text("\tD-Code", "\t径補正値"), PANE_RAISED);
    add(out, 13, lang_text("\tH-Code", "\t長補正値"), PANE_RAISED);
    add(out, 14, lang_text("\tWorkpiece", "\tﾜｰｸ座標"), PANE_RAISED);
    // Without the matching ability the cell is left out of the list altogether, not added as
    // blank.
    if (pane_sync_can_get())
        add(out, 15, "\tGET", PANE_RAISED);
    if (pane_sync_can_put())
        add(out, 16, "\tPUT", PANE_RAISED);
}

// Sunken marks the stop mode in force; mode 1 matches none of the four, so all stay raised.
void pane_cells_stop_mode(PaneCells& out)
{
    const int mode = g_stop_mode;
    auto pressed_if = [](bool on) { return on ? PANE_SUNKEN : PANE_RAISED; };
    add(out, 6, "\tM01", pressed_if(mode == 2));
    add(out, 7, lang_text("\tSingle", "\tｼﾝｸﾞﾙ"), pressed_if(mode == 3));
    add(out, 8, lang_text("\tDefine", "\t指定"), pressed_if(mode == 4));
    add(out, 9, lang_text("\tNone", "\tﾉﾝｽﾄｯﾌﾟ"), pressed_if(mode == 0));
    if (g_run_mode.load() > 0 && g_run_halted) {
        // In the dark phase of the blinking both cells are still added, with a bare tab, so that
        // the old text is replaced.
        const bool on = g_run_stop_blink.load() != 0;
        add(out, 10, on ? "\tGO" : "\t", PANE_RAISED);
        add(out, 11, on ? "\tESC" : "\t", PANE_RAISED);
    } else {
        // STOP and ESC are raised during a run and sunken when there is none.
        const int style = g_run_mode.load() > 0 ? PANE_RAISED : PANE_SUNKEN;
        add(out, 10, "\tSTOP", style);
        add(out, 11, "\tESC", style);
    }
}

void pane_cells_axis_letters(PaneCells& out)
{
    for (int i = 0; i < 3; ++i) {
        char label[8];
        // The letter follows the same switch that pane_cells_measured_point uses for its values,
        // so both groups need redrawing when it changes.
        std::snprintf(label, sizeof label, "\t%c%c", g_axis_letters[i], g_measure_in_work ? 'w' : 'm');
        add(out, 39 + i, label, PANE_SUNKEN);
    }
}

void pane_cells_measure_labels(PaneCells& out)
{
    add(out, 37, lang_text("\tMeasured Data", "\t計測位置のデータ"), PANE_FLAT);
    add(out, 38, lang_text("\tCount", "\t点数"), PANE_SUNKEN);
    add(out, 42, lang_text("\tDelta-X", "\tX増分"), PANE_SUNKEN);
    add(out, 43, lang_text("\tDelta-Y", "\tY増分"), PANE_SUNKEN);
    add(out, 44, lang_text("\tDelta-Z", "\tZ増分"), PANE_SUNKEN);
    add(out, 45, lang_text("\tDis", "\t距離"), PANE_SUNKEN);
    add(out, 46, "\tR(2D-X)", PANE_SUNKEN);
    add(out, 47, "\tR(2D-Y)", PANE_SUNKEN);
    add(out, 48, "\tR(2D-Z)", PANE_SUNKEN);
    add(out, 49, "\tR(3D)", PANE_SUNKEN);
}

void pane_cells_measured_point(PaneCells& out)
{
    const int count = g_measure_count;
    char buf[32];
    std::snprintf(buf, sizeof buf, "\t\t%5d", count);
    add(out, 51, buf, PANE_SUNKEN);
    // The count is shown as it is, but outside 1 to VIEW_MEASURE_MAX there is no point to index,
    // so dashes stand in.
    if (count < 1 || count > VIEW_MEASURE_MAX) {
        for (int i = 0; i < 3; ++i)
            add(out, 52 + i, "\t-", PANE_SUNKEN);
        return;
    }
    const double* p = g_measure_points[count - 1];
    for (int i = 0; i < 3; ++i) {
        // The newest point is shown: at X 110 with a work offset of 100 it reads 10 in work
        // coordinates and 110 otherwise.
        const double v = g_measure_in_work ? p[i] - g_work_offset[i] : p[i];
        const std::string shown = pane_format_length(v);
        // The star marks an axis whose pick filter is set and goes before the leading tabs.
        add(out, 52 + i, g_pick_axis_filter[i] ? "*" + shown : shown, PANE_SUNKEN);
    }
}

void pane_cells_measure(PaneCells& out)
{
    if (g_measure_count < 1) {
        for (int cell = 55; cell <= 62; ++cell)
            add(out, cell, "\t-", PANE_SUNKEN);
        return;
    }
    const double* r = g_measure_results;
    for (int i = 0; i < 4; ++i)
        add(out, 55 + i, pane_format_length(r[i]), PANE_SUNKEN);
    // A radius of 10000 or more, of either sign, is shown as a plane instead of a number.
    for (int i = 4; i < 7; ++i)
        add(out, 55 + i, std::fabs(r[i]) >= 10000.0 ? "\t*PLANE*" : pane_format_length(r[i]),
            PANE_SUNKEN);
    const double r3 = r[7];
    // The size test comes first, then an exact zero gives a dash; other values are printed as
    // lengths.
    add(out, 62, std::fabs(r3) >= 10000.0 ? "\t*LINE*" : r3 == 0.0 ? "\t-" : pane_format_length(r3),
        PANE_SUNKEN);
}

void pane_cells_work_heading(PaneCells& out)
{
    add(out, 63, lang_text("\tWork\t", "\t被切削材\t"), PANE_RAISED);
    char pitch[258];
    // Both language texts serve as the format, so each must keep exactly one conversion for a
    // double.
    std::snprintf(pitch, sizeof pitch, lang_text("\tPitch:%5.3f\t", "\t精度:%5.3f\t"), g_work_pitch);
    add(out, 70, pitch, PANE_RAISED);
}

void pane_cells_extent_labels(PaneCells& out)
{
    static const char* const names[6] = {"MaxX", "MaxY", "MaxZ", "MinX", "MinY", "MinZ"};
    // Maxima come before minima, the order in which pane_cells_work_extents fills cells 71-76.
    for (int i = 0; i < 6; ++i)
        add(out, 64 + i, std::string("\t") + names[i] + (g_extents_in_work ? "w" : "m"),
            PANE_SUNKEN);
}

void pane_cells_work_extents(PaneCells& out)
{
    // The index is checked as well as the flag, because it selects the entry of g_works read
    // below.
    if (!g_work_defined || g_cur_work < 0 || g_cur_work >= WORK_MAX) {
        for (int i = 0; i < 6; ++i)
            add(out, 71 + i, lang_text("\tundefined", "\t未定義"), PANE_SUNKEN);
        return;
    }
    double lo[3], hi[3];
    work_material_bounds(&g_works[g_cur_work], lo, hi);
    if (g_extents_in_work)
        for (int i = 0; i < 3; ++i) {
            // Both corners move by the same offset, so the size of the work stays the same in
            // either system.
            lo[i] -= g_work_offset[i];
            hi[i] -= g_work_offset[i];
        }
    for (int i = 0; i < 3; ++i) {
        add(out, 71 + i, pane_format_length(hi[i]), PANE_SUNKEN);
        add(out, 74 + i, pane_format_length(lo[i]), PANE_SUNKEN);
    }
}
