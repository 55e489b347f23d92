/*
 * Turns mouse, key and command events into edits of single nodes and handles. Event methods return
 * the state that takes the next event: a press picks something and may hand over to a handle drag
 * or to a wait for the rubber band, whose release hands back to the return state. The states share
 * the edit list and the flags moved_ and keyMoved_ through the session, so a state entered in
 * mid-drag works on the same objects. Drags change the objects at once and redraw the overlay; the
 * undo step follows at the release, if moved_ is set.
 */
#include "states/Vemopointstate.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "model/Vemocontainer.h"
#include "model/Vemodocument.h"
#include "model/Vemodrawstyle.h"
#include "model/Vemoobjectvisitor.h"
#include "model/Vemopart.h"
#include "model/Vemopath.h"
#include "states/Vemocoppersnap.h"
#include "states/Vemoeditstep.h"
#include "states/Vemoeventcontext.h"
#include "states/Vemogridsnap.h"
#include "states/Vemostatebank.h"

namespace {

// Hit tolerance of anchors, handles and outlines, in pixels.
constexpr float kTolerance = 3.0f;

// These are separate bits, so one hit result may carry several, such as 3 for outline and anchor
// together. The order in which the code tests them then decides what the press does.
constexpr int kOutline = 1, kAnchor = 2, kHandle = 4;

// The range test needs the four arrow codes to be consecutive, as in the Windows virtual-key codes
// (Left 37, Up 38, Right 39, Down 40).
bool IsArrow(int key) {
    return key >= vk::Left && key <= vk::Down;
}

}  // namespace

// ---- what the seven states share

TVemoPointStateIF::TVemoPointStateIF(TVemoEventContext& context)
    : TVemoEventState(context),
      edits_(context.Session().point.edits),
      moved_(context.Session().point.moved),
      keyMoved_(context.Session().point.keyMoved) {}

// The session data outlives this state object, so whatever is left in the list or the flags here
// would be seen by the next point state.
TVemoEventState* TVemoPointStateIF::Leave() {
    context_->RootObject().Deselect();
    context_->InvalidateOverlay();
    context_->StylePanel().ClearStyles();
    context_->HideRubberBand();
    edits_.clear();
    moved_ = false;
    keyMoved_ = false;
    return nullptr;
}

void TVemoPointStateIF::CommitMove() {
    // The picture shows the objects as they were before the drag; the
    // overlay has shown them moving. A click that moved nothing leaves it true.
    if (!moved_) {
        context_->InvalidateOverlay();
        return;
    }
    // The objects already have their new positions; this records the result as one step. Clearing
    // moved_ afterwards keeps a later click without a drag from recording a second one.
    TEditStep(*context_, TStepKind::Root).Commit();
    moved_ = false;
    context_->Invalidate();
}

// Collects the addresses of the objects now in the document and erases the entries not among them.
// An entry may point to a destroyed object, so this compares addresses and must not dereference
// the pointers in edits_.
void TVemoPointStateIF::DropGone() {
    if (edits_.empty()) return;
    std::unordered_set<const TVemoObject*> alive;
    ForEachObject(context_->RootObject(), false, [&](const TVemoObject& o) { alive.insert(&o); });
    std::erase_if(edits_, [&](const TVemoObject* o) { return !alive.count(o); });
}

// ---- the tool

