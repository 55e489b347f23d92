#include "render/Redraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "boardgen/Boardgen.h"
#include "history/Vemohistory.h"
#include "model/Vemodocument.h"
#include "model/Vemodrawstyle.h"
#include "model/Vemorectangle.h"
#include "model/Vemostring.h"
#include "render/Qtgraphics.h"

#include <QPainter>
#include <QThreadPool>

namespace {

using render::TRedrawRequests;
using Work = TRedrawRequests::Work;

constexpr std::uint32_t kWhite = 0x00FFFFFFu;

// A document whose window is w x h pixels at zoom 1 with document (0, 0) on
// pixel (0, 0), no grid, and the layers given (index 0 first). Layer 0 is current.
std::unique_ptr<TVemoDocument> MakeDocument(int w, int h, const std::vector<Argb>& colours) {
    auto doc = std::make_unique<TVemoDocument>();
    doc->SetWindowSize(w, h);
    doc->SetPan(-w / 2.0, -h / 2.0);
    doc->ClearViewFlags(TVemoDocumentInfo::ViewShowGrid);
    doc->SetAreaOrigin(-1000, -1000);  // the frame stays out of the picture
    TVemoLayerList& layers = doc->GetLayerList();
    layers.Clear();
    // Each insertion goes before the current layer, so insert from the last.
    for (std::size_t i = colours.size(); i-- > 0;)
        layers.Insert(std::make_shared<TVemoLayer>(colours[i], "layer" + std::to_string(i)));
    return doc;
}

TVemoRect* AddRect(TVemoDocument& doc, int layer, PointF a, PointF b) {
    auto rect = std::make_unique<TVemoRect>();
    rect->SetLayer(doc.GetLayerList().At(layer));
    rect->SetSurface(TVemoSurface(1.0f, true, false));
    rect->SetCorners(a, b);
    rect->Deselect();
    return static_cast<TVemoRect*>(doc.GetRoot().AddChild(std::move(rect)));
}

// Source-over of an ARGB colour on an opaque 0x00RRGGBB pixel.
std::uint32_t Over(std::uint32_t dst, Argb src) {
    const double a = double(src >> 24) / 255.0;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double s = double((src >> shift) & 0xFF), d = double((dst >> shift) & 0xFF);
        out |= std::uint32_t(std::lround(s * a + d * (1.0 - a))) << shift;
    }
    return out;
}

std::string Hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", unsigned(v));
    return text;
}

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << "pixel " << Hex(actual) << ", expected " << Hex(expected)
                                                 << " within " << tolerance << " per channel";
    }
    return ::testing::AssertionSuccess();
}

// Line-grid columns: those painted in the line colour in every row.
std::vector<int> GridColumns(const TDIBitmap& b) {
    std::vector<int> columns;
    for (int x = 0; x < b.Width(); ++x) {
        bool full = true;
        for (int y = 0; y < b.Height() && full; ++y) full = b.Pixel(x, y) == render::kLineGridColour;
        if (full) columns.push_back(x);
    }
    return columns;
}

std::vector<int> Steps(double first, double d, int limit) {
    std::vector<int> out;
    for (int i = 0; first + i * d < limit; ++i) out.push_back(int(first + i * d));
    return out;
}

