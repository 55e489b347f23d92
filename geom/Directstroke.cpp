#include "geom/Directstroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace geom::detail {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// Products of Clipper coordinates overflow 64 bits near the reach.
__extension__ using Wide = __int128;

struct DPoint {
    double x, y;
};

DPoint Left(DPoint d) {
    return {-d.y, d.x};
}

// The corner of p's side that lies delta to the left of the centreline point c.
DPoint Offset(const DPoint& c, DPoint n, double delta) {
    return {c.x + n.x * delta, c.y + n.y * delta};
}

double Dot(DPoint a, DPoint b) {
    return a.x * b.x + a.y * b.y;
}

// One side of a line: the offsets of its segments to their left, joined round
// the outside of each turn and at the crossing of the offsets inside it.
class Side {
public:
    Side(double delta, int half) : delta_(delta), half_(half) {}

    // Appends the left side of pts to out: for an open line from the first
    // point's offset to the last's, for a closed one round every corner.
    // False when an offset edge runs against its segment, as it does where a
    // turn comes closer to the next than the pen is wide.
    bool Append(const std::vector<DPoint>& pts, bool closed, std::vector<DPoint>& out) const {
        const std::size_t n = pts.size();
        const std::size_t segments = closed ? n : n - 1;
        std::vector<DPoint> dir(segments);
        for (std::size_t i = 0; i < segments; ++i) {
            const DPoint a = pts[i], b = pts[(i + 1) % n];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len = std::sqrt(dx * dx + dy * dy);
            if (!(len > 0.0)) return false;
            dir[i] = {(b.x - a.x) / len, (b.y - a.y) / len};
        }
        // Where each segment's offset edge begins and ends.
        std::vector<DPoint> from(segments), to(segments);
        if (!closed) {
            from.front() = Offset(pts.front(), Left(dir.front()), delta_);
            to.back() = Offset(pts.back(), Left(dir.back()), delta_);
            out.push_back(from.front());
        }
        const std::size_t first = closed ? 0 : 1, last = closed ? n : n - 1;
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t in = (k + segments - 1) % segments;
            if (!Join(pts[k], dir[in], dir[k], out, to[in], from[k])) return false;
        }
        if (!closed) out.push_back(to.back());
        for (std::size_t i = 0; i < segments; ++i) {
            const DPoint run{to[i].x - from[i].x, to[i].y - from[i].y};
            if (!(Dot(run, dir[i]) > 0.0)) return false;
        }
        return true;
    }

    // The cap at the end c of a line leaving in direction d, between its left
    // and right offsets (which the sides add).
    void Cap(DPoint c, DPoint d, int cap, std::vector<DPoint>& out) const {
        const DPoint n = Left(d);
        if (cap == CapRound) {
            const double start = std::atan2(n.y, n.x);
            for (int i = 1; i < half_; ++i) {
                const double t = start - M_PI * i / half_;
                out.push_back({c.x + delta_ * std::cos(t), c.y + delta_ * std::sin(t)});
            }
        } else if (cap == CapSquare) {
            out.push_back({c.x + (n.x + d.x) * delta_, c.y + (n.y + d.y) * delta_});
            out.push_back({c.x + (d.x - n.x) * delta_, c.y + (d.y - n.y) * delta_});
        }
    }

private:
    bool Join(DPoint c, DPoint in, DPoint out, std::vector<DPoint>& side, DPoint& end, DPoint& begin) const {
        const double cross = in.x * out.y - in.y * out.x, dot = Dot(in, out);
        const DPoint nIn = Left(in), nOut = Left(out);
        if (std::fabs(cross) < 1e-12) {
            if (dot < 0.0) return false;  // turns straight back
            end = Offset(c, nIn, delta_);
            begin = Offset(c, nOut, delta_);
            side.push_back(begin);
            return true;
        }
        if (cross > 0.0) {
            // The inside of the turn: the offsets meet at the mitre point.
            const double k = delta_ / (1.0 + dot);
            end = begin = {c.x + (nIn.x + nOut.x) * k, c.y + (nIn.y + nOut.y) * k};
            side.push_back(end);
            return true;
        }
        // The outside: an arc round the corner, clockwise from one offset to the next.
        const double turn = std::atan2(-cross, dot);
        const int steps = std::max(1, int(std::ceil(turn / M_PI * half_ - 1e-9)));
        const double start = std::atan2(nIn.y, nIn.x);
        end = Offset(c, nIn, delta_);
        begin = Offset(c, nOut, delta_);
        side.push_back(end);
        for (int i = 1; i < steps; ++i) {
            const double t = start - turn * i / steps;
            side.push_back({c.x + delta_ * std::cos(t), c.y + delta_ * std::sin(t)});
        }
        side.push_back(begin);
        return true;
    }

    double delta_;
    int half_;
};

