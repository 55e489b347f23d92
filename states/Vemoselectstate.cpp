/*
 * Selects whole objects and edits them: dragging, clipboard, grouping, turning, mirroring and
 * copying. The selection flags on the objects are what counts; the selection list is gathered from
 * them after each pick, and the commands work on that list. The candidates list remembers what a
 * pick found, so that repeated right clicks can step through it. Both hold plain pointers shared
 * by the four states, so they are emptied before objects are removed or the history is stepped.
 * Commands open an edit step before their change; drags and arrow moves record theirs at the
 * release.
 */
#include "states/Vemoselectstate.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "archive/Vemoobjectio.h"
#include "model/Vemodocument.h"
#include "model/Vemogroup.h"
#include "model/Vemopart.h"
#include "model/Vemopath.h"
#include "states/Vemoeditstep.h"
#include "states/Vemoeventcontext.h"
#include "states/Vemostatebank.h"

namespace {

constexpr int kOne = 49;  // '1'
// Ctrl+1 places copies of a path this far to either side (2 mm).
constexpr double kOffsetCopyDistance = 20.0;

// Relies on Left and Down being the lowest and highest of four consecutive codes.
bool IsArrow(int key) {
    return key >= vk::Left && key <= vk::Down;
}

}  // namespace

// Writes the objects one after the other, in list order and without a count. Paste therefore reads
// until the archive ends or an object cannot be read.
std::string WriteClipboardObjects(const std::vector<TVemoObject*>& objects) {
    std::string bytes;
    TVemo_oarchive out(bytes);
    for (const TVemoObject* object : objects) WriteObject(out, *object);
    return bytes;
}

// ---- what the four states share

TVemoSelectStateIF::TVemoSelectStateIF(TVemoEventContext& context)
    : TVemoEventState(context),
      selection_(context.Session().select.selection),
      candidates_(context.Session().select.candidates),
      moved_(context.Session().select.moved),
      keyMoved_(context.Session().select.keyMoved) {}

// Flags on the objects and the shared lists are cleared together; otherwise objects could look
// selected in the next tool, or the lists could name objects that are not.
TVemoEventState* TVemoSelectStateIF::Leave() {
    context_->RootObject().Deselect();
    context_->InvalidateOverlay();
    context_->StylePanel().ClearStyles();
    context_->HideRubberBand();
    ClearSelection();
    moved_ = false;
    keyMoved_ = false;
    return nullptr;
}

// Rebuilds the list from the flags, so it must follow each change of selection. Accept gathers
// groups as whole objects, which UnGroup relies on; ReversePoints uses AcceptDeep instead.
void TVemoSelectStateIF::RefillSelection() {
    selection_.Clear();
    context_->RootObject().Accept(selection_);
}

void TVemoSelectStateIF::ClearSelection() {
    selection_.Clear();
    candidates_.clear();
}

bool TVemoSelectStateIF::SnapOn() const {
    return Document().TestViewFlags(TVemoDocumentInfo::ViewSnapToGrid);
}

PointF TVemoSelectStateIF::Snapped(PointF p) const {
    if (SnapOn()) Document().Snap(p);
    return p;
}

// ---- the tool

TVemoEventState* TVemoSelectState::MouseDown(TShiftState shift, PointF point) {
    TVemoEventState* next = this;
    if (shift & ssLeft)
        next = LeftPick(shift, point);
    else if (shift & ssRight)
        next = RightPick(point);
    else
        return this;
    context_->InvalidateOverlay();
    return next;
}