TEST(DrawGrid, FirstColumnAndPitch) {
    struct Row {
        const char* name;
        double grid, panX;
        std::vector<int> columns;  // window 100 pixels wide at zoom 1: x0 = 50 + panX
    };
    const Row rows[] = {
        {"origin two pitches right of the edge: first line at d, not 0", 10, -30, Steps(10, 10, 100)},
        {"origin left of the window: x0 brought up into [0, d)", 10, -73, Steps(7, 10, 100)},
        {"origin on a pitch left of the window: column 0", 10, -70, Steps(0, 10, 100)},
        {"fractional pitch: positions truncated, not rounded", 12.5, 0, {12, 25, 37, 50, 62, 75, 87}},
        {"pitch 4.01 pixels is drawn", 4.01, 0, Steps(50 - 12 * 4.01, 4.01, 100)},
        {"pitch of exactly 4 pixels is not drawn", 4, 0, {}},
        {"far pan at zoom 1", 10, 10000, Steps(10, 10, 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TVemoDocumentInfo view;
        view.SetWindowSize(100, 40);
        view.SetViewFlags(TVemoDocumentInfo::ViewLineGrid);
        ASSERT_TRUE(view.SetGrid(row.grid));
        view.SetPan(row.panX, 0);
        TDIBitmap b(100, 40);
        b.Fill(kWhite);
        render::DrawGrid(view, b);
        EXPECT_EQ(GridColumns(b), row.columns);
    }
}

TEST(DrawGrid, DotGridAndItsThreshold) {
    struct Row {
        const char* name;
        double zoom;  // grid 2 units
        bool drawn;
    };
    const Row rows[] = {
        {"2 pixels", 1.0, false}, {"exactly 4 pixels", 2.0, false}, {"4.01 pixels", 2.005, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TVemoDocumentInfo view;
        view.SetWindowSize(64, 48);
        view.SetZoom(row.zoom);
        view.SetGrid(2.0);
        view.SetPan(1.3, 1.3);
        TDIBitmap b(64, 48);
        b.Fill(kWhite);
        render::DrawGrid(view, b);
        int dots = 0, others = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                if (b.Pixel(x, y) == 0x00808080u)
                    ++dots;
                else if (b.Pixel(x, y) != kWhite)
                    ++others;
            }
        EXPECT_EQ(others, 0);
        // x0 = 34.6 and y0 = 26.6 come down to 2.53 and 2.55: 16 columns x 12 rows of dots.
        EXPECT_EQ(dots, row.drawn ? 16 * 12 : 0);
        EXPECT_EQ(b.Pixel(2, 2) == 0x00808080u, row.drawn);
    }
}

TEST(DrawGrid, DotColourKeepsRedGreenBlueInPlace) {
    DrawStyle().SetColour(dcGrid, 0xFF102030u);
    TVemoDocumentInfo view;
    view.SetWindowSize(40, 40);
    view.SetGrid(10);
    TDIBitmap b(40, 40);
    b.Fill(kWhite);
    render::DrawGrid(view, b);
    DrawStyle().Reset();
    EXPECT_EQ(b.Pixel(20, 20), 0x00102030u);
}

TEST(RenderMain, LayersPaintFromTheLastToLayerZero) {
    // Layer 0 is current (alpha 160), the others translucent (alpha 90).
    const std::vector<Argb> colours = {0xFFFF0000u, 0xFF00C000u, 0xFF0000FFu};
    struct Row {
        const char* name;
        int hidden;  // -1: every layer shown
    };
    const Row rows[] = {{"all three", -1}, {"middle layer hidden", 1}, {"top layer hidden", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto doc = MakeDocument(60, 40, colours);
        for (int i = 0; i < 3; ++i)
            AddRect(*doc, i, PointF(5.0f + 5.0f * float(i), 5), PointF(40.0f + 5.0f * float(i), 30));
        if (row.hidden >= 0) doc->GetLayerList().At(row.hidden)->SetVisible(false);
        doc->GetRoot().Rebuild();
        TDIBitmap main(60, 40);
        render::RenderMain(*doc, main);

        std::uint32_t expected = kWhite;
        for (int i = 2; i >= 0; --i)
            if (i != row.hidden) expected = Over(expected, doc->GetLayerList().At(i)->GetEffectiveColour());
        EXPECT_TRUE(Near(main.Pixel(25, 20), expected));
        EXPECT_EQ(main.Pixel(55, 35), kWhite);
    }
}

// The window's redraw sorts the objects by layer once and paints horizontal
// bands on several threads; through Qt alone the picture must be exactly what
// one painter walking the whole tree once per layer makes.
TEST(RenderMain, BandsAndLayerListsPaintExactlyWhatOneWalkPerLayerPaints) {
    // With a wire-frame layer shown the picture is painted whole; compare both ways.
    for (const bool wireFrame : {false, true}) {
        SCOPED_TRACE(wireFrame ? "with a wire-frame layer" : "filled layers");
        const auto doc = GenerateBoard({400, 11, true});
        doc->GetLayerList().Find("place_cmp")->SetTextOutput(true);  // glyphs from several threads
        doc->GetLayerList().Find("component")->SetWireFrame(wireFrame);
        doc->SetSmoothing(4);
        const int w = 500, h = 700;  // tall enough for several bands
        doc->SetWindowSize(w, h);
        const RectF area = doc->GetAreaRect();
        doc->SetZoom(std::min(w / double(area.width), h / double(area.height)));
        doc->SetPan(-(area.x + area.width / 2.0), -(area.y + area.height / 2.0));
        DrawStyle().SetZoom(float(doc->GetZoom()));

        TDIBitmap banded(w, h);
        render::RenderMain(*doc, banded, nullptr, render::Fidelity::Exact);

        TDIBitmap reference(w, h);
        reference.Fill(DrawStyle().GetColour(dcCutOut));
        render::DrawGrid(*doc, reference);
        render::PaintSerially([&] {
            QPainter painter(reference.PaintDevice());
            painter.setWorldTransform(render::ToQTransform(doc->GetViewMatrix()));
            TQtGraphics graphics(painter);
            Pen frame = DrawStyle().GetFramePen();
            frame.width = float(1.0 / doc->GetZoom());
            graphics.StrokeRect(area, frame);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            for (int i = doc->GetLayerList().Count() - 1; i >= 0; --i)
                if (doc->GetLayerList().At(i)->IsVisible()) doc->GetRoot().DrawFill(&graphics, i);
        });

        int differ = 0, inked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                differ += banded.Pixel(x, y) != reference.Pixel(x, y);
                inked += banded.Pixel(x, y) != kWhite;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(inked, w * h / 20) << "the board covers the picture";
    }
}

TEST(RenderMain, CutOutAndWireFrameLayers) {
    auto doc = MakeDocument(60, 40, {0xFF0000FFu, 0xFF00C000u});
    doc->SetSmoothing(3);  // aliased: every pixel is either ink or paper
    AddRect(*doc, 1, PointF(5, 5), PointF(50, 35));
    AddRect(*doc, 0, PointF(15, 12), PointF(30, 25));
    doc->GetLayerList().At(0)->SetCutOut(true);
    doc->GetRoot().Rebuild();
    TDIBitmap main(60, 40);
    render::RenderMain(*doc, main);
    const std::uint32_t green = Over(kWhite, doc->GetLayerList().At(1)->GetEffectiveColour());
    EXPECT_EQ(main.Pixel(20, 18), kWhite) << "the cut-out layer paints white over the layer beneath";
    EXPECT_TRUE(Near(main.Pixel(40, 18), green));

    // Wire frame: one-pixel outline in the layer's opaque colour, nothing inside.
    doc->GetLayerList().At(0)->SetCutOut(false);
    doc->GetLayerList().At(1)->SetVisible(false);
    doc->GetLayerList().At(0)->SetWireFrame(true);
    doc->GetRoot().Rebuild();
    DrawStyle().SetZoom(1.0f);
    render::RenderMain(*doc, main);
    const std::uint32_t ink = doc->GetLayerList().At(0)->GetOpaqueColour() & 0x00FFFFFFu;
    // The outline runs half a unit outside the rectangle (its stroke): 14.5 ... 30.5, 11.5 ... 25.5.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool nearEdge = (std::abs(x - 14.5) <= 1 || std::abs(x - 30.5) <= 1) && y >= 10 && y <= 27;
            const bool nearTopBottom =
                (std::abs(y - 11.5) <= 1 || std::abs(y - 25.5) <= 1) && x >= 13 && x <= 32;
            const std::uint32_t p = main.Pixel(x, y);
            if (!nearEdge && !nearTopBottom) {
                ASSERT_EQ(p, kWhite) << x << "," << y;
            } else {
                ASSERT_TRUE(p == kWhite || p == ink) << x << "," << y;
            }
        }
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{22, 11}, {22, 25}, {14, 18}, {30, 18}})
        EXPECT_TRUE(main.Pixel(x, y) == ink || main.Pixel(x, y + 1) == ink || main.Pixel(x + 1, y) == ink)
            << "no outline pixel near " << x << "," << y;
}