TVemoEventState* TVemoPointState::MouseDown(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    // Must come before the loop below, which calls methods on the entries.
    DropGone();
    TVemoPart& root = context_->RootObject();
    // The drag is measured from the snapped point, while the hit tests below use the raw one, so
    // snapping cannot pull the press off a small handle.
    anchor_ = gridsnap::Snapped(&Document(), point);
    context_->SetOrigin(point);
    TVemoEventState* next = this;
    bool answered = false;
    // The first edited object that answers takes the press, so the order of the edit list decides
    // where handles of two objects overlap.
    for (std::size_t i = 0; i < edits_.size() && !answered; ++i) {
        TVemoObject* object = edits_[i];
        if (object->IsLocked()) continue;
        const int r = object->HitHandle(point, kTolerance);
        if (r & kHandle) {
            // A handle of a selected anchor: only that handle is dragged.
            for (TVemoObject* other : edits_)
                if (other != object) other->DeselectAnchors();
            object->PickHandle(point, kTolerance);
            next = StateBank().Get<TVemoPointHandleState>(this);
            answered = true;
        } else if (object->HitSelectedAnchor(point, kTolerance) == kAnchor) {
            // A selected anchor: the drag moves every selected anchor.
            answered = true;
        } else if (r & kAnchor) {
            // The anchor hit is not selected yet. Without Shift the other objects give up their
            // anchors, so the drag moves just the new pick; with Shift it joins what is already
            // selected.
            if (!(shift & ssShift))
                for (TVemoObject* other : edits_) other->DeselectAnchors();
            object->PickHandle(point, kTolerance);
            answered = true;
        }
    }
    taken_ = nullptr;
    if (!answered) {
        // No edited object answered, so the press looks through the whole document. Shift adds
        // what lies under the pointer to the edit list; without Shift those objects replace it.
        // Locked objects are passed over either way.
        TVisiblePointsVisitor under(point, kTolerance);
        root.AcceptDeep(under);
        if (shift & ssShift) {
            for (int i = 0; i < under.Count(); ++i) {
                TVemoObject* object = under.At(i);
                if (object->IsSelected() || object->IsLocked()) continue;
                edits_.push_back(object);
                object->Select();
                // Results() runs parallel to At(), so index i gives the hit bits of this object.
                // Hit on its outline alone, it joins the list without an anchor being picked.
                if (under.Results()[std::size_t(i)] & kAnchor) object->PickHandle(point, kTolerance);
            }
        } else {
            root.Deselect();
            edits_.clear();
            for (int i = 0; i < under.Count(); ++i) {
                TVemoObject* object = under.At(i);
                if (object->IsLocked()) continue;
                object->Select();
                object->PickHandle(point, kTolerance);
                edits_.push_back(object);
            }
        }
        // With Shift, objects already being edited keep the list filled, so a press on empty space
        // then stays in this tool and starts no rubber band.
        if (edits_.empty()) {
            // The next state measures the drag from anchor_ and does not set it itself. It gets
            // the raw point, because a rubber band starts where the pointer is and not at the
            // nearest grid point.
            anchor_ = point;
            next = StateBank().Get<TVemoPointNullState>(this);
        }
    }
    // A node is taken only if the drag stays with this tool; the handle and empty-space states do
    // not use it.
    if (next == this) TakeNode(point);
    context_->InvalidateOverlay();
    return next;
}

// Searches the selected nodes of the unlocked edited paths for the one nearest the raw press
// point. If none is within reach, taken_ stays null, as the press left it, and MouseMove uses its
// plain drag.
void TVemoPointState::TakeNode(PointF point) {
    // Kept apart from anchor_, which MouseMove advances during the drag.
    pressAt_ = anchor_;
    const RectF reach = ToleranceBox(point, kTolerance);
    double best = -1.0;
    for (TVemoObject* object : edits_) {
        auto* path = dynamic_cast<TVemoPath*>(object);
        if (!path || path->IsLocked()) continue;
        const auto& points = path->GetPoints();
        const auto n = std::ptrdiff_t(points.size());
        // Points are stored in threes, with the node first in each. With 6 points the loop looks
        // at 0 and 3; the bound k + 2 < n leaves out an incomplete triple at the end.
        for (std::ptrdiff_t k = 0; k + 2 < n; k += 3) {
            if (!(path->GetTypes()[k] & TVemoPath::TypeSelected) || !reach.Contains(points[k])) continue;
            const double d = std::hypot(double(points[k].x) - point.x, double(points[k].y) - point.y);
            // A best of -1 means nothing found yet. On equal distances the earlier node is kept.
            if (best >= 0.0 && d >= best) continue;
            best = d;
            taken_ = path;
            takenIndex_ = k;
            takenFrom_ = points[k];
        }
    }
}

void TVemoPointState::MoveTakenNode(PointF to) {
    // Moved by the difference, the node may miss the target by a rounding of
    // float; a second step of what is left lands it exactly.
    for (int i = 0; i < 2; ++i) {
        const PointF at = taken_->GetPoints()[takenIndex_];
        // Returning here before moved_ is set means that a drag which leaves the node in place
        // records no undo step.
        if (at.x == to.x && at.y == to.y) return;
        // Every edited object gets the same difference, so the selected points keep their
        // positions relative to the taken node.
        for (TVemoObject* object : edits_) object->MoveSelection(to.x - at.x, to.y - at.y);
        moved_ = true;
    }
}

