#include "import/Fabgeometry.h"

#include "geom/Simplepolygon.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace fab {

namespace {

constexpr double kNmPerMm = 1e6;

// Whether the segment from chain[i] is a line as AppendLine writes it: its
// handles on its ends.
bool LineAt(const std::vector<TFabPoint>& chain, std::size_t i) {
    const auto same = [](TFabPoint a, TFabPoint b) { return a.x == b.x && a.y == b.y; };
    return same(chain[i + 1], chain[i]) && same(chain[i + 2], chain[i + 3]);
}

// A cubic stays this close to a circular arc of angle phi, relative to the radius.
double CubicArcError(double phi) {
    const double s = std::sin(phi / 4.0), c = std::cos(phi / 4.0);
    const double s2 = s * s;
    return 4.0 / 27.0 * (s2 * s2 * s2) / (c * c);
}

void AddPolyNode(const ClipperLib::PolyNode& node, std::vector<std::vector<TFabPoint>>& out) {
    // node is an outer polygon; its children are its holes, whose children
    // are outer polygons again.
    if (node.Contour.size() < 3) return;
    std::vector<TFabPoint> chain;
    const TFabPoint start = FromInt(node.Contour.front());
    chain.push_back(start);
    for (std::size_t i = 1; i < node.Contour.size(); ++i) AppendLine(chain, FromInt(node.Contour[i]));
    AppendLine(chain, start);
    for (const ClipperLib::PolyNode* hole : node.Childs) {
        if (hole->Contour.size() < 3) continue;
        // Out along a cut, round the hole (which runs the other way) and back.
        const TFabPoint h = FromInt(hole->Contour.front());
        AppendLine(chain, h);
        for (std::size_t i = 1; i < hole->Contour.size(); ++i) AppendLine(chain, FromInt(hole->Contour[i]));
        AppendLine(chain, h);
        AppendLine(chain, start);
        for (const ClipperLib::PolyNode* inner : hole->Childs) AddPolyNode(*inner, out);
    }
    out.push_back(std::move(chain));
}

}  // namespace

void AppendLine(std::vector<TFabPoint>& chain, TFabPoint end) {
    const TFabPoint start = chain.back();
    chain.push_back(start);
    chain.push_back(end);
    chain.push_back(end);
}

void AppendArc(std::vector<TFabPoint>& chain, TFabPoint centre, double sweep, TFabPoint end) {
    const TFabPoint start = chain.back();
    const double r0 = std::hypot(start.x - centre.x, start.y - centre.y);
    const double r1 = std::hypot(end.x - centre.x, end.y - centre.y);
    const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    const double rmax = std::max(r0, r1);
    if (rmax <= 0.0 || sweep == 0.0) {
        AppendLine(chain, end);
        return;
    }
    int n = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2.0))));
    while (n < 4096 && rmax * CubicArcError(std::fabs(sweep) / n) > kArcToleranceMm) n *= 2;
    const double phi = sweep / n;
    const double k = 4.0 / 3.0 * std::tan(phi / 4.0);
    for (int i = 0; i < n; ++i) {
        const double t0 = double(i) / n, t1 = double(i + 1) / n;
        const double ra = r0 + (r1 - r0) * t0, rb = r0 + (r1 - r0) * t1;
        const double aa = a0 + phi * i, ab = a0 + phi * (i + 1);
        const TFabPoint p0 = chain.back();
        TFabPoint p1 =
            i + 1 == n ? end : TFabPoint{centre.x + rb * std::cos(ab), centre.y + rb * std::sin(ab)};
        chain.push_back({p0.x - k * ra * std::sin(aa), p0.y + k * ra * std::cos(aa)});
        chain.push_back({p1.x + k * rb * std::sin(ab), p1.y - k * rb * std::cos(ab)});
        chain.push_back(p1);
    }
}

ClipperLib::IntPoint ToInt(TFabPoint p) {
    return {ClipperLib::cInt(std::llround(p.x * kNmPerMm)), ClipperLib::cInt(std::llround(p.y * kNmPerMm))};
}

TFabPoint FromInt(const ClipperLib::IntPoint& p) {
    return {double(p.X) / kNmPerMm, double(p.Y) / kNmPerMm};
}

