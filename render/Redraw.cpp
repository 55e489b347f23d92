#include "render/Redraw.h"

#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "model/Vemocontainer.h"
#include "model/Vemodocument.h"
#include "model/Vemolayer.h"
#include "model/Vemodrawstyle.h"
#include "model/Vemoinstance.h"
#include "render/Qtgraphics.h"
#include "render/Screengraphics.h"

namespace render {

namespace {

// How many objects ahead of the one drawn a redraw asks for the next ones' data.
constexpr std::size_t kPrefetchAhead = 4;

// Smoothing modes of a document that ask for anti-aliased shapes (high
// quality, anti-alias and its finer variant); the others draw aliased.
bool IsAntiAliased(std::int32_t smoothing) {
    return smoothing == 2 || smoothing == 4 || smoothing == 5;
}

// The first grid position at or right of the window's edge: the pixel position
// p of document coordinate 0 brought into (0, d] when it is right of the edge,
// into [0, d) otherwise.
double FirstGridLine(double p, double d) {
    double r = std::fmod(p, d);
    if (p > 0.0) return r == 0.0 ? d : r;
    if (r < 0.0) r += d;
    return r < d ? r : 0.0;
}

// The leaves of a container in painting order, sorted by the index of their
// layer. A leaf paints only in the pass of its own layer, so drawing each
// layer's list is the same as walking the whole tree once per layer, which on a
// large board cost more than the painting.
void CollectByLayer(const TVemoContainer& container, std::vector<std::vector<const TVemoObject*>>& perLayer) {
    if (!container.IsVisible()) return;
    for (const TVemoObject* child : container.GetDrawOrder()) {
        if (const TVemoContainer* inner = child->AsContainer()) {
            CollectByLayer(*inner, perLayer);
            continue;
        }
        // Without a copy of the layer's shared pointer: two atomic counts per object.
        const TVemoInstance* instance = child->AsInstance();
        const TVemoLayerPtr held = instance ? nullptr : child->GetLayer();
        const TVemoLayer* layer = instance ? instance->LayerOrNull() : held.get();
        if (!layer) continue;
        const int index = layer->GetIndex();
        if (index >= 0 && std::size_t(index) < perLayer.size()) perLayer[std::size_t(index)].push_back(child);
    }
}

}  // namespace

namespace {

// The pixel rows and columns of a view's grid lines (or dot rows and columns)
// in a window of width x height; none when the pitch is 4 pixels or less.
struct GridLines {
    std::vector<int> columns, rows;
    bool lines = false;
    bool operator==(const GridLines&) const = default;
};

GridLines GridOf(const TVemoDocumentInfo& view, int width, int height) {
    GridLines grid;
    const double z = view.GetZoom();
    const double d = view.GetGrid() * z;
    if (!(d > 4.0) || !std::isfinite(d)) return grid;
    grid.lines = view.TestViewFlags(TVemoDocumentInfo::ViewLineGrid);
    // From the view's offset as the picture is placed, line k at offset + k d:
    // a view moved by whole pixels moves every line by as many, the picture
    // with it (the line through the origin lies on the offset itself).
    const auto place = [d](double offset, int size, std::vector<int>& out) {
        const double first = FirstGridLine(offset, d);
        for (double k = std::round((first - offset) / d);; ++k) {
            const double at = offset + k * d;
            if (!(at < size)) break;
            out.push_back(int(at));
        }
    };
    const auto& m = view.GetViewMatrix().Elements();
    place(double(m[4]), width, grid.columns);
    place(double(m[5]), height, grid.rows);
    return grid;
}

// Writes the grid into window rows top ... bottom - 1 and columns left ...
// right - 1 of pixels, whose first row is window row firstRow.
void WriteGrid(const GridLines& grid, std::uint32_t* pixels, int width, int firstRow, int top, int bottom,
               int left, int right) {
    const std::size_t stride = std::size_t(width);
    const auto rowAt = [&](int y) { return pixels + std::size_t(y - firstRow) * stride; };
    const auto inColumns = [&](int x) { return x >= left && x < right; };
    if (grid.lines) {
        const std::uint32_t colour = kLineGridColour | 0xFF000000u;
        for (const int y : grid.rows)
            if (y >= top && y < bottom) std::fill(rowAt(y) + left, rowAt(y) + right, colour);
        for (const int x : grid.columns)
            if (inColumns(x))
                for (int y = top; y < bottom; ++y) rowAt(y)[x] = colour;
        return;
    }
    const std::uint32_t dot = (DrawStyle().GetColour(dcGrid) & 0x00FFFFFFu) | 0xFF000000u;
    for (const int y : grid.rows) {
        if (y < top || y >= bottom) continue;
        std::uint32_t* row = rowAt(y);
        for (const int x : grid.columns)
            if (inColumns(x)) row[x] = dot;
    }
}

}  // namespace

void DrawGrid(const TVemoDocumentInfo& view, TDIBitmap& bitmap) {
    DrawGrid(view, bitmap, 0, bitmap.Height());
}

void DrawGrid(const TVemoDocumentInfo& view, TDIBitmap& bitmap, int top, int bottom) {
    std::uint32_t* pixels = bitmap.Pixels();
    if (!pixels) return;
    const GridLines grid = GridOf(view, bitmap.Width(), bitmap.Height());
    WriteGrid(grid, pixels, bitmap.Width(), 0, std::max(top, 0), std::min(bottom, bitmap.Height()), 0,
              bitmap.Width());
}

// ---- the main bitmap, band by band ----

namespace {

// An object as a picture showed it: which one, and the bands it may paint in
// (none when first > last).
struct DrawnObject {
    std::uint64_t serial = 0;
    std::int32_t first = 0, last = -1;
    // The window columns it may paint in.
    std::int32_t left = 0, right = -1;
    // Its bounds, from which the above are worked out for a view.
    RectF bounds;
};

// The columns left ... right - 1 of a band to paint; none when empty.
struct Span {
    int left = 0, right = 0;
    bool Empty() const { return left >= right; }
    // Grows to take in the columns an object may paint in, within a window this wide.
    void Add(const DrawnObject& object, int width) {
        const int from = int(std::clamp<std::int64_t>(object.left, 0, width));
        const int to = int(std::clamp<std::int64_t>(std::int64_t(object.right) + 1, 0, width));
        if (from >= to) return;
        if (Empty()) {
            left = from;
            right = to;
        } else {
            left = std::min(left, from);
            right = std::max(right, to);
        }
    }
};
using Spans = std::vector<Span>;

// What a layer's objects are painted with.
struct LayerLook {
    const TVemoLayer* layer = nullptr;
    std::int32_t flags = 0;
    Argb colours[6] = {};
    bool operator==(const LayerLook&) const = default;
};

// Everything but the objects that the whole picture hangs on.
struct Scene {
    QTransform view;
    int width = 0, height = 0;
    std::int32_t smoothing = 0, viewFlags = 0;
    double grid = 0.0, zoom = 0.0;
    RectF area;
    Argb styleColours[TDrawStyle::kColourCount] = {};
    float pixelSize = 0.0f;
    bool background = false;
    std::vector<LayerLook> layers;

