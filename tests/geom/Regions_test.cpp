// The union's contours as plotters draw them: outer contours, holes and
// islands told apart and ordered level by level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geom/Regions.h"

using namespace geom;

namespace {

void AddSquare(GraphicsPath& path, float x, float y, float size, bool clockwise = false) {
    std::vector<PointF> p = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    if (clockwise) std::swap(p[1], p[3]);
    path.AddPolygon(p.data(), p.size());
}

// "o0" an outer contour at depth 0, "h1" a hole at depth 1, in output order.
std::vector<std::string> Kinds(const std::vector<Contour>& contours) {
    std::vector<std::string> kinds;
    for (const Contour& c : contours) kinds.push_back((c.hole ? "h" : "o") + std::to_string(c.depth));
    return kinds;
}

}  // namespace

TEST(UnionContours, OuterContoursHolesAndIslandsComeLevelByLevel) {
    using Kinds_ = std::vector<std::string>;
    // A ring: the inner square runs the other way, so the nonzero rule leaves a hole.
    GraphicsPath ring;
    AddSquare(ring, 0, 0, 100);
    AddSquare(ring, 20, 20, 60, true);
    EXPECT_EQ(Kinds(UnionContours(ring, 0.25f)), (Kinds_{"o0", "h0"}));

    // An island in the hole, with a hole of its own; and a square apart.
    GraphicsPath nested = ring;
    AddSquare(nested, 30, 30, 40);
    AddSquare(nested, 45, 45, 10, true);
    AddSquare(nested, 200, 0, 10);
    EXPECT_EQ(Kinds(UnionContours(nested, 0.25f)), (Kinds_{"o0", "o0", "h0", "o1", "h1"}));

    // Overlapping squares are one contour.
    GraphicsPath overlap;
    AddSquare(overlap, 0, 0, 10);
    AddSquare(overlap, 5, 5, 10);
    EXPECT_EQ(Kinds(UnionContours(overlap, 0.25f)), (Kinds_{"o0"}));
}

// A copper pour with thousands of clearances, some holding a land, and a
// pour outline of many corners: every clearance is a hole of the pour and
// every land an island, however the edges of the pour fall.
TEST(UnionContours, APourWithManyClearancesKeepsEachInItsPlace) {
    GraphicsPath pour;
    std::vector<PointF> outline;
    for (int i = 0; i <= 400; ++i) outline.push_back({float(i), i % 2 ? 2.0f : 0.0f});  // a toothed edge
    outline.push_back({400, 400});
    outline.push_back({0, 400});
    pour.AddPolygon(outline.data(), outline.size());
    int lands = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 60; ++y) {
            AddSquare(pour, 10.0f + float(x) * 6, 10.0f + float(y) * 6, 4, true);
            if ((x + y) % 7 == 0) {
                AddSquare(pour, 11.0f + float(x) * 6, 11.0f + float(y) * 6, 2);
                ++lands;
            }
        }
    const std::vector<Contour> contours = UnionContours(pour, 0.25f);
    int outers = 0, holes = 0, islands = 0;
    for (const Contour& c : contours) {
        if (!c.hole && c.depth == 0) ++outers;
        if (c.hole && c.depth == 0) ++holes;
        if (!c.hole && c.depth == 1) ++islands;
        EXPECT_LE(c.depth, 1);
        EXPECT_FALSE(c.hole && c.depth == 1);
    }
    EXPECT_EQ(outers, 1);
    EXPECT_EQ(holes, 3600);
    EXPECT_EQ(islands, lands);
    for (std::size_t i = 1; i < contours.size(); ++i)
        EXPECT_LE(contours[i - 1].depth * 2 + int(contours[i - 1].hole),
                  contours[i].depth * 2 + int(contours[i].hole));
}

namespace {

// The winding number of the closed contour about (x, y).
int Winding(const std::vector<PointF>& p, double x, double y) {
    int w = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const PointF &a = p[j], &b = p[i];
        const double side = (double(b.x) - a.x) * (y - a.y) - (x - a.x) * (double(b.y) - a.y);
        if (a.y <= y && b.y > y && side > 0) ++w;
        if (a.y > y && b.y <= y && side < 0) --w;
    }
    return w;
}

// Two edges cross at a point inside both, not merely touching or overlapping.
bool Cross(PointF a, PointF b, PointF c, PointF d) {
    const auto side = [](PointF p, PointF q, PointF r) {
        const double v =
            (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

}  // namespace

// A pour with clearances in rows and columns (their leftmost corners level
// with each other and with corners of the pour), lands in some and a square
// apart: joined, the contours hold no hole, cross none of their own edges and
// cover exactly the area the union covers.
TEST(JoinHoles, HolesJoinTheirOuterContourByCutsThatCrossNothing) {
    GraphicsPath shape;
    std::vector<PointF> outline = {{0, 0}, {100, 0}, {100, 50}, {60, 50}, {60, 100}, {0, 100}};  // an L
    shape.AddPolygon(outline.data(), outline.size());
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            if (x >= 3 && y >= 3) continue;  // outside the L
            AddSquare(shape, 5.0f + float(x) * 18, 5.0f + float(y) * 18, 10, true);
            if ((x + y) % 3 == 0) AddSquare(shape, 8.0f + float(x) * 18, 8.0f + float(y) * 18, 4);
        }
    AddSquare(shape, 200, 0, 10);
    const std::vector<Contour> contours = UnionContours(shape, 0.25f);
    const std::vector<Contour> joined = JoinHoles(contours);
    int outers = 0;
    for (const Contour& c : contours) outers += c.hole ? 0 : 1;
    ASSERT_EQ(int(joined.size()), outers);
    for (const Contour& c : joined) {
        EXPECT_FALSE(c.hole);
        const std::size_t n = c.points.size();
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = i + 2; k < n; ++k)
                EXPECT_FALSE(Cross(c.points[i], c.points[(i + 1) % n], c.points[k], c.points[(k + 1) % n]))
                    << "edges " << i << " and " << k;
    }
    for (double y = 0.5; y < 100; y += 1.0)
        for (double x = 0.5; x < 220; x += 1.0) {
            int before = 0, after = 0;
            for (const Contour& c : contours) before += c.hole ? 0 : (Winding(c.points, x, y) != 0);
            for (const Contour& c : contours) before -= c.hole ? (Winding(c.points, x, y) != 0) : 0;
            for (const Contour& c : joined) after += Winding(c.points, x, y) != 0;
            ASSERT_EQ(before > 0, after > 0) << "at " << x << ", " << y;
        }
}