ClipperLib::Path CirclePolygon(TFabPoint centre, double radius) {
    ClipperLib::Path path;
    if (!(radius > 0.0)) return path;
    // Vertices on a circle a little larger, so that the polygon's area
    // straddles the true circle's.
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - kFlattenToleranceMm / radius));
    const int n = std::clamp(int(std::ceil(2.0 * std::numbers::pi / std::max(step, 1e-9))), 8, 2048);
    const double r = radius / std::cos(std::numbers::pi / n / 2.0);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        path.push_back(ToInt({centre.x + r * std::cos(a), centre.y + r * std::sin(a)}));
    }
    return path;
}

ClipperLib::Path FlattenChain(const std::vector<TFabPoint>& chain) {
    ClipperLib::Path path;
    if (chain.empty()) return path;
    path.push_back(ToInt(chain.front()));
    for (std::size_t i = 0; i + 3 < chain.size(); i += 3) {
        const TFabPoint p0 = chain[i], c1 = chain[i + 1], c2 = chain[i + 2], p1 = chain[i + 3];
        // A line (its handles on its ends) needs no cuts; otherwise the
        // control points off the chord decide how finely to cut.
        if (LineAt(chain, i)) {
            path.push_back(ToInt(p1));
            continue;
        }
        const double bend = std::max(std::hypot(c1.x - (2 * p0.x + p1.x) / 3, c1.y - (2 * p0.y + p1.y) / 3),
                                     std::hypot(c2.x - (p0.x + 2 * p1.x) / 3, c2.y - (p0.y + 2 * p1.y) / 3));
        const int n =
            bend <= 1e-9 ? 1 : std::clamp(int(std::ceil(std::sqrt(bend / kFlattenToleranceMm))), 1, 256);
        for (int s = 1; s <= n; ++s) {
            const double t = double(s) / n, u = 1.0 - t;
            const TFabPoint q{
                u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p1.x,
                u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p1.y};
            path.push_back(ToInt(q));
        }
    }
    return path;
}

void Combine(ClipperLib::Paths& a, const ClipperLib::Paths& b, bool add) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a, ClipperLib::ptSubject, true);
    clipper.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(add ? ClipperLib::ctUnion : ClipperLib::ctDifference, result, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    a = std::move(result);
}

bool IsSimplePolygon(const ClipperLib::Path& polygon) {
    // Beyond this many corners the clipper decides.
    constexpr std::size_t kMaxCorners = 2'000;
    ClipperLib::Path p;
    p.reserve(polygon.size());
    for (const ClipperLib::IntPoint& q : polygon)
        if (p.empty() || !(p.back() == q)) p.push_back(q);
    while (p.size() > 1 && p.front() == p.back()) p.pop_back();
    const std::size_t n = p.size();
    if (n < 3 || n > kMaxCorners) return false;
    return geom::EdgesMeetOnlyAtCorners({p}, true);
}