// Without Shift, a press on an unselected object replaces the selection; with Shift it adds to it.
// A press on nothing clears the selection even with Shift and waits for a rubber band.
TVemoEventState* TVemoSelectState::LeftPick(TShiftState shift, PointF point) {
    TVemoPart& root = context_->RootObject();
    anchor_ = Snapped(point);
    context_->SetOrigin(point);
    if (!root.HitPoint(point)) {
        root.Deselect();
        // The empty-space state measures from anchor_, so it gets the raw point here instead of
        // the snapped one.
        anchor_ = point;
        ClearSelection();
        return StateBank().Get<TVemoSelectNullState>(this);
    }
    // A press on a selected object keeps the selection, so the drag moves all of it.
    if (!root.HitSelected(point)) {
        if (!(shift & ssShift)) root.Deselect();
        root.SelectAt(point);
    }
    RefillSelection();
    // A right click on the same spot can then step through what this press selected.
    candidates_ = Selection();
    return this;
}

// Repeated right clicks reach objects that lie under others. With A, B and C under the pointer,
// the first click picks A, the next ones B and C, and then A again.
TVemoEventState* TVemoSelectState::RightPick(PointF point) {
    TVemoPart& root = context_->RootObject();
    anchor_ = Snapped(point);
    context_->SetOrigin(point);
    if (!root.HitPoint(point)) {
        root.Deselect();
        anchor_ = point;
        ClearSelection();
        return StateBank().Get<TVemoSelectNullState>(this);
    }
    if (!root.HitSelected(point)) {
        // Everything under the pointer becomes a candidate; the first is picked.
        root.Deselect();
        root.SelectAt(point);
        RefillSelection();
        candidates_ = Selection();
        // SelectAt flagged all the candidates; starting at 1 leaves just the first one selected.
        for (std::size_t i = 1; i < candidates_.size(); ++i) candidates_[i]->Deselect();
    } else if (!candidates_.empty()) {
        // The same spot again: the next candidate after the last picked one.
        std::size_t last = 0;
        // Finds the last selected candidate. If a left press selected all three of them, last is
        // 2, so the step below wraps to 0 and narrows the selection to the first.
        for (std::size_t i = 0; i < candidates_.size(); ++i)
            if (candidates_[i]->IsSelected()) last = i;
        for (TVemoObject* c : candidates_) c->Deselect();
        // With three candidates, last = 1 gives 2, and last = 2 gives 3, which is out of range and
        // becomes 0.
        candidates_[last + 1 < candidates_.size() ? last + 1 : 0]->Select();
    }
    // The commands act on what is seen selected, never on the other candidates.
    RefillSelection();
    return this;
}

// Moves the selection by the distance from anchor_ and then advances anchor_, so each event adds
// just the part not yet applied.
TVemoEventState* TVemoSelectState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) {
        context_->ShowPosition(Snapped(point));
        return this;
    }
    PointF d(point.x - anchor_.x, point.y - anchor_.y);
    if (SnapOn()) {
        // Whole grid steps only, so the objects stay on the grid they were on.
        const double pitch = Document().GetGrid();
        // Rounds to the nearest pitch, with halves going up. At a pitch of 10, a drag of 5 gives
        // floor(1.0) = 1 and moves, while -5 gives floor(0.0) = 0 and does not yet.
        const double sx = std::floor(d.x / pitch + 0.5), sy = std::floor(d.y / pitch + 0.5);
        // anchor_ stays put here, so slow movement adds up until it reaches a pitch.
        if (sx == 0.0 && sy == 0.0) return this;
        d = PointF(float(sx * pitch), float(sy * pitch));
        // anchor_ must advance by the distance the objects moved, not to the pointer, or the rest
        // of the drag would be lost at each step.
        point = PointF(anchor_.x + d.x, anchor_.y + d.y);
    }
    if (Selection().empty()) return this;
    for (TVemoObject* object : Selection()) object->Translate(d.x, d.y);
    moved_ = true;
    context_->ShowPosition(point);
    anchor_ = point;
    context_->InvalidateOverlay();
    return this;
}

