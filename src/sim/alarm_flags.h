// Check flags of the current move that the cutting code raises and the simulation turns into
// alarms ("Arbor interfered.", "Cut in an invalid part of tool length.", ...). Cleared by the
// simulation at the start of every move.
#pragma once

#include <cstdint>

struct ChkCutFlags {
    int32_t arbor;
    int32_t taper;
    int32_t over_length;
    int32_t over_chip;
    int32_t attachment;
    int32_t too_heavy;
};

extern ChkCutFlags g_chk_cut_flags;
// 1 when the cutting step removed material.
extern int32_t g_chk_cut_done;