    bool operator==(const Scene& other) const {
        return view == other.view && width == other.width && height == other.height &&
               smoothing == other.smoothing && viewFlags == other.viewFlags && grid == other.grid &&
               zoom == other.zoom && area.x == other.area.x && area.y == other.area.y &&
               area.width == other.area.width && area.height == other.area.height &&
               std::equal(std::begin(styleColours), std::end(styleColours), std::begin(other.styleColours)) &&
               pixelSize == other.pixelSize && background == other.background && layers == other.layers;
    }
};

Scene SceneOf(const TVemoDocument& document, const TDIBitmap& main, bool background) {
    Scene scene;
    scene.view = ToQTransform(document.GetViewMatrix());
    scene.width = main.Width();
    scene.height = main.Height();
    scene.smoothing = document.GetSmoothing();
    scene.viewFlags = document.GetViewFlags();
    scene.grid = document.GetGrid();
    scene.zoom = document.GetZoom();
    scene.area = document.GetAreaRect();
    for (int i = 0; i < TDrawStyle::kColourCount; ++i) scene.styleColours[i] = DrawStyle().GetColour(i);
    scene.pixelSize = DrawStyle().GetPixelSize();
    scene.background = background;
    const TVemoLayerList& layers = document.GetLayerList();
    for (int i = 0; i < layers.Count(); ++i) {
        LayerLook look;
        if (const TVemoLayerPtr layer = layers.At(i)) {
            look.layer = layer.get();
            look.flags = layer->GetFlags();
            look.colours[0] = layer->GetEffectiveColour();
            look.colours[1] = layer->GetContrastColour();
            look.colours[2] = layer->GetOpaqueColour();
            look.colours[3] = layer->GetCurrentColour();
            look.colours[4] = layer->GetTranslucentColour();
            look.colours[5] = layer->GetCutOutColour();
        }
        scene.layers.push_back(look);
    }
    return scene;
}

// An object to paint in a band, on a layer.
struct Placed {
    const TVemoObject* object;
    int layer;
};

// Per band, what to paint there in painting order.
using Buckets = std::vector<std::vector<Placed>>;

// Where the bands of a picture lie. They are tied to the whole pixels of the
// view's offset, not to the window's top: band k holds the rows 64k ... 64k + 63
// counted from the row of that offset, so a pan by whole pixels moves each band
// with the picture. first is the number of the topmost band that meets the window.
struct BandGrid {
    int origin = 0;
    int first = 0;
    int count = 0;

    BandGrid(const QTransform& view, int height) {
        const double dy = std::floor(view.dy());
        // An offset beyond any window leaves the bands at the window's top.
        if (std::isfinite(dy) && std::fabs(dy) < 1e9) origin = int(dy);
        if (height <= 0) return;
        first = FloorDiv(-origin, kBandRows);
        count = FloorDiv(height - 1 - origin, kBandRows) - first + 1;
    }
    // The window row of a band's first row.
    int Top(int band) const { return (first + band) * kBandRows + origin; }
    // The band of a window row, kept within the window's bands.
    int BandOf(double row) const {
        const double band = std::floor((row - origin) / kBandRows) - first;
        return int(std::clamp(band, 0.0, double(count - 1)));
    }

private:
    static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
};

// Where objects fall among the bands and columns of a picture.
class BandMap {
public:
    BandMap(const QTransform& view, int width, int height)
        : view_(view), width_(width), height_(height), bands_(view, height) {
        (void)view.inverted(&invertible_);
        scaleOnly_ = view.type() <= QTransform::TxScale;
    }
    const BandGrid& Bands() const { return bands_; }

