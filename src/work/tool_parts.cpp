#include "work/tool_parts.h"

#include "work/roots.h"

#include <cmath>
#include <utility>

namespace {

// The notation shared by every part: offsets from the line to P, the projection s, n and the
// coefficients of the squared distance from P of the line point at height t.
struct LineFrame {
    double dx, dy, s, n;
    double alpha_m1;   // alpha - 1 = n/A2^2, computed as n^2/A2^2 + n
    double beta;       // s/A2^2
    double gamma;      // dx^2 + dy^2 + s^2/A2^2
};

LineFrame frame(const double P[3], const double A[3], double x, double y)
{
    LineFrame f;
    f.dx = P[0] - x;
    f.dy = P[1] - y;
    f.s = A[0] * f.dx + A[1] * f.dy;
    f.n = A[0] * A[0] + A[1] * A[1];
    const double a2sq = A[2] * A[2];
    f.alpha_m1 = f.n * f.n / a2sq + f.n;
    f.beta = f.s / a2sq;
    f.gamma = f.dx * f.dx + f.dy * f.dy + f.s * f.s / a2sq;
    return f;
}

bool along_line(const double A[3])
{
    return A[0] == 0.0 && A[1] == 0.0;
}

// Height of the line point at (x, y) for an axis across the line (A2 = 0).
double across_height(const double P[3], const double A[3], double x, double y)
{
    return A[0] * (x - P[0]) + A[1] * (y - P[1]);
}

// Squared distance from the axis point at height t of the in-plane position (A2 = 0).
double across_dist_sq(const double A[3], const LineFrame& f, double t)
{
    const double c0 = t * A[0] + f.dx, c1 = t * A[1] + f.dy;
    return c0 * c0 + c1 * c1;
}

double depth_at(const LineFrame& f, const double P[3], const double A[3], double t)
{
    return (t + f.s) / A[2] + P[2];
}

int32_t ascending(double depths[], double heights[])
{
    if (depths[0] > depths[1]) {
        std::swap(depths[0], depths[1]);
        std::swap(heights[0], heights[1]);
    }
    return 2;
}

int32_t chord(double P2, double q, double t, double depths[2], double heights[2])
{
    const double h = std::sqrt(q);
    depths[0] = P2 - h;
    depths[1] = P2 + h;
    heights[0] = heights[1] = t;
    return 2;
}

// The chord of a cylinder of radius R whose axis is nearly across the line (|A2| < 0.1):
// false when the line passes at R or more from the axis.
bool near_across_chord(const double P[3], const double A[3], const LineFrame& f, double R,
                       double depths[2], double heights[2])
{
    const double e = std::fabs(A[1] * f.dx - A[0] * f.dy) / std::sqrt(f.n);
    if (e >= R)
        return false;
    const double t0 = -f.s / f.n;
    const double centre = P[2] + t0 * A[2];
    const double w = std::sqrt((R * R - e * e) / f.n);
    depths[0] = centre - w;
    depths[1] = centre + w;
    heights[0] = t0 - A[2] * w;
    heights[1] = t0 + A[2] * w;
    return true;
}

// An end of a chord below height 0 moves to the base cap.
void clip_to_base(const double P[3], const double A[3], const LineFrame& f, double depths[2],
                  double heights[2])
{
    for (int i = 0; i < 2; i++) {
        if (heights[i] < 0.0) {
            heights[i] = 0.0;
            depths[i] = f.s / A[2] + P[2];
        }
    }
}

} // namespace