// Has two ways to drag. With a taken node the target is worked out afresh from the press at each
// move, so the node can jump to copper and back without drifting. Without one, each move adds the
// distance from the last anchor_.
TVemoEventState* TVemoPointState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) {
        context_->ShowPosition(gridsnap::Snapped(&Document(), point));
        return this;
    }
    if (edits_.empty()) return this;
    // The pointer is looked up before use: a node whose path has left the edit list must not be
    // moved, and the drag then goes on the plain way.
    if (taken_ && std::find(edits_.begin(), edits_.end(), taken_) == edits_.end()) taken_ = nullptr;
    if (taken_) {
        std::optional<PointF> copper;
        if (!(shift & ssAlt)) copper = coppersnap::Target(Document(), point, edits_);
        // The marker is drawn in view coordinates, so the document point goes through the view
        // matrix. Passing no point when there is no target takes the old marker away.
        context_->Ui().ShowSnapMarker(copper ? std::optional<PointF>(Document().GetViewMatrix().Map(*copper))
                                             : std::nullopt);
        PointF d(point.x - pressAt_.x, point.y - pressAt_.y);
        // WholePitches leaves d unrounded when it returns false, so it has to be zeroed here. At a
        // pitch of 10, a drag of 12 moves the node by 10; coming back to 4 rounds to nothing and
        // puts the node back where it started.
        if (!gridsnap::WholePitches(&Document(), d)) d = PointF(0, 0);
        // Adding to takenFrom_ keeps a node's offset from the grid: at a pitch of 10, a node at 13
        // dragged by 12 goes to 23, not 20. Copper, when found, overrides the grid.
        MoveTakenNode(copper ? *copper : PointF(takenFrom_.x + d.x, takenFrom_.y + d.y));
        anchor_ = copper ? *copper : PointF(pressAt_.x + d.x, pressAt_.y + d.y);
        context_->ShowPosition(anchor_);
        context_->InvalidateOverlay();
        return this;
    }
    PointF d(point.x - anchor_.x, point.y - anchor_.y);
    // Returning without touching anchor_ lets small moves add up. At a pitch of 10 and an anchor
    // of 100, a pointer at 104 does nothing; at 107 the points move by 10 and the anchor becomes
    // 110, not 107.
    if (!gridsnap::WholePitches(&Document(), d)) return this;
    point = PointF(anchor_.x + d.x, anchor_.y + d.y);
    for (TVemoObject* object : edits_) object->MoveSelection(d.x, d.y);
    moved_ = true;
    context_->ShowPosition(point);
    anchor_ = point;
    context_->InvalidateOverlay();
    return this;
}

TVemoEventState* TVemoPointState::MouseUp(TShiftState, PointF) {
    context_->Ui().ShowSnapMarker(std::nullopt);
    taken_ = nullptr;
    context_->StylePanel().ShowStyles(edits_);
    CommitMove();
    return this;
}

// Asked after every key press and release. The temporary states pass their keys to this tool, so
// the answer also ends them: the same state again while the keys are held, this tool once they are
// not.
TVemoEventState* TVemoPointState::KeyCombination() {
    using K = TVemoKeyState;
    if (keys_.Is(K::ksCtrl | K::ksShift)) return StateBank().Get<TVemoHandleRemakeState>(this);
    if (keys_.Is(K::ksX | K::ksZ)) return StateBank().Get<TVemoAddPointState>(this);
    return this;
}

TVemoEventState* TVemoPointState::KeyDown(int key) {
    TVemoEventState* next = ToolKey(key, true);
    if (next != this) return next;
    next = KeyCombination();
    if (next != this) return next;
    if (IsArrow(key) && context_->Ui().IsEditorActive()) {
        DropGone();
        if (edits_.empty()) return this;
        // Arrow keys move by one pitch whether or not snapping is on. Y grows downwards, so Up is
        // negative.
        const float pitch = float(Document().GetGrid());
        const float dx = key == vk::Left ? -pitch : key == vk::Right ? pitch : 0.0f;
        const float dy = key == vk::Up ? -pitch : key == vk::Down ? pitch : 0.0f;
        for (TVemoObject* object : edits_) object->MoveSelection(dx, dy);
        // A flag separate from moved_: the step for arrow moves is recorded when the arrow key is
        // released, not at a mouse release.
        keyMoved_ = true;
        context_->Invalidate();
    }
    return this;
}

TVemoEventState* TVemoPointState::KeyUp(int key) {
    TVemoEventState* next = ToolKey(key, false);
    if (next != this) return next;
    next = KeyCombination();
    if (next != this) return next;
    // One undo step for the whole keyboard move, however many repeats it took.
    if (IsArrow(key) && keyMoved_ && context_->Ui().IsEditorActive()) {
        TEditStep(*context_, TStepKind::Root).Commit();
        keyMoved_ = false;
    }
    return this;
}

