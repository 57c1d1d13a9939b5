/*
 * Decides whether a point lies in a triangle by adding up the signed angles under which its three
 * sides are seen from the point. The 3-D test works with directions in space, while the projected
 * tests first reduce the triangle to PlaneDirections for two chosen axes and share the turn and
 * sum helpers. Vertex and edge verdicts come before the sum, because a direction has no meaning at
 * a vertex and the turn sign is unsettled on an edge.
 */
#include "geom/stl_point.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double k_vertex_distance = 0.01;
// Reached when the angle is within about 0.0014 rad of half a turn; halfway along an edge of
// length 10 that is about 0.0035 off the edge.
constexpr double k_edge_cosine = -0.999999;
constexpr double k_full_turn = 6.0;

// Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
double clamp_cosine(double c)
{
    return std::clamp(c, -1.0, 1.0);
}

// Unit directions from the point to the vertices in the plane of axes a and b, their distances
// and the three cosines e1.e2, e2.e3, e3.e1.
struct PlaneDirections {
    double e[3][2];
    double dist[3];
    double cosine[3];
};

void plane_directions(const double tri[9], const double q[3], int a, int b, PlaneDirections* d)
{
    for (int k = 0; k < 3; k++) {
        double u = tri[3 * k + a] - q[a];
        double v = tri[3 * k + b] - q[b];
        double l = std::sqrt(u * u + v * v);
        d->dist[k] = l;
        // A point exactly on a vertex makes l zero and the direction NaN; geom_inplane_test
        // therefore looks at dist before any cosine.
        d->e[k][0] = u / l;
        d->e[k][1] = v / l;
    }
    for (int k = 0; k < 3; k++) {
        const double* p = d->e[k];
        const double* r = d->e[(k + 1) % 3];
        d->cosine[k] = clamp_cosine(p[0] * r[0] + p[1] * r[1]);
    }
}

double plane_turn(const double p[2], const double r[2])
{
    return p[0] * r[1] - p[1] * r[0];
}

double plane_angle_sum(const PlaneDirections& d)
{
    if (plane_turn(d.e[0], d.e[1]) == 0.0)
        return 0.0;
    double sum = 0.0;
    for (int k = 0; k < 3; k++) {
        double angle = std::acos(d.cosine[k]);
        // At the centre of an equilateral triangle each angle is 120 degrees with the same sign,
        // giving 6.283; outside, the signs differ and the angles cancel to about 0.
        sum += plane_turn(d.e[k], d.e[(k + 1) % 3]) >= 0.0 ? angle : -angle;
    }
    return std::fabs(sum);
}

} // namespace

int stl_point_in_facet(const double triangle[9], const double point[3])
{
    double e[3][3];
    for (int k = 0; k < 3; k++) {
        double d[3];
        for (int i = 0; i < 3; i++)
            d[i] = triangle[3 * k + i] - point[i];
        double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (l < k_vertex_distance)
            return 1;
        for (int i = 0; i < 3; i++)
            e[k][i] = d[i] / l;
    }
    double cosine[3];
    for (int k = 0; k < 3; k++) {
        const double* p = e[k];
        const double* r = e[(k + 1) % 3];
        cosine[k] = clamp_cosine(p[0] * r[0] + p[1] * r[1] + p[2] * r[2]);
        if (cosine[k] < k_edge_cosine)
            return 2;
    }
    // The turn sense is read about the first axis, in the order z, x, y, on which the first two
    // directions actually turn.
    auto cross = [](const double* p, const double* r, int axis) {
        int i = (axis + 1) % 3, j = (axis + 2) % 3;
        return p[i] * r[j] - p[j] * r[i];
    };
    static const int order[3] = {2, 0, 1};
    static const int verdict[3] = {21, 22, 23};
    int ref = -1;
    for (int n = 0; n < 3 && ref < 0; n++)
        if (cross(e[0], e[1], order[n]) != 0.0)
            ref = n;
    // The first two directions are parallel, so no turn sense can be fixed and the point counts as
    // outside.
    if (ref < 0)
        return 0;
    double sum = 0.0;
    for (int k = 0; k < 3; k++) {
        double angle = std::acos(cosine[k]);
        sum += cross(e[k], e[(k + 1) % 3], order[ref]) >= 0.0 ? angle : -angle;
    }
    return std::fabs(sum) > k_full_turn ? verdict[ref] : 0;
}

int geom_inplane_test(const double triangle[9], const double point[3], int axis_a, int axis_b)
{
    PlaneDirections d;
    plane_directions(triangle, point, axis_a, axis_b, &d);
    for (int k = 0; k < 3; k++)
        if (d.dist[k] < k_vertex_distance)
            return 1;
    for (int k = 0; k < 3; k++)
        if (d.cosine[k] < k_edge_cosine)
            return 2;
    return plane_angle_sum(d) > k_full_turn ? 21 : 0;
}

double geom_inplane_angle_sum(const double triangle[9], const double point[3], int axis_a,
                              int axis_b)
{
    PlaneDirections d;
    plane_directions(triangle, point, axis_a, axis_b, &d);
    return plane_angle_sum(d);
}