int32_t dexel_tool_cylinder(const double P[3], const double A[3], double R, double L, double x,
                            double y, double depths[2], double heights[2])
{
    const LineFrame f = frame(P, A, x, y);
    if (along_line(A)) {
        if (std::sqrt(f.dx * f.dx + f.dy * f.dy) >= R)
            return 0;
        if (A[2] > 0.0) {
            heights[0] = 0.0;
            heights[1] = L;
            depths[0] = P[2];
            depths[1] = P[2] + L * A[2];
        } else {
            heights[0] = L;
            heights[1] = 0.0;
            depths[0] = P[2] + L * A[2];
            depths[1] = P[2];
        }
        return 2;
    }
    if (A[2] == 0.0) {
        if (A[0] == 0.0 && std::fabs(A[1]) == 1.0) {
            const double t = (y - P[1]) / A[1];
            if (t < 0.0 || t > L || std::fabs(f.dx) >= R)
                return 0;
            return chord(P[2], R * R - f.dx * f.dx, t, depths, heights);
        }
        if (A[1] == 0.0 && std::fabs(A[0]) == 1.0) {
            const double t = (x - P[0]) / A[0];
            if (t < 0.0 || t > L || std::fabs(f.dy) >= R)
                return 0;
            return chord(P[2], R * R - f.dy * f.dy, t, depths, heights);
        }
        const double t = across_height(P, A, x, y);
        if (t < 0.0 || t > L)
            return 0;
        const double q = R * R - across_dist_sq(A, f, t);
        if (q <= 0.0)
            return 0;
        return chord(P[2], q, t, depths, heights);
    }
    if (std::fabs(A[2]) < 0.1) {
        if (!near_across_chord(P, A, f, R, depths, heights))
            return 0;
        if ((heights[0] < 0.0 && heights[1] < 0.0) || (heights[0] > L && heights[1] > L))
            return 0;
        clip_to_base(P, A, f, depths, heights);
        for (int i = 0; i < 2; i++) {
            if (heights[i] > L) {
                heights[i] = L;
                depths[i] = (f.s + L) / A[2] + P[2];
            }
        }
        return ascending(depths, heights);
    }
    const double d4 = f.beta * f.beta - f.alpha_m1 * (f.gamma - R * R);
    if (d4 <= 0.0)
        return 0;
    const double root = std::sqrt(d4);
    double t_hi = (root - f.beta) / f.alpha_m1;
    if (t_hi < 0.0)
        return 0;
    double t_lo = (-f.beta - root) / f.alpha_m1;
    if (t_lo > L)
        return 0;
    if (t_lo < 0.0)
        t_lo = 0.0;
    if (t_hi > L)
        t_hi = L;
    heights[0] = t_lo;
    heights[1] = t_hi;
    depths[0] = depth_at(f, P, A, t_lo);
    depths[1] = depth_at(f, P, A, t_hi);
    return ascending(depths, heights);
}

int32_t dexel_tool_shank(const double P[3], const double A[3], double R, double x, double y,
                         double depths[2], double heights[2])
{
    const LineFrame f = frame(P, A, x, y);
    if (along_line(A)) {
        if (R * R <= f.dx * f.dx + f.dy * f.dy)
            return 0;
        if (A[2] > 0.0) {
            heights[0] = 0.0;
            heights[1] = 1e7;
            depths[0] = P[2];
            depths[1] = 1e7;
        } else {
            heights[0] = 1e7;
            heights[1] = 0.0;
            depths[0] = -1e7;
            depths[1] = P[2];
        }
        return 2;
    }
    if (A[2] == 0.0) {
        if (A[0] == 0.0) {
            if (A[1] > 0.0 ? y < P[1] : y > P[1])
                return 0;
            if (std::fabs(f.dx) >= R)
                return 0;
            return chord(P[2], R * R - f.dx * f.dx, std::fabs(y - P[1]), depths, heights);
        }
        if (A[1] == 0.0) {
            if (A[0] > 0.0 ? x < P[0] : x > P[0])
                return 0;
            if (std::fabs(f.dy) >= R)
                return 0;
            return chord(P[2], R * R - f.dy * f.dy, std::fabs(x - P[0]), depths, heights);
        }
        const double t = across_height(P, A, x, y);
        if (t < 0.0)
            return 0;
        const double q = R * R - across_dist_sq(A, f, t);
        if (q <= 0.0)
            return 0;
        return chord(P[2], q, t, depths, heights);
    }
    if (std::fabs(A[2]) < 0.1) {
        if (!near_across_chord(P, A, f, R, depths, heights))
            return 0;
        if (heights[0] < 0.0 && heights[1] < 0.0)
            return 0;
        clip_to_base(P, A, f, depths, heights);
        return ascending(depths, heights);
    }
    const double d4 = f.beta * f.beta - f.alpha_m1 * (f.gamma - R * R);
    if (d4 <= 0.0)
        return 0;
    const double root = std::sqrt(d4);
    if (root < f.beta)
        return 0;
    double t_lo = (-f.beta - root) / f.alpha_m1;
    const double t_hi = (root - f.beta) / f.alpha_m1;
    if (t_lo < 0.0)
        t_lo = 0.0;
    heights[0] = t_lo;
    heights[1] = t_hi;
    depths[0] = depth_at(f, P, A, t_lo);
    depths[1] = depth_at(f, P, A, t_hi);
    return ascending(depths, heights);
}

