/*
 * Judges one step from the cutting flags, the structure pair flags, the spindle state and the
 * feed, each weighed against its setting. alarm_record_block writes the pause-mode findings first
 * and then asks alarm_must_stop about the break-mode ones. After the run has ended,
 * alarm_pick_code reads the same flags and settings again, so they must still hold the last step's
 * values at that point.
 */
#include "sim/alarm.h"

#include "plat/ui.h"

#include <cstring>

#include "defs/settings.h"
#include "nc/nc_state.h"
#include "sim/sim_move.h"
#include "work/alarm_flags.h"
#include "work/work.h"

int g_last_alarm_code = 0;

int alarm_any_flag()
{
    for (int32_t f : g_chk_pair_flags)
        if (f)
            return 1;
    return 0;
}

bool alarm_cut_counts() { return g_work_defined && g_chk_cut_done >= 1; }

bool alarm_move_is_rapid() { return g_motion_mode == 0; }

// Rapid moves are excluded, so this and alarm_move_is_rapid are never true together. A feed equal
// to the threshold already counts.
bool alarm_move_too_fast()
{
    return g_motion_mode != 0 && g_feed >= g_check_switches.rapid_feed_threshold;
}

bool alarm_spindle_stopped() { return g_spindle_dir == 0; }

bool alarm_spindle_out_of_range()
{
    const CheckSwitches& c = g_check_switches;
    // A stopped or reverse-turning spindle leaves here, so "stopped" and "out of range" exclude
    // each other. The limits themselves are allowed: with 500 to 3000, a speed of 500 passes and
    // 499 does not.
    if (!c.spindle_given || g_spindle_dir != 1)
        return false;
    return c.spindle_values[0] > g_spindle_speed_d || g_spindle_speed_d > c.spindle_values[1];
}

int alarm_must_stop()
{
    // The value meaning break differs by setting: 1 for interference, spindle and pairs, 2 for cut
    // length and chip, 3 for the arbor check. The pause value tested in alarm_record_block is one
    // higher in each case.
    const CheckSwitches& c = g_check_switches;
    const ChkCutFlags& f = g_chk_cut_flags;
    if (alarm_cut_counts()) {
        if (c.interference == 1 && (alarm_move_is_rapid() || alarm_move_too_fast()))
            return 1;
        if (c.arbor_check_mode == 3 && (f.taper || f.attachment || f.arbor))
            return 1;
        if (c.cut_length_mode == 2 && f.over_length)
            return 1;
        if (c.cut_chip_mode == 2 && f.over_chip)
            return 1;
        if (c.spindle_check == 1 && (alarm_spindle_stopped() || alarm_spindle_out_of_range()))
            return 1;
    }
    // Pairs stand outside the cut test, so a collision of structure parts counts even when no
    // material was removed.
    for (int i = 0; i < CHECK_PAIR_COUNT; i++)
        if (g_chk_pair_flags[i] && c.pair[i] == 1)
            return 1;
    return 0;
}

int alarm_record_block()
{
    if (g_any_check_on == 0)
        return 1;
    const CheckSwitches& c = g_check_switches;
    const ChkCutFlags& f = g_chk_cut_flags;
    bool recorded = false;
    auto record = [&](int slot) {
        g_alarm_block_flags[slot] = 1;
        recorded = true;
    };
    if (alarm_cut_counts()) {
        // Marks at most one of the three slots, in the order taper, attachment, arbor.
        if (c.arbor_check_mode == 4) {
            if (f.taper)
                record(ALARM_SLOT_TAPER);
            else if (f.attachment)
                record(ALARM_SLOT_ATTACHMENT);
            else if (f.arbor)
                record(ALARM_SLOT_ARBOR);
        }
        if (c.cut_length_mode == 3 && f.over_length)
            record(ALARM_SLOT_OVER_LENGTH);
        if (c.cut_chip_mode == 3 && f.over_chip)
            record(ALARM_SLOT_OVER_CHIP);
        if (c.spindle_check == 2) {
            if (alarm_spindle_stopped())
                record(ALARM_SLOT_SPINDLE);
            else if (alarm_spindle_out_of_range())
                record(g_check_switches.spindle_values[0] > g_spindle_speed_d ? ALARM_SLOT_LOW_SPINDLE
                                                                              : ALARM_SLOT_OVER_SPINDLE);
        }
        if (c.interference == 2) {
            if (alarm_move_is_rapid())
                record(ALARM_SLOT_RAPID);
            else if (alarm_move_too_fast())
                record(ALARM_SLOT_TOO_FAST);
        }
    }
    // A pair's slot is its alarm code plus 7, so code 11 lands in slot 18.
    for (int i = 0; i < CHECK_PAIR_COUNT; i++)
        if (g_chk_pair_flags[i] && c.pair[i] == 2)
            record(g_chk_pair_codes[i] + 7);
    if (recorded && g_alarm_block_count == 0)
        g_alarm_block_count = 1;
    // Asked after the recording, so a step with both kinds of finding keeps its records although
    // the run ends.
    if (alarm_must_stop())
        return 1;
    // A step with nothing recorded ends the run too; call this only for a step already judged an
    // alarm.
    return recorded ? 0 : 1;
}

// Alarm codes of the pairs in the order the end of a run tries them (the pair order is the
// code order).
static int first_stopping_pair()
{
    for (int i = 0; i < CHECK_PAIR_COUNT; i++)
        if (g_chk_pair_flags[i] && g_check_switches.pair[i] == 1)
            return g_chk_pair_codes[i];
    return 0;
}

int alarm_pick_code(int too_heavy_latched)
{
    const CheckSwitches& c = g_check_switches;
    const ChkCutFlags& f = g_chk_cut_flags;
    ui_play_sound("SystemHand", 1);
    int code = 0;
    // The first match wins, so the order of the tests is the priority. The empty branch keeps the
    // pair code assigned in its condition; a 0 from first_stopping_pair lets the chain go on.
    if (f.taper && c.arbor_check_mode == 3)
        code = 5;
    else if ((code = first_stopping_pair()) != 0) {
    } else if (f.attachment && c.arbor_check_mode == 3)
        code = 8;
    else if (f.arbor && c.arbor_check_mode == 3)
        code = 2;
    else if (f.over_length && c.cut_length_mode == 2)
        code = 3;
    else if ((c.spindle_check == 1 || c.spindle_check == 2) && alarm_cut_counts() &&
             (alarm_spindle_stopped() || alarm_spindle_out_of_range()))
        code = alarm_spindle_stopped() ? 9 : 10;
    else if (f.over_chip && c.cut_chip_mode == 2)
        code = 4;
    else if (g_stroke_axis >= 0)
        code = 91;
    else if (g_nc_end > 0)
        code = 100 + g_nc_end;
    else if (f.attachment)
        // A gang tool cut the stock while "ARBOR CHECK" neither breaks nor records ("NO",
        // "OUTPUT"): that stops the run all the same, and the texts below would blame a rapid
        // move or an overload for it.
        code = 8;
    else {
        // Reached when no test above matched: 1 for a rapid move with interference at break, else
        // 7 when the overload was latched, else 6.
        ui_play_sound("pokin.wav", 0);
        if (alarm_move_is_rapid() && c.interference == 1)
            code = 1;
        else
            code = too_heavy_latched ? 7 : 6;
    }
    g_last_alarm_code = code;
    return code;
}
