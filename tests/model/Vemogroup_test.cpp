/*
 * Checks how groups and parts treat their children: selecting, painting, removing, cloning,
 * measuring and merging outlines. A group acts as one object, while a part passes a click or a
 * selection on to the single children, and many tests set the two against each other. Children are
 * owned by their container through unique_ptr, so the tests keep raw pointers from AddChild and
 * may use them only while the child lives. Painting is observed through a recording graphics,
 * handle queries through scripted children, and merged outlines through the bounds, area and
 * winding of their figures.
 */
#include "model/Vemogroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/Vemographics.h"
#include "model/Vemolayer.h"
#include "model/Vemopart.h"
#include "model/Vemopath.h"
#include "model/Vemorectangle.h"

namespace {

TVemoLayerPtr MakeLayer(const std::string& name, int index) {
    auto layer = std::make_shared<TVemoLayer>(0xFF00A000u, name);
    // Painting and merging pick a layer by its index. No layer list hands one out here, so it is
    // set by hand.
    layer->SetIndex(index);
    return layer;
}

// A filled rectangle from corner a to corner b, not selected.
std::unique_ptr<TVemoRect> FilledRect(const TVemoLayerPtr& layer, PointF a, PointF b, bool cutOut = false) {
    auto rect = std::make_unique<TVemoRect>();
    rect->SetLayer(layer);
    // The outline of width 1 adds half a unit on each side: corners 0 and 10 give bounds from -0.5
    // to 10.5. Many expected values below rest on this.
    rect->SetSurface(TVemoSurface(1.0f, true, cutOut));
    rect->SetCorners(a, b);
    rect->Deselect();
    return rect;
}

// A round pad: a two-node path of zero length stroked with a round cap.
std::unique_ptr<TVemoPath> RoundPad(const TVemoLayerPtr& layer, PointF centre, float diameter) {
    auto pad = std::make_unique<TVemoPath>();
    // Six equal points make the two nodes, three points to each. EXPECT is used because ASSERT
    // can't be used in a function that returns a value.
    EXPECT_TRUE(pad->SetData(std::vector<PointF>(6, centre), std::vector<unsigned char>(6, 0), false));
    pad->SetLayer(layer);
    pad->SetSurface(TVemoSurface(diameter, false, false));
    return pad;
}

RectF BoundsOf(const TVemoObject& object) {
    RectF b;
    object.GetBounds(b);
    return b;
}

// Records the bounds of every filled path, in painting order.
class TRecordingGraphics : public TVemoGraphics {
public:
    // The bounds are enough to tell which object was painted, as the tests place their objects
    // apart. Strokes are only counted, and the remaining calls are ignored.
    void FillPath(const GraphicsPath& path, Argb) override { fills.push_back(path.GetBounds()); }
    void StrokePath(const GraphicsPath&, const Pen&) override { ++strokes; }
    void FillRect(RectF, Argb) override {}
    void StrokeRect(RectF, const Pen&) override {}
    void FillEllipse(RectF, Argb) override {}
    void StrokeEllipse(RectF, const Pen&) override {}
    void DrawLine(PointF, PointF, const Pen&) override {}