namespace {

// The closed chain of one polygon, straight edges.
std::vector<TFabPoint> RingChain(const ClipperLib::Path& polygon) {
    std::vector<TFabPoint> chain{FromInt(polygon.front())};
    for (std::size_t i = 1; i < polygon.size(); ++i) AppendLine(chain, FromInt(polygon[i]));
    AppendLine(chain, chain.front());
    return chain;
}

// Adds node (an outer polygon) and the islands in its holes: split across
// each hole into bands, so that no piece has a hole.
void AddHoleFreePieces(const ClipperLib::PolyNode& node, std::vector<std::vector<TFabPoint>>& out) {
    if (node.Contour.size() < 3) return;
    if (node.Childs.empty()) {
        out.push_back(RingChain(node.Contour));
        return;
    }
    // A line across the middle of every hole cuts it open.
    ClipperLib::Paths shape{node.Contour};
    ClipperLib::cInt left = node.Contour.front().X, right = left, bottom = node.Contour.front().Y,
                     top = bottom;
    for (const ClipperLib::IntPoint& p : node.Contour) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        bottom = std::min(bottom, p.Y);
        top = std::max(top, p.Y);
    }
    std::vector<ClipperLib::cInt> cuts;
    for (const ClipperLib::PolyNode* hole : node.Childs) {
        shape.push_back(hole->Contour);
        ClipperLib::cInt low = hole->Contour.front().Y, high = low;
        for (const ClipperLib::IntPoint& p : hole->Contour) {
            low = std::min(low, p.Y);
            high = std::max(high, p.Y);
        }
        cuts.push_back(low + (high - low) / 2);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.push_back(top + 1);
    std::vector<std::vector<TFabPoint>> pieces;
    ClipperLib::cInt from = bottom - 1;
    for (const ClipperLib::cInt to : cuts) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(shape, ClipperLib::ptSubject, true);
        clipper.AddPath({{left - 1, from}, {right + 1, from}, {right + 1, to}, {left - 1, to}},
                        ClipperLib::ptClip, true);
        ClipperLib::PolyTree band;
        clipper.Execute(ClipperLib::ctIntersection, band, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        for (const ClipperLib::PolyNode* piece : band.Childs) {
            if (!piece->Childs.empty()) {
                // A hole the lines missed: the whole as one chain with cuts.
                AddPolyNode(node, out);
                return;
            }
            if (piece->Contour.size() >= 3) pieces.push_back(RingChain(piece->Contour));
        }
        from = to;
    }
    for (std::vector<TFabPoint>& piece : pieces) out.push_back(std::move(piece));
    for (const ClipperLib::PolyNode* hole : node.Childs)
        for (const ClipperLib::PolyNode* inner : hole->Childs) AddHoleFreePieces(*inner, out);
}

}  // namespace

std::vector<std::vector<TFabPoint>> HoleFreeAreaChains(const ClipperLib::Paths& shape) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(shape, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    std::vector<std::vector<TFabPoint>> out;
    for (const ClipperLib::PolyNode* node : tree.Childs) AddHoleFreePieces(*node, out);
    return out;
}

double CoveredArea(const ClipperLib::Paths& shape, ClipperLib::PolyFillType rule) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(shape, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, rule, rule);
    double area = 0;
    for (const ClipperLib::Path& p : united) area += ClipperLib::Area(p);
    return area;
}

std::vector<std::vector<TFabPoint>> AreaChains(const ClipperLib::Paths& shape,
                                               ClipperLib::PolyFillType rule) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(shape, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, rule, rule);
    std::vector<std::vector<TFabPoint>> out;
    for (const ClipperLib::PolyNode* node : tree.Childs) AddPolyNode(*node, out);
    return out;
}

std::vector<std::vector<TFabPoint>> AreaChainsLess(const ClipperLib::Paths& shape,
                                                   const ClipperLib::Paths& less) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(shape, ClipperLib::ptSubject, true);
    clipper.AddPaths(less, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    std::vector<std::vector<TFabPoint>> out;
    for (const ClipperLib::PolyNode* node : tree.Childs) AddPolyNode(*node, out);
    return out;
}

namespace {

// A chain of straight segments only, as AppendLine writes them.
bool Straight(const std::vector<TFabPoint>& chain) {
    if (chain.size() < 4 || (chain.size() - 1) % 3 != 0) return false;
    for (std::size_t i = 0; i + 3 < chain.size(); i += 3)
        if (!LineAt(chain, i)) return false;
    return true;
}

// The outline a hatching run may fill: a closed chain of straight segments
// under a round pen, alone in its item.
bool HatchOutline(const TFabItem& item) {
    return item.kind == TFabItem::Kind::Stroke && !item.squareCap && item.group < 0 && item.width > 0.0 &&
           item.chain.size() >= 10 && Straight(item.chain) && item.chain.front().x == item.chain.back().x &&
           item.chain.front().y == item.chain.back().y;
}

// A piece of hatching: one straight stroke along an axis, or a dot, of the
// outline's pen and polarity.
bool HatchPiece(const TFabItem& item, const TFabItem& outline) {
    if (item.group >= 0 || item.clear != outline.clear || item.width != outline.width) return false;
    if (item.kind == TFabItem::Kind::Circle) return true;
    return item.kind == TFabItem::Kind::Stroke && !item.squareCap && item.chain.size() == 4 &&
           Straight(item.chain) && (item.chain[0].x == item.chain[3].x || item.chain[0].y == item.chain[3].y);
}

using TRings = std::vector<std::vector<TFabPoint>>;

// Whether q lies within tol of an edge of the closed rings.
bool OnEdge(const TRings& rings, TFabPoint q, double tol) {
    for (const std::vector<TFabPoint>& ring : rings)
        for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
            const TFabPoint a = ring[k], b = ring[k + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
            const double t =
                length > 0.0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
            if (std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy) <= tol) return true;
        }
    return false;
}

