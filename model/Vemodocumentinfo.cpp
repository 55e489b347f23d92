#include "model/Vemodocumentinfo.h"

#include <algorithm>
#include <cmath>

namespace {

double ClampPan(double v) {
    return std::clamp(v, -TVemoDocumentInfo::kMaxPan, TVemoDocumentInfo::kMaxPan);
}

}  // namespace

TVemoDocumentInfo::TVemoDocumentInfo() {
    RebuildViewMatrix();
}

void TVemoDocumentInfo::SetWindowSize(int width, int height) {
    windowWidth_ = std::max(width, 0);
    windowHeight_ = std::max(height, 0);
    UpdateExtent();
    RebuildViewMatrix();
}

void TVemoDocumentInfo::Pan(double dx, double dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    SetPan(panX_ + dx, panY_ + dy);
}

void TVemoDocumentInfo::SetPan(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    panX_ = ClampPan(x);
    panY_ = ClampPan(y);
    RebuildViewMatrix();
}

void TVemoDocumentInfo::PanPixels(double px, double py) {
    if (!std::isfinite(px) || !std::isfinite(py)) return;
    // The view matrix scales by the zoom in single precision: a pan of n
    // pixels at that scale moves its offset by n, where the zoom itself would
    // leave it a rounding away from n.
    const double scale = double(float(zoom_));
    SetPan(panX_ + std::round(px) / scale, panY_ + std::round(py) / scale);
}

double TVemoDocumentInfo::NotchFactor(int direction) {
    return direction > 0 ? std::sqrt(2.0) : std::sqrt(0.5);
}

bool TVemoDocumentInfo::UndoesLastStep(double factor) const {
    return !zoomSteps_.empty() && zoomSteps_.back().after == zoom_ &&
           std::fabs(factor * zoomSteps_.back().factor - 1.0) < 1e-12;
}

void TVemoDocumentInfo::ZoomNotch(int direction, PointF point) {
    const double factor = NotchFactor(direction);
    // The pointer's window pixel, up to the point's single precision.
    const double px = (double(point.x) + panX_) * zoom_ + windowWidth_ * 0.5;
    const double py = (double(point.y) + panY_) * zoom_ + windowHeight_ * 0.5;
    constexpr double kSamePixel = 0.01;
    double refX = panX_, refY = panY_;
    bool back = false;
    const bool undoes = UndoesLastStep(factor);
    if (undoes) {
        const ZoomStep& step = zoomSteps_.back();
        refX = step.panX;
        refY = step.panY;
        back = std::fabs(px - step.pointerX) < kSamePixel && std::fabs(py - step.pointerY) < kSamePixel;
    }
    const double before = zoom_;
    Zoom(factor);
    if (zoom_ == before) return;
    if (back) {
        SetPan(refX, refY);
        return;
    }
    if (!undoes) {  // a step taken
        zoomSteps_.back().pointerX = px;
        zoomSteps_.back().pointerY = py;
    }
    // (point + pan) * zoom is where the point lies from the window's centre.
    const double r = before / zoom_;
    const double exactX = (double(point.x) + panX_) * r - double(point.x);
    const double exactY = (double(point.y) + panY_) * r - double(point.y);
    const double scale = double(float(zoom_));
    SetPan(refX, refY);
    PanPixels((exactX - refX) * scale, (exactY - refY) * scale);
}

TVemoDocumentInfo::ViewState TVemoDocumentInfo::GetViewState() const {
    return ViewState{zoom_, panX_, panY_, zoomSteps_};
}

void TVemoDocumentInfo::SetViewState(const ViewState& state) {
    zoom_ = state.zoom;
    panX_ = state.panX;
    panY_ = state.panY;
    zoomSteps_ = state.steps;
    UpdateExtent();
    RebuildViewMatrix();
}

void TVemoDocumentInfo::Zoom(double factor) {
    if (!std::isfinite(factor) || factor <= 0.0) return;
    // In and out by the same factor comes back to the same zoom, not one a
    // rounding away, so that the window can show the picture it kept of it.
    if (UndoesLastStep(factor)) {
        const double before = zoomSteps_.back().before;
        zoomSteps_.pop_back();
        SetZoom(before);
        return;
    }
    constexpr std::size_t kSteps = 64;
    if (zoomSteps_.size() >= kSteps) zoomSteps_.erase(zoomSteps_.begin());
    const double before = zoom_;
    SetZoom(zoom_ * factor);
    // A step the limits stopped is none.
    if (zoom_ != before)
        zoomSteps_.push_back({before, zoom_, factor, panX_, panY_, std::nan(""), std::nan("")});
}

void TVemoDocumentInfo::ZoomAt(double factor, PointF point) {
    SetPan(-double(point.x), -double(point.y));
    Zoom(factor);
}

void TVemoDocumentInfo::SetZoom(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0.0) return;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    UpdateExtent();
    RebuildViewMatrix();
}

void TVemoDocumentInfo::Snap(PointF& p) const {
    p.x = float(std::floor(double(p.x) / grid_ + 0.5) * grid_);
    p.y = float(std::floor(double(p.y) / grid_ + 0.5) * grid_);
}

bool TVemoDocumentInfo::SetGrid(double grid) {
    // A zero or negative pitch would make Snap divide by zero.
    if (!std::isfinite(grid) || grid <= 0.0) return false;
    grid_ = grid;
    return true;
}

void TVemoDocumentInfo::SetAreaOrigin(double x, double y) {
    areaX_ = x;
    areaY_ = y;
    areaRect_.x = float(x);
    areaRect_.y = float(y);
}

void TVemoDocumentInfo::SetAreaSize(double width, double height) {
    areaWidth_ = width;
    areaHeight_ = height;
    areaRect_.width = float(width);
    areaRect_.height = float(height);
}

void TVemoDocumentInfo::UpdateExtent() {
    extentX_ = windowWidth_ / zoom_;
    extentY_ = windowHeight_ / zoom_;
}

void TVemoDocumentInfo::RebuildViewMatrix() {
    // The origin lands on a 1/256 pixel: a pan by whole pixels then moves
    // every point by exactly that many, so the window can move its picture
    // instead of painting it again.
    const auto place = [](double v) {
        const double placed = std::nearbyint(v * kViewQuantum) / kViewQuantum;
        return std::fabs(placed) < kExactViewOffset ? placed : v;
    };
    const float zoom = float(zoom_);
    viewMatrix_.SetElements(zoom, 0.0f, 0.0f, zoom, float(place(panX_ * double(zoom) + windowWidth_ * 0.5)),
                            float(place(panY_ * double(zoom) + windowHeight_ * 0.5)));
}
