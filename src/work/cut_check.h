// Tool length and chip checks on the material one cut removed from one dexel line. The length
// check asks how far from the tip plane, along the axis, material was removed (beyond the flute
// length the non-cutting part of the tool cut); the chip check how close to the axis (inside
// the non-cutting core of a VERTICAL tool). Mode 1 ("OUTPUT") measures the largest needed value
// over a run; modes 2 and 3 raise OVER LENGTH / OVER CHIP; mode 0 does nothing.
//
// The cutting threads check their own lines into their own CutCheck, which the cut takes into
// the run's values once its lines are cut: no thread waits for another on a line, and the
// largest values and the flags do not depend on which thread cut which line.
#pragma once

#include <cstdint>

// Largest distance along the axis from the tip plane of a removed end, and largest tool radius
// minus the distance of a removed end from the axis; reset by the simulation at a run's start.
extern double g_need_height;
extern double g_need_chip_width;

// What the checks found on the lines of one thread's share of a cut.
struct CutCheck {
    double need_height = 0.0;
    double need_chip_width = 0.0;
    bool over_length = false;
    bool over_chip = false;
    double reach = 0.0;         // the length check's last measured reach from the tip plane
    double reach_len = 0.0;     // and the axis length it was measured at
};

// The pose's terms the checks read.
struct CheckTerms {
    const double* plane;        // the tip plane's function (axis, times its length)
    double axis_len;
    double flute_reach;         // the flute length times the axis length
    const double* p1;           // section point P1 on the axis
    const double* axis;
    double axis_len_sq;
};

// The terms of the pose the cut state describes (work/cut_state.h).
CheckTerms work_check_terms();

// The checks of the n removed end values of one line along axis k, whose plane function at
// depth 0 is line_value (the chip check: at coord_a on axis a and coord_b on axis b).
void work_check_length(CutCheck* found, const CheckTerms& t, int32_t k, double line_value,
                       const double removed[], int32_t n);
void work_check_chip(CutCheck* found, const CheckTerms& t, int32_t a, int32_t b, int32_t k,
                     double coord_a, double coord_b, const double removed[], int32_t n);

// Takes what was found into g_need_height, g_need_chip_width and the check flags.
void work_check_take(const CutCheck& found);