// One stroke of hatching: on the scan line at v, from u0 to u1 (u0 <= u1).
struct TScanPiece {
    double v, u0, u1;
};

// A run of the inside along a scan line, from start to end, with how fast
// the edges there move along the line per unit across (du/dv).
struct TSpan {
    double start, end, startSlope, endSlope;
};

// An edge in scan coordinates: v0 < v1, u at v0 and at v1.
struct TScanEdge {
    double v0, v1, u0, u1;
    int direction;
    double Slope() const { return (u1 - u0) / (v1 - v0); }
};

// The runs of the inside under the nonzero rule along the line at v, met by
// the edges given (each with v0 <= v < v1), as a hatching pass finds them.
void SpansAt(double v, const std::vector<const TScanEdge*>& edges, std::vector<TSpan>& spans) {
    struct TCrossing {
        double u;
        const TScanEdge* edge;
    };
    thread_local std::vector<TCrossing> crossings;
    crossings.clear();
    for (const TScanEdge* e : edges) crossings.push_back({e->u0 + (v - e->v0) * e->Slope(), e});
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const TCrossing& a, const TCrossing& b) { return a.u < b.u; });
    spans.clear();
    int winding = 0;
    for (const TCrossing& c : crossings) {
        const bool outside = winding == 0;
        winding += c.edge->direction;
        if (outside) spans.push_back({c.u, c.u, c.edge->Slope(), 0.0});
        if (!outside && winding == 0) {
            spans.back().end = c.u;
            spans.back().endSlope = c.edge->Slope();
        }
    }
    if (winding != 0) spans.clear();  // cannot happen for closed rings
}

// Whether the pieces on one line (in order along it) are the spans there:
// each end within tol of the edge it should meet, measured across that edge
// (an edge nearly along the line moves its crossing far for a small
// rounding), and never more than slack along the line. A span of no more
// than slack needs no piece: the pen round the edge covers it.
bool PiecesAreSpans(const TScanPiece* piece, const TScanPiece* last, const std::vector<TSpan>& spans,
                    double tol, double slack) {
    const auto near = [tol, slack](double u, double at, double slope) {
        const double off = std::fabs(u - at);
        return off <= slack && off <= tol * std::sqrt(1.0 + slope * slope);
    };
    std::size_t s = 0;
    for (; piece != last; ++piece) {
        while (s < spans.size() && spans[s].end - spans[s].start <= slack && spans[s].end < piece->u0 - slack)
            ++s;
        if (s == spans.size() || !near(piece->u0, spans[s].start, spans[s].startSlope) ||
            !near(piece->u1, spans[s].end, spans[s].endSlope))
            return false;
        ++s;
    }
    for (; s < spans.size(); ++s)
        if (spans[s].end - spans[s].start > slack) return false;
    return true;
}