    // The bands and columns an object with these bounds may paint in: those
    // its box, four pixels wider each way, meets. Objects without an area,
    // and every object under a view that cannot be inverted, may paint anywhere.
    void Place(const RectF& b, DrawnObject& drawn) const {
        drawn.first = 0;
        drawn.last = bands_.count - 1;
        drawn.left = std::numeric_limits<std::int32_t>::min();
        drawn.right = std::numeric_limits<std::int32_t>::max();
        if (!invertible_ || b.IsEmptyArea()) return;
        double left = 0, right = 0, top = 0, bottom = 0;
        if (scaleOnly_) {
            const double x0 = view_.m11() * b.x + view_.dx(), x1 = view_.m11() * (b.x + b.width) + view_.dx();
            const double y0 = view_.m22() * b.y + view_.dy(),
                         y1 = view_.m22() * (b.y + b.height) + view_.dy();
            left = std::min(x0, x1);
            right = std::max(x0, x1);
            top = std::min(y0, y1);
            bottom = std::max(y0, y1);
        } else {
            const QRectF box = view_.mapRect(QRectF(b.x, b.y, b.width, b.height));
            left = box.left();
            right = box.right();
            top = box.top();
            bottom = box.bottom();
        }
        top -= 4.0;
        bottom += 4.0;
        left -= 4.0;
        right += 4.0;
        if (!std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(left) || !std::isfinite(right))
            return;
        if (bottom < 0.0 || top > double(height_) || right < 0.0 || left > double(width_)) {
            drawn.first = 0;
            drawn.last = -1;
            return;
        }
        drawn.first = bands_.BandOf(std::max(top, 0.0));
        drawn.last = bands_.BandOf(std::min(bottom, double(height_)));
        drawn.left = std::int32_t(std::floor(std::max(left, -1.0)));
        drawn.right = std::int32_t(std::ceil(std::min(right, double(width_) + 1.0)));
    }

private:
    QTransform view_;
    int width_, height_;
    BandGrid bands_;
    bool invertible_ = false;
    bool scaleOnly_ = false;
};

// The leaves of a container in painting order, sorted by the index of their
// layer, each with the bands it may paint in. A leaf paints only in the pass
// of its own layer, so drawing each layer's list is the same as walking the
// whole tree once per layer, which on a large board cost more than the painting.
// Only the children from ... to - 1 of container's painting order when given.
void Collect(const TVemoContainer& container, const BandMap& map,
             std::vector<std::vector<const TVemoObject*>>& perLayer,
             std::vector<std::vector<DrawnObject>>& drawn, std::size_t from = 0,
             std::size_t to = std::numeric_limits<std::size_t>::max()) {
    if (!container.IsVisible()) return;
    const std::deque<TVemoObject*>& order = container.GetDrawOrder();
    to = std::min(to, order.size());
    for (std::size_t k = from; k < to; ++k) {
        // Memory bounds the walk of a large board: the objects ahead are fetched meanwhile.
        if (k + 2 * kPrefetchAhead < to) __builtin_prefetch(order[k + 2 * kPrefetchAhead]);
        if (k + kPrefetchAhead < to) order[k + kPrefetchAhead]->PrefetchForDrawing(0);
        const TVemoObject* child = order[k];
        if (const TVemoContainer* inner = child->AsContainer()) {
            Collect(*inner, map, perLayer, drawn);
            continue;
        }
        // Without a copy of the layer's shared pointer: two atomic counts per object.
        const TVemoInstance* instance = child->AsInstance();
        const TVemoLayerPtr held = instance ? nullptr : child->GetLayer();
        const TVemoLayer* layer = instance ? instance->LayerOrNull() : held.get();
        if (!layer) continue;
        const int index = layer->GetIndex();
        if (index < 0 || std::size_t(index) >= perLayer.size()) continue;
        RectF bounds;
        child->GetBounds(bounds);
        DrawnObject& out = drawn[std::size_t(index)].emplace_back();
        out.serial = child->Serial();
        out.bounds = bounds;
        map.Place(bounds, out);
        perLayer[std::size_t(index)].push_back(child);
    }
}

// Collect over the whole tree, the root's children shared out among the
// threads of the pool in runs, the runs' lists joined in order after.
void CollectOnEveryCore(const TVemoContainer& root, const BandMap& map,
                        std::vector<std::vector<const TVemoObject*>>& perLayer,
                        std::vector<std::vector<DrawnObject>>& drawn) {
    // Below this many children a thread costs more than it saves.
    constexpr std::size_t kLeastRun = 4096;
    const std::size_t n = root.GetDrawOrder().size();
    QThreadPool* pool = QThreadPool::globalInstance();
    const std::size_t runs =
        pool ? std::clamp<std::size_t>(
                   std::min<std::size_t>(std::size_t(pool->maxThreadCount()), n / kLeastRun), 1, 8)
             : 1;
    if (runs <= 1) {
        Collect(root, map, perLayer, drawn);
        return;
    }
    std::vector<std::vector<std::vector<const TVemoObject*>>> objects(runs - 1);
    std::vector<std::vector<std::vector<DrawnObject>>> places(runs - 1);
    PaintEach(int(runs), [&](int r) {
        const std::size_t from = n * std::size_t(r) / runs, to = n * std::size_t(r + 1) / runs;
        if (r == 0) {
            Collect(root, map, perLayer, drawn, from, to);
            return;
        }
        objects[std::size_t(r - 1)].resize(perLayer.size());
        places[std::size_t(r - 1)].resize(drawn.size());
        Collect(root, map, objects[std::size_t(r - 1)], places[std::size_t(r - 1)], from, to);
    });
    for (std::size_t r = 0; r + 1 < runs; ++r)
        for (std::size_t i = 0; i < perLayer.size(); ++i) {
            perLayer[i].insert(perLayer[i].end(), objects[r][i].begin(), objects[r][i].end());
            drawn[i].insert(drawn[i].end(), places[r][i].begin(), places[r][i].end());
        }
}

// The serials of list[head] ... list[size - tail - 1], for asking whether one is there.
class SerialSet {
public:
    SerialSet(const std::vector<DrawnObject>& list, std::size_t head, std::size_t tail) {
        const std::size_t n = list.size() - head - tail;
        std::size_t size = 16;
        while (size < 2 * n) size *= 2;
        slots_.assign(size, 0);  // serials start at 1
        mask_ = size - 1;
        for (std::size_t k = head; k + tail < list.size(); ++k) {
            std::size_t at = Slot(list[k].serial);
            while (slots_[at] != 0 && slots_[at] != list[k].serial) at = (at + 1) & mask_;
            slots_[at] = list[k].serial;
        }
    }
    bool Has(std::uint64_t serial) const {
        for (std::size_t at = Slot(serial);; at = (at + 1) & mask_) {
            if (slots_[at] == serial) return true;
            if (slots_[at] == 0) return false;
        }
    }

private:
    std::size_t Slot(std::uint64_t serial) const {
        return std::size_t((serial * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
    }
    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;
};

// Marks the bands where the old and the new lists of one layer differ: the
// bands of every object that went or came, and of those that stayed but
// changed places in the painting order. Where the objects on a pixel are the
// ones it showed, in the same order, it is as it was.
void MarkChanged(const std::vector<DrawnObject>& before, const std::vector<DrawnObject>& after, int width,
                 Spans& damaged) {
    const auto mark = [&](const DrawnObject& object) {
        for (int b = object.first; b <= object.last; ++b) damaged[std::size_t(b)].Add(object, width);
    };
    // What both share at the start and at the end is where it was.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head].serial == after[head].serial) ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail].serial == after[after.size() - 1 - tail].serial)
        ++tail;
    if (head + tail == before.size() && head + tail == after.size()) return;
    const SerialSet was(before, head, tail), is(after, head, tail);
    // Those that stayed, in the old order and in the new.
    std::vector<const DrawnObject*> stayedBefore, stayedAfter;
    for (std::size_t k = head; k + tail < before.size(); ++k) {
        if (is.Has(before[k].serial))
            stayedBefore.push_back(&before[k]);
        else
            mark(before[k]);
    }
    for (std::size_t k = head; k + tail < after.size(); ++k) {
        if (was.Has(after[k].serial))
            stayedAfter.push_back(&after[k]);
        else
            mark(after[k]);
    }
    if (std::equal(stayedBefore.begin(), stayedBefore.end(), stayedAfter.begin(), stayedAfter.end(),
                   [](const DrawnObject* x, const DrawnObject* y) { return x->serial == y->serial; }))
        return;
    // The most of them that kept their order among themselves (a longest
    // increasing run of old places, in the new order) need nothing; the
    // others moved in front of or behind some.
    std::vector<std::pair<std::uint64_t, std::size_t>> placeBefore;
    placeBefore.reserve(stayedBefore.size());
    for (std::size_t k = 0; k < stayedBefore.size(); ++k)
        placeBefore.emplace_back(stayedBefore[k]->serial, k);
    std::sort(placeBefore.begin(), placeBefore.end());
    std::vector<std::size_t> places(stayedAfter.size());
    for (std::size_t k = 0; k < stayedAfter.size(); ++k)
        places[k] = std::lower_bound(placeBefore.begin(), placeBefore.end(),
                                     std::pair<std::uint64_t, std::size_t>(stayedAfter[k]->serial, 0))
                        ->second;
    // Patience sorting: ends[l] is the index of the smallest last place of a
    // run of length l + 1; previous links each index to the one before it in its run.
    std::vector<std::size_t> ends;
    std::vector<std::ptrdiff_t> previous(places.size(), -1);
    for (std::size_t k = 0; k < places.size(); ++k) {
        const auto at =
            std::lower_bound(ends.begin(), ends.end(), places[k],
                             [&](std::size_t end, std::size_t place) { return places[end] < place; });
        if (at != ends.begin()) previous[k] = std::ptrdiff_t(*(at - 1));
        if (at == ends.end())
            ends.push_back(k);
        else
            *at = k;
    }
    std::vector<char> kept(places.size(), 0);
    for (std::ptrdiff_t k = ends.empty() ? -1 : std::ptrdiff_t(ends.back()); k >= 0;
         k = previous[std::size_t(k)])
        kept[std::size_t(k)] = 1;
    for (std::size_t k = 0; k < stayedAfter.size(); ++k)
        if (!kept[k]) mark(*stayedAfter[k]);
}

// The design area's frame, a pen of width w wide around it, as a shape.
GraphicsPath FrameRing(const RectF& area, float w) {
    GraphicsPath ring;
    const float h = w / 2.0f;
    ring.AddRectangle(RectF(area.x - h, area.y - h, area.width + w, area.height + w));
    if (area.width > w && area.height > w)
        ring.AddRectangle(RectF(area.x + h, area.y + h, area.width - w, area.height - w));
    ring.SetFillMode(geom::FillMode::Alternate);
    return ring;
}

// Spans of the whole width for the chosen bands of a window this wide, none for the others.
Spans WholeWidth(const std::vector<char>& chosen, int width) {
    Spans spans(chosen.size());
    for (std::size_t b = 0; b < chosen.size(); ++b)
        if (chosen[b]) spans[b] = Span{0, width};
    return spans;
}

// Paints each band of main within its span. The rows of a band are cleared
// and gridded here unless the whole picture was. Answers whether the picture
// came out movable: the same pixels, moved, as a view moved by whole pixels
// paints (see TScreenGraphics), which also makes a span come out as the same
// columns of the whole band would.
bool PaintBands(const TVemoDocument& document, TDIBitmap& main,
                const std::vector<std::vector<const TVemoObject*>>& perLayer,
                const std::vector<std::vector<DrawnObject>>& drawn, const Spans& spans, bool clearRows) {
    const QTransform view = ToQTransform(document.GetViewMatrix());
    const int width = main.Width(), height = main.Height();
    const BandGrid grid(view, height);
    Buckets buckets(std::size_t(std::max(grid.count, 0)));
    const TVemoLayerList& layers = document.GetLayerList();
    for (int i = int(perLayer.size()) - 1; i >= 0; --i) {
        const TVemoLayerPtr layer = layers.At(i);
        if (!layer || !layer->IsVisible()) continue;
        const std::vector<const TVemoObject*>& list = perLayer[std::size_t(i)];
        const std::vector<DrawnObject>& places = drawn[std::size_t(i)];
        for (std::size_t k = 0; k < list.size(); ++k)
            for (int b = places[k].first; b <= places[k].last; ++b) {
                const Span& span = spans[std::size_t(b)];
                if (!span.Empty() && places[k].right >= span.left && places[k].left < span.right)
                    buckets[std::size_t(b)].push_back({list[k], i});
            }
    }
    const RectF area = document.GetAreaRect();
    // One pixel wide at every zoom, whatever zoom the shared style last heard of.
    Pen frame = DrawStyle().GetFramePen();
    frame.width = float(1.0 / document.GetZoom());
    const GraphicsPath ring = FrameRing(area, frame.width);
    const bool antiAliased = IsAntiAliased(document.GetSmoothing());
    const bool ownFiller = antiAliased;
    const GridLines lines = document.TestViewFlags(TVemoDocumentInfo::ViewShowGrid)
                                ? GridOf(document, width, height)
                                : GridLines{};
    const std::uint32_t paper = DrawStyle().GetColour(dcCutOut) | 0xFF000000u;
    const std::size_t stride = std::size_t(width);
    std::atomic<bool> movable{ownFiller};

    std::vector<int> bands;
    for (int b = 0; b < grid.count; ++b)
        if (!spans[std::size_t(b)].Empty()) bands.push_back(b);
    // The busiest bands first: the threads then finish close together, where
    // a heavy band taken last keeps one busy while the other waits.
    std::stable_sort(bands.begin(), bands.end(), [&](int x, int y) {
        return buckets[std::size_t(x)].size() > buckets[std::size_t(y)].size();
    });
    PaintEach(int(bands.size()), [&](int n) {
        const int b = bands[std::size_t(n)];
        const int left = std::clamp(spans[std::size_t(b)].left, 0, width);
        const int right = std::clamp(spans[std::size_t(b)].right, left, width);
        const int top = grid.Top(b);
        const int from = std::max(top, 0), to = std::min(height, top + kBandRows);
        // Every band is painted whole, so that its shapes are cut where they
        // always are: one that hangs over the window's top or bottom is
        // painted aside and its rows in the window copied.
        const bool inside = top >= 0 && top + kBandRows <= height;
        thread_local std::vector<std::uint32_t> aside;
        std::uint32_t* rows = nullptr;
        const auto windowRow = [&](int y) { return main.Pixels() + std::size_t(y) * stride; };
        if (inside) {
            rows = windowRow(top);
        } else {
            aside.resize(std::size_t(kBandRows) * stride);
            rows = aside.data();
            for (int y = from; y < to; ++y)
                std::copy(windowRow(y) + left, windowRow(y) + right,
                          rows + std::size_t(y - top) * stride + left);
        }
        if (clearRows) {
            for (int y = 0; y < kBandRows; ++y)
                std::fill(rows + std::size_t(y) * stride + left, rows + std::size_t(y) * stride + right,
                          paper);
            WriteGrid(lines, rows, width, top, from, to, left, right);
        }
        {
            QImage band(reinterpret_cast<uchar*>(rows), width, kBandRows, qsizetype(width) * 4,
                        QImage::Format_RGB32);
            QPainter painter(&band);
            if (left > 0 || right < width) painter.setClipRect(QRect(left, 0, right - left, kBandRows));
            painter.setWorldTransform(view * QTransform::fromTranslate(0, -top));
            TQtGraphics exact(painter);
            TScreenGraphics screen(painter, rows, width, kBandRows);
            screen.SetColumns(left, right);
            // The frame is drawn crisp, before smoothing is turned on.
            if (ownFiller)
                screen.FillPath(ring, frame.colour);
            else
                exact.StrokeRect(area, frame);
            painter.setRenderHint(QPainter::Antialiasing, antiAliased);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            TQtGraphics& graphics = ownFiller ? screen : exact;
            const std::vector<Placed>& list = buckets[std::size_t(b)];
            for (std::size_t k = 0; k < list.size(); ++k) {
                // Memory, not arithmetic, bounds the redraw of a large board:
                // the objects ahead are fetched while this one is drawn. Asking
                // an object for its data reads it: it is fetched before that.
                if (k + 2 * kPrefetchAhead < list.size())
                    __builtin_prefetch(list[k + 2 * kPrefetchAhead].object);
                if (k + kPrefetchAhead < list.size()) list[k + kPrefetchAhead].object->PrefetchForDrawing(0);
                if (k + kPrefetchAhead / 2 < list.size())
                    list[k + kPrefetchAhead / 2].object->PrefetchForDrawing(1);
                list[k].object->DrawFill(&graphics, list[k].layer);
            }
            if (!screen.PaintedMovably()) movable = false;
        }
        if (!inside)
            for (int y = from; y < to; ++y)
                std::copy(rows + std::size_t(y - top) * stride + left,
                          rows + std::size_t(y - top) * stride + right, windowRow(y) + left);
    });
    return movable;
}

// Whether a shown layer draws hairlines: Qt places their pixels by clipping them
// to the device, so with one of those the picture is painted as one band.
bool ShowsHairlines(const TVemoLayerList& layers) {
    for (int i = 0; i < layers.Count(); ++i)
        if (const TVemoLayerPtr layer = layers.At(i); layer && layer->IsVisible() && layer->IsWireFrame())
            return true;
    return false;
}

// The objects of the document under a view, listed as PaintBands wants them.
struct Listing {
    std::vector<std::vector<const TVemoObject*>> perLayer;
    std::vector<std::vector<DrawnObject>> drawn;
};

std::vector<const TVemoLayer*> LayersOf(const TVemoDocument& document) {
    const TVemoLayerList& layers = document.GetLayerList();
    std::vector<const TVemoLayer*> out;
    out.reserve(std::size_t(std::max(layers.Count(), 0)));
    for (int i = 0; i < layers.Count(); ++i) out.push_back(layers.At(i).get());
    return out;
}

}  // namespace

struct TDrawnPicture {
    bool valid = false;
    // Painted movably throughout (see PaintBands).
    bool movable = false;
    Scene scene;
    GridLines grid;
    std::vector<std::vector<DrawnObject>> layers;
};

struct TObjectListing {
    bool valid = false;
    const TVemoDocument* document = nullptr;
    // TVemoObject::Census() and the layers when the objects were listed.
    std::uint64_t census = 0;
    std::vector<const TVemoLayer*> layers;
    Listing listing;
};

namespace {

// The document's objects placed under view for a picture width x height. When
// reuse says the document's objects are as they were when listed last and
// listed holds that listing, they are placed again from it: on a large board
// the walk over the document cost more than a tenth of a redraw. Otherwise the
// document is walked, and listed given keeps the listing. like, when given, is
// a listing of about as many objects.
Listing ListObjects(const TVemoDocument& document, int width, int height, const QTransform& view,
                    const std::vector<std::vector<DrawnObject>>* like, TObjectListing* listed, bool reuse) {
    const BandMap map(view, width, height);
    // An object made or destroyed since the listing, even one that the
    // document never held, makes it useless: its objects may be gone.
    if (listed && reuse && listed->valid && listed->document == &document &&
        listed->census == TVemoObject::Census() && listed->layers == LayersOf(document)) {
        Listing listing = listed->listing;
        for (std::vector<DrawnObject>& layer : listing.drawn)
            for (DrawnObject& object : layer) map.Place(object.bounds, object);
        return listing;
    }
    const std::size_t layerCount = std::size_t(std::max(document.GetLayerList().Count(), 0));
    Listing listing;
    listing.perLayer.resize(layerCount);
    listing.drawn.resize(layerCount);
    for (std::size_t i = 0; like && i < layerCount && i < like->size(); ++i) {
        listing.perLayer[i].reserve((*like)[i].size() + 64);
        listing.drawn[i].reserve((*like)[i].size() + 64);
    }
    const std::uint64_t census = TVemoObject::Census();
    CollectOnEveryCore(document.GetRoot(), map, listing.perLayer, listing.drawn);
    if (listed) {
        listed->valid = true;
        listed->document = &document;
        listed->census = census;
        listed->layers = LayersOf(document);
        listed->listing = listing;
    }
    return listing;
}

// The whole main bitmap. When it was painted band by band and shown is given,
// shown receives what the picture shows and movable whether it came out
// movable; true then. Its objects are listed as ListObjects lists them with
// listed and reuse.
bool PaintWhole(const TVemoDocument& document, TDIBitmap& main, const QImage* background, Fidelity fidelity,
                std::vector<std::vector<DrawnObject>>* shown, bool* movable = nullptr,
                TObjectListing* listed = nullptr, bool reuse = false) {
    QImage* device = main.PaintDevice();
    if (!device) return false;
    main.Fill(DrawStyle().GetColour(dcCutOut));
    const QTransform view = ToQTransform(document.GetViewMatrix());
    const RectF area = document.GetAreaRect();
    if (background && !background->isNull() &&
        document.TestViewFlags(TVemoDocumentInfo::ViewShowBackground)) {
        PaintSerially([&] {
            QPainter painter(device);
            painter.setWorldTransform(view);
            painter.drawImage(QRectF(area.x, area.y, area.width, area.height), *background);
        });
    }
    if (document.TestViewFlags(TVemoDocumentInfo::ViewShowGrid)) DrawGrid(document, main);

    const TVemoLayerList& layers = document.GetLayerList();
    if (fidelity == Fidelity::Screen && !ShowsHairlines(layers)) {
        const std::vector<char> every(std::size_t(BandGrid(view, main.Height()).count), 1);
        Listing listing = ListObjects(document, main.Width(), main.Height(), view, shown, listed, reuse);
        const bool moves = PaintBands(document, main, listing.perLayer, listing.drawn,
                                      WholeWidth(every, main.Width()), false);
        if (shown) *shown = std::move(listing.drawn);
        if (movable) *movable = moves;
        return true;
    }
    std::vector<std::vector<const TVemoObject*>> perLayer(std::size_t(std::max(layers.Count(), 0)));
    CollectByLayer(document.GetRoot(), perLayer);
    Pen frame = DrawStyle().GetFramePen();
    frame.width = float(1.0 / document.GetZoom());
    const bool antiAliased = IsAntiAliased(document.GetSmoothing());
    const int width = main.Width();
    // Exported pictures and wire frames: one painter, or Qt's own bands, as
    // each picture was checked to come out.
    const bool hairlines = ShowsHairlines(layers);
    const auto paintRows = [&](int top, int bottom) {
        std::uint32_t* rows = main.Pixels() + std::size_t(top) * std::size_t(width);
        QImage band(reinterpret_cast<uchar*>(rows), width, bottom - top, qsizetype(width) * 4,
                    QImage::Format_RGB32);
        QPainter painter(&band);
        painter.setWorldTransform(view * QTransform::fromTranslate(0, -top));
        TQtGraphics exact(painter);
        TScreenGraphics screen(painter, rows, width, bottom - top);
        TQtGraphics& graphics = antiAliased && fidelity == Fidelity::Screen ? screen : exact;
        graphics.StrokeRect(area, frame);
        painter.setRenderHint(QPainter::Antialiasing, antiAliased);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        // The band in document units, a few pixels wider: an object whose bounds
        // miss it paints nothing here, and its bounds are cheaper to ask than its outline's.
        bool invertible = false;
        const QTransform toDocument = painter.worldTransform().inverted(&invertible);
        const QRectF reach = toDocument.mapRect(QRectF(-4.0, -4.0, width + 8.0, bottom - top + 8.0));
        for (int i = layers.Count() - 1; i >= 0; --i) {
            const TVemoLayerPtr layer = layers.At(i);
            if (!layer || !layer->IsVisible()) continue;
            const std::vector<const TVemoObject*>& list = perLayer[std::size_t(i)];
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (k + 2 * kPrefetchAhead < list.size()) __builtin_prefetch(list[k + 2 * kPrefetchAhead]);
                if (k + kPrefetchAhead < list.size()) list[k + kPrefetchAhead]->PrefetchForDrawing(0);
                if (k + kPrefetchAhead / 2 < list.size()) list[k + kPrefetchAhead / 2]->PrefetchForDrawing(1);
                const TVemoObject* object = list[k];
                RectF b;
                object->GetBounds(b);
                if (invertible && !b.IsEmptyArea() &&
                    (b.x > reach.right() || b.x + b.width < reach.left() || b.y > reach.bottom() ||
                     b.y + b.height < reach.top()))
                    continue;
                object->DrawFill(&graphics, i);
            }
        }
    };
    if (hairlines)
        PaintSerially([&] { paintRows(0, main.Height()); });
    else
        PaintInBands(main.Height(), paintRows);
    return false;
}

}  // namespace

void RenderMain(const TVemoDocument& document, TDIBitmap& main, const QImage* background, Fidelity fidelity) {
    PaintWhole(document, main, background, fidelity, nullptr);
}

namespace {

// Whether now is the scene of before with the view moved by whole pixels,
// (sx, sy), less than the picture's size.
bool MovedByWholePixels(const Scene& before, const Scene& now, int& sx, int& sy) {
    const QTransform &a = before.view, &b = now.view;
    if (a.m11() != b.m11() || a.m12() != b.m12() || a.m21() != b.m21() || a.m22() != b.m22() ||
        a.type() > QTransform::TxShear || b.type() > QTransform::TxShear)
        return false;
    // Both offsets come from single precision: their difference is exact.
    const double dx = b.dx() - a.dx(), dy = b.dy() - a.dy();
    if (!(std::fabs(dx) < now.width) || !(std::fabs(dy) < now.height) || dx != std::trunc(dx) ||
        dy != std::trunc(dy))
        return false;
    Scene moved = before;
    moved.view = b;
    if (!(moved == now)) return false;
    sx = int(dx);
    sy = int(dy);
    return true;
}

// Whether the grid lines of a picture moved by (sx, sy) are those of now
// wherever the moved picture covers the window.
bool GridMoved(const GridLines& before, const GridLines& now, int sx, int sy, int width, int height) {
    if (before.lines != now.lines) return false;
    const auto same = [](const std::vector<int>& was, const std::vector<int>& is, int shift, int size) {
        const int from = std::max(0, shift), to = std::min(size, size + shift);
        std::vector<int> a, b;
        for (const int v : was)
            if (v + shift >= from && v + shift < to) a.push_back(v + shift);
        for (const int v : is)
            if (v >= from && v < to) b.push_back(v);
        return a == b;
    };
    return same(before.columns, now.columns, sx, width) && same(before.rows, now.rows, sy, height);
}

// Moves the pixels of a bitmap by (sx, sy); what comes into view is left as it was.
void MovePixels(TDIBitmap& bitmap, int sx, int sy) {
    std::uint32_t* pixels = bitmap.Pixels();
    const int width = bitmap.Width(), height = bitmap.Height();
    const std::size_t stride = std::size_t(width);
    const std::size_t count = std::size_t(width - std::abs(sx));
    const auto move = [&](int y) {
        std::memmove(pixels + std::size_t(y) * stride + std::max(sx, 0),
                     pixels + std::size_t(y - sy) * stride + std::max(-sx, 0), count * sizeof(std::uint32_t));
    };
    if (sy >= 0)
        for (int y = height - 1; y >= sy; --y) move(y);
    else
        for (int y = 0; y < height + sy; ++y) move(y);
}

// Whether the picture drawn describes only has to move, by (sx, sy), to show scene with grid.
bool MovesTo(const TDrawnPicture& drawn, const Scene& scene, const GridLines& grid, int& sx, int& sy) {
    return drawn.valid && drawn.movable && MovedByWholePixels(drawn.scene, scene, sx, sy) &&
           GridMoved(drawn.grid, grid, sx, sy, scene.width, scene.height);
}

bool BackgroundShown(const TVemoDocument& document, const QImage* background) {
    return background && !background->isNull() &&
           document.TestViewFlags(TVemoDocumentInfo::ViewShowBackground);
}

GridLines GridShown(const TVemoDocument& document, const TDIBitmap& main) {
    return document.TestViewFlags(TVemoDocumentInfo::ViewShowGrid)
               ? GridOf(document, main.Width(), main.Height())
               : GridLines{};
}

}  // namespace

Repainted RenderMainAgain(const TVemoDocument& document, TDIBitmap& main, const QImage* background,
                          TDrawnPicture& drawn, bool viewMoved, TObjectListing* listed) {
    const bool backgroundShown = BackgroundShown(document, background);
    Scene scene = SceneOf(document, main, backgroundShown);
    const TVemoLayerList& layers = document.GetLayerList();
    // Only the pictures painted band by band can be painted again in part.
    const bool banded = main.PaintDevice() && !backgroundShown && !ShowsHairlines(layers);
    GridLines grid = GridShown(document, main);
    int sx = 0, sy = 0;
    if (viewMoved && banded && MovesTo(drawn, scene, grid, sx, sy)) {
        // Back to the very view of the picture (a kept one): it stands as it is.
        if (sx == 0 && sy == 0) return Repainted::Moved;
        // The picture moves; the rows and columns it uncovers are painted.
        const int width = main.Width(), height = main.Height();
        MovePixels(main, sx, sy);
        Listing listing =
            ListObjects(document, main.Width(), main.Height(), scene.view, &drawn.layers, listed, true);
        const BandGrid bands(scene.view, height);
        const int rowsFrom = sy >= 0 ? 0 : height + sy, rowsTo = sy >= 0 ? sy : height;
        const int columnsFrom = sx >= 0 ? 0 : width + sx, columnsTo = sx >= 0 ? sx : width;
        Spans uncovered(std::size_t(bands.count));
        for (int b = 0; b < bands.count; ++b) {
            const int top = bands.Top(b);
            if (top < rowsTo && top + kBandRows > rowsFrom)
                uncovered[std::size_t(b)] = Span{0, width};
            else if (sx != 0)
                uncovered[std::size_t(b)] = Span{columnsFrom, columnsTo};
        }
        if (PaintBands(document, main, listing.perLayer, listing.drawn, uncovered, true)) {
            drawn.layers = std::move(listing.drawn);
            drawn.scene = std::move(scene);
            drawn.grid = std::move(grid);
            return Repainted::Moved;
        }
        // Something came into view that only Qt draws: the picture is painted whole.
    }
    if (!banded || !drawn.valid || !(drawn.scene == scene)) {
        drawn.valid = PaintWhole(document, main, background, Fidelity::Screen, &drawn.layers, &drawn.movable,
                                 listed, viewMoved) &&
                      banded;
        drawn.scene = std::move(scene);
        drawn.grid = std::move(grid);
        return Repainted::Whole;
    }
    Listing listing =
        ListObjects(document, main.Width(), main.Height(), scene.view, &drawn.layers, listed, viewMoved);
    Spans damaged(std::size_t(BandGrid(scene.view, main.Height()).count));
    for (std::size_t i = 0; i < listing.drawn.size(); ++i)
        MarkChanged(drawn.layers[i], listing.drawn[i], main.Width(), damaged);
    // Only a movable picture comes out the same painted in part of a band's
    // columns; anything else is painted across the band.
    std::vector<char> touched(damaged.size(), 0);
    for (std::size_t b = 0; b < damaged.size(); ++b) touched[b] = damaged[b].Empty() ? 0 : 1;
    if (!drawn.movable || !PaintBands(document, main, listing.perLayer, listing.drawn, damaged, true)) {
        drawn.movable = PaintBands(document, main, listing.perLayer, listing.drawn,
                                   WholeWidth(touched, main.Width()), true) &&
                        drawn.movable;
    }
    drawn.layers = std::move(listing.drawn);
    return Repainted::Bands;
}

void RenderOverlay(const TVemoDocument& document, const TDIBitmap& main, TDIBitmap& overlay) {
    if (overlay.Width() != main.Width() || overlay.Height() != main.Height())
        overlay.Resize(main.Width(), main.Height());
    QImage* device = overlay.PaintDevice();
    if (!device) return;
    overlay.CopyFrom(0, 0, main);
    PaintSerially([&] {
        QPainter painter(device);
        painter.setWorldTransform(ToQTransform(document.GetViewMatrix()));
        TQtGraphics graphics(painter);
        document.GetRoot().DrawDecorations(&graphics);
    });
}

void LivePan(const TDIBitmap& main, TDIBitmap& overlay, double zoom, double dragX, double dragY) {
    overlay.Fill(kPanGapColour);
    const double sx = std::round(zoom * dragX), sy = std::round(zoom * dragY);
    // A shift beyond the picture leaves only the gap colour.
    const double limit = double(TDIBitmap::kMaxSide) * 2.0;
    if (!(std::fabs(sx) < limit) || !(std::fabs(sy) < limit)) return;
    overlay.CopyFrom(int(sx), int(sy), main);
}

namespace {

// Whether RenderMainAgain would only move the picture of drawn to the document's present view.
bool Movable(const TVemoDocument& document, const TDIBitmap& main, const QImage& background,
             const TDrawnPicture& drawn) {
    int sx = 0, sy = 0;
    return MovesTo(drawn, SceneOf(document, main, BackgroundShown(document, &background)),
                   GridShown(document, main), sx, sy);
}

}  // namespace

struct TAheadPicture {
    std::unique_ptr<TDIBitmap> main;
    std::unique_ptr<TDrawnPicture> drawn;
    Listing listing;
    // The bands still to paint, the last first.
    std::vector<int> bands;
};

TRedrawRequests::Work TRedrawRequests::Take() {
    const Work work = all_ || (objects_ && view_) ? Work::All
                      : objects_                  ? Work::Objects
                      : view_                     ? Work::View
                      : overlay_                  ? Work::Overlay
                      : blit_                     ? Work::Blit
                                                  : Work::None;
    all_ = objects_ = view_ = overlay_ = blit_ = false;
    return work;
}

TRenderView::TRenderView(int width, int height)
    : main_(width, height),
      overlay_(width, height),
      drawn_(std::make_unique<TDrawnPicture>()),
      listed_(std::make_unique<TObjectListing>()) {
    // Nothing is drawn yet.
    requests_.Invalidate();
}

TRenderView::~TRenderView() = default;

void TRenderView::Resize(int width, int height) {
    main_.Resize(width, height);
    overlay_.Resize(width, height);
    Forget();
    requests_.Invalidate();
}

void TRenderView::Forget() {
    mainView_.reset();
    previewView_.reset();
    drawn_->valid = false;
    listed_->valid = false;
    kept_.clear();
    ahead_.reset();
}

std::size_t TRenderView::KeptPicturesAtMost() const {
    const std::int64_t bytes = std::max<std::int64_t>(main_.PixelCount() * 4, 1);
    return std::size_t(std::clamp<std::int64_t>(kKeptBytes / bytes, 1, std::int64_t(kKeptPictures)));
}

void TRenderView::ForgetKept() {
    kept_.clear();
    ahead_.reset();
}

void TRenderView::CancelAhead() {
    ahead_.reset();
}

void TRenderView::AddKept(TKept kept) {
    while (!kept_.empty() && kept_.size() >= KeptPicturesAtMost()) kept_.pop_back();
    kept_.insert(kept_.begin(), std::move(kept));
}

bool TRenderView::PaintAhead(const TVemoDocument& document, std::chrono::microseconds budget) {
    const auto start = std::chrono::steady_clock::now();
    // Only a picture painted band by band can be moved.
    if (!main_.PaintDevice() || main_.PixelCount() == 0 || BackgroundShown(document, &background_) ||
        ShowsHairlines(document.GetLayerList())) {
        ahead_.reset();
        return false;
    }
    Scene scene = SceneOf(document, main_, false);
    if (ahead_ && !(ahead_->drawn->scene == scene)) ahead_.reset();
    if (!ahead_) {
        // A picture the window has already only has to move.
        if (Movable(document, main_, background_, *drawn_)) return false;
        for (const TKept& kept : kept_)
            if (Movable(document, *kept.main, background_, *kept.drawn)) return false;
        auto ahead = std::make_unique<TAheadPicture>();
        ahead->main = std::make_unique<TDIBitmap>(main_.Width(), main_.Height());
        if (!ahead->main->PaintDevice()) return false;
        ahead->drawn = std::make_unique<TDrawnPicture>();
        ahead->drawn->grid = GridShown(document, main_);
        // Between events nothing is waiting to be redrawn: the objects are as last listed.
        ahead->listing = ListObjects(document, main_.Width(), main_.Height(), scene.view, &drawn_->layers,
                                     listed_.get(), !requests_.Pending());
        for (int b = BandGrid(scene.view, main_.Height()).count - 1; b >= 0; --b) ahead->bands.push_back(b);
        ahead->drawn->scene = std::move(scene);
        ahead_ = std::move(ahead);
        return true;  // the listing was this call's work
    }
    TAheadPicture& ahead = *ahead_;
    const int count = BandGrid(ahead.drawn->scene.view, main_.Height()).count;
    // As many bands a round as the pool has threads, so that both cores paint.
    QThreadPool* pool = QThreadPool::globalInstance();
    const std::size_t perRound = std::size_t(std::clamp(pool ? pool->maxThreadCount() : 1, 1, 8));
    while (!ahead.bands.empty()) {
        std::vector<char> chosen(std::size_t(count), 0);
        for (std::size_t k = 0; k < perRound && !ahead.bands.empty(); ++k) {
            chosen[std::size_t(ahead.bands.back())] = 1;
            ahead.bands.pop_back();
        }
        // A picture that could not be moved is of no use ahead.
        if (!PaintBands(document, *ahead.main, ahead.listing.perLayer, ahead.listing.drawn,
                        WholeWidth(chosen, ahead.main->Width()), true)) {
            ahead_.reset();
            return false;
        }
        if (std::chrono::steady_clock::now() - start >= budget) break;
    }
    if (!ahead.bands.empty()) return true;
    TKept kept;
    kept.view = ahead.drawn->scene.view;
    ahead.drawn->layers = std::move(ahead.listing.drawn);
    ahead.drawn->valid = true;
    ahead.drawn->movable = true;
    kept.main = std::move(ahead.main);
    kept.drawn = std::move(ahead.drawn);
    ahead_.reset();
    AddKept(std::move(kept));
    return false;
}

bool TRenderView::TakeKept(const TVemoDocument& document) {
    for (std::size_t k = 0; k < kept_.size(); ++k) {
        TKept& kept = kept_[k];
        if (!Movable(document, *kept.main, background_, *kept.drawn)) continue;
        main_.Swap(*kept.main);
        std::swap(drawn_, kept.drawn);
        std::swap(mainView_, kept.view);
        // The picture shown until now is the latest kept.
        std::rotate(kept_.begin(), kept_.begin() + std::ptrdiff_t(k), kept_.begin() + std::ptrdiff_t(k) + 1);
        if (!kept_.front().drawn->valid || !kept_.front().drawn->movable || !kept_.front().view)
            kept_.erase(kept_.begin());
        return true;
    }
    return false;
}

void TRenderView::Keep() {
    // Only a picture that can be moved is of use again.
    if (!drawn_->valid || !drawn_->movable || !mainView_ || main_.PixelCount() == 0) return;
    TKept kept;
    if (kept_.size() >= KeptPicturesAtMost()) {
        // The oldest one's memory becomes the new main picture's.
        kept = std::move(kept_.back());
        kept_.pop_back();
    } else {
        kept.main = std::make_unique<TDIBitmap>(main_.Width(), main_.Height());
        kept.drawn = std::make_unique<TDrawnPicture>();
        if (kept.main->PixelCount() == 0) return;
    }
    main_.Swap(*kept.main);
    std::swap(drawn_, kept.drawn);
    std::swap(mainView_, kept.view);
    drawn_->valid = false;
    kept_.insert(kept_.begin(), std::move(kept));
}

TRenderView::Step TRenderView::Idle(const TVemoDocument& document, const Present& present) {
    const TRedrawRequests::Work work = requests_.Take();
    switch (work) {
        case TRedrawRequests::Work::Objects:
        case TRedrawRequests::Work::View:
        case TRedrawRequests::Work::All: {
            const bool viewOnly = work == TRedrawRequests::Work::View;
            if (!viewOnly) {
                kept_.clear();
                ahead_.reset();
            }
            const QTransform view = ToQTransform(document.GetViewMatrix());
            const bool viewMoved = mainView_ && *mainView_ != view;
            const bool previewShown = previewView_ && *previewView_ == view;
            // A picture that only moves is ready as soon as a preview would be.
            const bool moves =
                viewOnly && (Movable(document, main_, background_, *drawn_) || TakeKept(document));
            if (viewMoved && !previewShown && !moves && lastMainTime_ > previewBudget_ &&
                main_.PaintDevice() && overlay_.PaintDevice()) {
                // The old picture moved to the new view, drawn at once; the exact
                // one follows when no newer view change has arrived meanwhile.
                overlay_.Fill(kPanGapColour);
                {
                    QPainter painter(overlay_.PaintDevice());
                    painter.setTransform(mainView_->inverted() * view);
                    painter.drawImage(0, 0, main_.Image());
                }
                previewView_ = view;
                if (present) present(overlay_);
                if (viewOnly)
                    requests_.InvalidateView();
                else
                    requests_.Invalidate();
                return Step::Preview;
            }
            // Anything but objects added and removed may have changed what each
            // object looks like: the picture is painted whole.
            if (work == TRedrawRequests::Work::All) drawn_->valid = false;
            if (viewOnly && !moves) Keep();
            const auto start = std::chrono::steady_clock::now();
            const Repainted repainted =
                RenderMainAgain(document, main_, background_.isNull() ? nullptr : &background_, *drawn_,
                                work == TRedrawRequests::Work::View, listed_.get());
            // Only a whole redraw tells how long the next one will take.
            if (repainted == Repainted::Whole)
                lastMainTime_ = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - start);
            mainView_ = view;
            previewView_.reset();
            RenderOverlay(document, main_, overlay_);
            if (present) present(overlay_);
            return repainted == Repainted::Bands   ? Step::Bands
                   : repainted == Repainted::Moved ? Step::Moved
                                                   : Step::All;
        }
        case TRedrawRequests::Work::Overlay:
            RenderOverlay(document, main_, overlay_);
            if (present) present(overlay_);
            return Step::Overlay;
        case TRedrawRequests::Work::Blit:
            if (present) present(overlay_);
            return Step::Blit;
        case TRedrawRequests::Work::None:
            break;
    }
    return Step::None;
}

void TRenderView::LivePan(const TVemoDocument& document, double dx, double dy, const Present& present) {
    render::LivePan(main_, overlay_, document.GetZoom(), dx, dy);
    if (present) present(overlay_);
}

}  // namespace render
