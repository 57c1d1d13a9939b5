// Tool direction and angle-head angles.
//
// The angle head turns the tool as the tool profile and the STL tool reader do: first
// by A in the (y, z) plane (or, when A is 0, by B in the (z, x) plane), then by C in the
// (x, y) plane, each turn being util_rotate_2d's. mach_tool_dir_to_angles gives the A
// and C that turn +Z onto the direction under exactly these turns, so the drawn and cut
// tool points where the kinematics' tool axis points. It uses atan2, which is defined
// for every direction; the special directions on the axes keep their exact angles.
#include "defs/mach.h"

#include <cmath>

namespace {

constexpr double DEG = 180.0 / M_PI;
constexpr double RAD = M_PI / 180.0;

}  // namespace

void mach_tool_dir_to_angles(const double dir[3], double* a, double* c) {
    const double x = dir[0], y = dir[1], z = dir[2];
    if (x == 0.0 && y == 0.0) {
        *a = 0.0;
        *c = 0.0;
        return;
    }
    // A tilts +Z towards -Y; C then turns that about Z, so +Y needs C = 180.
    if (x == 0.0) *c = y > 0.0 ? 180.0 : 0.0;
    else if (y == 0.0) *c = x > 0.0 ? 90.0 : -90.0;
    else *c = std::atan2(x, -y) * DEG;
    *a = (z == 0.0) ? 90.0 : std::atan2(std::sqrt(x * x + y * y), z) * DEG;
}

void mach_angles_to_tool_dir(double a, double b, double c, double dir[3]) {
    double x = 0.0, y = 0.0, z = 1.0;
    if (a == 0.0) {
        if (b == 90.0) x = 1.0, z = 0.0;
        else if (b == -90.0) x = -1.0, z = 0.0;
        else if (b != 0.0) x = std::sin(b * RAD), z = std::cos(b * RAD);
    } else if (a == 90.0) {
        y = -1.0, z = 0.0;
    } else if (a == -90.0) {
        y = 1.0, z = 0.0;
    } else {
        y = -std::sin(a * RAD), z = std::cos(a * RAD);
    }
    if (c != 0.0) {
        double cs = std::cos(c * RAD), sn = std::sin(c * RAD);
        double xt = x * cs - y * sn;
        double yt = y * cs + x * sn;
        x = xt;
        y = yt;
    }
    dir[0] = x;
    dir[1] = y;
    dir[2] = z;
}