TEST(RenderMain, TextOnATextOutputLayerDrawsGlyphsOverItsOutline) {
    auto doc = MakeDocument(200, 60, {0xFF000000u});
    doc->SetSmoothing(3);
    auto text = std::make_unique<TVemoString>();
    text->SetLayer(doc->GetLayerList().At(0));
    text->SetFont(TVemoFont(TVemoFont::kDefaultFamily, 30.0f, 0));
    text->SetText(u"HEL8");
    text->Translate(10, 10);
    TVemoString* placed = static_cast<TVemoString*>(doc->GetRoot().AddChild(std::move(text)));
    ASSERT_FALSE(placed->GetOutline().IsEmpty()) << "no font for the text";
    doc->GetLayerList().At(0)->SetOpaque(true);
    doc->GetRoot().Rebuild();

    TDIBitmap filled(200, 60), glyphs(200, 60);
    render::RenderMain(*doc, filled);
    doc->GetLayerList().At(0)->SetTextOutput(true);
    render::RenderMain(*doc, glyphs);
    // Glyph edges are smoothed: a pixel counts as ink when it is darker than mid grey.
    int both = 0, either = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool a = (filled.Pixel(x, y) & 0xFF) < 0x80, b = (glyphs.Pixel(x, y) & 0xFF) < 0x80;
            both += a && b;
            either += a || b;
        }
    ASSERT_GT(either, 300);
    EXPECT_GT(double(both) / either, 0.8) << both << " of " << either << " ink pixels shared";
}

