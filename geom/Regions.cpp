#include "geom/Regions.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace geom {

namespace {

// Clipper units per document unit; as in the rest of geom/, 1/1024 of a unit
// is far below any plotter's resolution.
constexpr double kScale = 1024.0;
constexpr double kReach = 1.0e7;  // units: 1 km, beyond any board

ClipperLib::cInt ToInt(float v) {
    double d = double(v);
    if (!(d == d)) d = 0.0;
    if (d > kReach) d = kReach;
    if (d < -kReach) d = -kReach;
    return ClipperLib::cInt(d * kScale + (d < 0 ? -0.5 : 0.5));
}

// A ring of the union's outline, with what placing it needs.
struct Ring {
    const ClipperLib::Path* path = nullptr;
    bool hole = false;
    ClipperLib::cInt left = 0, top = 0, right = 0, bottom = 0;
    // Long rings: their edges by horizontal slab, so that a point is tested
    // against the few edges at its height only.
    ClipperLib::cInt slabTop = 0, slabHeight = 1;
    std::vector<std::vector<std::size_t>> slabs;
};

constexpr std::size_t kSlabbedRing = 64;

Ring MakeRing(const ClipperLib::Path& path) {
    Ring r;
    r.path = &path;
    r.hole = !ClipperLib::Orientation(path);
    r.left = r.right = path[0].X;
    r.top = r.bottom = path[0].Y;
    for (const ClipperLib::IntPoint& p : path) {
        r.left = std::min(r.left, p.X), r.right = std::max(r.right, p.X);
        r.top = std::min(r.top, p.Y), r.bottom = std::max(r.bottom, p.Y);
    }
    const std::size_t n = path.size();
    if (n >= kSlabbedRing) {
        const auto count = ClipperLib::cInt(std::sqrt(double(n)));
        r.slabTop = r.top;
        r.slabHeight = std::max<ClipperLib::cInt>(1, (r.bottom - r.top) / count + 1);
        r.slabs.resize(std::size_t(count + 1));
        for (std::size_t i = 0; i < n; ++i) {
            const ClipperLib::IntPoint &a = path[i], &b = path[(i + 1) % n];
            const auto first = std::size_t((std::min(a.Y, b.Y) - r.slabTop) / r.slabHeight);
            const auto last = std::size_t((std::max(a.Y, b.Y) - r.slabTop) / r.slabHeight);
            for (std::size_t k = first; k <= last && k < r.slabs.size(); ++k) r.slabs[k].push_back(i);
        }
    }
    return r;
}

// The point (x, y) lies inside the ring: edges crossed by a ray to the right,
// counted with half-open ends so that a vertex on the ray counts once.
bool Inside(const Ring& ring, long double x, long double y) {
    if (x < ring.left || x > ring.right || y < ring.top || y > ring.bottom) return false;
    const ClipperLib::Path& p = *ring.path;
    const std::size_t n = p.size();
    bool inside = false;
    const auto edge = [&](std::size_t i) {
        const ClipperLib::IntPoint &a = p[i], &b = p[(i + 1) % n];
        if ((a.Y > y) == (b.Y > y)) return;
        const long double t = (y - (long double)a.Y) / ((long double)b.Y - (long double)a.Y);
        if (x < (long double)a.X + t * ((long double)b.X - (long double)a.X)) inside = !inside;
    };
    if (ring.slabs.empty()) {
        for (std::size_t i = 0; i < n; ++i) edge(i);
    } else {
        const auto k = std::size_t((ClipperLib::cInt(y) - ring.slabTop) / ring.slabHeight);
        for (std::size_t i : ring.slabs[std::min(k, ring.slabs.size() - 1)]) edge(i);
    }
    return inside;
}

void Emit(const ClipperLib::Path& path, bool hole, int depth, std::vector<Contour>& out) {
    Contour c;
    c.hole = hole;
    c.depth = depth;
    c.points.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        c.points.emplace_back(float(double(p.X) / kScale), float(double(p.Y) / kScale));
    out.push_back(std::move(c));
}

// A corner of a contour being joined, linked both ways: the cuts add corners.
struct Corner {
    double x = 0, y = 0;
    std::size_t prev = 0, next = 0;
};

// Twice the signed area of the triangle p q r, in the sense the joining below
// keeps its rings.
double Turn(const Corner& p, const Corner& q, const Corner& r) {
    return (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y);
}

// Joins holes into one outer contour. Holes go in from their leftmost corner,
// the one furthest left first, along a cut to the corner of the contour so far
// that the corner sees to its left; so a cut never crosses an edge, nor a hole
// still to come (those lie further right).
class HoleJoiner {
public:
    explicit HoleJoiner(const std::vector<PointF>& outer) : start_(Link(outer, true)) {}

