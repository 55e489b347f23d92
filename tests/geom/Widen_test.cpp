#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/Graphicspath.h"

using namespace geom;

namespace {

GraphicsPath Segment(PointF a, PointF b) {
    GraphicsPath p;
    p.AddLine(a, b);
    return p;
}

Pen PenOf(float w, int cap, int join = JoinRound, int dash = DashSolid) {
    Pen pen;
    pen.width = w;
    pen.startCap = pen.endCap = cap;
    pen.join = join;
    pen.dashStyle = dash;
    return pen;
}

}  // namespace

TEST(Widen, SegmentAreaFollowsTheCaps) {
    const float L = 100, w = 10;
    struct Row {
        const char* name;
        int cap;
        double area;
    } rows[] = {
        {"flat", CapFlat, L * w},
        {"square", CapSquare, (L + w) * w},
        {"round", CapRound, L * w + M_PI * (w / 2) * (w / 2)},
        {"triangle", CapTriangle, L * w + 2 * (w / 2) * (w / 2)},
    };
    for (const Row& r : rows) {
        GraphicsPath p = Segment({0, 0}, {L, 0});
        p.Widen(PenOf(w, r.cap));
        EXPECT_EQ(p.GetFillMode(), FillMode::Winding);
        EXPECT_NEAR(AreaOf(p), r.area, r.area * 0.002) << r.name;
    }
}

// A lone straight segment has an outline of its own making; the same line as
// two figures meeting at its middle goes through the general offsetter. Both
// must cover the same ground, slanted, hair-thin or wide, with every cap.
TEST(Widen, ALoneSegmentCoversWhatTheSameLineInTwoPiecesDoes) {
    const PointF a{3.5f, -7.25f}, b{90.0f, 42.0f};
    const PointF mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    for (const float w : {0.05f, 1.0f, 10.0f, 400.0f})
        for (const int cap : {CapFlat, CapSquare, CapRound}) {
            GraphicsPath lone = Segment(a, b);
            lone.Widen(PenOf(w, cap));
            GraphicsPath pieces = Segment(a, mid);
            pieces.StartFigure();
            pieces.AddLine(mid, b);
            pieces.Widen(PenOf(w, cap));
            // Corners fall on a grid of 1/1024 of a unit: each long side may move by half of it.
            const double len = std::hypot(b.x - a.x, b.y - a.y), r = w / 2.0;
            const double exact = cap == CapFlat     ? len * w
                                 : cap == CapSquare ? (len + w) * w
                                                    : len * w + M_PI * r * r;
            const double tol = exact * 0.002 + len / 1024.0;
            EXPECT_NEAR(AreaOf(lone), exact, tol) << "width " << w << " cap " << cap;
            EXPECT_NEAR(AreaOf(pieces), exact, tol) << "width " << w << " cap " << cap;
            const RectF l = lone.GetBounds(), p = pieces.GetBounds();
            // A round end's corners may fall short of the circle by the arc
            // tolerance, a tenth of the flatness.
            const float edge = kDefaultFlatness * 0.1f + 0.005f + w * 0.002f;
            EXPECT_NEAR(l.Left(), p.Left(), edge);
            EXPECT_NEAR(l.Right(), p.Right(), edge);
            EXPECT_NEAR(l.Top(), p.Top(), edge);
            EXPECT_NEAR(l.Bottom(), p.Bottom(), edge);
            EXPECT_TRUE(lone.IsVisible(mid));
            // Just beyond the side, halfway along, is outside.
            const float out = w * 0.51f + 0.01f;
            const PointF side{mid.x - (b.y - a.y) / float(len) * out, mid.y + (b.x - a.x) / float(len) * out};
            EXPECT_FALSE(lone.IsVisible(side)) << "width " << w << " cap " << cap;
        }
}

TEST(Widen, SquareCapsReachHalfTheWidthBeyondTheEnds) {
    GraphicsPath p = Segment({0, 0}, {100, 0});
    p.Widen(PenOf(10, CapSquare));
    const RectF b = p.GetBounds();
    EXPECT_NEAR(b.Left(), -5, 1e-3);
    EXPECT_NEAR(b.Right(), 105, 1e-3);
    EXPECT_NEAR(b.Top(), -5, 1e-3);
    EXPECT_NEAR(b.Bottom(), 5, 1e-3);
    EXPECT_TRUE(p.IsVisible({104.9f, 4.9f}));
    EXPECT_FALSE(p.IsVisible({105.1f, 0}));
}

TEST(Widen, MixedCapsOnOneStroke) {
    GraphicsPath p = Segment({0, 0}, {100, 0});
    Pen pen = PenOf(10, CapFlat);
    pen.endCap = CapRound;
    p.Widen(pen);
    EXPECT_NEAR(p.GetBounds().Left(), 0, 1e-3);
    EXPECT_NEAR(p.GetBounds().Right(), 105, 0.01);
}