    std::vector<RectF> fills;
    int strokes = 0;
};

// Answers the handle queries as scripted and records which were asked.
class TScriptedObject : public TVemoGroup {
public:
    // Derives from the group so that it can be added as a child without a layer or a shape; the
    // base class keeps the editing flag, and the two answers are fixed whatever the point.
    TScriptedObject(bool editing, int hitHandle, int pick) : hitHandle_(hitHandle), pick_(pick) {
        if (editing) SetFlags(FlagEditingPoints);
    }
    int HitHandle(PointF, float) const override { return hitHandle_; }
    int PickHandle(PointF, float) override {
        // Counted to show whether the container asked this child at all.
        ++picks;
        return pick_;
    }
    int picks = 0;

private:
    int hitHandle_;
    int pick_;
};

// The root is a part, so clicks on it go through to its children and it outlives its last child.
struct TGroupFixture : testing::Test {
    TVemoLayerPtr copper = MakeLayer("copper", 0);
    TVemoPart root;
};

using TVemoGroupTest = TGroupFixture;

TEST_F(TVemoGroupTest, HitOnAnUnlockedMemberSelectsTheWholeGroup) {
    struct Row {
        const char* name;
        PointF click;
        bool selects;
    };
    // The free member covers x from 40 to 50 and the locked one 0 to 10; x = 25 falls in the gap
    // between them.
    const Row rows[] = {
        {"unlocked member", {45, 5}, true},
        {"locked member only", {5, 5}, false},
        {"outside", {25, 5}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TVemoGroup group;
        TVemoObject* locked = group.AddChild(FilledRect(copper, {0, 0}, {10, 10}));
        locked->SetFlags(TVemoObject::FlagLocked);
        TVemoObject* free = group.AddChild(FilledRect(copper, {40, 0}, {50, 10}));

        EXPECT_EQ(group.SelectAt(row.click), row.selects);
        EXPECT_EQ(group.IsSelected(), row.selects);
        // A locked member can't be the one that is hit, but it joins in when another member
        // selects the group.
        EXPECT_EQ(locked->IsSelected(), row.selects);
        EXPECT_EQ(free->IsSelected(), row.selects);

        group.Deselect();
        // A rectangle of 2 by 2 around the click must give the same answer as the click. The
        // deselect before it keeps the first result from showing through.
        const bool inRect = group.SelectInRect(RectF(row.click.x - 1, row.click.y - 1, 2, 2), nullptr);
        EXPECT_EQ(inRect, row.selects);
        EXPECT_EQ(locked->IsSelected(), row.selects);
    }
}

// The walk for selection feedback is skipped while no object anywhere is
// selected or edited, so whatever makes one so, or stops it, must be counted.
TEST_F(TVemoGroupTest, FeedbackIsDrawnExactlyWhileAnObjectShowsIt) {
    auto group = std::make_unique<TVemoGroup>();
    TVemoObject* inner = group->AddChild(FilledRect(copper, {0, 0}, {10, 10}));
    root.AddChild(std::move(group));
    TVemoObject* loose = root.AddChild(FilledRect(copper, {20, 0}, {30, 10}));
    // Each call paints into a fresh recorder, so the count is that of one walk and not a running
    // sum.
    const auto drawn = [&] {
        TRecordingGraphics graphics;
        root.DrawDecorations(&graphics);
        return graphics.strokes;
    };
    // The count behind this is shared by all objects of the process, so one left selected
    // elsewhere would upset the checks that follow.
    ASSERT_FALSE(TVemoObject::AnyShowsFeedback()) << "something left selected";
    EXPECT_EQ(drawn(), 0);

    root.SelectAt({5, 5});  // through the group
    EXPECT_TRUE(inner->IsSelected());
    EXPECT_EQ(drawn(), 1);
    {
        // The source is selected but the copy is not, so destroying the copy must not take
        // anything off the count.
        const std::unique_ptr<TVemoObject> copy(inner->Clone());
        EXPECT_FALSE(copy->IsSelected());
    }
    EXPECT_EQ(drawn(), 1) << "a copy made and destroyed";
    root.Deselect();
    EXPECT_FALSE(TVemoObject::AnyShowsFeedback());

    loose->SetFlags(TVemoObject::FlagEditingPoints | TVemoObject::FlagSelected);
    // Sets a flag that is already set. Counting it again would leave the count above zero after
    // the flags are gone.
    loose->SetFlags(TVemoObject::FlagSelected);
    EXPECT_GT(drawn(), 0);
    loose->ClearFlags(TVemoObject::FlagSelected);
    EXPECT_GT(drawn(), 0) << "points still edited";
    // Takes over the flags of an object that shows nothing, so feedback ends here without a call
    // to ClearFlags.
    loose->AssignBase(*inner);
    EXPECT_FALSE(TVemoObject::AnyShowsFeedback()) << "flags taken over";

    inner->Select();
    // The group loses its only child and goes too. The pointer to the child is dangling from here
    // on.
    inner->RemoveFromParent();  // destroyed while selected
    EXPECT_FALSE(TVemoObject::AnyShowsFeedback());
    EXPECT_EQ(drawn(), 0);
}

TEST_F(TVemoGroupTest, PartSelectsThroughToEachHitChild) {
    TVemoObject* a = root.AddChild(FilledRect(copper, {0, 0}, {20, 20}));
    TVemoObject* b = root.AddChild(FilledRect(copper, {10, 10}, {30, 30}));
    TVemoObject* locked = root.AddChild(FilledRect(copper, {0, 0}, {30, 30}));
    locked->SetFlags(TVemoObject::FlagLocked);

    // The point lies in all three rectangles; both free ones are selected, not just the topmost.
    EXPECT_TRUE(root.SelectAt({15, 15}));  // the common area
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(locked->IsSelected());
    EXPECT_FALSE(root.IsSelected()) << "a part is never selected itself";

    root.Deselect();
    EXPECT_TRUE(root.SelectAt({5, 5}));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());

    root.Deselect();
    // Selecting a part skips its locked children, unlike a group, which selects them along with
    // the others.
    root.Select();
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());
    EXPECT_FALSE(locked->IsSelected());
    EXPECT_FALSE(root.IsSelected());
}