TVemoEventState* TVemoSelectState::MouseUp(TShiftState, PointF point) {
    context_->StylePanel().ShowStyles(Selection());
    anchor_ = Snapped(point);
    // The objects were already moved during the drag; this records the whole of it as one step.
    if (moved_) {
        TEditStep(*context_, TStepKind::Root).Commit();
        moved_ = false;
        context_->Invalidate();
        return this;
    }
    // A click that only picked: the selection is drawn over the picture, which
    // stays as it is (on a large board, painting it again took a tenth of a
    // second per click).
    context_->InvalidateOverlay();
    return this;
}

TVemoEventState* TVemoSelectState::KeyDown(int key) {
    TVemoEventState* next = ToolKey(key, true);
    // Shortcuts work only while the editor is active and the key has not changed the tool.
    if (next != this || !context_->Ui().IsEditorActive()) return next;
    const std::uint32_t flags = keys_.Flags();
    using K = TVemoKeyState;
    // The flags are compared as a whole, so Ctrl+Shift+G ungroups without also matching Ctrl+G,
    // and a further flagged key held down blocks the shortcut.
    if (flags == (K::ksCtrl | K::ksG))
        Group();
    else if (flags == (K::ksCtrl | K::ksShift | K::ksG))
        UnGroup();
    else if (flags == (K::ksCtrl | K::ksR))
        Rotate90();
    else if (flags == (K::ksCtrl | K::ksM))
        Mirror();
    else if (IsArrow(key))
        ArrowMove(key);
    else if (flags == K::ksCtrl && key == kOne)
        OffsetCopies();
    return this;
}

TVemoEventState* TVemoSelectState::KeyUp(int key) {
    TVemoEventState* next = ToolKey(key, false);
    if (next != this) return next;
    // One undo step for the whole keyboard move, however many repeats it took.
    if (IsArrow(key) && keyMoved_ && context_->Ui().IsEditorActive() && !Selection().empty()) {
        // Needed because ArrowMove only sets keyMoved_ and records nothing itself.
        TEditStep(*context_, TStepKind::Root).Commit();
        keyMoved_ = false;
    }
    return this;
}

TVemoEventState* TVemoSelectState::Command(TEditCommand code) {
    switch (code) {
        case ecUndo:
            UndoRedo(false);
            break;
        case ecRedo:
            UndoRedo(true);
            break;
        case ecCut:
            Cut();
            break;
        case ecCopy:
            Copy();
            break;
        case ecPaste:
            Paste();
            break;
        case ecDelete:
            Delete();
            break;
        case ecGroup:
            Group();
            break;
        case ecUnGroup:
            UnGroup();
            break;
        case ecRotate:
            Rotate90();
            break;
        case ecNumeric:
            return StateBank().Get<TVemoSelectNumericState>(this);
        case ecMirror:
            Mirror();
            break;
        case ecReversePoints:
            ReversePoints();
            break;
        default:
            return TVemoEventState::Command(code);
    }
    return this;
}

void TVemoSelectState::UndoRedo(bool redo) {
    context_->StylePanel().ClearStyles();
    // Undo keeps the objects a step did not change, flags and all: none may
    // stay shown as selected while the commands have nothing to act on.
    context_->RootObject().Deselect();
    // The lists must be empty before StepHistory, which may destroy or replace the objects they
    // point to.
    ClearSelection();
    moved_ = keyMoved_ = false;
    StepHistory(redo);
}

void TVemoSelectState::Copy() {
    // An empty selection leaves the clipboard as it was.
    if (Selection().empty()) return;
    context_->Ui().SetClipboardObjects(WriteClipboardObjects(Selection()));
}

void TVemoSelectState::Cut() {
    if (Selection().empty()) return;
    TEditStep step(*context_, TStepKind::Root);
    context_->StylePanel().ClearStyles();
    // Written while the objects still exist and are listed; the lines below empty the list and
    // remove them.
    context_->Ui().SetClipboardObjects(WriteClipboardObjects(Selection()));
    // A copy of the list is needed, because ClearSelection empties the one Selection() gives.
    const std::vector<TVemoObject*> doomed = Selection();
    ClearSelection();
    for (TVemoObject* object : doomed) object->RemoveFromParent();
    context_->InvalidateObjects();
}

