/*
 * Pins the starting state of a document, the arithmetic of its view and the copying of a library
 * part into it. The view tests drive one TVemoDocumentInfo through a sequence of steps, so each
 * expectation builds on the zoom, pan and window size left by the steps before it. Most values are
 * compared exactly, because a view that drifts by a rounding would no longer match a picture
 * already drawn. The placing test uses a fixture with a fresh document and an offered group that
 * has layer objects of its own, so pointer comparisons tell which layers a placed copy is bound
 * to.
 */
#include "model/Vemodocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/Vemogroup.h"
#include "model/Vemorectangle.h"

namespace {

TEST(TVemoDocument, DefaultDocumentHasTheNineStandardLayers) {
    const TVemoDocument doc;
    struct Row {
        const char* name;
        Argb opaque;
        std::int32_t flags;
    };
    // Row order matters: row i is compared with layers.At(i), whose index must also be i. Only one
    // row carries the current flag, and the list's Current() must agree with it.
    const Row expected[] = {
        {"hole", 0xFFFFFFFFu, 0x012 | TVemoLayer::FlagCutOut},
        {"solder", 0xFFEB2828u, 0x012 | TVemoLayer::FlagCurrent},
        {"component", 0xFF008000u, 0x012},
        {"place_sol", 0xFF465CAAu, 0x012},
        {"place_cmp", 0xFFFFB900u, 0x012},
        {"stop_sol", 0xFFFF80C0u, 0x012},
        {"stop_cmp", 0xFFA6A6FFu, 0x012},
        {"dimension", 0xFF000000u, 0x012},
        {"other", 0xFF808080u, 0x012},
    };
    const TVemoLayerList& layers = doc.GetLayerList();
    ASSERT_EQ(layers.Count(), 9);
    for (int i = 0; i < 9; ++i) {
        const Row& row = expected[i];
        SCOPED_TRACE(row.name);
        const TVemoLayerPtr layer = layers.At(i);
        EXPECT_EQ(layer->GetName(), row.name);
        EXPECT_EQ(layer->GetIndex(), i);
        EXPECT_EQ(layer->GetOpaqueColour(), row.opaque);
        EXPECT_EQ(layer->GetFlags(), row.flags);
    }
    EXPECT_EQ(layers.Current()->GetName(), "solder");
    EXPECT_EQ(doc.GetRoot().GetName(), "Part");
    EXPECT_EQ(doc.GetRoot().GetChildCount(), 0);
    EXPECT_EQ(doc.GetRoot().GetParent(), nullptr);
}

TEST(TVemoDocumentInfo, DefaultsAndViewFlags) {
    TVemoDocumentInfo info;
    EXPECT_EQ(info.GetViewFlags(), 3);
    EXPECT_EQ(info.GetZoom(), 1.0);
    EXPECT_EQ(info.GetGrid(), 12.7);
    EXPECT_EQ(info.GetSmoothing(), 4);
    EXPECT_EQ(info.GetAreaRect(), RectF(0, 0, 1000, 750));
    EXPECT_EQ(info.GetViewExtentX(), 640.0);
    EXPECT_TRUE(info.GetFileName().empty());

    // Setting adds to the bits already there and clearing takes away just the named one: the
    // default 3 gains 0x10 and loses 0x1, which leaves 0x12.
    info.SetViewFlags(TVemoDocumentInfo::ViewFixedAspect);
    info.ClearViewFlags(TVemoDocumentInfo::ViewShowGrid);
    EXPECT_EQ(info.GetViewFlags(), 0x12);
    // The test asks for any of the given bits: of these two only the snap bit is still set, and
    // the answer is true.
    EXPECT_TRUE(info.TestViewFlags(TVemoDocumentInfo::ViewSnapToGrid | TVemoDocumentInfo::ViewShowGrid));
    EXPECT_FALSE(info.TestViewFlags(TVemoDocumentInfo::ViewShowGrid));

    info.SetAreaOrigin(-50.25, 10);
    info.SetAreaSize(2000, 1500.5);
    EXPECT_EQ(info.GetAreaRect(), RectF(-50.25f, 10, 2000, 1500.5f));
    EXPECT_EQ(info.GetAreaWidth(), 2000.0);
}

TEST(TVemoDocumentInfo, ZoomAndPanStayWithinTheirLimits) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TVemoDocumentInfo info;
    // The factor 100 is cut to a zoom of 32. The extent is the window size divided by the zoom, so
    // the width of 640 shows 640 / 32 = 20 units.
    info.Zoom(100);
    EXPECT_EQ(info.GetZoom(), 32.0);
    EXPECT_EQ(info.GetViewExtentX(), 20.0);
    EXPECT_EQ(info.GetViewExtentY(), 15.0);
    info.Zoom(1e-6);
    EXPECT_EQ(info.GetZoom(), 0.0625);
    // A factor that is zero, negative or not finite must leave the zoom as it is; infinity, for
    // one, must not end up at the upper limit.
    for (const double bad : {0.0, -2.0, inf, nan}) {
        info.Zoom(bad);
        EXPECT_EQ(info.GetZoom(), 0.0625) << bad;
    }