    void Add(const std::vector<PointF>& hole) {
        const std::size_t first = Link(hole, false);
        std::size_t leftmost = first;
        for (std::size_t p = c_[first].next; p != first; p = c_[p].next)
            if (c_[p].x < c_[leftmost].x || (c_[p].x == c_[leftmost].x && c_[p].y < c_[leftmost].y))
                leftmost = p;
        holes_.push_back(leftmost);
    }

    std::vector<PointF> Joined() {
        std::sort(holes_.begin(), holes_.end(),
                  [&](std::size_t a, std::size_t b) { return c_[a].x < c_[b].x; });
        for (const std::size_t hole : holes_) {
            const std::size_t bridge = Bridge(hole);
            if (bridge != kNone) Split(bridge, hole);
        }
        std::vector<PointF> out;
        std::size_t p = start_;
        do {
            out.emplace_back(float(c_[p].x), float(c_[p].y));
            p = c_[p].next;
        } while (p != start_);
        return out;
    }

private:
    static constexpr std::size_t kNone = std::size_t(-1);

    // Links points into a ring running one way for the outer contour and the
    // other for holes, whichever way they came; returns its first corner.
    std::size_t Link(const std::vector<PointF>& points, bool outer) {
        double area = 0;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
            area += (double(points[j].x) - points[i].x) * (double(points[i].y) + points[j].y);
        const bool forwards = outer == (area > 0);
        const std::size_t first = c_.size(), n = points.size();
        for (std::size_t k = 0; k < n; ++k) {
            const PointF& q = points[forwards ? k : n - 1 - k];
            c_.push_back({q.x, q.y, first + (k + n - 1) % n, first + (k + 1) % n});
        }
        return first;
    }

    // The corner of the ring a cut from hole corner h may reach, or kNone.
    std::size_t Bridge(std::size_t h) const {
        const double hx = c_[h].x, hy = c_[h].y;
        double qx = -std::numeric_limits<double>::infinity();
        std::size_t m = kNone;
        // The nearest edge a ray to the left meets; its end further left is a candidate.
        std::size_t p = start_;
        do {
            const Corner &a = c_[p], &b = c_[a.next];
            if (hy <= a.y && hy >= b.y && b.y != a.y) {
                const double x = a.x + (hy - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x <= hx && x > qx) {
                    qx = x;
                    m = a.x < b.x ? p : a.next;
                    if (x == hx) return m;  // the hole touches the edge
                }
            }
            p = a.next;
        } while (p != start_);
        if (m == kNone) return kNone;
        // Corners inside the triangle of the hole's corner, the ray's end and
        // the candidate would hide it: take the one nearest the ray's direction.
        const std::size_t stop = m;
        const double mx = c_[m].x, my = c_[m].y;
        double tanMin = std::numeric_limits<double>::infinity();
        p = m;
        do {
            const Corner& q = c_[p];
            if (hx >= q.x && q.x >= mx && hx != q.x &&
                InTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, q.x, q.y)) {
                const double tan = std::fabs(hy - q.y) / (hx - q.x);
                if (LocallyInside(p, h) &&
                    (tan < tanMin ||
                     (tan == tanMin && (q.x > c_[m].x || (q.x == c_[m].x && SectorHoldsSector(m, p)))))) {
                    m = p;
                    tanMin = tan;
                }
            }
            p = q.next;
        } while (p != stop);
        return m;
    }

