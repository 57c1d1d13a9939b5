// Tool length and chip checks on the material one cut removed from one dexel line. The length
// check asks how far from the tip plane, along the axis, material was removed (beyond the flute
// length the non-cutting part of the tool cut); the chip check how close to the axis (inside
// the non-cutting core of a VERTICAL tool). Mode 1 ("OUTPUT") measures the largest needed value
// over a run; modes 2 and 3 raise OVER LENGTH / OVER CHIP; mode 0 does nothing. Called by the
// per-line cut after g_cut_line_value is set for the line.
#pragma once

#include <cstdint>

// Largest distance along the axis from the tip plane of a removed end, and largest tool radius
// minus the distance of a removed end from the axis; reset by the simulation at a run's start.
extern double g_need_height;
extern double g_need_chip_width;

void work_check_length(int32_t k, const double removed[], int32_t n);
void work_check_chip(int32_t a, int32_t b, int32_t k, double coord_a, double coord_b,
                     const double removed[], int32_t n);
