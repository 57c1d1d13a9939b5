// The identity placements and the zero origin the model file tests pass where a placement or an
// origin is asked for: a 3 x 3 rotation, a 3 x 4 placement (rotation, then translation).
#pragma once

inline constexpr double kIdentity9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr double kIdentity12[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
inline constexpr double kZero3[3] = {0, 0, 0};
