// Cutter and arbor (holder) interference against the fixed parts of the machine: the vices,
// TABLE2, TABLE1, TABLE and the base (BASIC), tested in that order. The tool's outline is the
// tool profile's rings of points (defs/tool_profile.h: g_profile_ring_points points per ring,
// rings numbered from the tip up); the rings from first_ring to ring_end - 1 are posed at the
// machine position and every line between neighbouring rings (the same column of ring i and
// ring i + 1) is tested against the facets of each part. The posed points are written into
// g_profile_mesh_work. Those lines pass a part's edge or face that comes in between two
// columns; so the rings are also taken as the solid they outline about the tool's axis, and a
// facet whose face or edge enters that solid by more than 1e-9 mm is a hit too (a touch is
// none). An outline that turns back down the axis has no such solid: its lines alone are tested.
//
// first_ring 0 checks the cutter and raises the TOOL pair flags ("TOOL-VICE CHECK" ...);
// a first ring above 0 checks the arbor and raises the ARBOR pair flags. A part is tested when
// the setting of its pair for that side is above 0 and it has facets; a hit ends that part and
// the check goes on with the next part. The box arguments are the tool part's local box (its two
// corners and its eight corners) and origin is the tool tip in the work frame.
//
// VICE and TABLE2 are tested in the work frame (both rotary angles of the position). For TABLE1,
// TABLE and BASIC the tool is re-posed in the frame of the part: the angles that do not carry
// the part are zeroed in a copy of the position (for BASIC also X, Y, Z of the axes that move
// the table) and the tool tip of that copy becomes the origin. Without rotation (both angles
// used exactly 0) the points are only shifted.
//
// The in-move twin takes the position as an argument and clears g_chk_tool_code first; while a
// run measures the arbor's necessary length ("CHECK OF OUTPUT LENGTH" = "ALL" with "ARBOR
// CHECK" = "OUTPUT") an arbor hit sets g_chk_tool_code to the part (4 VICE, 5 TABLE, 6 TABLE1,
// 7 TABLE2, 9 BASIC) and returns at once, raising no flag. Both return 0.
#pragma once

int chk_arbor_interference(int first_ring, int ring_end, const double box_lo[3],
                           const double box_hi[3], const double corners[8][3],
                           const double origin[3]);
int chk_arbor_interference_move(int first_ring, int ring_end, const double box_lo[3],
                                const double box_hi[3], const double corners[8][3],
                                const double pos[5], const double origin[3]);