void TVemoSelectState::Delete() {
    if (Selection().empty()) return;
    TEditStep step(*context_, TStepKind::Root);
    context_->StylePanel().ClearStyles();
    const std::vector<TVemoObject*> doomed = Selection();
    // Done before the removal, so the shared lists never point to an object that is gone.
    ClearSelection();
    for (TVemoObject* object : doomed) object->RemoveFromParent();
    context_->InvalidateObjects();
}

// Adds the clipboard's objects to the root and makes them the selection. Unreadable data ends the
// reading, but objects read before it are kept.
void TVemoSelectState::Paste() {
    const std::optional<std::string> bytes = context_->Ui().ClipboardObjects();
    if (!bytes) return;
    TEditStep step(*context_, TStepKind::Root);
    TVemoLayerList& layers = Document().GetLayerList();
    TVemoPart& root = context_->RootObject();
    // Compared with the count after reading, to tell whether the paste created layers.
    const int layerCount = layers.Count();
    context_->StylePanel().ClearStyles();
    root.Deselect();
    ClearSelection();
    std::vector<TVemoObject*> pasted;
    {
        TVemo_iarchive in(*bytes, &layers);
        while (!in.AtEnd() && in.IsGood()) {
            std::unique_ptr<TVemoObject> object = ReadObject(in);
            if (!object) break;
            // A refused object is dropped and reading goes on with the next; a null object above
            // ends the loop instead.
            if (!root.CanAdopt(*object)) continue;
            // Selected before it is added, so that RefillSelection finds it by its flag.
            object->Select();
            if (TVemoObject* added = root.AddChild(std::move(object))) pasted.push_back(added);
        }
        // Must come before the Rebuild loop, which needs the new layers in place.
        in.CommitLayers();
    }
    // Layers made for names the document lacked change the colours objects take.
    for (TVemoObject* object : pasted) object->Rebuild();
    RefillSelection();
    candidates_ = Selection();
    // Nothing readable on the clipboard changed nothing: no undo step, not modified.
    if (pasted.empty() && layers.Count() == layerCount) {
        // Without this the step would still stand when the function returns.
        step.Dismiss();
        context_->InvalidateOverlay();
        return;
    }
    // The layer count picks the kind of step. With 8 layers before and after, it is Root; with 9
    // after, it is Objects, and the layer display is refreshed as well.
    if (layers.Count() == layerCount) {
        step.Commit(TStepKind::Root);
    } else {
        step.Commit(TStepKind::Objects);
        context_->Ui().RefreshLayers();
    }
    context_->Invalidate();
}

// Puts the selected objects into a new group in the root, keeping their order. Fewer than two
// objects are not grouped.
void TVemoSelectState::Group() {
    if (Selection().size() < 2) return;
    TEditStep step(*context_, TStepKind::Root);
    TVemoPart& root = context_->RootObject();
    // The cast is valid because AddChild hands back the object it was given, or null when it
    // refuses.
    auto* group = static_cast<TVemoGroup*>(root.AddChild(std::make_unique<TVemoGroup>()));
    if (!group) return;
    // A member that would nest too deep would be lost: then nothing is grouped.
    for (TVemoObject* object : Selection())
        if (!group->CanAdopt(*object)) {
            // All members are checked before the first is moved, so backing out just means
            // removing the empty group.
            group->RemoveFromParent();
            return;
        }
    context_->StylePanel().ClearStyles();
    const std::vector<TVemoObject*> members = Selection();
    ClearSelection();
    // Ownership passes directly from the root to the group. The list iterated is a copy, since
    // ClearSelection emptied the shared one.
    for (TVemoObject* object : members) group->AddChild(root.ReleaseChild(object));
    group->Deselect();
    context_->Invalidate();
}