    static bool InTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                           double py) {
        return (cx - px) * (ay - py) >= (ax - px) * (cy - py) &&
               (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
               (bx - px) * (cy - py) >= (cx - px) * (by - py);
    }

    // A cut from corner a towards b starts into the ring's inside.
    bool LocallyInside(std::size_t a, std::size_t b) const {
        const Corner &p = c_[c_[a].prev], &q = c_[a], &n = c_[c_[a].next], &t = c_[b];
        return Turn(p, q, n) < 0 ? Turn(q, t, n) >= 0 && Turn(q, p, t) >= 0
                                 : Turn(q, t, p) < 0 || Turn(q, n, t) < 0;
    }

    bool SectorHoldsSector(std::size_t m, std::size_t p) const {
        return Turn(c_[c_[m].prev], c_[m], c_[c_[p].prev]) < 0 &&
               Turn(c_[c_[p].next], c_[m], c_[c_[m].next]) < 0;
    }

    // Goes from ring corner a to hole corner b, round the hole, back to b's
    // copy and along the cut to a's copy.
    void Split(std::size_t a, std::size_t b) {
        const std::size_t a2 = c_.size(), b2 = a2 + 1;
        const std::size_t an = c_[a].next, bp = c_[b].prev;
        c_.push_back(c_[a]);
        c_.push_back(c_[b]);
        c_[a].next = b;
        c_[b].prev = a;
        c_[a2].next = an;
        c_[an].prev = a2;
        c_[b2].next = a2;
        c_[a2].prev = b2;
        c_[bp].next = b2;
        c_[b2].prev = bp;
    }

    std::vector<Corner> c_;
    std::size_t start_;
    std::vector<std::size_t> holes_;  // each hole's leftmost corner
};

RectF BoundsOf(const std::vector<PointF>& points) {
    BoundsSum sum;
    for (const PointF& p : points) sum.Add(RectF(p.x, p.y, 0, 0));
    return sum.Result();
}

// Whether (x, y) lies inside the closed polygon.
bool InsidePolygon(const std::vector<PointF>& p, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const PointF &a = p[i], &b = p[j];
        if ((a.y > y) == (b.y > y)) continue;
        if (x < a.x + (y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y)) inside = !inside;
    }
    return inside;
}

}  // namespace