TEST(Widen, ClosedFigureIsARing) {
    GraphicsPath p;
    p.AddRectangle({0, 0, 100, 100});
    p.Widen(PenOf(10, CapRound, JoinMiter));
    EXPECT_NEAR(AreaOf(p), 110.0 * 110 - 90.0 * 90, 1.0);
    EXPECT_FALSE(p.IsVisible({50, 50}));
    EXPECT_TRUE(p.IsVisible({0, 50}));
}

// An open line that comes back to its start (a Gerber outline drawn as
// draws) under round ends and joins covers exactly the closed ring: a band of
// the pen's width with round outer corners and nothing inside. Flat ends keep
// their notch at the start.
TEST(Widen, AnOpenLineBackAtItsStartCoversWhatTheRingDoes) {
    const PointF loop[] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}};
    const double ring = 110.0 * 70 - 90.0 * 50 - (4 - M_PI) * 25;  // outer corners rounded by r = 5
    for (const int points : {5, 400}) {                            // 400: long enough to be offset in pieces
        GraphicsPath open;
        std::vector<PointF> line;
        for (int i = 0; i + 1 < 5; ++i)
            for (int k = 0; k < points / 4; ++k) {
                const float t = float(k) / float(points / 4);
                line.push_back({loop[i].x + (loop[i + 1].x - loop[i].x) * t,
                                loop[i].y + (loop[i + 1].y - loop[i].y) * t});
            }
        line.push_back(loop[0]);
        open.AddLines(line.data(), line.size());
        open.Widen(PenOf(10, CapRound, JoinRound));
        EXPECT_NEAR(AreaOf(open), ring, 2.0) << points;
        EXPECT_FALSE(open.IsVisible({50, 30}));
        EXPECT_TRUE(open.IsVisible({-4, 30}));
        EXPECT_TRUE(open.IsVisible({0, 0}));
        EXPECT_FALSE(open.IsVisible({-4.5f, -4.5f}));  // outside the rounded corner
    }
    GraphicsPath flat;
    flat.AddLines(loop, 5);
    flat.Widen(PenOf(10, CapFlat, JoinRound));
    EXPECT_LT(AreaOf(flat), ring - 10);  // the corner at the start is cut square by both ends
}

TEST(Widen, ZeroLengthStrokeIsADotOfItsCap) {
    GraphicsPath round = Segment({5, 5}, {5, 5});
    round.Widen(PenOf(10, CapRound));
    EXPECT_NEAR(AreaOf(round), M_PI * 25, M_PI * 25 * 0.01);
    GraphicsPath square = Segment({5, 5}, {5, 5});
    square.Widen(PenOf(10, CapSquare));
    EXPECT_NEAR(AreaOf(square), 100, 0.01);
    GraphicsPath flat = Segment({5, 5}, {5, 5});
    flat.Widen(PenOf(10, CapFlat));
    EXPECT_TRUE(flat.IsEmpty());
}

TEST(Widen, DashesSplitTheStroke) {
    // Width 2 along 62 units: dash 3-1 gives dashes of 6 and gaps of 2 (8 dashes);
    // dot 1-1 gives dots of 2 and gaps of 2 (16 dots).
    struct Row {
        int dash;
        std::size_t figures;
        double inkLength;
    } rows[] = {
        {DashDash, 8, 8 * 6.0}, {DashDot, 16, 16 * 2.0},  // the last dot ends exactly at the line's end
    };
    for (const Row& r : rows) {
        GraphicsPath p = Segment({0, 0}, {62, 0});
        p.Widen(PenOf(2, CapFlat, JoinRound, r.dash));
        EXPECT_EQ(p.FigureCount(), r.figures) << "dash style " << r.dash;
        EXPECT_NEAR(AreaOf(p), r.inkLength * 2, 0.5) << "dash style " << r.dash;
        EXPECT_FALSE(p.IsVisible({7, 0})) << "first gap";
    }
}

TEST(Widen, ZeroWidthGivesNothing) {
    GraphicsPath p = Segment({0, 0}, {10, 0});
    p.Widen(PenOf(0, CapRound));
    EXPECT_TRUE(p.IsEmpty());
}