TEST_F(TVemoGroupTest, CutOutChildrenArePaintedLast) {
    // A ordinary, B cut-out, C ordinary: painted C, A, B.
    TVemoGroup group;
    group.AddChild(FilledRect(copper, {0, 0}, {10, 10}));
    group.AddChild(FilledRect(copper, {20, 0}, {30, 10}, true));
    group.AddChild(FilledRect(copper, {40, 0}, {50, 10}));
    // Ordinary children are painted from the last to the first, which gives 40 and then 0; the
    // cut-out at 20 follows, so that it cuts into what is already there.
    const float expectedLeft[] = {40, 0, 20};

    auto paintOrder = [&](const TVemoObject& container) {
        TRecordingGraphics g;
        container.DrawFill(&g, copper->GetIndex());
        std::vector<float> lefts;
        // The centre less half the width of 10 gives back the left corner, whether or not the
        // bounds include the outline: 45 - 5 = 40.
        for (const RectF& r : g.fills) lefts.push_back(std::round(r.x + r.width / 2) - 5);
        return lefts;
    };
    EXPECT_EQ(paintOrder(group), std::vector<float>(std::begin(expectedLeft), std::end(expectedLeft)));

    const std::unique_ptr<TVemoGroup> copy = CloneOf(group);
    EXPECT_EQ(paintOrder(*copy), paintOrder(group)) << "a copy paints in the same order";
    // Working the order out again from the children must give what adding them one by one gave.
    group.Rebuild();
    EXPECT_EQ(paintOrder(group), std::vector<float>(std::begin(expectedLeft), std::end(expectedLeft)));

    group.ClearFlags(TVemoObject::FlagVisible);
    EXPECT_TRUE(paintOrder(group).empty()) << "a hidden group paints nothing";
}

TEST_F(TVemoGroupTest, EmptiedGroupsRemoveThemselvesUpToThePart) {
    TVemoObject* keep = root.AddChild(FilledRect(copper, {100, 100}, {110, 110}));
    auto outer = std::make_unique<TVemoGroup>();
    auto inner = std::make_unique<TVemoGroup>();
    TVemoObject* last = inner->AddChild(FilledRect(copper, {0, 0}, {10, 10}));
    outer->AddChild(std::move(inner));
    root.AddChild(std::move(outer));
    ASSERT_EQ(root.GetChildCount(), 2);

    // The inner group empties, removes itself from the outer one, which empties
    // in turn: every step runs after its caller's object is gone.
    last->RemoveFromParent();
    ASSERT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(root.GetChild(0), keep);
    // The draw order refers to the children, so an entry left behind would point to a destroyed
    // object.
    EXPECT_EQ(root.GetDrawOrder().size(), 1u);

    // A part keeps existing when its last child goes.
    keep->RemoveFromParent();
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_TRUE(root.GetDrawOrder().empty());
    EXPECT_EQ(BoundsOf(root), RectF());
}