TEST(TRedrawRequests, TheCheapestWorkServesEveryRequest) {
    struct Row {
        const char* name;
        bool all, objects, overlay, blit;
        Work expected;
    };
    const Row rows[] = {
        {"nothing", false, false, false, false, Work::None},
        {"blit", false, false, false, true, Work::Blit},
        {"overlay", false, false, true, false, Work::Overlay},
        {"overlay and blit", false, false, true, true, Work::Overlay},
        {"objects", false, true, false, false, Work::Objects},
        {"objects with overlay and blit", false, true, true, true, Work::Objects},
        {"all", true, false, false, false, Work::All},
        {"all with the others", true, true, true, true, Work::All},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRedrawRequests requests;
        if (row.blit) requests.InvalidateWindow();
        if (row.all) requests.Invalidate();
        if (row.objects) requests.InvalidateObjects();
        if (row.overlay) requests.InvalidateOverlay();
        EXPECT_EQ(requests.Pending(), row.expected != Work::None);
        EXPECT_EQ(requests.Take(), row.expected);
        EXPECT_FALSE(requests.Pending());
        EXPECT_EQ(requests.Take(), Work::None);
    }
}

TEST(TRenderView, EachLevelRepaintsOnlyWhatItOwns) {
    using Step = render::TRenderView::Step;
    auto doc = MakeDocument(60, 40, {0xFF0000FFu});
    doc->SetSmoothing(3);
    doc->SetWindowSize(60, 40);
    render::TRenderView view(60, 40);
    TVemoRect* first = AddRect(*doc, 0, PointF(5, 5), PointF(20, 20));
    std::vector<std::uint32_t> shown;
    const auto present = [&](const TDIBitmap& b) { shown.assign(b.Pixels(), b.Pixels() + b.PixelCount()); };
    auto shownAt = [&](int x, int y) { return shown.at(std::size_t(y) * 60 + std::size_t(x)) & 0x00FFFFFFu; };

    EXPECT_EQ(view.Idle(*doc, present), Step::All);
    ASSERT_EQ(shown.size(), 60u * 40u);
    EXPECT_NE(shownAt(12, 12), kWhite);
    EXPECT_EQ(view.Overlay().Pixel(5, 12), view.Main().Pixel(5, 12)) << "nothing selected yet";

    // A second object appears only with a full redraw; the selection with the overlay.
    AddRect(*doc, 0, PointF(35, 5), PointF(50, 20));
    first->Select();
    view.Requests().InvalidateWindow();
    EXPECT_EQ(view.Idle(*doc, present), Step::Blit);
    EXPECT_EQ(shownAt(42, 12), kWhite);
    view.Requests().InvalidateOverlay();
    EXPECT_EQ(view.Idle(*doc, present), Step::Overlay);
    EXPECT_EQ(shownAt(42, 12), kWhite);
    bool decorated = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) decorated |= view.Overlay().Pixel(x, y) != view.Main().Pixel(x, y);
    EXPECT_TRUE(decorated) << "the selected object shows no feedback";
    view.Requests().Invalidate();
    EXPECT_EQ(view.Idle(*doc, present), Step::All);
    EXPECT_NE(shownAt(42, 12), kWhite);
    shown.clear();
    EXPECT_EQ(view.Idle(*doc, present), Step::None);
    EXPECT_TRUE(shown.empty());
}

// How many pixels of shown differ from a whole redraw of doc.
int PixelsUnlikeAFreshRedraw(const TVemoDocument& doc, const TDIBitmap& shown) {
    TDIBitmap fresh(shown.Width(), shown.Height());
    render::RenderMain(doc, fresh);
    int differ = 0;
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) differ += shown.Pixel(x, y) != fresh.Pixel(x, y);
    return differ;
}

