#include "sim/sim_curve.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance from q to the segment a-b.
double from_chord(const double a[3], const double b[3], const double q[3])
{
    double ab[3], aq[3];
    for (int k = 0; k < 3; k++) {
        ab[k] = b[k] - a[k];
        aq[k] = q[k] - a[k];
    }
    const double len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    double f = len2 > 0.0 ? (aq[0] * ab[0] + aq[1] * ab[1] + aq[2] * ab[2]) / len2 : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    double d2 = 0.0;
    for (int k = 0; k < 3; k++) {
        const double e = aq[k] - f * ab[k];
        d2 += e * e;
    }
    return std::sqrt(d2);
}

// The point `reach` up the axis of a pose.
void far_end(const CutFrom& p, double reach, double out[3])
{
    for (int k = 0; k < 3; k++)
        out[k] = p.tip[k] + reach * p.axis[k];
}

// How far the path between two poses strays from their chord, looked at where a curve of one
// bend strays most and where an S-bend does: the middle and the quarters. Both the tip and the
// tool's far end count.
double deviation(const CutFrom& a, const CutFrom& b, const CutFrom q[3], double reach)
{
    double worst = 0.0;
    double fa[3], fb[3], fq[3];
    far_end(a, reach, fa);
    far_end(b, reach, fb);
    for (int k = 0; k < 3; k++) {
        worst = std::max(worst, from_chord(a.tip, b.tip, q[k].tip));
        far_end(q[k], reach, fq);
        worst = std::max(worst, from_chord(fa, fb, fq));
    }
    return worst;
}

struct Splitter {
    double reach;
    const SimPoseAt& pose_at;
    CutFrom* out;
    int n;
    int room;

    void emit(const CutFrom& p)
    {
        if (n < room)
            out[n++] = p;
    }

    // Adds the poses strictly inside [i0, i1] and then, unless `last`, the pose at i1; q the
    // poses at its quarters when known.
    void split(double i0, double i1, const CutFrom& p0, const CutFrom& p1, bool last,
               const CutFrom* known = nullptr)
    {
        const double w = i1 - i0;
        CutFrom q[3];
        for (int k = 0; k < 3; k++)
            q[k] = known ? known[k] : pose_at(i0 + w * (k + 1) / 4.0);
        const double dev = deviation(p0, p1, q, reach);
        if (!(dev > SIM_CURVE_TOLERANCE) || n >= room) {
            if (!last)
                emit(p1);
            return;
        }
        // A chord's sagitta falls with the square of its length: so many equal parts bring a
        // bend that is even within the tolerance, and each part is looked at again.
        const double want = std::ceil(std::sqrt(dev / SIM_CURVE_TOLERANCE) * 1.05);
        const int parts = (int)std::clamp(want, 2.0, (double)std::max(2, room - n + 1));
        CutFrom prev = p0;
        double at0 = i0;
        for (int j = 1; j <= parts; j++) {
            const double at = j == parts ? i1 : i0 + w * j / parts;
            const CutFrom p = j == parts ? p1 : 2 * j == parts ? q[1] : pose_at(at);
            split(at0, at, prev, p, last && j == parts);
            prev = p;
            at0 = at;
        }
    }
};

} // namespace

int sim_curve_poses(double i0, double i1, const CutFrom& p0, const CutFrom& p1,
                    const CutFrom q[3], double reach, const SimPoseAt& pose_at, CutFrom* out)
{
    Splitter s{reach, pose_at, out, 0, SIM_CURVE_MOST - 1};
    s.split(i0, i1, p0, p1, true, q);
    return s.n;
}

bool sim_curve_arc(const CutFrom& p0, const CutFrom q[3], const CutFrom& p1, CutArc* arc)
{
    // The circle through the ends and the middle: its centre c = a + alpha u + beta v in the
    // plane of u = m - a and v = b - a.
    const double* a = p0.tip;
    const double* m = q[1].tip;
    const double* b = p1.tip;
    double u[3], v[3], n[3];
    for (int k = 0; k < 3; k++) {
        u[k] = m[k] - a[k];
        v[k] = b[k] - a[k];
    }
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const double uv = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double det = uu * vv - uv * uv;
    const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(det > 0.0) || !(nn > 1e-12 * (uu + vv)))
        return false;
    const double alpha = vv * (uu - uv) / (2.0 * det), beta = uu * (vv - uv) / (2.0 * det);
    double c[3];
    for (int k = 0; k < 3; k++)
        c[k] = a[k] + alpha * u[k] + beta * v[k];
    double r2 = 0.0;
    for (int k = 0; k < 3; k++)
        r2 += (a[k] - c[k]) * (a[k] - c[k]);
    const double r = std::sqrt(r2);
    // The quarters must lie on it too, and in its plane: not a helix, a spiral or a spline.
    const double tol = 1e-9 * (1.0 + r);
    for (int j = 0; j < 3; j += 2) {
        double d2 = 0.0, off = 0.0;
        for (int k = 0; k < 3; k++) {
            const double e = q[j].tip[k] - c[k];
            d2 += e * e;
            off += e * n[k] / nn;
        }
        if (!(std::fabs(std::sqrt(d2) - r) <= tol && std::fabs(off) <= tol))
            return false;
    }
    // Turning from a through m to b less than half a turn: each of a, m, b counter-clockwise of
    // the one before about n, and b of a.
    auto turns = [&](const double* p, const double* q2) {
        const double e[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        const double f[3] = {q2[0] - c[0], q2[1] - c[1], q2[2] - c[2]};
        return (e[1] * f[2] - e[2] * f[1]) * n[0] + (e[2] * f[0] - e[0] * f[2]) * n[1] +
               (e[0] * f[1] - e[1] * f[0]) * n[2];
    };
    if (!(turns(a, m) > 0.0 && turns(m, b) > 0.0 && turns(a, b) > 0.0))
        return false;
    for (int k = 0; k < 3; k++) {
        arc->centre[k] = c[k];
        arc->axis[k] = n[k] / nn;
    }
    return true;
}