TVemoEventState* TVemoPointState::Command(TEditCommand code) {
    switch (code) {
        case ecUndo:
        case ecRedo:
            context_->StylePanel().ClearStyles();
            // The list and the taken node must go before StepHistory, which may replace the
            // objects they point to.
            edits_.clear();
            taken_ = nullptr;
            moved_ = keyMoved_ = false;
            StepHistory(code == ecRedo);
            // Objects in the document after the step may still be flagged as selected, while the
            // edit list is empty; this brings the two back into agreement.
            context_->RootObject().Deselect();
            return this;
        case ecAddPoint:
            return StateBank().Get<TVemoAddPointToolState>(this);
        default:
            return TVemoEventState::Command(code);
    }
}

// ---- press on empty space

TVemoEventState* TVemoPointNullState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    if (PastDragThreshold(anchor_, point, Document().GetZoom())) {
        // The band gets this state's return state, not this state, so its release goes straight
        // back to the point tool. Passing the move on shows the band at once.
        TVemoEventState* band = StateBank().Get<TVemoPointRectState>(ReturnState());
        return band->MouseMove(shift, point);
    }
    return this;
}

// Reached when the pointer was released before the drag threshold: a plain click on empty space.
TVemoEventState* TVemoPointNullState::MouseUp(TShiftState, PointF) {
    context_->StylePanel().ClearStyles();
    context_->InvalidateOverlay();
    return ReturnState() ? ReturnState() : this;
}

// ---- rubber band

TVemoEventState* TVemoPointRectState::MouseDown(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    anchor_ = point;
    TVemoEventState* next = this;
    TVemoPart& root = context_->RootObject();
    if (root.HitHandle(point, kTolerance) == 0) {
        context_->HideRubberBand();
        root.Select();
        if (ReturnState()) next = ReturnState();
    }
    context_->InvalidateOverlay();
    return next;
}

TVemoEventState* TVemoPointRectState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    context_->ShowPosition(point);
    context_->ShowRubberBand(anchor_, point);
    return this;
}

// Selects the objects the band touches, then their anchors inside it, and makes those objects the
// new edit list. Shift is ignored, so the earlier list is replaced.
TVemoEventState* TVemoPointRectState::MouseUp(TShiftState, PointF point) {
    context_->HideRubberBand();
    const float left = std::min(anchor_.x, point.x), top = std::min(anchor_.y, point.y);
    // The band may be drawn in any direction. From (50, 40) to (20, 70) gives left 20, top 40,
    // width 30 and height 30.
    const RectF band(left, top, std::max(anchor_.x, point.x) - left, std::max(anchor_.y, point.y) - top);
    TVemoPart& root = context_->RootObject();
    edits_.clear();
    root.Deselect();
    root.SelectInRect(band, nullptr);
    TSelObjectVisitor selected;
    root.AcceptDeep(selected);
    for (TVemoObject* object : selected.Objects()) {
        // A locked object still enters the list, but none of its anchors are selected here.
        if (!object->IsLocked()) object->SelectAnchorsInRect(band);
        edits_.push_back(object);
    }
    context_->StylePanel().ShowStyles(edits_);
    context_->InvalidateOverlay();
    return ReturnState() ? ReturnState() : this;
}

// ---- dragging one handle

TVemoEventState* TVemoPointHandleState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    PointF d(point.x - anchor_.x, point.y - anchor_.y);
    if (!gridsnap::WholePitches(&Document(), d)) return this;
    point = PointF(anchor_.x + d.x, anchor_.y + d.y);
    // Set after the early return, so a press on a handle without a real drag leaves no undo step.
    moved_ = true;
    for (TVemoObject* object : edits_) object->MoveActiveHandle(d.x, d.y);
    context_->ShowPosition(point);
    anchor_ = point;
    context_->InvalidateOverlay();
    return this;
}

TVemoEventState* TVemoPointHandleState::MouseUp(TShiftState, PointF) {
    CommitMove();
    return ReturnState() ? ReturnState() : this;
}

// ---- Ctrl+Shift: re-making handles

TVemoEventState* TVemoHandleRemakeState::MouseDown(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    DropGone();
    anchor_ = gridsnap::Snapped(&Document(), point);
    // Only a press on an anchor sets this again. After a press on a handle or on nothing, the drag
    // that follows pulls no handles.
    active_ = -1;
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        TVemoObject* object = edits_[i];
        const int r = object->HitHandle(point, kTolerance);
        if (r & kAnchor) {
            object->ToggleNodeKind(point);
            object->PickHandle(point, kTolerance);
            active_ = int(i);
            // Toggling is an edit in itself, so the release records a step even if no drag
            // follows.
            moved_ = true;
            break;
        }
        if (r & kHandle) {
            object->ToggleNodeKind(point);
            moved_ = true;
            break;
        }
    }
    context_->InvalidateOverlay();
    return this;
}