// After objects came and went, only their bands are painted again, and the
// picture is pixel for pixel the one a fresh full redraw paints: delete, undo,
// redo and an added object, on a board with glyphs, anti-aliased (the window's
// own filler) and aliased. Anything else that changed paints the whole picture.
TEST(TRenderView, ObjectsThatCameAndWentRepaintTheirBandsExactly) {
    using Step = render::TRenderView::Step;
    for (const int smoothing : {4, 3}) {
        SCOPED_TRACE("smoothing " + std::to_string(smoothing));
        auto board = GenerateBoard({600, 5, true});
        board->SetSmoothing(smoothing);
        const int w = 420, h = 650;  // several bands, the last one short
        board->SetWindowSize(w, h);
        const RectF area = board->GetAreaRect();
        board->SetZoom(std::min(w / double(area.width), h / double(area.height)));
        board->SetPan(-(area.x + area.width / 2.0), -(area.y + area.height / 2.0));
        DrawStyle().SetZoom(float(board->GetZoom()));
        TEditedDocument edited(std::move(board));
        TVemoDocument& doc = edited.Document();
        TVemoPart& root = doc.GetRoot();

        render::TRenderView view(w, h);
        view.SetPreviewBudget(std::chrono::hours(1));
        const auto present = [](const TDIBitmap&) {};
        const auto unlikeAFreshRedraw = [&] { return PixelsUnlikeAFreshRedraw(doc, view.Main()); };
        ASSERT_EQ(view.Idle(doc, present), Step::All);
        const QImage original = view.Main().Image().copy();

        // Objects from the start, the middle and the end of the drawing order.
        const int count = root.GetChildCount();
        ASSERT_GT(count, 100);
        for (const int at : {count - 1, count / 2, 3}) root.GetChild(at)->RemoveFromParent();
        edited.SaveRootMemento();
        view.Requests().InvalidateObjects();
        EXPECT_EQ(view.Idle(doc, present), Step::Bands);
        EXPECT_NE(view.Main().Image(), original) << "the deleted objects still show";
        EXPECT_EQ(unlikeAFreshRedraw(), 0) << "after the delete";

        ASSERT_TRUE(edited.Undo());
        view.Requests().InvalidateObjects();
        EXPECT_EQ(view.Idle(doc, present), Step::Bands);
        EXPECT_EQ(view.Main().Image(), original) << "after the undo";

        ASSERT_TRUE(edited.Redo());
        view.Requests().InvalidateObjects();
        EXPECT_EQ(view.Idle(doc, present), Step::Bands);
        EXPECT_EQ(unlikeAFreshRedraw(), 0) << "after the redo";

        AddRect(doc, 1, PointF(area.x + 3, area.y + 3), PointF(area.x + 9, area.y + 7))->Rebuild();
        view.Requests().InvalidateObjects();
        EXPECT_EQ(view.Idle(doc, present), Step::Bands);
        EXPECT_EQ(unlikeAFreshRedraw(), 0) << "after an added rectangle";

        // Brought to the front: the same object, later in the painting order.
        root.AddChild(root.ReleaseChild(root.GetChild(count / 3)));
        view.Requests().InvalidateObjects();
        EXPECT_EQ(view.Idle(doc, present), Step::Bands);
        EXPECT_EQ(unlikeAFreshRedraw(), 0) << "after a change of order";

        // A layer shown in wire frame changes how every object looks.
        doc.GetLayerList().At(1)->SetWireFrame(true);
        view.Requests().InvalidateObjects();
        EXPECT_EQ(view.Idle(doc, present), Step::All);
        EXPECT_EQ(unlikeAFreshRedraw(), 0) << "with a wire-frame layer";
        doc.GetLayerList().At(1)->SetWireFrame(false);
        view.Requests().InvalidateObjects();
        EXPECT_EQ(view.Idle(doc, present), Step::All);
        // The view moved.
        doc.SetPan(doc.GetPanX() + 7.0, doc.GetPanY());
        root.GetChild(5)->RemoveFromParent();
        view.Requests().InvalidateObjects();
        EXPECT_EQ(view.Idle(doc, present), Step::All);
        EXPECT_EQ(unlikeAFreshRedraw(), 0) << "after a pan";
    }
}