// Whether the pieces, all on lines of one direction (rows: lines of constant
// y), cover the inside of the closed rings under the nonzero rule up to
// their pen's reach and stay within its edge: on every line they lie on
// they are the runs of the inside there, within tol (see PiecesAreSpans);
// and no point of the inside lies farther from the lines than the pen
// reaches, less tol. Then the pen round the edge together with the pieces
// draws the filled rings with that pen round them. Gives up after about
// budget steps of work.
bool CoversInside(const TRings& rings, std::vector<TScanPiece>& pieces, bool rows, double pen, double tol,
                  std::size_t budget) {
    // Scan coordinates as the hatching was worked out: v along y pointing
    // down for rows, so that a line through a corner meets the same edges.
    std::vector<TScanEdge> edges;
    double vMin = HUGE_VAL, vMax = -HUGE_VAL;
    for (const std::vector<TFabPoint>& ring : rings)
        for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
            const TFabPoint a = ring[k], b = ring[k + 1];
            const double av = rows ? -a.y : a.x, bv = rows ? -b.y : b.x;
            const double au = rows ? a.x : -a.y, bu = rows ? b.x : -b.y;
            vMin = std::min({vMin, av, bv});
            vMax = std::max({vMax, av, bv});
            if (av == bv) continue;  // along the lines: meets none
            if (av < bv)
                edges.push_back({av, bv, au, bu, +1});
            else
                edges.push_back({bv, av, bu, au, -1});
        }
    std::sort(edges.begin(), edges.end(), [](const TScanEdge& a, const TScanEdge& b) { return a.v0 < b.v0; });
    std::sort(pieces.begin(), pieces.end(), [](const TScanPiece& a, const TScanPiece& b) {
        return a.v < b.v || (a.v == b.v && a.u0 < b.u0);
    });
    // Lines close enough together, and to the rings' extremes, that the
    // pen leaves no point of the inside uncovered (0.9 pen: half a pen
    // across, tol along, still within its reach).
    const double reach = 0.9 * pen;
    if (pieces.empty() || pieces.front().v - vMin > reach || vMax - pieces.back().v > reach) return false;
    std::vector<const TScanEdge*> active, meeting;
    std::vector<TSpan> spans;
    std::size_t nextEdge = 0, work = 0;
    // The spans at v, from every edge: a line the file's rounding put on an
    // edge along it, or a corner, is taken from just inside or outside.
    const auto spansFromAll = [&](double v) {
        meeting.clear();
        for (const TScanEdge& e : edges)
            if (e.v0 <= v && v < e.v1) meeting.push_back(&e);
        work += edges.size();
        SpansAt(v, meeting, spans);
    };
    for (std::size_t p = 0; p < pieces.size();) {
        const double v = pieces[p].v;
        if (p > 0 && v - pieces[p - 1].v > reach) return false;
        std::size_t end = p;
        while (end < pieces.size() && pieces[end].v == v) ++end;
        while (nextEdge < edges.size() && edges[nextEdge].v0 <= v) active.push_back(&edges[nextEdge++]);
        std::erase_if(active, [v](const TScanEdge* e) { return e->v1 <= v; });
        work += active.size() + (end - p);
        if (work > budget) return false;
        SpansAt(v, active, spans);
        const TScanPiece *first = pieces.data() + p, *last = pieces.data() + end;
        bool matched = PiecesAreSpans(first, last, spans, tol, pen);
        for (const double side : {-tol, tol}) {
            if (matched) break;
            spansFromAll(v + side);
            matched = PiecesAreSpans(first, last, spans, tol, pen);
        }
        if (!matched || work > budget) return false;
        p = end;
    }
    return true;
}

}  // namespace

