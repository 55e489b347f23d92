#pragma once
// The redraw pipeline of the design window, free of widgets so that the window
// only has to hand over a way to show the finished pixels.
//
// The main bitmap holds what changes only with the document or the view
// (background, grid, area frame, every visible layer); the overlay bitmap is a
// copy of it with the selection feedback on top and is what the window shows.
// Requests only set flags; the idle step does the cheapest work that serves
// them all.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QTransform>

#include "render/Dibwrap.h"

class TVemoDocument;
class TVemoDocumentInfo;

namespace render {

// The line-grid colour.
inline constexpr std::uint32_t kLineGridColour = 0x00E0E0E0u;
// What a live pan shows where the shifted picture leaves a gap.
inline constexpr std::uint32_t kPanGapColour = 0x00FFFFFFu;

// Writes the grid of the document's view straight into the pixels: a dot at
// every crossing, or whole rows and columns with the line-grid flag. Nothing
// when a pitch is 4 pixels or less.
void DrawGrid(const TVemoDocumentInfo& view, TDIBitmap& bitmap);
// The same for the rows top ... bottom - 1 only, pixel for pixel.
void DrawGrid(const TVemoDocumentInfo& view, TDIBitmap& bitmap, int top, int bottom);

// The main bitmap is painted in bands of this many rows, the same bands at
// every redraw: a band painted again after an edit comes out exactly as a full
// redraw would paint it.
inline constexpr int kBandRows = 64;

// What a main bitmap shows, object by object (see TRenderView).
struct TDrawnPicture;
// A picture being painted ahead of its view (see TRenderView::PaintAhead).
struct TAheadPicture;
// The objects of a document as last listed for a redraw (see RenderMainAgain).
struct TObjectListing;

// How RenderMain fills shapes: Screen through TScreenGraphics where the
// document asks for anti-aliasing (its own filler for small shapes), Exact
// through Qt alone, as exported pictures are.
enum class Fidelity { Screen, Exact };

// Paints the main bitmap: clear, background image (when shown and given),
// grid, area frame, then the visible layers from the last to layer 0, so
// layer 0 lies on top.
void RenderMain(const TVemoDocument& document, TDIBitmap& main, const QImage* background = nullptr,
                Fidelity fidelity = Fidelity::Screen);
// How RenderMainAgain brought the main bitmap up to date.
enum class Repainted { Whole, Bands, Moved };
// RenderMain that also notes in drawn what the picture shows. When drawn
// already describes main and only objects were added, removed or replaced
// since (none changed in place), only the bands those objects touch are
// painted again (Bands). When only the view moved (viewMoved), by whole
// pixels, the picture is moved and what came into view is painted (Moved),
// the same pixels as a whole redraw. A picture that hangs on anything else
// that changed (view, layers, style, background, wire-frame layers) is painted
// whole (Whole). listed, when given, keeps the listing of the document's
// objects made for the picture; when only the view moved and no object was
// made or destroyed since, the objects are listed from it again rather than
// by walking the document.
Repainted RenderMainAgain(const TVemoDocument& document, TDIBitmap& main, const QImage* background,
                          TDrawnPicture& drawn, bool viewMoved = false, TObjectListing* listed = nullptr);
// The overlay becomes a copy of main with the selection feedback drawn on it.
void RenderOverlay(const TVemoDocument& document, const TDIBitmap& main, TDIBitmap& overlay);
// The picture while the view is dragged: main shifted by round(zoom x drag)
// pixels, as the view will move at the release, into the overlay, the
// uncovered part white.
void LivePan(const TDIBitmap& main, TDIBitmap& overlay, double zoom, double dragX, double dragY);

// The three redraw requests.
class TRedrawRequests {
public:
    enum class Work { None, Blit, Overlay, View, Objects, All };

    void Invalidate() { all_ = true; }
    // Only the view moved: nothing in the document changed.
    void InvalidateView() { view_ = true; }
    // Objects were only added, removed or replaced by new ones: none of those
    // still in the document changed.
    void InvalidateObjects() { objects_ = true; }
    void InvalidateOverlay() { overlay_ = true; }
    void InvalidateWindow() { blit_ = true; }
    bool Pending() const { return all_ || objects_ || view_ || overlay_ || blit_; }
    // The work that serves every request made since the last call; clears them.
    Work Take();

private:
    bool all_ = false;
    bool objects_ = false;
    bool view_ = false;
    bool overlay_ = false;
    bool blit_ = false;
};

// The two bitmaps of a design window and the redraw cycle over them. The
// view does not keep the document: the window's document may be replaced, so
// each step is handed the one to draw.
class TRenderView {
public:
    // Shows the finished pixels in the window at (0, 0).
    using Present = std::function<void(const TDIBitmap&)>;