// A pan by whole pixels moves the picture and paints only what came into
// view; the pixels must be those of a whole redraw of the moved view, wherever
// shapes, bands and grid lines fall. Anything else is painted whole.
TEST(TRenderView, AViewMovedByWholePixelsKeepsItsPictureExactly) {
    using Step = render::TRenderView::Step;
    struct Grid {
        const char* name;
        std::int32_t flags;
        double pitch;
    };
    const Grid grids[] = {
        {"no grid", 0, 10.0},
        {"dot grid", TVemoDocumentInfo::ViewShowGrid, 7.3},
        {"line grid", TVemoDocumentInfo::ViewShowGrid | TVemoDocumentInfo::ViewLineGrid, 25.4}};
    for (const Grid& grid : grids) {
        SCOPED_TRACE(grid.name);
        auto doc = GenerateBoard({700, 3, true});
        doc->SetSmoothing(4);
        doc->ClearViewFlags(TVemoDocumentInfo::ViewShowGrid | TVemoDocumentInfo::ViewLineGrid);
        doc->SetViewFlags(grid.flags);
        ASSERT_TRUE(doc->SetGrid(grid.pitch));
        const int w = 430, h = 610;
        doc->SetWindowSize(w, h);
        const RectF area = doc->GetAreaRect();
        doc->SetZoom(1.7 * std::min(w / double(area.width), h / double(area.height)));
        doc->SetPan(-(area.x + area.width / 2.0) + 0.37, -(area.y + area.height / 2.0) - 0.61);
        DrawStyle().SetZoom(float(doc->GetZoom()));

        render::TRenderView view(w, h);
        view.SetPreviewBudget(std::chrono::hours(1));
        const auto present = [](const TDIBitmap&) {};
        const auto unlikeAFreshRedraw = [&] { return PixelsUnlikeAFreshRedraw(*doc, view.Main()); };
        ASSERT_EQ(view.Idle(*doc, present), Step::All);
        EXPECT_EQ(unlikeAFreshRedraw(), 0) << "at first";
        const auto pan = [&](double px, double py) {
            doc->Pan(px / doc->GetZoom(), py / doc->GetZoom());
            view.Requests().InvalidateView();
            return view.Idle(*doc, present);
        };
        // Across band borders, by less than a band, both ways, one axis and both.
        const std::pair<int, int> moves[] = {{150, 80}, {-37, 5}, {0, -130}, {3, 0}, {-200, -64}, {1, 1}};
        for (const auto& [px, py] : moves) {
            SCOPED_TRACE(std::to_string(px) + "," + std::to_string(py));
            EXPECT_EQ(pan(px, py), Step::Moved);
            EXPECT_EQ(unlikeAFreshRedraw(), 0);
        }
        EXPECT_EQ(pan(0.5, 0), Step::All) << "a move by half a pixel";
        EXPECT_EQ(unlikeAFreshRedraw(), 0);
        EXPECT_EQ(pan(-0.5, 0), Step::Moved) << "back to the picture kept before";
        EXPECT_EQ(unlikeAFreshRedraw(), 0);
        EXPECT_EQ(pan(w + 5, 0), Step::All) << "a move beyond the window keeps nothing";
        EXPECT_EQ(unlikeAFreshRedraw(), 0);
        // Glyphs are Qt's: a text-output layer's picture is not moved.
        doc->GetLayerList().Find("place_cmp")->SetTextOutput(true);
        view.Requests().Invalidate();
        EXPECT_EQ(view.Idle(*doc, present), Step::All);
        EXPECT_EQ(pan(20, 20), Step::All) << "glyphs on the picture";
        EXPECT_EQ(unlikeAFreshRedraw(), 0);
    }
}