void MergeHatchedFills(std::vector<TFabItem>& items) {
    // After a failure the shape is tried with fewer of the outlines before
    // its hatching (an outline that only overlaps it), this many times.
    constexpr int kMaxTries = 16;
    const auto samePen = [](const TFabItem& a, const TFabItem& b) {
        return a.width == b.width && a.clear == b.clear;
    };
    struct TBox {
        double left = HUGE_VAL, right = -HUGE_VAL, bottom = HUGE_VAL, top = -HUGE_VAL;
        void Add(TFabPoint q) {
            left = std::min(left, q.x);
            right = std::max(right, q.x);
            bottom = std::min(bottom, q.y);
            top = std::max(top, q.y);
        }
        bool Holds(TFabPoint q, double margin) const {
            return q.x >= left - margin && q.x <= right + margin && q.y >= bottom - margin &&
                   q.y <= top + margin;
        }
        bool Meets(const TBox& o, double margin) const {
            return o.left <= right + margin && o.right >= left - margin && o.bottom <= top + margin &&
                   o.top >= bottom - margin;
        }
    };
    // A stroke of the hatching (or a dot), in scan coordinates, with where it
    // lies in the file.
    struct TRunPiece {
        TScanPiece piece;
        bool dot;
        TFabPoint a, b;
    };
    std::vector<std::size_t> starts;
    std::vector<TRunPiece> run;
    std::vector<TScanPiece> pieces;
    TRings rings;
    std::size_t kept = 0;
    const auto keep = [&](std::size_t k) {
        if (kept != k) items[kept] = std::move(items[k]);
        ++kept;
    };
    for (std::size_t i = 0; i < items.size();) {
        if (!HatchOutline(items[i])) {
            keep(i++);
            continue;
        }
        // The outlines' pen, kept apart from the items moved below.
        TFabItem pen;
        pen.width = items[i].width;
        pen.clear = items[i].clear;
        const double tol = 0.1 * pen.width, reach = 0.9 * pen.width;
        // The outlines from i, each perhaps followed by dots where the file
        // draws its last point again.
        std::size_t j = i;
        starts.clear();
        while (j < items.size() && HatchOutline(items[j]) && samePen(items[j], pen)) {
            starts.push_back(j);
            const TFabPoint last = items[j++].chain.back();
            while (j < items.size() && items[j].kind == TFabItem::Kind::Circle && items[j].group < 0 &&
                   samePen(items[j], pen) && items[j].centre.x == last.x && items[j].centre.y == last.y)
                ++j;
        }
        // The hatching after them: strokes along one axis, line after line
        // one way, no gap wider than the pen reaches.
        run.clear();
        int rows = -1;   // 1: along x, 0: along y, -1: dots so far
        int onward = 0;  // the way from line to line, once known
        TBox hatched;
        for (std::size_t k = j; k < items.size() && HatchPiece(items[k], pen); ++k) {
            const TFabItem& item = items[k];
            const bool dot =
                item.kind == TFabItem::Kind::Circle ||
                (item.chain.front().x == item.chain.back().x && item.chain.front().y == item.chain.back().y);
            const TFabPoint a = dot && item.kind == TFabItem::Kind::Circle ? item.centre : item.chain.front();
            const TFabPoint b = dot && item.kind == TFabItem::Kind::Circle ? item.centre : item.chain.back();
            if (!dot) {
                const int along = a.y == b.y ? 1 : 0;
                if (rows >= 0 && rows != along) break;
                rows = along;
            }
            const double ua = rows == 1 ? a.x : -a.y, ub = rows == 1 ? b.x : -b.y;
            const TScanPiece piece{rows == 1 ? -a.y : a.x, std::min(ua, ub), std::max(ua, ub)};
            if (!dot && !run.empty() && !run.back().dot && piece.v != run.back().piece.v) {
                const double step = piece.v - run.back().piece.v;
                const int way = step > 0.0 ? 1 : -1;
                if (std::fabs(step) > reach || (onward != 0 && way != onward)) break;
                onward = way;
            }
            run.push_back({piece, dot, a, b});
            hatched.Add(a);
            hatched.Add(b);
        }
        // The shape's first outline: the earliest of those next to the
        // hatching that all meet its bounds.
        std::size_t first = starts.size();
        if (rows >= 0)
            while (first > 0) {
                TBox box;
                for (std::size_t k = 0; k < items[starts[first - 1]].chain.size(); k += 3)
                    box.Add(items[starts[first - 1]].chain[k]);
                if (!box.Meets(hatched, reach + tol)) break;
                --first;
            }
        std::size_t end = j;  // the hatching taken in
        for (int tries = 0; end == j && first < starts.size() && tries < kMaxTries; ++tries, ++first) {
            rings.clear();
            TBox outlined;
            std::size_t corners = 0;
            for (std::size_t f = first; f < starts.size(); ++f) {
                std::vector<TFabPoint>& ring = rings.emplace_back();
                for (std::size_t k = 0; k < items[starts[f]].chain.size(); k += 3) {
                    ring.push_back(items[starts[f]].chain[k]);
                    outlined.Add(ring.back());
                }
                corners += ring.size();
            }
            // Its hatching ends where a stroke leaves its outlines' bounds.
            // Dots are harmless on the edge, where the pen round it covers
            // them: a corner the hatching only touched.
            pieces.clear();
            std::size_t taken = 0, dots = 0;
            bool ok = true;
            for (;
                 taken < run.size() && outlined.Holds(run[taken].a, tol) && outlined.Holds(run[taken].b, tol);
                 ++taken) {
                if (!run[taken].dot)
                    pieces.push_back(run[taken].piece);
                else if (++dots > 16 || !OnEdge(rings, run[taken].a, tol))
                    ok = false;
            }
            const std::size_t budget = 64 * (pieces.size() + corners) + 4096;
            if (ok && !pieces.empty() && CoversInside(rings, pieces, rows == 1, pen.width, tol, budget))
                end = j + taken;
        }
        if (end == j) {
            while (i < j) keep(i++);
            continue;
        }
        --first;  // the try that held
        while (i < starts[first]) keep(i++);
        // A figure is filled on its own, its outline becoming the edge of a
        // filled shape, where that fills the same: when its bounds meet no
        // other figure's, or when the figures it meets all wind one way round
        // without crossing themselves (overlapping strokes of a glyph). Other
        // figures that meet (a letter and its hole) are filled together, cut
        // across their holes into pieces under the same pen: every point of
        // their outlines lies on a piece's edge, and a cut runs inside, where
        // its pen paints nothing new.
        const std::size_t count = rings.size();
        std::vector<TBox> boxes(count);
        for (std::size_t r = 0; r < count; ++r)
            for (const TFabPoint q : rings[r]) boxes[r].Add(q);
        std::vector<std::size_t> cluster(count);
        for (std::size_t r = 0; r < count; ++r) cluster[r] = r;
        const auto root = [&cluster](std::size_t r) {
            while (cluster[r] != r) r = cluster[r] = cluster[cluster[r]];
            return r;
        };
        // Beyond this many figures they are all taken as one.
        constexpr std::size_t kMaxPairedFigures = 1024;
        std::vector<char> alone(count, count <= kMaxPairedFigures ? 1 : 0);  // filled on its own
        for (std::size_t r = 0; r < count; ++r)
            for (std::size_t q = r + 1; q < count; ++q)
                if (count > kMaxPairedFigures || boxes[r].Meets(boxes[q], 0.0)) {
                    alone[r] = alone[q] = 0;
                    cluster[root(q)] = root(r);
                    if (count > kMaxPairedFigures) break;
                }
        std::vector<std::vector<TFabPoint>> fills;
        for (std::size_t r = 0; r < count; ++r) {
            if (alone[r] || root(r) != r) continue;
            ClipperLib::Paths flat;
            int way = 0;  // +1 or -1 while all members wind one way, else 2
            for (std::size_t q = 0; q < count; ++q) {
                if (root(q) != r) continue;
                flat.push_back(FlattenChain(items[starts[first + q]].chain));
                const int turn = ClipperLib::Orientation(flat.back()) ? 1 : -1;
                way = way == 0 || way == turn ? turn : 2;
            }
            // The costlier test last: a letter and its hole already differ.
            for (std::size_t q = 0; way != 2 && q < flat.size(); ++q)
                if (!IsSimplePolygon(flat[q])) way = 2;
            if (way != 2) {
                for (std::size_t q = 0; q < count; ++q)
                    if (root(q) == r) alone[q] = 1;
                continue;
            }
            for (std::vector<TFabPoint>& chain : HoleFreeAreaChains(flat)) fills.push_back(std::move(chain));
        }
        const auto filledAlone = std::size_t(std::count(alone.begin(), alone.end(), 1));
        if (filledAlone + fills.size() > end - starts[first]) {
            while (i < j) keep(i++);
            continue;
        }
        for (std::size_t r = 0; r < count; ++r)
            if (alone[r]) {
                items[starts[first + r]].kind = TFabItem::Kind::Area;
                keep(starts[first + r]);
            }
        TFabItem fill;
        fill.kind = TFabItem::Kind::Area;
        fill.width = pen.width;
        fill.clear = pen.clear;
        for (std::vector<TFabPoint>& chain : fills) {
            fill.chain = std::move(chain);
            items[kept++] = fill;
        }
        i = end;
    }
    items.resize(kept);
}

}  // namespace fab