TEST_F(TVemoGroupTest, RemovingOneOfSeveralChildrenKeepsTheGroup) {
    auto group = std::make_unique<TVemoGroup>();
    TVemoObject* a = group->AddChild(FilledRect(copper, {0, 0}, {10, 10}));
    group->AddChild(FilledRect(copper, {20, 0}, {30, 10}));
    TVemoGroup* g = static_cast<TVemoGroup*>(root.AddChild(std::move(group)));

    // One of two children remains, so the group does not remove itself and g stays valid.
    g->RemoveChild(a);
    ASSERT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(g->GetChildCount(), 1);
    EXPECT_EQ(g->GetDrawOrder().size(), 1u);

    TVemoRect stranger;
    g->RemoveChild(&stranger);  // not a child: nothing happens
    EXPECT_EQ(g->GetChildCount(), 1);
}

TEST_F(TVemoGroupTest, ReleaseChildHandsItBackAlive) {
    auto group = std::make_unique<TVemoGroup>();
    TVemoObject* a = group->AddChild(FilledRect(copper, {0, 0}, {10, 10}));
    TVemoGroup* g = static_cast<TVemoGroup*>(root.AddChild(std::move(group)));

    // Ownership passes to the caller. Unlike a removal, this leaves the emptied group in its
    // parent, so g can still be used below.
    std::unique_ptr<TVemoObject> taken = g->ReleaseChild(a);
    ASSERT_EQ(taken.get(), a);
    EXPECT_EQ(taken->GetParent(), nullptr);
    EXPECT_EQ(g->GetChildCount(), 0);
    EXPECT_TRUE(g->GetDrawOrder().empty());
    EXPECT_EQ(root.GetChildCount(), 1) << "an emptied group stays until the caller removes it";
    // No longer a child, so the second release finds nothing and returns null.
    EXPECT_EQ(g->ReleaseChild(a), nullptr);

    root.AddChild(std::move(taken));
    EXPECT_EQ(a->GetParent(), &root);
}

TEST_F(TVemoGroupTest, CloneIsDeepAndFresh) {
    TVemoGroup group;
    group.SetName("pad set");
    group.AddChild(FilledRect(copper, {0, 0}, {10, 10}));
    auto inner = std::make_unique<TVemoGroup>();
    inner->AddChild(FilledRect(copper, {20, 0}, {30, 10}));
    group.AddChild(std::move(inner));
    // Selection and lock are set on the source on purpose: the copy must start with the visible
    // flag alone.
    group.Select();
    group.SetFlags(TVemoObject::FlagLocked);

    const std::unique_ptr<TVemoGroup> copy = CloneOf(group);
    EXPECT_EQ(copy->GetName(), "pad set");
    EXPECT_EQ(copy->GetFlags(), TVemoObject::FlagVisible);
    ASSERT_EQ(copy->GetChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy->GetChild(i), group.GetChild(i));
        EXPECT_EQ(copy->GetChild(i)->GetParent(), copy.get());
        // Equal tags show that each child was copied as its own type.
        EXPECT_EQ(copy->GetChild(i)->GetTag(), group.GetChild(i)->GetTag());
    }
    EXPECT_EQ(static_cast<TVemoGroup*>(copy->GetChild(1))->GetChildCount(), 1);
    // Cloned through the base type, a part must still come out as a part and not as a plain group.
    EXPECT_EQ(CloneOf(root)->GetTag(), "PART");
}

TEST_F(TVemoGroupTest, BoundsCountSelectedMembersOfGroupsAndAllChildrenOfParts) {
    auto group = std::make_unique<TVemoGroup>();
    TVemoObject* a = group->AddChild(FilledRect(copper, {0, 0}, {10, 10}));
    group->AddChild(FilledRect(copper, {90, 90}, {100, 100}));
    TVemoGroup* g = static_cast<TVemoGroup*>(root.AddChild(std::move(group)));
    root.AddChild(FilledRect(copper, {200, 50}, {210, 60}));

    EXPECT_EQ(BoundsOf(*g), RectF()) << "nothing selected";
    a->Select();
    // With one member selected the group measures that member only; the one at 90 to 100 does not
    // count yet.
    EXPECT_EQ(BoundsOf(*g), BoundsOf(*a));
    g->Select();
    const RectF all = BoundsOf(*g);
    EXPECT_FLOAT_EQ(all.Left(), -0.5f);
    EXPECT_FLOAT_EQ(all.Bottom(), 100.5f);

    // The part measures every child: here the group counts with its selected members.
    const RectF whole = BoundsOf(root);
    // The left edge and the bottom come from the group, the right edge from the loose rectangle:
    // 210 + 0.5.
    EXPECT_FLOAT_EQ(whole.Left(), -0.5f);
    EXPECT_FLOAT_EQ(whole.Right(), 210.5f);
    EXPECT_FLOAT_EQ(whole.Bottom(), 100.5f);

    root.ClearFlags(TVemoObject::FlagVisible);
    EXPECT_EQ(BoundsOf(root), RectF());
}