// A zoom keeps the picture it replaces: a view that shows a kept picture moved
// by whole pixels moves it, and the pixels are a whole redraw's. A kept picture
// shows the objects as they were, so an edit forgets them all.
TEST(TRenderView, AZoomBackToAnEarlierScaleMovesTheKeptPicture) {
    using Step = render::TRenderView::Step;
    auto doc = GenerateBoard({700, 6, true});
    doc->SetSmoothing(4);
    const int w = 450, h = 380;
    doc->SetWindowSize(w, h);
    const RectF area = doc->GetAreaRect();
    doc->SetZoom(std::min(w / double(area.width), h / double(area.height)));
    doc->SetPan(-(area.x + area.width / 2.0) + 0.29, -(area.y + area.height / 2.0) - 0.43);
    DrawStyle().SetZoom(float(doc->GetZoom()));

    render::TRenderView view(w, h);
    view.SetPreviewBudget(std::chrono::hours(1));
    const auto present = [](const TDIBitmap&) {};
    const auto unlikeAFreshRedraw = [&] { return PixelsUnlikeAFreshRedraw(*doc, view.Main()); };
    const auto show = [&](double zoom, double panX, double panY) {
        doc->SetZoom(zoom);
        doc->SetPan(panX, panY);
        DrawStyle().SetZoom(float(doc->GetZoom()));
        view.Requests().InvalidateView();
        return view.Idle(*doc, present);
    };
    const double zoom = doc->GetZoom(), panX = doc->GetPanX(), panY = doc->GetPanY();
    ASSERT_EQ(view.Idle(*doc, present), Step::All);

    EXPECT_EQ(show(zoom * std::sqrt(2.0), panX + 3.1, panY), Step::All) << "a new scale";
    EXPECT_EQ(view.KeptPictures(), 1u);
    EXPECT_EQ(show(zoom, panX, panY), Step::Moved) << "back where it was";
    EXPECT_EQ(unlikeAFreshRedraw(), 0);
    EXPECT_EQ(show(zoom * std::sqrt(2.0), panX + 3.1 + 40.0 / (zoom * std::sqrt(2.0)), panY), Step::Moved)
        << "the other scale, 40 pixels aside";
    EXPECT_EQ(unlikeAFreshRedraw(), 0);
    EXPECT_EQ(show(zoom, panX + 0.5 / zoom, panY), Step::All) << "half a pixel aside";
    EXPECT_EQ(unlikeAFreshRedraw(), 0);

    // Only so many are kept, the oldest dropped.
    for (int k = 2; k < 9; ++k) EXPECT_EQ(show(zoom * k, panX, panY), Step::All);
    EXPECT_EQ(view.KeptPictures(), render::TRenderView::kKeptPictures);
    EXPECT_EQ(render::TRenderView(4000, 3000).KeptPicturesAtMost(), 1u) << "a 48 MB picture";
    EXPECT_EQ(render::TRenderView(3840, 2160).KeptPicturesAtMost(), 1u);
    EXPECT_EQ(render::TRenderView(2560, 1440).KeptPicturesAtMost(), 3u);
    EXPECT_EQ(show(zoom * 2, panX, panY), Step::All) << "dropped";
    EXPECT_EQ(show(zoom * 7, panX, panY), Step::Moved) << "kept";
    EXPECT_EQ(unlikeAFreshRedraw(), 0);

    // An object removed at one scale is gone from the picture of the other.
    EXPECT_EQ(show(zoom, panX, panY), Step::All);
    EXPECT_EQ(show(zoom * 2, panX, panY), Step::Moved);
    TVemoPart& root = doc->GetRoot();
    for (int k = 0; k < 40; ++k) root.GetChild(k * 7)->RemoveFromParent();
    view.Requests().InvalidateObjects();
    EXPECT_EQ(view.Idle(*doc, present), Step::Bands);
    EXPECT_EQ(view.KeptPictures(), 0u);
    EXPECT_EQ(show(zoom, panX, panY), Step::All);
    EXPECT_EQ(unlikeAFreshRedraw(), 0);

    // A new scale lists the objects as the last redraw did, but never from a
    // listing that outlived one of them: removed with only the view's change
    // asked for, they are gone from the picture.
    for (int k = 0; k < 5; ++k) root.GetChild(k * 11)->RemoveFromParent();
    EXPECT_EQ(show(zoom * 3, panX, panY), Step::All);
    EXPECT_EQ(unlikeAFreshRedraw(), 0);
}

