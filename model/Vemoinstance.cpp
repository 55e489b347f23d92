/*
 * Gives objects on a layer their shared behaviour: selection by hit, stacking, lock and cut-out
 * state, and painting of an outline that the caller passes in. The layer decides colour,
 * visibility and drawing pass, while the surface carries the brush used for filling. Replacing the
 * layer or surface through SetLayer or SetSurface ends in Rebuild; RebindLayer and KeepOutline
 * renew the colour alone. Drawing runs once per layer index, and objects that are not on that
 * layer drop out by themselves.
 */
#include "model/Vemoinstance.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "model/Vemodrawstyle.h"
#include "model/Vemographics.h"
#include "model/Vemolayerlist.h"

TVemoInstance::TVemoInstance(std::string name) : TVemoObject(std::move(name)) {}

// Index 1 lies above index 3. With equal or larger indices, or a layer missing on either side,
// this object's own style decides; the cut-out flag of its layer is not asked.
bool TVemoInstance::IsAbove(const TVemoObject& other) const {
    // Containers have no layer: only the cut-out rule can order against them.
    const TVemoLayerPtr otherLayer = other.GetLayer();
    if (layer_ && otherLayer && layer_->GetIndex() < otherLayer->GetIndex()) return true;
    return surface_.GetCutOut();
}

// Point editing ends before the tests, so a miss or a locked object loses it as well.
bool TVemoInstance::SelectAt(PointF p) {
    ClearFlags(FlagEditingPoints);
    DeselectAnchors();
    if (IsLocked() || !HitPoint(p)) return false;
    Select();
    return true;
}

bool TVemoInstance::SelectInRect(const RectF& rect, TVemoGraphics* graphics) {
    ClearFlags(FlagEditingPoints);
    DeselectAnchors();
    if (IsLocked() || !HitRect(rect, graphics)) return false;
    Select();
    return true;
}

void TVemoInstance::SetSurface(const TVemoSurface& surface) {
    surface_ = surface;
    Rebuild();
}

// Matches by name; without a layer, or when the name is not found, the present one stays. A stale
// object gets no colour here because its pending Rebuild will fetch it.
void TVemoInstance::RebindLayer(const TVemoLayerList& layers) {
    if (!layer_) return;
    TVemoLayerPtr same = layers.Find(layer_->GetName());
    if (!same) return;
    layer_ = std::move(same);
    // The outline does not depend on the layer, only the colour does: a
    // layer-list step binds a whole board again without rebuilding it.
    if (!stale_) ApplyLayerColour();
}

void TVemoInstance::KeepOutline() {
    stale_ = false;
    ApplyLayerColour();
}

void TVemoInstance::SetLayer(TVemoLayerPtr layer) {
    layer_ = std::move(layer);
    Rebuild();
}

// A hidden layer counts as locked, which keeps invisible objects from being selected.
bool TVemoInstance::IsLocked() const {
    return TestFlags(FlagLocked) || (layer_ && (layer_->IsLocked() || !layer_->IsVisible()));
}

bool TVemoInstance::IsCutOut() const {
    return (layer_ && layer_->IsCutOut()) || surface_.GetCutOut();
}

void TVemoInstance::ApplyLayerColour() {
    if (layer_) surface_.ApplyColour(layer_->GetEffectiveColour());
}

// False without a layer, so the drawing methods may use layer_ unchecked once this has answered
// true.
bool TVemoInstance::OnLayerPass(int layerIndex) const {
    return IsVisible() && layer_ && layer_->GetIndex() == layerIndex;
}

namespace {
// The most of an outline's points fetched ahead of drawing it.
constexpr std::size_t kPrefetchedBytes = 512;
}  // namespace

// Stage 0 fetches the objects themselves, any other stage the point and type arrays they refer to.
// The later stage reads the outline, so it gains only if stage 0 ran some time before. These are
// hints and never change the result.
void TVemoInstance::PrefetchOutline(int stage, const GraphicsPath& outline, const RectF& bounds) const {
    if (stage == 0) {
        __builtin_prefetch(this);
        __builtin_prefetch(&layer_);
        __builtin_prefetch(&surface_);
        __builtin_prefetch(&outline);
        __builtin_prefetch(&bounds);
        return;
    }
    // Every line of a small outline's points: the filler reads them all at
    // once, and a wait on each line in turn cost more than the filling.
    const auto& points = outline.Points();
    const char* at = reinterpret_cast<const char*>(points.data());
    const std::size_t bytes = std::min<std::size_t>(points.size() * sizeof(points[0]), kPrefetchedBytes);
    for (std::size_t b = 0; b < bytes; b += 64) __builtin_prefetch(at + b);
    // Take 72 bytes starting 60 bytes into a cache line: the steps at 0 and 64 touch the first two
    // lines, but byte 71 lies in a third.
    if (bytes > 0) __builtin_prefetch(at + bytes - 1);  // the last line, when they start mid-line
    __builtin_prefetch(outline.Types().data());
}

void TVemoInstance::DrawOutlineFill(TVemoGraphics* graphics, int layerIndex,
                                    const GraphicsPath& outline) const {
    if (!graphics || !OnLayerPass(layerIndex)) return;
    if (layer_->IsWireFrame()) {
        Pen pen;
        pen.colour = layer_->GetOpaqueColour();
        // Pixel size is 1/zoom, so at zoom 4 the width is 0.25 units, still one pixel on screen.
        pen.width = DrawStyle().GetPixelSize();
        graphics->StrokePath(outline, pen);
    } else {
        graphics->FillPath(outline, surface_.GetBrush().colour);
    }
}

// Cut-out objects get paper only when filled; on a wire-frame layer they are stroked in ink like
// the rest.
void TVemoInstance::DrawOutlineMask(TVemoGraphics* graphics, int layerIndex,
                                    const GraphicsPath& outline) const {
    if (!graphics || !OnLayerPass(layerIndex)) return;
    const TDrawStyle& style = DrawStyle();
    if (layer_->IsWireFrame()) {
        Pen pen;
        pen.colour = style.GetColour(dcMaskInk);
        pen.width = style.GetPixelSize();
        graphics->StrokePath(outline, pen);
    } else {
        graphics->FillPath(outline, style.GetColour(IsCutOut() ? dcMaskPaper : dcMaskInk));
    }
}

// The views point to string literals, so they stay valid after the object is gone.
std::string_view TVemoInstance::OutlineNote() const {
    switch (outlineQuality_) {
        case kBeyondReach:
            return "it reaches more than 100 m from the origin: its outline is cut off there";
        case kTangled:
            return "it crosses itself too often to merge its outline: the outline is left in overlapping "
                   "pieces";
        default:
            return {};
    }
}