// A finely flattened curve under a pen far wider than its detail (what a
// damaged file can hold) once took Clipper minutes to untangle; the outline
// must stay small and still cover the whole curve, with the pen's reach.
TEST(Widen, HugePenOverAFineCurveStaysSmallAndCoversTheCurve) {
    GraphicsPath wiggle;
    std::vector<PointF> points;
    for (int i = 0; i <= 20000; ++i) {
        const float x = float(i) * 0.05f;
        points.emplace_back(x, 2.0f * std::sin(x));
    }
    for (std::size_t i = 1; i < points.size(); ++i) wiggle.AddLine(points[i - 1], points[i]);
    const float width = 20000.0f;
    GraphicsPath wide = wiggle;
    wide.Widen(PenOf(width, CapRound));
    EXPECT_LT(wide.PointCount(), 2000u);
    for (std::size_t i = 0; i < points.size(); i += 997) EXPECT_TRUE(wide.IsVisible(points[i])) << i;
    // The reach of the pen, less the arc tolerance it is allowed.
    EXPECT_TRUE(wide.IsVisible({500.0f, width / 2 * 0.99f}));
    EXPECT_TRUE(wide.IsVisible({-width / 2 * 0.99f, 0.0f}));
    EXPECT_FALSE(wide.IsVisible({500.0f, width / 2 * 1.01f + 2.0f}));
}

// Lines of many points are widened in overlapping pieces; the pieces must
// cover exactly what the whole line covers, joins and caps included.
TEST(Widen, LongLinesCoverWhatTheirShapeDoes) {
    const float L = 300, w = 10;
    // Each side of the square (or the segment) split into this many points.
    const int n = 700;
    auto sideOf = [&](PointF a, PointF b, std::vector<PointF>& out) {
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / n;
            out.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }
    };
    struct Row {
        const char* name;
        bool closed;
        int cap, join;
        double area;
    } rows[] = {
        {"open, square caps", false, CapSquare, JoinMiter, (L + w) * w},
        {"open, round caps", false, CapRound, JoinRound, L * w + M_PI * (w / 2) * (w / 2)},
        {"closed square, mitred corners", true, CapFlat, JoinMiter, (L + w) * (L + w) - (L - w) * (L - w)},
    };
    for (const Row& r : rows) {
        std::vector<PointF> pts;
        if (r.closed) {
            sideOf({0, 0}, {L, 0}, pts);
            sideOf({L, 0}, {L, L}, pts);
            sideOf({L, L}, {0, L}, pts);
            sideOf({0, L}, {0, 0}, pts);
        } else {
            sideOf({0, 0}, {L, 0}, pts);
            pts.emplace_back(L, 0);
        }
        GraphicsPath p;
        p.AddLines(pts.data(), pts.size());
        if (r.closed) p.CloseFigure();
        p.Widen(PenOf(w, r.cap, r.join));
        EXPECT_NEAR(AreaOf(p), r.area, r.area * 0.002) << r.name;
        // The middle of the ring stays empty; the stroke is whole along the line.
        if (r.closed) {
            EXPECT_FALSE(p.IsVisible({L / 2, L / 2})) << r.name;
        }
        for (const PointF& q : pts) ASSERT_TRUE(p.IsVisible(q)) << r.name << " at " << q.x << "," << q.y;
    }
}

namespace {

double SegmentDistance(PointF p, PointF a, PointF b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How far p lies inside (negative) or outside the stroke of line under a pen
// of half width r with round joins: round or square ends, the inside of a
// closed line when filled. Measured exactly, not through any outline.
double StrokeExcess(PointF p, const std::vector<PointF>& line, bool closed, bool filled, int cap, double r) {
    std::vector<PointF> pts = line;
    if (closed) pts.push_back(pts.front());
    double excess = 1e9;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        excess = std::min(excess, SegmentDistance(p, pts[i], pts[i + 1]) - r);
    if (!closed && cap == CapSquare) {
        excess = 1e9;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            // Each run as a butt band, the ends pushed out by r, round at the corners between.
            PointF a = pts[i], b = pts[i + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
            const double from = i == 0 ? -r : 0.0, to = i + 2 == pts.size() ? len + r : len;
            const double along = (p.x - a.x) * ux + (p.y - a.y) * uy;
            const double across = std::fabs(-(p.x - a.x) * uy + (p.y - a.y) * ux);
            excess = std::min(excess, std::max({across - r, from - along, along - to}));
            if (i > 0) excess = std::min(excess, std::hypot(p.x - a.x, p.y - a.y) - r);
        }
    }
    if (closed && filled) {
        bool in = false;  // even-odd crossing count
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const PointF a = pts[i], b = pts[i + 1];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
        }
        if (in) excess = -1.0;
    }
    return excess;
}

}  // namespace

