/*
 * Supplies what drawing objects have in common: a name, flags, a parent pointer and a serial
 * number, plus do-nothing or "none" answers for the optional operations, so a derived class
 * overrides just those it supports. Counters shared by all threads run beside the objects.
 * Construction draws a serial, destruction adds to a second counter, and Census combines the two.
 * Each flag change here also passes through CountFeedback, which lets AnyShowsFeedback answer
 * without walking a document.
 */
#include "model/Vemoobject.h"

#include <atomic>
#include <utility>

#include "model/Vemoobjectvisitor.h"

namespace {
// Objects are read and built on several threads at once.
std::atomic<std::uint64_t> nextSerial{1};
std::atomic<std::uint64_t> destroyed{0};

// How many objects are selected or have their points edited, in every document.
std::atomic<std::int64_t> showingFeedback{0};
constexpr std::int32_t kFeedbackFlags = TVemoObject::FlagSelected | TVemoObject::FlagEditingPoints;
// Counts objects, not bits: the total moves only when an object gains its first feedback flag or
// loses its last. Selecting an object already in point editing goes from 0x8 to 0x9 and adds
// nothing; clearing both at once subtracts one.
void CountFeedback(std::int32_t before, std::int32_t after) {
    const bool was = (before & kFeedbackFlags) != 0, is = (after & kFeedbackFlags) != 0;
    if (was != is) showingFeedback.fetch_add(is ? 1 : -1, std::memory_order_relaxed);
}
}  // namespace

bool TVemoObject::AnyShowsFeedback() {
    return showingFeedback.load(std::memory_order_relaxed) != 0;
}

std::uint64_t TVemoObject::NextSerial() {
    // Relaxed order is enough, since uniqueness comes from the atomic increment itself.
    return nextSerial.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t TVemoObject::Census() {
    // Both counters only grow, so a creation and a destruction cannot cancel out: one of each
    // moves the sum by 2, where a count of live objects would read the same as before.
    return nextSerial.load(std::memory_order_acquire) + destroyed.load(std::memory_order_acquire);
}

TVemoObject::~TVemoObject() {
    // An object destroyed while selected must give its count back, or AnyShowsFeedback would stay
    // true with nothing selected.
    CountFeedback(flags_, 0);
    destroyed.fetch_add(1, std::memory_order_release);
}

TVemoObject::TVemoObject(std::string name) : name_(std::move(name)) {}

// Flags, serial and parent are left to their member initialisers, so a copy starts visible,
// unselected and without a parent, under a serial of its own.
TVemoObject::TVemoObject(const TVemoObject& other) : TVemoBase(other), name_(other.name_) {}

void TVemoObject::AssignBase(const TVemoObject& source) {
    name_ = source.name_;
    // Must run before the assignment below, as it needs the old flags. Serial and parent stay
    // those of this object.
    CountFeedback(flags_, FlagVisible);
    flags_ = FlagVisible;
}

void TVemoObject::Rebuild() {}

void TVemoObject::RemoveFromParent() {
    if (parent_) parent_->RemoveChild(this);
}

void TVemoObject::RemoveChild(TVemoObject*) {}
void TVemoObject::AddOutline(GraphicsPath&, int) const {}
void TVemoObject::AddMergedOutline(GraphicsPath&, int) {}
void TVemoObject::GetBounds(RectF&) const {}

void TVemoObject::PrefetchForDrawing(int) const {}
bool TVemoObject::IsAbove(const TVemoObject&) const {
    return true;
}
int TVemoObject::WriteGerber(TGerber_oarchive&) const {
    return -1;
}

bool TVemoObject::IsSelected() const {
    return TestFlags(FlagSelected);
}
void TVemoObject::Select() {
    SetFlags(FlagSelected);
}
void TVemoObject::Deselect() {
    ClearFlags(FlagSelected);
}

void TVemoObject::PullHandles(PointF) {}
void TVemoObject::ToggleNodeKind(PointF) {}
void TVemoObject::InsertNodeAt(PointF) {}
void TVemoObject::DeleteNodeAt(PointF, float) {}
void TVemoObject::MoveSelection(float, float) {}
void TVemoObject::RotateSelection(float, PointF) {}
void TVemoObject::MoveActiveHandle(float, float) {}
void TVemoObject::RotateActiveHandle(float, PointF) {}
void TVemoObject::Reverse() {}

void TVemoObject::SetName(const std::string& name) {
    name_ = name;
}
const std::string& TVemoObject::GetName() const {
    return name_;
}
void TVemoObject::SetSurface(const TVemoSurface&) {}
TVemoSurface* TVemoObject::GetSurface() {
    return nullptr;
}
const TVemoSurface* TVemoObject::GetSurface() const {
    return nullptr;
}
void TVemoObject::RebindLayer(const TVemoLayerList&) {}
// NOLINTNEXTLINE(performance-unnecessary-value-param): by value so that overrides take the pointer over.
void TVemoObject::SetLayer(TVemoLayerPtr) {}
TVemoLayerPtr TVemoObject::GetLayer() const {
    return {};
}
// Only stores the pointer; no child list is touched here, so the caller must keep both sides in
// step.
void TVemoObject::SetParent(TVemoObject* parent) {
    parent_ = parent;
}
TVemoObject* TVemoObject::GetParent() {
    return parent_;
}
const TVemoObject* TVemoObject::GetParent() const {
    return parent_;
}

void TVemoObject::Accept(TVemoObjectVisitor& visitor) {
    visitor.Visit(this);
}
void TVemoObject::AcceptDeep(TVemoObjectVisitor& visitor) {
    visitor.Visit(this);
}

void TVemoObject::SetFlags(std::int32_t mask) {
    CountFeedback(flags_, flags_ | mask);
    flags_ |= mask;
}
void TVemoObject::ClearFlags(std::int32_t mask) {
    CountFeedback(flags_, flags_ & ~mask);
    flags_ &= ~mask;
}
std::int32_t TVemoObject::GetFlags() const {
    return flags_;
}
// True when at least one bit of mask is set, not necessarily all: flags 0x2 tested with 0x3 give
// true.
bool TVemoObject::TestFlags(std::int32_t mask) const {
    return (flags_ & mask) != 0;
}
bool TVemoObject::IsVisible() const {
    return TestFlags(FlagVisible);
}
bool TVemoObject::IsLocked() const {
    return TestFlags(FlagLocked);
}
bool TVemoObject::IsEditingPoints() const {
    return TestFlags(FlagEditingPoints);
}
bool TVemoObject::IsCutOut() const {
    return false;
}