    info.Pan(20000, -20000);
    EXPECT_EQ(info.GetPanX(), 10000.0);
    EXPECT_EQ(info.GetPanY(), -10000.0);
    // One bad coordinate drops the whole move: had y been taken alone, it would now be -9995.
    info.Pan(nan, 5);
    EXPECT_EQ(info.GetPanY(), -10000.0);
    // The excess of the earlier move is not remembered, so the way back starts at the limit: 10000
    // - 500 = 9500.
    info.Pan(-500, 500);
    EXPECT_EQ(info.GetPanX(), 9500.0);
    EXPECT_EQ(info.GetPanY(), -9500.0);
}

// Wheel notches in and then out come back to the very zoom, not one a rounding
// away; a step the limits stopped is no step.
TEST(TVemoDocumentInfo, ZoomingBackReturnsToTheVeryZoom) {
    TVemoDocumentInfo info;
    const double start = 0.4174553451;
    info.SetZoom(start);
    std::vector<double> seen{start};
    // seen[0] is the start and seen[i] the zoom after i notches. Five notches reach about 2.36,
    // well inside the limits, so no step is cut short.
    for (int i = 0; i < 5; ++i) {
        info.Zoom(std::sqrt(2.0));
        seen.push_back(info.GetZoom());
    }
    for (int i = 5; i-- > 0;) {
        info.Zoom(std::sqrt(0.5));
        EXPECT_EQ(info.GetZoom(), seen[std::size_t(i)]) << "back to notch " << i;
    }
    info.Zoom(2.0);
    info.Zoom(0.5);
    EXPECT_EQ(info.GetZoom(), start);
    // A step that is not the way back is a step of its own.
    info.Zoom(std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(info.GetZoom(), start * std::sqrt(0.5));

    info.SetZoom(TVemoDocumentInfo::kMaxZoom);
    // Already at the limit, this step changes nothing and leaves nothing to undo, so the next one
    // is an ordinary step down from 32 to about 22.63.
    info.Zoom(std::sqrt(2.0));
    EXPECT_EQ(info.GetZoom(), TVemoDocumentInfo::kMaxZoom);
    info.Zoom(std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(info.GetZoom(), TVemoDocumentInfo::kMaxZoom * std::sqrt(0.5));
}

// A wheel notch keeps the point under the pointer within half a pixel, and
// its view lies whole pixels from one the window may hold a picture of: the
// same notch at the window's centre, or the view before the notch it undoes.
// Undone at the same pointer, it brings back the very view.
TEST(TVemoDocumentInfo, WheelNotchesLandWholePixelsFromAViewTheWindowHolds) {
    TVemoDocumentInfo info;
    // The odd width puts the window's centre at 400.5, between two pixels.
    info.SetWindowSize(801, 600);
    info.SetZoom(0.37);
    info.SetPan(-123.4, 56.7);
    const auto offset = [&info] {
        const auto& m = info.GetViewMatrix().Elements();
        return std::pair<double, double>(m[4], m[5]);
    };
    // Inverse of the view mapping: the document point now under a window pixel. It reads the
    // current zoom and pan, so the same pixel asked before and after a notch shows how far the
    // content slid.
    const auto pointAt = [&info](double x, double y) {
        return PointF(float((x - 400.5) / info.GetZoom() - info.GetPanX()),
                      float((y - 300.0) / info.GetZoom() - info.GetPanY()));
    };
    const auto whole = [](double v) { return v == std::round(v); };
    struct Notch {
        int direction;
        double x, y;
    };
    // The third notch undoes the second at the same pointer, the fourth undoes the first at
    // another pointer, the fifth is a new step out and the last one undoes it elsewhere.
    const Notch notches[] = {{1, 17, 590},   {1, 700, 3},  {-1, 700, 3},
                             {-1, 250, 250}, {-1, 799, 0}, {1, 40, 40}};
    for (const Notch& notch : notches) {
        SCOPED_TRACE(std::to_string(notch.direction) + " at " + std::to_string(notch.x));
        // Taken before the notch, because its last step is the one this notch may undo.
        const TVemoDocumentInfo::ViewState was = info.GetViewState();
        TVemoDocumentInfo centred = info;
        centred.Zoom(TVemoDocumentInfo::NotchFactor(notch.direction));
        const PointF under = pointAt(notch.x, notch.y);
        info.ZoomNotch(notch.direction, under);
        const PointF after = pointAt(notch.x, notch.y);
        // The difference is in document units; times the zoom it becomes pixels. The extra 1e-3
        // allows for the float coordinates of the points.
        EXPECT_LE(std::fabs(after.x - under.x) * info.GetZoom(), 0.5 + 1e-3);
        EXPECT_LE(std::fabs(after.y - under.y) * info.GetZoom(), 0.5 + 1e-3);
        const auto [ox, oy] = offset();
        const auto& c = centred.GetViewMatrix().Elements();
        const bool fromCentred = whole(ox - c[4]) && whole(oy - c[5]);
        bool fromBefore = false;
        // Landing on the zoom stored before the last step tells that the notch undid it. The copy
        // already has that zoom, so only the pan has to be put back.
        if (!was.steps.empty() && info.GetZoom() == was.steps.back().before) {
            // The view before the step this notch undid.
            TVemoDocumentInfo earlier = info;
            earlier.SetPan(was.steps.back().panX, was.steps.back().panY);
            const auto& e = earlier.GetViewMatrix().Elements();
            fromBefore = whole(ox - e[4]) && whole(oy - e[5]);
        }
        EXPECT_TRUE(fromCentred || fromBefore);
    }
    // Undone at the same pointer: the very view before.
    const TVemoDocumentInfo::ViewState start = info.GetViewState();
    info.ZoomNotch(1, pointAt(333, 444));
    // The point is worked out anew, as after the first notch the pixel may lie over a slightly
    // different document point.
    info.ZoomNotch(-1, pointAt(333, 444));
    EXPECT_EQ(info.GetZoom(), start.zoom);
    EXPECT_EQ(info.GetPanX(), start.panX);
    EXPECT_EQ(info.GetPanY(), start.panY);
    // At a zoom limit a notch neither zooms nor pans.
    info.SetZoom(TVemoDocumentInfo::kMaxZoom);
    const double panX = info.GetPanX();
    info.ZoomNotch(1, pointAt(10, 10));
    EXPECT_EQ(info.GetZoom(), TVemoDocumentInfo::kMaxZoom);
    EXPECT_EQ(info.GetPanX(), panX);
}

TEST(TVemoDocumentInfo, SnapRoundsToTheNearestGridCrossing) {
    struct Row {
        float in, out;
    };
    // The halfway mark between the first two crossings is 19.05: 19.0 / 12.7 is 1.496 and goes
    // down to 12.7, while 19.1 / 12.7 is 1.504 and goes up to 25.4. Negative values mirror this.
    const Row rows[] = {{19.0f, 12.7f},   {19.1f, 25.4f}, {0.0f, 0.0f},
                        {-19.1f, -25.4f}, {-6.0f, 0.0f},  {127.0f, 127.0f}};
    TVemoDocumentInfo info;
    for (const Row& row : rows) {
        PointF p{row.in, row.in};
        info.Snap(p);
        EXPECT_NEAR(p.x, row.out, 1e-4) << row.in;
        EXPECT_NEAR(p.y, row.out, 1e-4) << row.in;
    }
    // A grid that is not positive is refused and the old one stays in force.
    EXPECT_FALSE(info.SetGrid(0));
    EXPECT_FALSE(info.SetGrid(-1));
    EXPECT_EQ(info.GetGrid(), 12.7);
    EXPECT_TRUE(info.SetGrid(10));
    PointF p{14.9f, 15.1f};
    info.Snap(p);
    EXPECT_EQ(p, PointF(10, 20));
}

TEST(TVemoDocumentInfo, ViewMatrixMapsDocumentPointsToWindowPixels) {
    TVemoDocumentInfo info;
    info.SetWindowSize(800, 600);
    info.Pan(10, -20);
    info.Zoom(2);
    // (p + pan) * zoom + window centre.
    EXPECT_EQ(info.GetViewMatrix().Map({5, 5}), PointF(430, 270));
    EXPECT_EQ(info.GetViewExtentX(), 400.0);

    // The factor multiplies the zoom of 2 to 4, and one document unit then spans 4 pixels.
    info.ZoomAt(2, {100, 50});
    EXPECT_EQ(info.GetZoom(), 4.0);
    EXPECT_EQ(info.GetViewMatrix().Map({100, 50}), PointF(400, 300)) << "the point comes to the centre";
    EXPECT_EQ(info.GetViewMatrix().Map({101, 50}), PointF(404, 300));

    // A negative width counts as 0, which puts the centre at x = 0, while the height of 100 puts
    // it at y = 50.
    info.SetWindowSize(-5, 100);
    EXPECT_EQ(info.GetWindowWidth(), 0);
    EXPECT_EQ(info.GetViewMatrix().Map({100, 50}), PointF(0, 50));
}

// A library part offered by the library window: objects on "solder" and on a
// layer the document lacks.
struct TLibraryFixture : testing::Test {
    TLibraryFixture() {
        auto solder = std::make_shared<TVemoLayer>(0xFFFF0000u, "solder");
        auto silk = std::make_shared<TVemoLayer>(0xFF00FFFFu, "silk_extra");
        offered.AddChild(Rect(solder, {0, 0}, {10, 10}));
        offered.AddChild(Rect(silk, {20, 0}, {30, 10}));
    }
    static std::unique_ptr<TVemoRect> Rect(const TVemoLayerPtr& layer, PointF a, PointF b) {
        auto rect = std::make_unique<TVemoRect>();
        rect->SetLayer(layer);
        // The outline is 1 wide and reaches half a unit beyond the corners, hence the halves in
        // the expected bounds.
        rect->SetSurface(TVemoSurface(1.0f, true, false));
        rect->SetCorners(a, b);
        rect->Deselect();
        return rect;
    }

    TVemoDocument doc;
    TVemoGroup offered;
};

using TLibraryPlacing = TLibraryFixture;

TEST_F(TLibraryPlacing, BringsMissingLayersOnceAndBindsToTheDocumentsLayers) {
    TVemoLayerList& layers = doc.GetLayerList();
    TVemoGroup* placed = PlaceLibraryPart(offered, doc, {100, 200});
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetParent(), &doc.GetRoot());
    ASSERT_EQ(doc.GetRoot().GetChildCount(), 1);

    ASSERT_EQ(layers.Count(), 10);
    const TVemoLayerPtr silk = layers.Find("silk_extra");
    ASSERT_TRUE(silk);
    // The new layer takes the place solder had, pushes solder back by one and becomes the current
    // layer itself.
    EXPECT_EQ(silk->GetIndex(), 1) << "before the current layer, solder";
    EXPECT_EQ(layers.Current(), silk);
    EXPECT_EQ(placed->GetChild(0)->GetLayer(), layers.Find("solder"));
    EXPECT_EQ(placed->GetChild(1)->GetLayer(), silk);
    // The document's colour, not the library's.
    EXPECT_EQ(placed->GetChild(0)->GetLayer()->GetOpaqueColour(), 0xFFEB2828u);

    RectF b;
    placed->GetChild(0)->GetBounds(b);
    // The position is added to the part's own coordinates: 100 + 0 - 0.5 = 99.5.
    EXPECT_FLOAT_EQ(b.Left(), 99.5f);
    EXPECT_FLOAT_EQ(b.Top(), 199.5f);
    offered.GetChild(0)->GetBounds(b);
    EXPECT_FLOAT_EQ(b.Left(), -0.5f) << "the offered part stays where it was";
    EXPECT_EQ(offered.GetChild(1)->GetLayer()->GetName(), "silk_extra");
    // Same name but another object: placing bound a copy and left the offered part on its own
    // layer.
    EXPECT_NE(offered.GetChild(1)->GetLayer(), silk);

    // This form takes the target group and the layer list separately. The extra layer is now found
    // by its name, so the second copy shares it.
    TVemoGroup* again = PlaceLibraryPart(offered, doc.GetRoot(), layers, {0, 0});
    EXPECT_NE(again, placed);
    EXPECT_EQ(layers.Count(), 10) << "placing again inserts nothing";
    EXPECT_EQ(again->GetChild(1)->GetLayer(), silk);
    EXPECT_EQ(doc.GetRoot().GetChildCount(), 2);
}

}  // namespace
