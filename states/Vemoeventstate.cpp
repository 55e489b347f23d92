/*
 * Gives a tool the behaviour it has when it overrides nothing: pointer presses and moves keep the
 * current state, the wheel and the two scale commands zoom, and keys update the held-key word
 * shared through the session. Each zoom here changes the document first, then copies the resulting
 * zoom into the draw style, and then asks for a redraw. Handlers return the state to be current,
 * which the context stores.
 */
#include "states/Vemoeventstate.h"

#include <cmath>

#include "model/Vemodocument.h"
#include "model/Vemodrawstyle.h"
#include "states/Vemoeventcontext.h"
#include "states/Vemostatebank.h"

// Letters match by their capital character code, which is also their virtual-key number. The 0 for
// other keys leaves the flags unchanged in KeyDown and KeyUp.
std::uint32_t TVemoKeyState::BitOf(int key) {
    switch (key) {
        case vk::Control:
            return ksCtrl;
        case vk::Shift:
            return ksShift;
        case vk::Space:
            return ksSpace;
        case 'X':
            return ksX;
        case 'Y':
            return ksY;
        case 'Z':
            return ksZ;
        case 'R':
            return ksR;
        case 'M':
            return ksM;
        case 'G':
            return ksG;
        default:
            return 0;
    }
}

// Both members are bound as references, so a key held in one state still counts as held in the
// next.
TVemoEventState::TVemoEventState(TVemoEventContext& context)
    : context_(&context), keys_(context.Session().keys), anchor_(context.Session().anchor) {}

TVemoDocument& TVemoEventState::Document() const {
    return context_->Document();
}

TVemoStateBank& TVemoEventState::StateBank() const {
    return context_->StateBank();
}

void TVemoEventState::ShowCursor() {
    context_->SetCursor(0);
}

// Follows the return states to the end of the chain, which therefore must not loop.
TVemoEventState* TVemoEventState::Leave() {
    if (returnState_) return returnState_->Leave();
    return nullptr;
}

void TVemoEventState::RecordStep(TStepKind kind) {
    context_->History().Record(kind, Document());
}

TVemoEventState* TVemoEventState::MouseDown(TShiftState, PointF) {
    return this;
}
TVemoEventState* TVemoEventState::MouseMove(TShiftState, PointF) {
    return this;
}
TVemoEventState* TVemoEventState::MouseUp(TShiftState, PointF) {
    return this;
}

TVemoEventState* TVemoEventState::MouseWheel(TShiftState, int delta, PointF point) {
    TVemoDocument& doc = Document();
    // A delta of 120 gives 1; -120 gives -1, and so does 0.
    const int direction = delta > 0 ? 1 : -1;
    // The view lands whole pixels from one the window keeps a picture of or
    // paints ahead (see PaintAheadNotch).
    doc.ZoomNotch(direction, point);
    DrawStyle().SetZoom(float(doc.GetZoom()));
    context_->InvalidateView();
    context_->PaintAheadNotch(direction);
    return this;
}

TVemoEventState* TVemoEventState::KeyDown(int key) {
    keys_.KeyDown(key);
    return this;
}

TVemoEventState* TVemoEventState::KeyUp(int key) {
    keys_.KeyUp(key);
    return this;
}

TVemoEventState* TVemoEventState::Command(TEditCommand code) {
    if (code == ecScaleUp) ZoomView(2.0);
    if (code == ecScaleDown) ZoomView(0.5);
    return this;
}

TVemoEventState* TVemoEventState::ToolKey(int key, bool down) {
    if (down)
        keys_.KeyDown(key);
    else
        keys_.KeyUp(key);
    TVemoEventState* next = nullptr;
    // Space alone is 0x020 and picks the view state; with X it is 0x060 and picks scale up; adding
    // Shift makes 0x070, which matches nothing.
    if (keys_.Is(TVemoKeyState::ksView))
        next = StateBank().Get<TVemoViewState>(this);
    else if (keys_.Is(TVemoKeyState::ksScaleUp))
        next = StateBank().Get<TVemoScaleUpState>(this);
    else if (keys_.Is(TVemoKeyState::ksScaleDown))
        next = StateBank().Get<TVemoScaleDownState>(this);
    if (!next) return this;
    // The context only stores the returned pointer, so the new cursor has to be set here.
    next->ShowCursor();
    return next;
}

void TVemoEventState::ZoomView(double factor) {
    Document().Zoom(factor);
    DrawStyle().SetZoom(float(Document().GetZoom()));
    context_->InvalidateView();
}

void TVemoEventState::ZoomAtPoint(double factor, PointF point) {
    Document().ZoomAt(factor, point);
    DrawStyle().SetZoom(float(Document().GetZoom()));
    context_->InvalidateView();
}

void TVemoEventState::StepHistory(bool redo) {
    TVemoHistory& history = context_->History();
    // Looked up before the move, which changes what the next step is. With no step, objectsOnly
    // stays false and the full redraw is requested.
    const TVemoMemento* step = redo ? history.RedoStep() : history.UndoStep();
    const bool objectsOnly = step && step->ReplacesObjectsOnly();
    if (redo)
        history.Redo(Document());
    else
        history.Undo(Document());
    context_->Ui().RefreshLayers();
    if (objectsOnly)
        context_->InvalidateObjects();
    else
        context_->Invalidate();
}