    TRenderView(int width, int height);
    ~TRenderView();
    TRenderView(const TRenderView&) = delete;
    TRenderView& operator=(const TRenderView&) = delete;

    // The window's new size in pixels: both bitmaps follow, and a full redraw is requested.
    void Resize(int width, int height);
    TRedrawRequests& Requests() { return requests_; }
    bool Pending() const { return requests_.Pending(); }
    // A preview is on the screen: the exact picture of this view is still to come.
    bool ShowsPreview() const { return previewView_.has_value(); }
    // The idle step: the cheapest work that serves every request, then present.
    // When a full redraw is due only because the view moved and the last one
    // took longer than the preview budget, the old picture is presented moved
    // and scaled to the new view first, the full redraw stays requested, and
    // Preview is answered. Otherwise what was done.
    // A view change also keeps the picture it replaces, up to
    // KeptPicturesAtMost of them: a later view that one of them shows moved by whole pixels (a zoom
    // back to an earlier scale) moves that one instead (Moved).
    // Bands: only the bands of the objects an edit added or removed were painted again.
    // Moved: the picture moved with the view and only what came into view was painted.
    enum class Step { None, Blit, Overlay, Bands, Moved, All, Preview };
    Step Idle(const TVemoDocument& document, const Present& present);
    // Shows the main bitmap shifted by a drag of (dx, dy) document units at once.
    void LivePan(const TVemoDocument& document, double dx, double dy, const Present& present);
    // Full redraws slower than this show a preview first (see Idle).
    void SetPreviewBudget(std::chrono::microseconds budget) { previewBudget_ = budget; }
    // Forgets what the bitmaps show, so the next full redraw shows no preview
    // and the next edit paints everything (a new document, a new size).
    void Forget();
    // How many pictures of earlier views are kept (see Idle): at most
    // kKeptPictures, and on a large window as many as fit in kKeptBytes, but one at least.
    static constexpr std::size_t kKeptPictures = 4;
    static constexpr std::int64_t kKeptBytes = std::int64_t(48) << 20;
    std::size_t KeptPictures() const { return kept_.size(); }
    std::size_t KeptPicturesAtMost() const;
    // Forgets the kept pictures and the one painted ahead.
    void ForgetKept();

    // Paints ahead, a few bands a call, the picture of the document's present
    // view, which the caller sets for the call to one the window may show next
    // (the next wheel notch). Once finished it is kept like the pictures of
    // earlier views, so that a view it shows moved by whole pixels only moves
    // it. Each call spends about budget; true while bands remain. A call for
    // another view starts afresh; nothing is painted when a picture the view
    // has already shows that view moved, or when only a whole redraw could.
    // Any request but a view change (an edit) drops it, like the kept ones.
    bool PaintAhead(const TVemoDocument& document, std::chrono::microseconds budget);
    void CancelAhead();
    bool PaintsAhead() const { return ahead_ != nullptr; }

    // The picture drawn into the design area when the view shows its background.
    void SetBackground(const QImage& image) { background_ = image; }
    const QImage& Background() const { return background_; }
    const TDIBitmap& Main() const { return main_; }
    const TDIBitmap& Overlay() const { return overlay_; }

private:
    // A picture of an earlier view of the same objects.
    struct TKept {
        std::unique_ptr<TDIBitmap> main;
        std::unique_ptr<TDrawnPicture> drawn;
        std::optional<QTransform> view;
    };
    // Makes the kept picture that only has to move to show the document's
    // view the main one, the main one kept in its place; false when none does.
    bool TakeKept(const TVemoDocument& document);
    // Keeps the main picture before it is painted over for a new view.
    void Keep();

    TDIBitmap main_;
    TDIBitmap overlay_;
    QImage background_;
    TRedrawRequests requests_;
    // The view the main bitmap was drawn for, and the one a preview was shown for.
    std::optional<QTransform> mainView_;
    std::optional<QTransform> previewView_;
    // What main shows, object by object, for the edits that paint bands.
    std::unique_ptr<TDrawnPicture> drawn_;
    // The latest first. Only a view change keeps one; any other change
    // forgets them all, since they show the objects as they were.
    std::vector<TKept> kept_;
    // Adds a picture as the latest kept, the oldest dropped beyond KeptPicturesAtMost.
    void AddKept(TKept kept);
    std::unique_ptr<TAheadPicture> ahead_;
    // The document's objects as the last redraw listed them.
    std::unique_ptr<TObjectListing> listed_;
    std::chrono::microseconds lastMainTime_{0};
    std::chrono::microseconds previewBudget_{12000};
};

}  // namespace render