TEST_F(TVemoGroupTest, PickHandlePrefersAnEditedChildThenTheFirstHit) {
    struct Row {
        const char* name;
        // Three children: editing flag, HitHandle answer, PickHandle answer.
        bool editing[3];
        int hit[3];
        int pick[3];
        int expected;
        int pickedChild;  // the child whose PickHandle gave the answer, -1 none
    };
    // In the first row child 1 is edited and answers 2, which ends the search although child 0
    // would be hit. In the second the edited child answers 1, its outline only, so child 1, the
    // first with a hit, is asked and gives 7. In the third the edited answers are 1 and then 0,
    // and the last one stands. In the last row no child reports a hit, so the scripted 3 is not
    // used.
    const Row rows[] = {
        {"edited child on a handle wins at once", {false, true, true}, {1, 0, 0}, {9, 2, 4}, 2, 1},
        {"edited child on its outline only yields to a hit child",
         {true, false, false},
         {0, 1, 2},
         {1, 7, 8},
         7,
         1},
        {"no hit: the last edited answer", {true, true, false}, {0, 0, 0}, {1, 0, 5}, 0, -1},
        {"nothing at all", {false, false, false}, {0, 0, 0}, {3, 3, 3}, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TVemoGroup group;
        std::vector<TScriptedObject*> kids;
        kids.reserve(3);
        for (int i = 0; i < 3; ++i)
            kids.push_back(static_cast<TScriptedObject*>(
                group.AddChild(std::make_unique<TScriptedObject>(row.editing[i], row.hit[i], row.pick[i]))));
        EXPECT_EQ(group.PickHandle({0, 0}, 3), row.expected);
        if (row.pickedChild >= 0) {
            EXPECT_GT(kids[std::size_t(row.pickedChild)]->picks, 0);
        }
    }

    // Locked children are never asked.
    TVemoGroup group;
    // Edited and on a handle, this child would win at once if it were not locked.
    auto* locked =
        static_cast<TScriptedObject*>(group.AddChild(std::make_unique<TScriptedObject>(true, 2, 2)));
    locked->SetFlags(TVemoObject::FlagLocked);
    EXPECT_EQ(group.PickHandle({0, 0}, 3), 0);
    EXPECT_EQ(locked->picks, 0);
}

TEST_F(TVemoGroupTest, WholeMovesIncludeLockedChildren) {
    TVemoObject* locked = root.AddChild(FilledRect(copper, {0, 0}, {10, 10}));
    locked->SetFlags(TVemoObject::FlagLocked);
    // The lock keeps a child from being selected by itself, but a move of the whole part takes it
    // along: -0.5 + 100 = 99.5.
    root.Translate(100, 0);
    EXPECT_FLOAT_EQ(BoundsOf(*locked).Left(), 99.5f);
}

// --- merged outlines -------------------------------------------------------

// The figures of a path, each as its bounds.
std::vector<RectF> FigureBounds(const GraphicsPath& path) {
    std::vector<RectF> out;
    // Curves are flattened to within 0.25, so the bounds of round shapes are approximate and need
    // a wider tolerance than those of straight edges.
    for (const auto& poly : path.FlattenedPolygons(0.25f)) {
        GraphicsPath one;
        one.AddPolygon(poly.data(), poly.size());
        out.push_back(one.GetBounds());
    }
    return out;
}

TEST_F(TVemoGroupTest, MergedOutlineKeepsTheOrderOfEachAreasFirstObject) {
    const TVemoLayerPtr other = MakeLayer("other", 1);
    root.AddChild(FilledRect(copper, {0, 0}, {20, 20}));     // first
    root.AddChild(FilledRect(copper, {100, 0}, {120, 20}));  // second, apart
    root.AddChild(FilledRect(copper, {10, 10}, {40, 30}));   // third, overlaps the first
    root.AddChild(FilledRect(other, {15, 0}, {110, 20}));    // bridges them, on another layer
    auto hidden = FilledRect(copper, {20, 0}, {100, 20});    // would bridge them too, but hidden
    hidden->ClearFlags(TVemoObject::FlagVisible);
    root.AddChild(std::move(hidden));

    GraphicsPath merged;
    root.AddMergedOutline(merged, copper->GetIndex());
    const std::vector<RectF> figures = FigureBounds(merged);
    // The first and third rectangles join into one figure from -0.5 to 40.5. It comes before the
    // one at 100, although the third was added after that one, because its first object is older.
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_NEAR(figures[0].Left(), -0.5f, 0.01f);
    EXPECT_NEAR(figures[0].Right(), 40.5f, 0.01f);
    EXPECT_NEAR(figures[0].Bottom(), 30.5f, 0.01f);
    EXPECT_NEAR(figures[1].Left(), 99.5f, 0.01f);
    EXPECT_NEAR(figures[1].Right(), 120.5f, 0.01f);
    EXPECT_EQ(merged.GetFillMode(), geom::FillMode::Winding);

    GraphicsPath none;
    // No object lies on layer 7, so the path stays empty.
    root.AddMergedOutline(none, 7);
    EXPECT_TRUE(none.IsEmpty());
    root.ClearFlags(TVemoObject::FlagVisible);
    root.AddMergedOutline(none, copper->GetIndex());
    EXPECT_TRUE(none.IsEmpty()) << "a hidden part adds nothing";
}

TEST_F(TVemoGroupTest, MergedOutlineReachesIntoGroupsAndJoinsTouchingOutlines) {
    // Two pads that touch exactly and one inside a group that overlaps the second.
    root.AddChild(FilledRect(copper, {0, 0}, {9, 9}));    // outline -0.5 ... 9.5
    root.AddChild(FilledRect(copper, {10, 0}, {19, 9}));  // outline 9.5 ... 19.5: touches
    auto group = std::make_unique<TVemoGroup>();
    // The pad reaches from 18 to 32 and so overlaps the second rectangle, which ends at 19.5. This
    // chain gives a first figure that ends at 32.
    group->AddChild(RoundPad(copper, {25, 5}, 14));
    root.AddChild(std::move(group));
    root.AddChild(RoundPad(copper, {200, 200}, 10));

    GraphicsPath merged;
    root.AddMergedOutline(merged, copper->GetIndex());
    const std::vector<RectF> figures = FigureBounds(merged);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_NEAR(figures[0].Right(), 32.0f, 0.3f);
    // The lone pad is centred at 200 with a diameter of 10, so its left edge is at 195.
    EXPECT_NEAR(figures[1].Left(), 195.0f, 0.3f);
}

TEST_F(TVemoGroupTest, MergedOutlineAddedToFiguresMergesWithThem) {
    root.AddChild(FilledRect(copper, {0, 0}, {20, 20}));
    root.AddChild(FilledRect(copper, {100, 0}, {120, 20}));
    GraphicsPath path;
    // The bridge covers x from 10 to 110 and y from 5 to 10, and reaches into both rectangles.
    const RectF bridge(10, 5, 100, 5);
    path.AddRectangle(bridge);
    root.AddMergedOutline(path, copper->GetIndex());
    ASSERT_EQ(path.FigureCount(), 1u) << "the figures already there join the areas they meet";
    // Each rectangle measures 21 by 21 with its outline. The bridge adds only the gap from 20.5 to
    // 99.5, 79 by 5, for a total of 1277.
    EXPECT_NEAR(geom::AreaOf(path), 21.0 * 21 * 2 + 79.0 * 5, 1.0);  // corners are rounded
}

// Sum of the signed areas of the figures: equals the area of their union only
// when no two figures overlap.
double SignedFigureSum(const GraphicsPath& path) {
    double sum = 0;
    for (const auto& poly : path.FlattenedPolygons(0.25f)) {
        double twice = 0;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const PointF a = poly[i], b = poly[(i + 1) % poly.size()];
            // The shoelace sum gives twice the area, with a sign that depends on the direction; a
            // hole running against its outer figure is therefore subtracted.
            twice += double(a.x) * b.y - double(b.x) * a.y;
        }
        sum += twice / 2;
    }
    return sum;
}