namespace {

// Cone side and caps for an axis neither across nor along the line.
int32_t cone_general(const double P[3], const double A[3], const LineFrame& f, double r0,
                     double k, double L, double depths[2], double heights[2])
{
    int32_t count = 0;
    auto add = [&](double t, double z) {
        heights[count] = t;
        depths[count] = z;
        count++;
    };
    if (std::sqrt(f.gamma) <= r0)
        add(0.0, f.s / A[2] + P[2]);
    const double z_top = (f.s + L) / A[2] + P[2];
    {
        // Distance from the axis point at height L of the line point at that height.
        const double e0 = f.dx + L * A[0], e1 = f.dy + L * A[1], e2 = z_top - (P[2] + L * A[2]);
        if (std::sqrt(e0 * e0 + e1 * e1 + e2 * e2) <= r0 + k * L)
            add(L, z_top);
    }
    if (count < 2) {
        const double a2 = f.alpha_m1 - k * k;
        const double b2 = f.beta - r0 * k;
        const double c2 = f.gamma - r0 * r0;
        if (std::fabs(a2) < 1e-14) {
            const double t = -c2 / (2.0 * b2);
            if (t > 0.0 && t < L)
                add(t, depth_at(f, P, A, t));
        } else {
            const double disc = b2 * b2 - a2 * c2;
            if (disc > 0.0) {
                const double root = std::sqrt(disc);
                const double t1 = (-b2 - root) / a2;
                if (t1 > 0.0 && t1 < L)
                    add(t1, depth_at(f, P, A, t1));
                if (count == 1) {
                    const double t2 = (root - b2) / a2;
                    if (t2 > 0.0 && t2 < L)
                        add(t2, depth_at(f, P, A, t2));
                }
            }
        }
    }
    if (count == 2)
        ascending(depths, heights);
    return count;
}

int32_t cone_across(const double P[3], const double A[3], const LineFrame& f, double r0, double k,
                    double L, double x, double y, double depths[2], double heights[2])
{
    const double t = across_height(P, A, x, y);
    if (t > L || t < 0.0)
        return 0;
    const double r = r0 + k * t;
    const double q = r * r - across_dist_sq(A, f, t);
    if (!(q > 0.0))
        return 0;
    return chord(P[2], q, t, depths, heights);
}

int32_t cone_along_widening(const double P[3], const double A[3], const LineFrame& f, double r0,
                            double k, double L, double depths[2], double heights[2])
{
    const double d = std::sqrt(f.dx * f.dx + f.dy * f.dy);
    const double t0 = (d - r0) / k;
    if (t0 > L)
        return 0;
    if (t0 <= 0.0) {
        heights[0] = 0.0;
        depths[0] = P[2];
    } else {
        heights[0] = t0;
        depths[0] = P[2] + t0 * A[2];
    }
    heights[1] = L;
    depths[1] = P[2] + L * A[2];
    return ascending(depths, heights);
}

} // namespace

int32_t dexel_tool_cone(const double P[3], const double A[3], double r0, double k, double L,
                        double x, double y, double depths[2], double heights[2])
{
    const LineFrame f = frame(P, A, x, y);
    if (A[2] == 0.0)
        return cone_across(P, A, f, r0, k, L, x, y, depths, heights);
    if (along_line(A))
        return cone_along_widening(P, A, f, r0, k, L, depths, heights);
    return cone_general(P, A, f, r0, k, L, depths, heights);
}

int32_t dexel_tool_cone_narrow(const double P[3], const double A[3], double r0, double k,
                               double L, double x, double y, double depths[2], double heights[2])
{
    const LineFrame f = frame(P, A, x, y);
    if (A[2] == 0.0)
        return cone_across(P, A, f, r0, k, L, x, y, depths, heights);
    if (!along_line(A))
        return cone_general(P, A, f, r0, k, L, depths, heights);
    if (k > 0.0)
        return cone_along_widening(P, A, f, r0, k, L, depths, heights);
    const double d = std::sqrt(f.dx * f.dx + f.dy * f.dy);
    if (k == 0.0) {
        if (d > r0)
            return 0;
        heights[0] = 0.0;
        heights[1] = L;
        depths[0] = P[2];
        depths[1] = P[2] + L * A[2];
        return 2;
    }
    const double t1 = (d - r0) / k;
    if (t1 <= 0.0)
        return 0;
    const double t = t1 >= L ? L : t1;
    heights[0] = 0.0;
    heights[1] = t;
    depths[0] = P[2];
    depths[1] = P[2] + t * A[2];
    return ascending(depths, heights);
}