Path Rounded(const std::vector<DPoint>& pts) {
    Path out;
    out.reserve(pts.size());
    for (const DPoint& p : pts) {
        const IntPoint ip(cInt(std::llround(p.x)), cInt(std::llround(p.y)));
        if (out.empty() || !(out.back() == ip)) out.push_back(ip);
    }
    while (out.size() > 1 && out.front() == out.back()) out.pop_back();
    return out;
}

// The contour through pts on Clipper's grid, wound anticlockwise (positive)
// or clockwise; empty when fewer than three corners remain.
Path Contour(const std::vector<DPoint>& pts, bool positive) {
    Path p = Rounded(pts);
    if (p.size() < 3) return {};
    if (ClipperLib::Orientation(p) != positive) std::reverse(p.begin(), p.end());
    return p;
}

int Sign(Wide v) {
    return (v > 0) - (v < 0);
}

Wide Cross(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    return Wide(b.X - a.X) * (c.Y - a.Y) - Wide(b.Y - a.Y) * (c.X - a.X);
}

struct Edge {
    IntPoint a, b;
    cInt minX, maxX, minY, maxY;
    std::size_t poly, index;
};

bool Meet(const Edge& e, const Edge& f) {
    const int o1 = Sign(Cross(e.a, e.b, f.a)), o2 = Sign(Cross(e.a, e.b, f.b));
    const int o3 = Sign(Cross(f.a, f.b, e.a)), o4 = Sign(Cross(f.a, f.b, e.b));
    // Collinear edges whose boxes overlap share a stretch; otherwise each edge's
    // ends lie on both sides of (or on) the other's line.
    if (o1 == 0 && o2 == 0) return true;
    return o1 * o2 <= 0 && o3 * o4 <= 0;
}

}  // namespace

// Douglas-Peucker: drops the points of p that lie within tol of the segment
// their kept neighbours span; the ends stay. Offsetting the result by r moves
// the outline by at most tol. Measured to the segment, not its line, so that a
// run straight back beyond a neighbour stays.
Path Simplify(const Path& p, double tol) {
    if (p.size() < 3) return p;
    // Runs of at most this many points are simplified apart, their ends kept:
    // a line whose farthest point always lies next to an end would otherwise
    // cost the square of its length.
    constexpr std::size_t kRun = 1024;
    std::vector<char> keep(p.size(), 0);
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t a = 0; a + 1 < p.size(); a += kRun - 1) {
        const std::size_t b = std::min(a + kRun - 1, p.size() - 1);
        keep[a] = keep[b] = 1;
        spans.emplace_back(a, b);
    }
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        if (b <= a + 1) continue;
        const double ax = double(p[a].X), ay = double(p[a].Y);
        const double dx = double(p[b].X) - ax, dy = double(p[b].Y) - ay;
        const double len2 = dx * dx + dy * dy;
        double worst = -1.0;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double px = double(p[i].X) - ax, py = double(p[i].Y) - ay;
            const double t = len2 > 0.0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
            const double ex = px - t * dx, ey = py - t * dy;
            const double d2 = ex * ex + ey * ey;
            if (d2 > worst) worst = d2, at = i;
        }
        if (worst <= tol * tol) continue;
        keep[at] = 1;
        spans.emplace_back(a, at);
        spans.emplace_back(at, b);
    }
    Path out;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (keep[i]) out.push_back(p[i]);
    return out;
}

int HalfTurnSteps(double delta, double arcTol) {
    const double y = std::min(arcTol, delta * 0.25);
    double steps = M_PI / std::acos(1.0 - y / delta);
    steps = std::min(steps, delta * M_PI);
    // An even count puts a corner on the tip of each round end, so the
    // outline reaches exactly as far as the stroke does.
    return 2 * std::clamp(int(std::lround(steps / 4.0)), 1, 1024);
}

Path SimplifyLine(const Path& line, bool closed, double tol) {
    Path own = line;
    if (closed)
        while (own.size() > 1 && own.front() == own.back()) own.pop_back();
    // A ring is simplified back round to its start, which may lie just past a corner.
    if (closed) own.push_back(own.front());
    own = Simplify(own, tol);
    if (closed) own.pop_back();
    return own;
}