std::vector<Contour> UnionContours(const GraphicsPath& path, float flatness) {
    ClipperLib::Paths polygons;
    for (const std::vector<PointF>& polygon : path.FlattenedPolygons(flatness)) {
        if (polygon.size() < 3) continue;
        ClipperLib::Path p;
        p.reserve(polygon.size());
        for (const PointF& q : polygon) p.emplace_back(ToInt(q.x), ToInt(q.y));
        polygons.push_back(std::move(p));
    }
    std::vector<Contour> out;
    if (polygons.empty()) return out;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(polygons, ClipperLib::ptSubject, true);
    // Rings, not the clipper's tree: building the tree tests every hole
    // against every vertex of the contour around it, which a copper pour with
    // thousands of clearances turns into minutes. The rings are placed here.
    ClipperLib::Paths rings;
    if (!clipper.Execute(ClipperLib::ctUnion, rings, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return out;
    std::vector<Ring> placed;
    placed.reserve(rings.size());
    for (const ClipperLib::Path& path : rings)
        if (path.size() >= 3) placed.push_back(MakeRing(path));
    // Outer rings by their left edge, for finding those around a point.
    std::vector<std::size_t> outers;
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (!placed[i].hole) outers.push_back(i);
    std::sort(outers.begin(), outers.end(),
              [&](std::size_t a, std::size_t b) { return placed[a].left < placed[b].left; });
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Ring& ring = placed[i];
        // The middle of the ring's longest edge: off every other ring, as
        // rings of a union share no edges.
        const ClipperLib::Path& p = *ring.path;
        std::size_t longest = 0;
        long double best = -1;
        for (std::size_t k = 0; k < p.size(); ++k) {
            const ClipperLib::IntPoint &a = p[k], &b = p[(k + 1) % p.size()];
            const long double dx = (long double)(b.X - a.X), dy = (long double)(b.Y - a.Y);
            if (dx * dx + dy * dy > best) best = dx * dx + dy * dy, longest = k;
        }
        const ClipperLib::IntPoint &a = p[longest], &b = p[(longest + 1) % p.size()];
        const long double x = ((long double)a.X + (long double)b.X) / 2,
                          y = ((long double)a.Y + (long double)b.Y) / 2;
        // Depth: the outer rings around it; a hole's own outer is one of them.
        int around = 0;
        for (std::size_t o : outers) {
            if ((long double)placed[o].left > x) break;
            if (o != i && Inside(placed[o], x, y)) ++around;
        }
        Emit(p, ring.hole, ring.hole ? std::max(around - 1, 0) : around, out);
    }
    // Level by level: the outer contours of a level, then its holes.
    std::stable_sort(out.begin(), out.end(), [](const Contour& a, const Contour& b) {
        return a.depth != b.depth ? a.depth < b.depth : (!a.hole && b.hole);
    });
    return out;
}

std::vector<Contour> JoinHoles(const std::vector<Contour>& contours) {
    // Each hole belongs to the outer contour of its depth around it; the
    // middle of its longest edge is off every other contour.
    std::vector<std::size_t> outers;
    std::vector<RectF> box(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (contours[i].points.size() < 3) continue;
        if (!contours[i].hole) outers.push_back(i);
        box[i] = BoundsOf(contours[i].points);
    }
    std::vector<std::vector<std::size_t>> holesOf(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const Contour& hole = contours[i];
        if (!hole.hole || hole.points.size() < 3) continue;
        const std::vector<PointF>& p = hole.points;
        std::size_t longest = 0;
        double best = -1;
        for (std::size_t k = 0; k < p.size(); ++k) {
            const PointF &a = p[k], &b = p[(k + 1) % p.size()];
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
            if (dx * dx + dy * dy > best) best = dx * dx + dy * dy, longest = k;
        }
        const double x = (double(p[longest].x) + p[(longest + 1) % p.size()].x) / 2;
        const double y = (double(p[longest].y) + p[(longest + 1) % p.size()].y) / 2;
        // Failing an exact answer, the smallest box around it: a hole is never dropped.
        std::size_t parent = contours.size(), boxed = contours.size();
        for (const std::size_t o : outers) {
            const RectF& b = box[o];
            if (contours[o].depth != hole.depth || x < b.x || x > b.x + b.width || y < b.y ||
                y > b.y + b.height)
                continue;
            if (InsidePolygon(contours[o].points, x, y)) {
                parent = o;
                break;
            }
            if (boxed == contours.size() || b.width * b.height < box[boxed].width * box[boxed].height)
                boxed = o;
        }
        if (parent == contours.size()) parent = boxed;
        if (parent < contours.size()) holesOf[parent].push_back(i);
    }
    std::vector<Contour> out;
    out.reserve(outers.size());
    for (const std::size_t o : outers) {
        Contour joined;
        joined.depth = contours[o].depth;
        if (holesOf[o].empty()) {
            joined.points = contours[o].points;
        } else {
            HoleJoiner joiner(contours[o].points);
            for (const std::size_t h : holesOf[o]) joiner.Add(contours[h].points);
            joined.points = joiner.Joined();
        }
        out.push_back(std::move(joined));
    }
    return out;
}

}  // namespace geom