// Dissolves the selected groups by one level: a group inside a group moves to the root still
// whole. Selected objects that are not groups stay where they are.
void TVemoSelectState::UnGroup() {
    TEditStep step(*context_, TStepKind::Root);
    context_->StylePanel().ClearStyles();
    TVemoPart& root = context_->RootObject();
    const std::vector<TVemoObject*> objects = Selection();
    ClearSelection();
    bool dissolved = false;
    for (TVemoObject* object : objects) {
        auto* group = dynamic_cast<TVemoGroup*>(object);
        if (!group) continue;
        // Releasing a child shortens the list, so child 0 is the next one each time, and the
        // members reach the root in their old order.
        while (group->GetChildCount() > 0) {
            std::unique_ptr<TVemoObject> member = group->ReleaseChild(group->GetChild(0));
            member->Deselect();
            root.AddChild(std::move(member));
        }
        // The group has to be empty by now, because children still in it would go with it.
        group->RemoveFromParent();
        dissolved = true;
    }
    // Nothing to dissolve is no edit, whatever the selection flags say.
    if (!dissolved) step.Dismiss();
    context_->Invalidate();
}

PointF TVemoSelectState::SelectionCentre() const {
    geom::BoundsSum sum;
    for (const TVemoObject* object : Selection()) {
        RectF box;
        object->GetBounds(box);
        sum.Add(box);
    }
    const RectF r = sum.Result();
    // With snapping on, the centre is moved to a grid point. A quarter turn or a mirroring about a
    // grid point takes grid points to grid points, so what was on the grid stays on it.
    return Snapped(PointF(r.x + r.width / 2, r.y + r.height / 2));
}

void TVemoSelectState::Rotate90() {
    if (Selection().empty()) return;
    TEditStep step(*context_, TStepKind::Root);
    // Worked out once, before the loop: turning an object changes its bounds, and a centre taken
    // afresh would differ from object to object.
    const PointF c = SelectionCentre();
    for (TVemoObject* object : Selection()) object->Rotate(90.0f, c);
    context_->Invalidate();
}

void TVemoSelectState::Mirror() {
    if (Selection().empty()) return;
    TEditStep step(*context_, TStepKind::Root);
    const PointF c = SelectionCentre();
    Matrix m;
    m.Translate(-c.x, -c.y);
    // The factor -1 for x swaps left and right, while y keeps its values.
    m.Scale(-1.0f, 1.0f);
    m.Translate(c.x, c.y);
    for (TVemoObject* object : Selection()) {
        object->Transform(m);
        // Mirroring turns the direction of travel; turn it back.
        object->Reverse();
    }
    context_->Invalidate();
}

// Works on the selected objects inside groups too, which the selection list names just by their
// group. It therefore collects them from the flags with AcceptDeep.
void TVemoSelectState::ReversePoints() {
    TSelObjectVisitor leaves;
    context_->RootObject().AcceptDeep(leaves);
    if (leaves.Objects().empty()) return;
    TEditStep step(*context_, TStepKind::Root);
    for (TVemoObject* object : leaves.Objects()) {
        object->Reverse();
        object->Rebuild();
    }
    context_->Invalidate();
}

// Runs again for each repeat of a held key. At a pitch of 10, five repeats to the right move the
// selection by 50, and KeyUp records them as one step.
void TVemoSelectState::ArrowMove(int key) {
    if (Selection().empty()) return;
    const float pitch = float(Document().GetGrid());
    const float dx = key == vk::Left ? -pitch : key == vk::Right ? pitch : 0.0f;
    const float dy = key == vk::Up ? -pitch : key == vk::Down ? pitch : 0.0f;
    for (TVemoObject* object : Selection()) object->Translate(dx, dy);
    keyMoved_ = true;
    context_->Invalidate();
}