// Non-zero winding number of p over the figures (all straight-edged here).
bool WindingContains(const std::vector<std::vector<PointF>>& polys, PointF p) {
    int winding = 0;
    for (const auto& poly : polys) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const PointF a = poly[i], b = poly[(i + 1) % poly.size()];
            // The cross product tells on which side of the edge the point lies. It is worked out
            // in double, because the float coordinates would lose too much near an edge.
            const double side =
                (double(b.x) - a.x) * (double(p.y) - a.y) - (double(p.x) - a.x) * (double(b.y) - a.y);
            // Each edge includes one end and leaves out the other, so a vertex at exactly the
            // height of p counts once and not twice. Horizontal edges meet neither condition.
            if (a.y <= p.y && b.y > p.y && side > 0) ++winding;
            if (a.y > p.y && b.y <= p.y && side < 0) --winding;
        }
    }
    return winding != 0;
}

TEST_F(TVemoGroupTest, MergedOutlineOfRandomPadsIsTheirWindingOutline) {
    // The fixed seed repeats the same pads and samples on each run, so a failure can be followed
    // up.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> pos(0.0f, 400.0f);
    std::uniform_real_distribution<float> size(6.0f, 30.0f);
    GraphicsPath all(geom::FillMode::Winding);
    for (int i = 0; i < 200; ++i) {
        const PointF c{pos(rng), pos(rng)};
        const float d = size(rng);
        // One object in three is a rectangle, d wide and two thirds of d high; the others are
        // round.
        if (i % 3 == 0)
            root.AddChild(FilledRect(copper, {c.x - d / 2, c.y - d / 3}, {c.x + d / 2, c.y + d / 3}));
        else
            root.AddChild(RoundPad(copper, c, d));
        GraphicsPath one;
        // One child is added per turn, so child i is the one just made. Its outline also goes into
        // the reference path.
        root.GetChild(i)->AddOutline(one, copper->GetIndex());
        all.AddPath(one);
    }
    // The reference merges the collected outlines in one go, while the part may work area by area;
    // both must describe the same shape.
    all.WindingOutline(0.25f);

    GraphicsPath merged;
    root.AddMergedOutline(merged, copper->GetIndex());

    const double area = geom::AreaOf(all);
    EXPECT_NEAR(geom::AreaOf(merged), area, area * 1e-5);
    // Disjoint figures: overlapping areas left unmerged would count twice here.
    EXPECT_NEAR(std::fabs(SignedFigureSum(merged)), area, area * 1e-4);
    EXPECT_EQ(merged.FigureCount(), all.FigureCount());

    const auto mergedPolys = merged.FlattenedPolygons(0.25f);
    const auto allPolys = all.FlattenedPolygons(0.25f);
    // Pads reach at most 15.5 beyond the square of centres, so the range from -20 to 420 also
    // tests points outside them.
    std::uniform_real_distribution<float> sample(-20.0f, 420.0f);
    int mismatches = 0, inside = 0;
    for (int i = 0; i < 3000; ++i) {
        const PointF p{sample(rng), sample(rng)};
        const bool in = WindingContains(allPolys, p);
        inside += in;
        // Both shapes are asked at the same point, which finds a misplaced figure that equal areas
        // and counts would hide.
        if (WindingContains(mergedPolys, p) != in) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    // Guards the check itself: samples that all fell outside would agree without proving anything.
    // 150 is a twentieth of the 3000 points.
    EXPECT_GT(inside, 150) << "the samples must reach into the pads";
}

}  // namespace
