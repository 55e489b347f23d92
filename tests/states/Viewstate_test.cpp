// The temporary view states: which keys enter and leave them, panning by drag,
// zooming by click, wheel and buttons.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "model/Vemodocument.h"
#include "model/Vemodrawstyle.h"
#include "tests/states/Statefixture.h"

namespace {

// One key event of a case: down is true for a press and false for a release, so a row can tell a
// key still held from one let go.
struct KeyStep {
    bool down;
    int key;
};

// One row of the table. The keys are replayed in order, and expected and cursor describe what
// holds after the last of them; a row that ends back in the tool expects cursor 0.
struct ViewCase {
    const char* name;
    std::vector<KeyStep> keys;
    const std::type_info* expected;  // null: the tool itself
    int cursor;
};

// From any tool: the whole key-flag word decides, never a mask of it.
const std::vector<ViewCase> kViewCases = {
    {"SpacePans", {{true, ' '}}, &typeid(TVemoViewState), 10},
    {"SpaceXZoomsIn", {{true, ' '}, {true, 'X'}}, &typeid(TVemoScaleUpState), 11},
    {"SpaceZZoomsOut", {{true, ' '}, {true, 'Z'}}, &typeid(TVemoScaleDownState), 12},
    {"ReleasingXReturnsToPan", {{true, ' '}, {true, 'X'}, {false, 'X'}}, &typeid(TVemoViewState), 10},
    {"XThenZ", {{true, ' '}, {true, 'X'}, {false, 'X'}, {true, 'Z'}}, &typeid(TVemoScaleDownState), 12},
    {"ReleasingSpaceReturnsToTool", {{true, ' '}, {false, ' '}}, nullptr, 0},
    {"ReleasingSpaceWhileZooming", {{true, ' '}, {true, 'X'}, {false, ' '}}, nullptr, 0},
    {"ShiftSpaceDoesNotPan", {{true, vk::Shift}, {true, ' '}}, nullptr, 0},
    {"CtrlSpaceDoesNotPan", {{true, vk::Control}, {true, ' '}}, nullptr, 0},
    {"SpaceThenShiftLeavesPan", {{true, ' '}, {true, vk::Shift}}, nullptr, 0},
    {"ShiftLetGoThenPans", {{true, vk::Shift}, {true, ' '}, {false, vk::Shift}}, &typeid(TVemoViewState), 10},
    {"UntrackedKeyKeepsPan", {{true, ' '}, {true, 'A'}}, &typeid(TVemoViewState), 10},
    {"XSpaceZoomsIn", {{true, 'X'}, {true, ' '}}, &typeid(TVemoScaleUpState), 11},
};

// Names as PressTool takes them. The key table and the zoom button test both run through this
// list, so a tool added here is covered by both.
const char* const kTools[] = {"select",  "point", "parts", "path", "poly",
                              "ellipse", "rect",  "text",  "pad",  "lib"};

class ViewStateTable : public StateTest, public testing::WithParamInterface<ViewCase> {};

// Replays one row of kViewCases in each tool in turn. The context lives on from tool to tool, so
// each pass has to start with no key held and end in the tool it started from.
TEST_P(ViewStateTable, FromEveryTool) {
    const ViewCase& c = GetParam();
    for (const char* tool : kTools) {
        SCOPED_TRACE(tool);
        // Emptied before the tool is pressed, so that a key left over from the pass before cannot
        // become part of the word this row builds up.
        context->Session().keys.Clear();
        TVemoEventState* toolState = context->PressTool(tool);
        for (const KeyStep& step : c.keys) step.down ? Down(step.key) : Up(step.key);
        TVemoEventState* now = context->CurrentState();
        if (c.expected) {
            EXPECT_EQ(typeid(*now), *c.expected);
            // The way back must lead to the tool itself, not to the view state just before. In
            // XThenZ the states run pan, zoom in, pan, zoom out, and the last one still has to
            // return to the tool.
            EXPECT_EQ(now->ReturnState(), toolState);
        } else {
            EXPECT_EQ(now, toolState);
        }
        EXPECT_EQ(ui.cursor, c.cursor);
        // Let go of everything before the next tool.
        for (const KeyStep& step : c.keys) Up(step.key);
        EXPECT_EQ(context->CurrentState(), toolState);
    }
}

// The row's name becomes the last part of the test name. GoogleTest accepts only letters, digits
// and underscores there and wants each name once, so new rows must keep to that.
INSTANTIATE_TEST_SUITE_P(Keys, ViewStateTable, testing::ValuesIn(kViewCases),
                         [](const testing::TestParamInfo<ViewCase>& info) {
                             return std::string(info.param.name);
                         });

// The rows show that the word is a sum of bits: Ctrl gives 0x8 and G 0x800, together 0x808, and
// Shift adds 0x10 for 0x818. Keys without a bit, such as A, 1 and Escape, leave it at 0.
TEST_F(StateTest, KeyWordsAreComparedWhole) {
    struct Row {
        std::vector<int> held;
        std::uint32_t word;
    } rows[] = {
        {{vk::Control, 'G'}, 0x808}, {{vk::Control, vk::Shift, 'G'}, 0x818},
        {{vk::Control, 'R'}, 0x208}, {{vk::Control, 'M'}, 0x408},
        {{'X', 'Z'}, 0x140},         {{'A', '1', vk::Escape}, 0},
    };
    for (const Row& row : rows) {
        TVemoKeyState keys;
        for (int key : row.held) keys.KeyDown(key);
        EXPECT_EQ(keys.Flags(), row.word);
    }
    TVemoKeyState keys;
    keys.KeyDown(vk::Control);
    keys.KeyDown('G');
    keys.KeyDown('Y');
    // Y has a bit too, so the word is now more than Ctrl and G. A test by mask would still say yes
    // here, and a shortcut would fire with an extra key down.
    EXPECT_FALSE(keys.Is(TVemoKeyState::ksCtrl | TVemoKeyState::ksG));
}

// The second argument of KeyDown and KeyUp marks an auto-repeat. The probe records what gets
// through: the first Space, then the repeated arrows, but neither the repeated Space and A nor the
// key-ups that come before the repeats.
TEST_F(StateTest, AutoRepeatsReachTheStateOnlyForArrows) {
    TProbeState probe(*context);
    context->ChangeState(&probe);
    Down(' ');
    context->KeyDown(' ', true);
    context->KeyDown('A', true);
    for (int i = 0; i < 3; ++i) {
        context->KeyUp(vk::Left, true);  // the platform's key-up before each repeat
        context->KeyDown(vk::Left, true);
    }
    context->KeyDown(vk::Down, true);
    EXPECT_EQ(probe.keysDown, (std::vector<int>{' ', vk::Left, vk::Left, vk::Left, vk::Down}));
    EXPECT_TRUE(probe.keysUp.empty());
    // The arrows reached the state but left no trace in the key word, which still equals Space
    // alone.
    EXPECT_TRUE(context->Session().keys.Is(TVemoKeyState::ksSpace));
    // The context was given the address of a local, so it has to move to a state from the bank
    // before probe goes out of scope.
    context->ChangeState(context->StateBank().Get<TVemoSelectState>(nullptr));
}

// If a repeated key-up counted as a release, the first round would leave panning, and the repeated
// key-down after it, being swallowed, would not bring it back.
TEST_F(StateTest, HeldSpaceSurvivesRepeatedKeyUps) {
    Down(' ');
    ASSERT_EQ(typeid(*context->CurrentState()), typeid(TVemoViewState));
    for (int i = 0; i < 5; ++i) {
        context->KeyUp(' ', true);
        context->KeyDown(' ', true);
    }
    EXPECT_EQ(typeid(*context->CurrentState()), typeid(TVemoViewState));
}

TEST_F(StateTest, SpaceDragPansByTheDragAndRedrawsOnce) {
    TVemoDocument& doc = context->Document();
    doc.SetZoom(2.0);
    const double panX = doc.GetPanX(), panY = doc.GetPanY();
    // Lets the redraw for the new zoom happen now, so that the count of presents taken below is
    // changed by the mouse move alone.
    context->Idle();
    Down(' ');
    context->MouseDown(ssLeft, 50, 50);
    const int before = ui.presents;
    context->MouseMove(ssLeft, 70, 60);
    // The live picture is shown at once, without waiting for a redraw.
    EXPECT_EQ(ui.presents, before + 1);
    // While the button is down just the picture moves; the document's pan is set on release. At
    // zoom 2 a drag of 20 by 10 pixels then becomes 10 by 5 document units.
    EXPECT_DOUBLE_EQ(doc.GetPanX(), panX);
    context->MouseUp(0, 70, 60);
    EXPECT_NEAR(doc.GetPanX() - panX, 20 / 2.0, 1e-4);
    EXPECT_NEAR(doc.GetPanY() - panY, 10 / 2.0, 1e-4);
    Up(' ');
    EXPECT_EQ(typeid(*context->CurrentState()), typeid(TVemoSelectState));
}

// The drag of 40 pixels is given up when Space goes up. The button release that follows reaches
// the tool, and must not pan by the distance still open.
TEST_F(StateTest, ReleasingSpaceMidDragRestoresThePicture) {
    TVemoDocument& doc = context->Document();
    context->Idle();
    Down(' ');
    context->MouseDown(ssLeft, 50, 50);
    context->MouseMove(ssLeft, 90, 50);
    Up(' ');
    context->MouseUp(0, 90, 50);
    EXPECT_DOUBLE_EQ(doc.GetPanX(), 0.0);
    // The shifted preview is replaced by a full redraw.
    context->Idle();
    const TDIBitmap& main = context->MainBitmap();
    const TDIBitmap& overlay = context->OverlayBitmap();
    EXPECT_TRUE(std::equal(main.Pixels(), main.Pixels() + main.PixelCount(), overlay.Pixels()));
}

// The press went to the tool, before panning began, so the pan state has no starting point when
// the button comes up. The 140 by 70 pixels between the two events must not count as a drag.
TEST_F(StateTest, ButtonUpWithoutDragDoesNotPan) {
    context->MouseDown(ssLeft, 10, 10);
    Down(' ');
    context->MouseUp(0, 150, 80);
    EXPECT_DOUBLE_EQ(context->Document().GetPanX(), 0.0);
    EXPECT_DOUBLE_EQ(context->Document().GetPanY(), 0.0);
}

TEST_F(StateTest, ZoomClicksBringThePointToTheCentre) {
    TVemoDocument& doc = context->Document();
    Down(' ');
    Down('X');
    context->MouseDown(ssLeft, 150, 30);
    const PointF clicked = PointF(150 - 100, 30 - 50);
    EXPECT_DOUBLE_EQ(doc.GetZoom(), 2.0);
    const PointF centre = context->ToDocument(100, 50);
    EXPECT_NEAR(centre.x, clicked.x, 1e-4);
    EXPECT_NEAR(centre.y, clicked.y, 1e-4);
    // X is let go before Z goes down so that the key word is Space and Z alone. The click on the
    // centre then halves the zoom back to 1.
    Up('X');
    Down('Z');
    context->MouseDown(ssLeft, 100, 50);
    EXPECT_DOUBLE_EQ(doc.GetZoom(), 1.0);
    // Other buttons do nothing.
    context->MouseDown(ssRight, 10, 10);
    EXPECT_DOUBLE_EQ(doc.GetZoom(), 1.0);
}

// The rows take in the first and last pixel of the window, its middle and two points between. Each
// notch multiplies or divides the zoom by the square root of 2, so six notches in give 8 times,
// and the check is made after each notch because small errors could add up.
TEST_F(StateTest, WheelKeepsThePointUnderThePointer) {
    TVemoDocument& doc = context->Document();
    context->Resize(801, 600);
    const struct {
        int x, y, delta, steps;
    } rows[] = {
        {0, 0, 120, 6}, {800, 599, 120, 9}, {400, 300, -120, 4}, {123, 457, -120, 7}, {700, 20, 120, 3}};
    for (const auto& row : rows) {
        // The rows share one document, so zoom and pan are set back before each.
        doc.SetZoom(1.0);
        doc.SetPan(-300.0, -200.0);
        for (int i = 0; i < row.steps; ++i) {
            const PointF before = context->ToDocument(row.x, row.y);
            const double zoom = doc.GetZoom();
            context->MouseWheel(0, row.delta, row.x, row.y);
            const PointF after = context->ToDocument(row.x, row.y);
            // Within a pixel at the new zoom.
            EXPECT_LT(std::hypot(after.x - before.x, after.y - before.y) * doc.GetZoom(), 1.0);
            EXPECT_NEAR(doc.GetZoom() / zoom, row.delta > 0 ? std::sqrt(2.0) : std::sqrt(0.5), 1e-9);
        }
    }
}

// Once the input pauses after a notch, the window paints one more notch the
// same way ahead, slice by slice, leaving the view as it was. A notch's view
// lies whole pixels from the same notch at the window's centre, so the next
// notch only moves that picture. A press stops the painting ahead.
TEST_F(StateTest, AWheelNotchPaintsTheNextOneAhead) {
    using Step = render::TRenderView::Step;
    TVemoDocument& doc = context->Document();
    // Every redraw exact at once, however busy the machine (no preview first).
    context->SetPreviewBudget(std::chrono::hours(1));
    context->Resize(300, 200);
    context->Idle();
    context->MouseWheel(0, -120, 100, 50);
    EXPECT_TRUE(context->PaintsAhead());
    const int requests = ui.idleRequests;
    // Idle returns false although slices are still to be painted: it asks the window for a later
    // call instead, which is what the growing request count shows.
    EXPECT_FALSE(context->Idle());
    EXPECT_EQ(context->LastRedraw(), Step::All);
    EXPECT_GT(ui.idleRequests, requests) << "asked again, after a pause";
    // Painting ahead works at another zoom than the one shown. The view and the pixel size are
    // kept here and compared exactly afterwards, since even a small drift would move the picture
    // or change outlines built later.
    const TVemoDocumentInfo::ViewState view = doc.GetViewState();
    const float pixel = DrawStyle().GetPixelSize();
    int slices = 0;
    // The limit of 1000 makes the test fail rather than hang if the painting never ends.
    while (context->PaintsAhead() && slices < 1000) {
        EXPECT_FALSE(context->Idle());
        ++slices;
    }
    EXPECT_GE(slices, 2);
    EXPECT_EQ(doc.GetZoom(), view.zoom);
    EXPECT_EQ(doc.GetPanX(), view.panX);
    EXPECT_EQ(doc.GetPanY(), view.panY);
    EXPECT_EQ(DrawStyle().GetPixelSize(), pixel);

    // The pointer is elsewhere than at the first notch, yet the picture painted ahead must still
    // serve: Moved means it was shifted into place and not painted anew.
    context->MouseWheel(0, -120, 217, 31);
    EXPECT_FALSE(context->Idle());
    EXPECT_EQ(context->LastRedraw(), Step::Moved);
    EXPECT_NEAR(doc.GetZoom(), std::sqrt(0.5) * view.zoom, 1e-12);
    context->MouseWheel(0, 120, 50, 120);
    EXPECT_FALSE(context->Idle());
    EXPECT_EQ(context->LastRedraw(), Step::Moved)
        << "back to the scale before, whole pixels from its picture";
    // Compared exactly, not nearly: one notch out and one in must give the very same zoom, or the
    // kept picture would not match its scale.
    EXPECT_EQ(doc.GetZoom(), view.zoom);

    EXPECT_TRUE(context->PaintsAhead());
    context->MouseDown(ssLeft, 5, 5);
    EXPECT_FALSE(context->PaintsAhead());
    context->MouseUp(ssLeft, 5, 5);
}

// The first notch after opening, and after an edit, finds its view painted
// too, either way, wherever the pointer.
TEST_F(StateTest, AfterAnyRedrawANotchEitherWayIsPaintedAhead) {
    using Step = render::TRenderView::Step;
    context->SetPreviewBudget(std::chrono::hours(1));
    context->Resize(300, 200);
    // Runs the painting ahead to its end and returns the number of slices, with the same limit
    // against an endless loop.
    const auto paintAhead = [&] {
        int slices = 0;
        while (context->PaintsAhead() && slices < 1000) {
            context->Idle();
            ++slices;
        }
        return slices;
    };
    context->Idle();
    EXPECT_EQ(context->LastRedraw(), Step::All);
    EXPECT_TRUE(context->PaintsAhead());
    EXPECT_GE(paintAhead(), 4) << "both pictures, each listed and then painted";
    context->MouseWheel(0, 120, 70, 150);
    context->Idle();
    EXPECT_EQ(context->LastRedraw(), Step::Moved) << "in";
    context->MouseWheel(0, -120, 240, 20);
    context->Idle();
    EXPECT_EQ(context->LastRedraw(), Step::Moved) << "and back elsewhere";
    // The two notches may have used up or replaced what was painted before, so the painting is
    // finished again before the notch out is tried from here.
    paintAhead();
    context->MouseWheel(0, -120, 30, 30);
    context->Idle();
    EXPECT_EQ(context->LastRedraw(), Step::Moved) << "out";

    // An edit forgets every picture; once it is shown, the notches are painted again.
    context->PressTool("rect");
    context->MouseDown(ssLeft, 100, 80);
    context->MouseMove(ssLeft, 160, 120);
    context->MouseUp(ssLeft, 160, 120);
    context->Idle();
    // Which kind of redraw follows the new rectangle is left open; it just may not be Moved, since
    // the kept pictures show the drawing without it.
    ASSERT_NE(context->LastRedraw(), Step::Moved);
    EXPECT_TRUE(context->PaintsAhead());
    paintAhead();
    context->MouseWheel(0, -120, 200, 60);
    context->Idle();
    EXPECT_EQ(context->LastRedraw(), Step::Moved) << "out after the edit";
}

// A 4K window keeps one earlier picture: a second painted ahead would push
// out the first, so only the notch in is painted.
TEST_F(StateTest, WhereOnePictureFitsOnlyOneNotchIsPaintedAhead) {
    context->SetPreviewBudget(std::chrono::hours(1));
    context->Resize(3840, 2160);
    context->Idle();
    for (int slices = 0; context->PaintsAhead() && slices < 1000; ++slices) context->Idle();
    context->MouseWheel(0, 120, 1000, 1500);
    context->Idle();
    EXPECT_EQ(context->LastRedraw(), render::TRenderView::Step::Moved);
}

// The pointer is far from the centre, so a pan worked out for a zoom that was then refused would
// show up here as a shifted view.
TEST_F(StateTest, WheelAtTheZoomLimitNeitherZoomsNorPans) {
    TVemoDocument& doc = context->Document();
    doc.SetZoom(TVemoDocumentInfo::kMaxZoom);
    doc.SetPan(-10.0, -20.0);
    context->MouseWheel(0, 120, 3, 7);
    EXPECT_DOUBLE_EQ(doc.GetZoom(), TVemoDocumentInfo::kMaxZoom);
    EXPECT_DOUBLE_EQ(doc.GetPanX(), -10.0);
    EXPECT_DOUBLE_EQ(doc.GetPanY(), -20.0);
}

TEST_F(StateTest, ZoomButtonsWorkInEveryTool) {
    for (const char* tool : kTools) {
        SCOPED_TRACE(tool);
        // Each pass ends at 0.5, so without this the next tool would start from there. The buttons
        // go by factors of 2, from 1 to 2, back to 1 and on to 0.5, where a wheel notch goes by
        // the square root of 2.
        context->Document().SetZoom(1.0);
        context->PressTool(tool);
        context->PressTool("scaleup");
        EXPECT_DOUBLE_EQ(context->Document().GetZoom(), 2.0);
        context->PressTool("scaledown");
        context->PressTool("scaledown");
        EXPECT_DOUBLE_EQ(context->Document().GetZoom(), 0.5);
    }
}

// The width allows a zoom of 200 / 400 = 0.5 and the height 100 / 100 = 1. The smaller one is
// taken, times 0.9, which gives 0.45. The area runs from (100, -50) over 400 by 100, so its
// middle, (300, 0), must land on the window's centre.
TEST_F(StateTest, WholeAreaFillsTheWindow) {
    TVemoDocument& doc = context->Document();
    doc.SetAreaOrigin(100.0, -50.0);
    doc.SetAreaSize(400.0, 100.0);
    context->ShowWholeArea();
    // 200 x 100 pixels: the width decides, with a margin.
    EXPECT_DOUBLE_EQ(doc.GetZoom(), 0.9 * 200.0 / 400.0);
    const PointF centre = context->ToDocument(100, 50);
    EXPECT_NEAR(centre.x, 300.0, 1e-3);
    EXPECT_NEAR(centre.y, 0.0, 1e-3);
}

}  // namespace