void TVemoSelectState::OffsetCopies() {
    if (Selection().empty()) return;
    // Only the first selected object counts; if it is not a path, nothing happens, even when paths
    // follow it.
    const auto* path = dynamic_cast<const TVemoPath*>(Selection().front());
    if (!path) return;
    TVemoPart& root = context_->RootObject();
    TEditStep step(*context_, TStepKind::Root);
    bool added = false;
    for (double distance : {kOffsetCopyDistance, -kOffsetCopyDistance}) {
        std::unique_ptr<TVemoPath> copy(path->Clone());
        // A side that cannot be offset is skipped and its copy discarded, while the other side is
        // still tried.
        if (!copy->Offset(distance)) continue;
        copy->Rebuild();
        if (root.AddChild(std::move(copy))) added = true;
    }
    // New objects are an edit like any other: undoable, and the document is modified.
    if (added) context_->Invalidate();
}

// ---- press on empty space

TVemoEventState* TVemoSelectNullState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    if (PastDragThreshold(anchor_, point, Document().GetZoom())) {
        // Handing on the return state makes the band's release go back to the select tool and not
        // to this state.
        TVemoEventState* band = StateBank().Get<TVemoSelectRectState>(ReturnState());
        return band->MouseMove(shift, point);
    }
    return this;
}

TVemoEventState* TVemoSelectNullState::MouseUp(TShiftState, PointF) {
    context_->StylePanel().ClearStyles();
    context_->InvalidateOverlay();
    return ReturnState() ? ReturnState() : this;
}

// ---- rubber band

TVemoEventState* TVemoSelectRectState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    context_->ShowPosition(point);
    context_->ShowRubberBand(anchor_, point);
    return this;
}

TVemoEventState* TVemoSelectRectState::MouseUp(TShiftState, PointF point) {
    context_->HideRubberBand();
    const float left = std::min(anchor_.x, point.x), top = std::min(anchor_.y, point.y);
    // Taking the smaller corner and the differences gives a rectangle with no negative sizes,
    // whichever way the band was drawn.
    const RectF band(left, top, std::max(anchor_.x, point.x) - left, std::max(anchor_.y, point.y) - top);
    TVemoPart& root = context_->RootObject();
    // Shift is not considered, so the band replaces the selection. Selecting is no edit, and no
    // step is recorded.
    root.Deselect();
    root.SelectInRect(band, nullptr);
    RefillSelection();
    candidates_ = Selection();
    context_->StylePanel().ShowStyles(Selection());
    context_->InvalidateOverlay();
    return ReturnState() ? ReturnState() : this;
}

// ---- numeric move-and-rotate

TVemoEventState* TVemoSelectNumericState::MouseDown(TShiftState, PointF point) {
    anchor_ = Snapped(point);
    if (const std::optional<Matrix> m = context_->Ui().AskNumericTransform(anchor_)) {
        if (!Selection().empty()) {
            TEditStep step(*context_, TStepKind::Root);
            for (TVemoObject* object : Selection()) object->Transform(*m);
            context_->Invalidate();
        }
    }
    return Command(ecFinish);
}

TVemoEventState* TVemoSelectNumericState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) context_->ShowPosition(Snapped(point));
    return this;
}

TVemoEventState* TVemoSelectNumericState::KeyDown(int key) {
    TVemoEventState* next = ToolKey(key, true);
    if (next != this) return next;
    if (key == vk::Escape) return Command(ecFinish);
    return this;
}

TVemoEventState* TVemoSelectNumericState::KeyUp(int key) {
    return ToolKey(key, false);
}

// A finished press, Escape and ecFinish itself meet here, so each of them puts the button up and
// returns to the select tool.
TVemoEventState* TVemoSelectNumericState::Command(TEditCommand code) {
    if (code != ecFinish) return TVemoEventState::Command(code);
    TVemoEventState* back = ReturnState() ? ReturnState() : this;
    context_->ReleaseTool("numeric");
    return back;
}