// Simple strokes get an outline made without uniting pieces; lines that fold
// back within their pen, cross themselves or have rings too small for it are
// united as before. Either way the outline must cover exactly the ground the
// pen sweeps: sampled on a fine grid against the distance to the line, away
// from the edge's rounding.
TEST(Widen, EveryStrokeCoversWhatItsPenSweeps) {
    struct Row {
        const char* name;
        std::vector<PointF> line;
        bool closed, filled;
        int cap;
        float width;
    } rows[] = {
        {"bend", {{0, 0}, {30, 0}, {30, 25}}, false, false, CapRound, 4},
        {"45-degree runs", {{0, 0}, {20, 0}, {34, 14}, {34, 40}}, false, false, CapSquare, 5},
        {"hairpin", {{0, 0}, {50, 0}, {0, 3}}, false, false, CapRound, 4},
        {"U narrower than the pen", {{0, 0}, {40, 0}, {40, 3}, {0, 3}}, false, false, CapRound, 4},
        {"U just wider than the pen", {{0, 0}, {40, 0}, {40, 9}, {0, 9}}, false, false, CapSquare, 8},
        {"crossing itself", {{0, 0}, {40, 0}, {20, 20}, {20, -10}}, false, false, CapRound, 3},
        {"end near the start", {{0, 0}, {30, 0}, {30, 12}, {2, 5}}, false, false, CapSquare, 6},
        {"end over its start", {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 3.5f}}, false, false, CapRound, 4},
        {"end over its start, square",
         {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {-3, 3}},
         false,
         false,
         CapSquare,
         4},
        {"straight back", {{0, 0}, {10, 0}, {20, 0}, {5, 0}}, false, false, CapRound, 2},
        {"ring", {{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true, false, CapRound, 2},
        {"ring too small for its pen", {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, true, false, CapRound, 4},
        {"ring drawn clockwise", {{0, 0}, {0, 20}, {15, 30}, {20, 0}}, true, false, CapRound, 3},
        {"pour", {{0, 0}, {30, 5}, {40, 30}, {20, 18}, {5, 35}}, true, true, CapRound, 2},
        {"pour with a narrow inlet",
         {{0, 0}, {40, 0}, {40, 30}, {21, 30}, {21, 5}, {19, 5}, {19, 30}, {0, 30}},
         true,
         true,
         CapRound,
         3},
        {"figure eight filled", {{0, 0}, {20, 20}, {20, 0}, {0, 20}}, true, true, CapRound, 2},
        // Thousands of points in line, as a fab file's grid gives, folding back
        // within the pen: dropped in runs before the union.
        {"hairpin in small steps",
         [] {
             std::vector<PointF> line;
             for (int i = 0; i <= 1500; ++i) line.push_back({0.04f * float(i), 0});
             for (int i = 1500; i >= 0; --i) line.push_back({0.04f * float(i), 3});
             return line;
         }(),
         false, false, CapRound, 4},
    };
    for (const Row& row : rows) {
        GraphicsPath p;
        p.AddLines(row.line.data(), row.line.size());
        if (row.closed) p.CloseFigure();
        const Pen pen = PenOf(row.width, row.cap);
        if (!row.filled) {
            p.Widen(pen);
        } else if (!p.WidenFilledDirectly(pen)) {
            // As a path does it: the figure oriented first, then united with the stroke.
            EXPECT_STRNE(row.name, "pour");
            GraphicsPath figure;
            figure.AddLines(row.line.data(), row.line.size());
            figure.CloseFigure();
            figure.WindingOutline();
            p.Widen(pen);
            p.AddPath(figure);
            p.WindingOutline();
        }
        const RectF b = p.GetBounds();
        int wrong = 0, tried = 0;
        for (double y = b.y - 1; y < b.y + b.height + 1; y += 0.29)
            for (double x = b.x - 1; x < b.x + b.width + 1; x += 0.31) {
                const PointF at{float(x), float(y)};
                const double e = StrokeExcess(at, row.line, row.closed, row.filled, row.cap, row.width / 2.0);
                if (std::fabs(e) < 0.05) continue;
                ++tried;
                if (p.IsVisible(at) != (e < 0)) ++wrong;
            }
        EXPECT_GT(tried, 500) << row.name;
        EXPECT_EQ(wrong, 0) << row.name;
    }
}

// Under a pen so wide that the line's fine detail is dropped first, a run
// straight back past where the line ends is detail of no width, yet it
// carries the stroke further: it must stay.
TEST(Widen, AWidePenKeepsARunStraightBackPastTheEnd) {
    const PointF line[] = {{0, 0}, {100, 0}, {300, 0}, {50, 0}};
    GraphicsPath p;
    p.AddLines(line, 4);
    p.Widen(PenOf(400, CapRound));
    EXPECT_TRUE(p.IsVisible({480, 0}));
    EXPECT_FALSE(p.IsVisible({520, 0}));
    EXPECT_TRUE(p.IsVisible({-180, 0}));
}