int32_t dexel_tool_ellipsoid(const double P[3], const double A[3], double R, double H,
                             double tmax, double x, double y, double depths[2],
                             double heights[2])
{
    const LineFrame f = frame(P, A, x, y);
    const double K = (R / H) * (R / H);
    const double m = R * R / H;
    if (A[2] == 0.0) {
        const double t = across_height(P, A, x, y);
        if (t > tmax)
            return 0;
        const double q = (2.0 * H - t) * K * t - across_dist_sq(A, f, t);
        if (!(q > 0.0))
            return 0;
        return chord(P[2], q, t, depths, heights);
    }
    double t1, t2;
    if (along_line(A)) {
        const double q = m * m - K * (f.dx * f.dx + f.dy * f.dy);
        if (q <= 0.0)
            return 0;
        const double root = std::sqrt(q);
        t1 = (m - root) / K;
        t2 = (m + root) / K;
        depths[0] = t1 / A[2] + P[2];
        depths[1] = t2 / A[2] + P[2];
    } else {
        const double a2sq = A[2] * A[2];
        const double aa = f.n * f.n / a2sq + f.n + K;
        const double bb = (f.s * f.n / a2sq + f.s) - m;
        const double disc = bb * bb - aa * f.gamma;
        if (!(disc > 0.0))
            return 0;
        const double root = std::sqrt(disc);
        t1 = (-bb - root) / aa;
        t2 = (root - bb) / aa;
        depths[0] = depth_at(f, P, A, t1);
        depths[1] = depth_at(f, P, A, t2);
    }
    heights[0] = t1;
    heights[1] = t2;
    if (t1 > tmax && t2 > tmax)
        return 0;
    if (t1 < 0.0 && t2 < 0.0)
        return 0;
    ascending(depths, heights);
    if (heights[0] > tmax)
        depths[0] = depths[1];
    else if (heights[1] > tmax)
        depths[1] = depths[0];
    return 2;
}

int32_t dexel_tool_torus(const double P[3], const double A[3], double R0, double rc, double x,
                         double y, double depths[4], double heights[4])
{
    const LineFrame f = frame(P, A, x, y);
    int32_t count = 0;
    if (A[2] == 0.0) {
        const double t = across_height(P, A, x, y);
        if (t <= 0.0 || t >= 2.0 * rc)
            return 0;
        const double w = std::sqrt((2.0 * rc - t) * t);
        const double c_sq = across_dist_sq(A, f, t);
        const double q = (R0 + w) * (R0 + w) - c_sq;
        if (q > 0.0)
            count = chord(P[2], q, t, depths, heights);
        // Where the tube section reaches the axis (w >= R0) the section is a full disc: no
        // inner surface.
        const double qi = (R0 - w) * (R0 - w) - c_sq;
        if (w < R0 && qi > 0.0) {
            const double h = std::sqrt(qi);
            depths[count] = P[2] - h;
            depths[count + 1] = P[2] + h;
            heights[count] = heights[count + 1] = t;
            count += 2;
        }
    } else if (along_line(A)) {
        const double d = std::sqrt(f.dx * f.dx + f.dy * f.dy);
        const double e = rc * rc - (R0 - d) * (R0 - d);
        if (e <= 0.0)
            return 0;
        const double root = std::sqrt(e);
        heights[0] = rc - root;
        heights[1] = rc + root;
        if (heights[0] > 2.0 * rc && heights[1] > 2.0 * rc)
            return 0;
        if (heights[0] < 0.0 && heights[1] < 0.0)
            return 0;
        depths[0] = P[2] + heights[0] * A[2];
        depths[1] = P[2] + heights[1] * A[2];
        count = 2;
    } else if (R0 <= 0.0) {
        // Ring radius 0: the ball of radius rc about the axis point at height rc.
        const double alpha = f.n * f.n / (A[2] * A[2]) + f.n + 1.0;
        const double b = f.beta - rc;
        const double disc = b * b - alpha * f.gamma;
        if (!(disc > 0.0))
            return 0;
        const double root = std::sqrt(disc);
        const double t1 = (-b - root) / alpha, t2 = (root - b) / alpha;
        heights[0] = t1;
        heights[1] = t2;
        depths[0] = depth_at(f, P, A, t1);
        depths[1] = depth_at(f, P, A, t2);
        count = 2;
    } else {
        const double alpha = f.n * f.n / (A[2] * A[2]) + f.n + 1.0;
        const double a2 = alpha / (2.0 * R0);
        const double a1 = (f.beta - rc) / R0;
        const double a0 = (f.gamma - R0 * R0) / (2.0 * R0);
        GeomComplex roots[4];
        geom_solve_quartic(a2 * a2, 2.0 * a2 * a1, 2.0 * a2 * a0 + a1 * a1 + 1.0,
                           2.0 * (a1 * a0 - rc), a0 * a0, roots);
        for (const GeomComplex& r : roots) {
            if (r.im == 0.0 && r.re >= 0.0 && r.re <= 2.0 * rc) {
                heights[count] = r.re;
                depths[count] = depth_at(f, P, A, r.re);
                count++;
            }
        }
    }
    // Selection sort by depth, heights along; a later depth is taken only when strictly smaller.
    for (int32_t i = 0; i + 1 < count; i++) {
        int32_t best = i;
        for (int32_t j = i + 1; j < count; j++)
            if (depths[j] < depths[best])
                best = j;
        if (best != i) {
            std::swap(depths[i], depths[best]);
            std::swap(heights[i], heights[best]);
        }
    }
    if (count == 4 && depths[2] == depths[3])
        count = 2;
    if (count == 2 && depths[0] == depths[1])
        count = 0;
    return count;
}
