#include "geom/Regions.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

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

}  // namespace geom