bool DirectStroke(const Path& own, bool closed, bool filled, double delta, int cap, double arcTol, Paths& out,
                  bool* lineSimple) {
    if (lineSimple) *lineSimple = false;
    if (own.size() < 2 || (closed && own.size() < 3) || !(delta > 0.0)) return false;
    if (!closed && cap != CapRound && cap != CapSquare && cap != CapFlat) return false;
    // A centreline that meets itself strokes over itself: that needs the union.
    if (!EdgesMeetOnlyAtCorners({own}, closed)) return false;
    if (lineSimple) *lineSimple = true;
    std::vector<DPoint> fwd;
    fwd.reserve(own.size());
    for (const IntPoint& p : own) fwd.push_back({double(p.X), double(p.Y)});
    std::vector<DPoint> back(fwd.rbegin(), fwd.rend());
    const Side side(delta, HalfTurnSteps(delta, arcTol));

    Paths made;
    if (closed) {
        // The left side of a line running anticlockwise is its inner side.
        const double area = ClipperLib::Area(own);
        if (area == 0.0) return false;
        const std::vector<DPoint>& outer = area > 0.0 ? back : fwd;
        const std::vector<DPoint>& inner = area > 0.0 ? fwd : back;
        std::vector<DPoint> pts;
        if (!side.Append(outer, true, pts)) return false;
        made.push_back(Contour(pts, true));
        if (!filled) {
            pts.clear();
            if (!side.Append(inner, true, pts)) return false;
            made.push_back(Contour(pts, false));
        }
    } else {
        std::vector<DPoint> pts;
        const auto dir = [](DPoint a, DPoint b) {
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            return DPoint{(b.x - a.x) / len, (b.y - a.y) / len};
        };
        if (!side.Append(fwd, false, pts)) return false;
        side.Cap(fwd.back(), dir(fwd[fwd.size() - 2], fwd.back()), cap, pts);
        if (!side.Append(back, false, pts)) return false;
        side.Cap(fwd.front(), dir(fwd[1], fwd.front()), cap, pts);
        made.push_back(Contour(pts, true));
    }
    for (const Path& p : made)
        if (p.empty()) return false;
    // A ring's contours are checked together: each alone would miss their crossing.
    if (!EdgesMeetOnlyAtCorners(made, true)) return false;
    out.insert(out.end(), made.begin(), made.end());
    return true;
}

}  // namespace geom::detail

namespace geom {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using detail::Edge;

bool EdgesMeetOnlyAtCorners(const Paths& polys, bool closed) {
    std::vector<Edge> edges;
    cInt left = 0, right = -1, top = 0, bottom = -1;
    for (std::size_t p = 0; p < polys.size(); ++p) {
        const Path& poly = polys[p];
        const std::size_t n = poly.size();
        const std::size_t count = closed ? n : n - 1;
        if (n < 2) continue;
        for (std::size_t i = 0; i < count; ++i) {
            const IntPoint a = poly[i], b = poly[(i + 1) % n];
            const Edge e{a, b, std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y),
                         p, i};
            if (edges.empty()) left = e.minX, right = e.maxX, top = e.minY, bottom = e.maxY;
            left = std::min(left, e.minX), right = std::max(right, e.maxX);
            top = std::min(top, e.minY), bottom = std::max(bottom, e.maxY);
            edges.push_back(e);
        }
    }
    // Pairs are sought by sweeping along the longer side of the whole: a tall
    // shape swept across would meet each of its edges with most of the others.
    // The sweep reads boxes of its own, in sweep order, and little else.
    struct Box {
        cInt lo, hi, across0, across1;
        std::size_t edge;
    };
    const bool alongY = detail::Wide(bottom) - top > detail::Wide(right) - left;
    std::vector<Box> boxes(edges.size());
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const Edge& e = edges[k];
        boxes[k] = alongY ? Box{e.minY, e.maxY, e.minX, e.maxX, k} : Box{e.minX, e.maxX, e.minY, e.maxY, k};
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.lo < b.lo; });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& be = boxes[i];
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].lo <= be.hi; ++j) {
            const Box& bf = boxes[j];
            if (bf.across1 < be.across0 || bf.across0 > be.across1) continue;
            const Edge& e = edges[be.edge];
            const Edge& f = edges[bf.edge];
            if (e.poly == f.poly) {
                const std::size_t n = polys[e.poly].size();
                const std::size_t lo = std::min(e.index, f.index), hi = std::max(e.index, f.index);
                const bool next = hi == lo + 1 || (closed && lo == 0 && hi == n - 1);
                if (next) {
                    // Neighbours share a corner; they must not run back along each other.
                    const IntPoint& shared = (e.b == f.a) ? e.b : e.a;
                    const IntPoint& p = (e.a == shared) ? e.b : e.a;
                    const IntPoint& q = (f.a == shared) ? f.b : f.a;
                    if (n > 2 && detail::Sign(detail::Cross(shared, p, q)) == 0 &&
                        detail::Wide(p.X - shared.X) * (q.X - shared.X) +
                                detail::Wide(p.Y - shared.Y) * (q.Y - shared.Y) >
                            0)
                        return false;
                    continue;
                }
            }
            if (detail::Meet(e, f)) return false;
        }
    }
    return true;
}

}  // namespace geom