TVemoEventState* TVemoHandleRemakeState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    PointF d(point.x - anchor_.x, point.y - anchor_.y);
    if (!gridsnap::WholePitches(&Document(), d)) return this;
    // The anchor stays where the press was, so the handle follows the pointer from there.
    const PointF target(anchor_.x + d.x, anchor_.y + d.y);
    // active_ is an index into the shared list, so it is checked against the list's present size
    // before use.
    if (active_ >= 0 && std::size_t(active_) < edits_.size())
        edits_[std::size_t(active_)]->PullHandles(target);
    context_->ShowPosition(target);
    context_->InvalidateOverlay();
    return this;
}

TVemoEventState* TVemoHandleRemakeState::MouseUp(TShiftState, PointF) {
    CommitMove();
    active_ = -1;
    return this;
}

TVemoEventState* TVemoHandleRemakeState::KeyDown(int key) {
    // What the point tool returns becomes the next state, which is how letting go of the keys ends
    // this one.
    return ReturnState() ? ReturnState()->KeyDown(key) : ToolKey(key, true);
}

TVemoEventState* TVemoHandleRemakeState::KeyUp(int key) {
    return ReturnState() ? ReturnState()->KeyUp(key) : ToolKey(key, false);
}

// ---- X+Z and the add-point mode: inserting and deleting nodes

TVemoEventState* TVemoAddPointState::MouseDown(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) return this;
    DropGone();
    anchor_ = point;
    bool edited = false;
    for (TVemoObject* object : edits_) {
        const int r = object->HitHandle(point, kTolerance);
        // A result with the handle bit alone (4) is passed over, so a click on a handle neither
        // inserts nor deletes.
        if (!(r & (kAnchor | kOutline))) continue;
        // A refused deletion (a path keeps two nodes) changes nothing and records no step.
        TEditStep step(*context_, TStepKind::Root);
        // The anchor is tested first: where the result has both bits, the click deletes the node
        // instead of inserting another beside it.
        if (r & kAnchor) {
            object->DeleteNodeAt(anchor_, kTolerance);
        } else if (gridsnap::On(&Document())) {
            // The new node goes to the grid point, which need not lie on the outline.
            anchor_ = gridsnap::Snapped(&Document(), point);
            object->InsertNodeAt(anchor_);
        } else if (auto* path = dynamic_cast<TVemoPath*>(object)) {
            // Off the grid the new node lies on the curve, which keeps its shape.
            path->SplitAt(point);
        } else {
            object->InsertNodeAt(point);
        }
        edited = true;
        break;
    }
    // An edit needs the picture painted again; otherwise the overlay is enough.
    if (edited)
        context_->Invalidate();
    else
        context_->InvalidateOverlay();
    return this;
}

TVemoEventState* TVemoAddPointState::MouseMove(TShiftState shift, PointF point) {
    if (!(shift & ssLeft)) context_->ShowPosition(gridsnap::Snapped(&Document(), point));
    return this;
}

TVemoEventState* TVemoAddPointState::KeyDown(int key) {
    return ReturnState() ? ReturnState()->KeyDown(key) : ToolKey(key, true);
}

TVemoEventState* TVemoAddPointState::KeyUp(int key) {
    return ReturnState() ? ReturnState()->KeyUp(key) : ToolKey(key, false);
}

TVemoEventState* TVemoAddPointToolState::KeyDown(int key) {
    // Unlike the X+Z state, this one must not pass keys to the point tool: that tool would return
    // itself as the next state and end the mode at the first key.
    TVemoEventState* next = ToolKey(key, true);
    if (next != this) return next;
    if (key == vk::Escape) return Command(ecFinish);
    return this;
}

TVemoEventState* TVemoAddPointToolState::KeyUp(int key) {
    return ToolKey(key, false);
}

// Escape comes through here as well, so it puts the button up just as ecFinish does.
TVemoEventState* TVemoAddPointToolState::Command(TEditCommand code) {
    if (code != ecFinish) return TVemoEventState::Command(code);
    TVemoEventState* back = ReturnState() ? ReturnState() : this;
    context_->ReleaseTool("add_point");
    return back;
}