// A picture painted ahead, a slice at a time, is kept like one of an earlier
// view: a view it shows moved by whole pixels moves it, to the pixels of a
// fresh redraw. An edit drops it, and no picture is painted for a view a kept
// one already shows.
TEST(TRenderView, APicturePaintedAheadIsMovedIntoViewExactly) {
    using Step = render::TRenderView::Step;
    auto doc = GenerateBoard({900, 8, true});
    doc->SetSmoothing(4);
    doc->SetViewFlags(TVemoDocumentInfo::ViewShowGrid);
    ASSERT_TRUE(doc->SetGrid(9.1));
    const int w = 470, h = 400;
    doc->SetWindowSize(w, h);
    const RectF area = doc->GetAreaRect();
    doc->SetZoom(std::min(w / double(area.width), h / double(area.height)));
    doc->SetPan(-(area.x + area.width / 2.0) + 0.31, -(area.y + area.height / 2.0) - 0.17);
    DrawStyle().SetZoom(float(doc->GetZoom()));

    render::TRenderView view(w, h);
    view.SetPreviewBudget(std::chrono::hours(1));
    const auto present = [](const TDIBitmap&) {};
    ASSERT_EQ(view.Idle(*doc, present), Step::All);
    const TVemoDocumentInfo::ViewState shown = doc->GetViewState();
    // Paints ahead at one notch in, in slices, and puts the view back.
    const auto paintAhead = [&](std::chrono::microseconds slice) {
        int calls = 0;
        bool more = true;
        while (more && calls < 1000) {
            doc->Zoom(TVemoDocumentInfo::NotchFactor(1));
            DrawStyle().SetZoom(float(doc->GetZoom()));
            more = view.PaintAhead(*doc, slice);
            ++calls;
            doc->SetViewState(shown);
            DrawStyle().SetZoom(float(doc->GetZoom()));
        }
        return calls;
    };
    EXPECT_GT(paintAhead(std::chrono::microseconds(0)), 2) << "the listing, then a round of bands a call";
    EXPECT_FALSE(view.PaintsAhead());
    EXPECT_EQ(view.KeptPictures(), 1u);
    EXPECT_EQ(paintAhead(std::chrono::hours(1)), 1) << "a kept picture shows it already";

    // The notch, at a pointer off the centre: the view lies whole pixels aside.
    doc->Zoom(TVemoDocumentInfo::NotchFactor(1));
    doc->PanPixels(-37.0, 21.0);
    DrawStyle().SetZoom(float(doc->GetZoom()));
    view.Requests().InvalidateView();
    EXPECT_EQ(view.Idle(*doc, present), Step::Moved);
    EXPECT_EQ(PixelsUnlikeAFreshRedraw(*doc, view.Main()), 0);

    // Painting ahead, interrupted by an edit: nothing is kept of it.
    doc->SetViewState(shown);
    DrawStyle().SetZoom(float(doc->GetZoom()));
    view.Requests().InvalidateView();
    ASSERT_EQ(view.Idle(*doc, present), Step::Moved) << "back to the first picture, kept";
    doc->Zoom(TVemoDocumentInfo::NotchFactor(-1));
    DrawStyle().SetZoom(float(doc->GetZoom()));
    EXPECT_TRUE(view.PaintAhead(*doc, std::chrono::microseconds(0)));
    EXPECT_TRUE(view.PaintsAhead());
    doc->SetViewState(shown);
    DrawStyle().SetZoom(float(doc->GetZoom()));
    doc->GetRoot().GetChild(5)->RemoveFromParent();
    view.Requests().InvalidateObjects();
    EXPECT_EQ(view.Idle(*doc, present), Step::Bands);
    EXPECT_FALSE(view.PaintsAhead());
    EXPECT_EQ(view.KeptPictures(), 0u);
}

// A large board is listed on every core, in runs of the root's children
// joined after: the picture is the one a single walk lists.
TEST(RenderMain, ABoardListedOnEveryCorePaintsAsOneWalkDoes) {
    auto doc = GenerateBoard({9000, 4, true});
    ASSERT_GT(doc->GetRoot().GetChildCount(), 8192) << "enough children for two runs";
    const int w = 500, h = 400;
    doc->SetWindowSize(w, h);
    const RectF area = doc->GetAreaRect();
    doc->SetZoom(std::min(w / double(area.width), h / double(area.height)));
    doc->SetPan(-(area.x + area.width / 2.0), -(area.y + area.height / 2.0));
    DrawStyle().SetZoom(float(doc->GetZoom()));
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    TDIBitmap shared(w, h), single(w, h);
    pool->setMaxThreadCount(std::max(threads, 2));
    render::RenderMain(*doc, shared);
    pool->setMaxThreadCount(1);
    render::RenderMain(*doc, single);
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(shared.Image(), single.Image());
}

TEST(LivePan, ShiftsByRoundedPixelsAndLeavesTheGapWhite) {
    struct Row {
        const char* name;
        double zoom, dx, dy;
        int sx, sy;
    };
    const Row rows[] = {
        {"right and up at zoom 2", 2.0, 3.7, -1.2, 7, -2},
        {"fractions below half a pixel", 4.0, 0.1, -0.12, 0, 0},
        {"fractions above half a pixel", 4.0, 0.2, -0.24, 1, -1},
        {"halves away from zero", 0.5, -9.0, 5.0, -5, 3},
        {"beyond the picture", 1.0, 500.0, 0.0, 500, 0},
    };
    TDIBitmap main(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) main.Pixels()[y * 30 + x] = std::uint32_t(y * 256 + x);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TDIBitmap overlay(30, 20);
        render::LivePan(main, overlay, row.zoom, row.dx, row.dy);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const int mx = x - row.sx, my = y - row.sy;
                const bool inside = mx >= 0 && mx < 30 && my >= 0 && my < 20;
                ASSERT_EQ(overlay.Pixel(x, y), inside ? main.Pixel(mx, my) : kWhite) << x << "," << y;
            }
    }
}

}  // namespace
