/*
 * Implements a drawing object made up of other drawing objects. children_ owns them in the order
 * they were added, while drawOrder_ holds plain pointers to the same objects in painting order, so
 * a change to one must be matched in the other before anything is painted. Painting, outlines and
 * bounds walk drawOrder_; hit tests, handle work and moves walk children_, and mostly pass over
 * locked children. Calls are forwarded child by child, so nested containers recurse, and AddChild
 * bounds that depth. The free functions at the end walk a whole tree with a stack of their own
 * instead.
 */
#include "model/Vemocontainer.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "model/Vemoinstance.h"
#include "model/Vemoobjectvisitor.h"
#include "model/Vemostring.h"

TVemoContainer::TVemoContainer(std::string name) : TVemoObject(std::move(name)) {}

// Clones go through AddChild rather than a copied drawOrder_, whose pointers would still name the
// source's children. AddChild also makes the new container their parent.
TVemoContainer::TVemoContainer(const TVemoContainer& other) : TVemoObject(other) {
    children_.reserve(other.children_.size());
    for (const auto& child : other.children_) AddChild(CloneOf(*child));
}

TVemoContainer::~TVemoContainer() = default;

namespace {

// The longest chain of containers from object down, object included; 0 for a
// leaf. Walks with its own stack, so any tree can be measured.
int ContainerHeight(const TVemoObject& object) {
    const TVemoContainer* top = object.AsContainer();
    if (!top) return 0;
    // Most containers (a part's pieces, a pad) hold leaves only: no walk.
    bool nested = false;
    for (int i = 0; i < top->GetChildCount() && !nested; ++i)
        nested = top->GetChild(i)->AsContainer() != nullptr;
    if (!nested) return 1;
    int height = 0;
    // Each entry pairs a container with its level below object: a group holding a group that holds
    // one line gives levels 1 and 2, so the height is 2. The line adds nothing.
    std::vector<std::pair<const TVemoContainer*, int>> pending{{top, 1}};
    while (!pending.empty()) {
        const auto [container, level] = pending.back();
        pending.pop_back();
        height = std::max(height, level);
        for (int i = 0; i < container->GetChildCount(); ++i)
            if (const TVemoContainer* sub = container->GetChild(i)->AsContainer())
                pending.emplace_back(sub, level + 1);
    }
    return height;
}

}  // namespace

// A container without a parent is at level 1, and each ancestor adds one.
int TVemoContainer::NestingLevel() const {
    int level = 1;
    for (const TVemoObject* up = GetParent(); up; up = up->GetParent()) ++level;
    return level;
}

// Both sides are measured because trees are also built from the inside out, where this container
// has no parent yet and the child brings the depth. At level 3, a child of height 2 needs a limit
// of at least 5; a leaf has height 0 and adds no level.
bool TVemoContainer::CanAdopt(const TVemoObject& child) const {
    return NestingLevel() + ContainerHeight(child) <= kMaxNesting;
}

// Takes ownership in any case: a null child or one that would nest too deeply gives null, and the
// refused object is destroyed with the argument. On success the returned pointer stays owned by
// this container.
TVemoObject* TVemoContainer::AddChild(std::unique_ptr<TVemoObject> child) {
    if (!child || !CanAdopt(*child)) return nullptr;
    TVemoObject* raw = child.get();
    raw->SetParent(this);
    children_.push_back(std::move(child));
    // Cut-outs go to the back and everything else to the front, so cut-outs are painted after all
    // other children. Adding A, B, cut-out C, D and cut-out E gives D, B, A, C, E. The flag is
    // read only now; a later change takes effect at the next RebuildDrawOrder.
    if (raw->IsCutOut())
        drawOrder_.push_back(raw);
    else
        drawOrder_.push_front(raw);
    return raw;
}

TVemoObject* TVemoContainer::AddCopy(const TVemoObject& object) {
    return AddChild(CloneOf(object));
}

TVemoObject* TVemoContainer::GetChild(int i) const {
    if (i < 0 || i >= GetChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(i)].get();
}

// Compares addresses only and never reads through child, so a pointer to an object held elsewhere
// simply gives -1. The search is linear.
int TVemoContainer::IndexOf(const TVemoObject* child) const {
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [child](const auto& owned) { return owned.get() == child; });
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

// Hands ownership to the caller, or gives null when child is not held directly by this container.
// The parent link is cleared so that the object does not point back to a container it has left.
std::unique_ptr<TVemoObject> TVemoContainer::ReleaseChild(TVemoObject* child) {
    const int i = IndexOf(child);
    if (i < 0) return nullptr;
    std::unique_ptr<TVemoObject> released = std::move(children_[static_cast<std::size_t>(i)]);
    children_.erase(children_.begin() + i);
    RebuildDrawOrder();
    released->SetParent(nullptr);
    return released;
}

std::vector<std::unique_ptr<TVemoObject>> TVemoContainer::ReleaseChildren() {
    drawOrder_.clear();
    std::vector<std::unique_ptr<TVemoObject>> released = std::move(children_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    children_.clear();
    for (auto& child : released) child->SetParent(nullptr);
    return released;
}

void TVemoContainer::ClearChildren() {
    // The painting order goes first, so it never holds a destroyed object.
    drawOrder_.clear();
    children_.clear();
}

// Drops just this pointer from the painting order and leaves the rest as it stands, without
// reading the cut-out flags again; RemoveChild does that as well. The pointer passed in is
// dangling after a true result.
bool TVemoContainer::DestroyChild(TVemoObject* child) {
    const int i = IndexOf(child);
    if (i < 0) return false;
    // Out of the painting order first, so it never holds a destroyed object.
    std::erase(drawOrder_, child);
    children_.erase(children_.begin() + i);
    return true;
}

// Must sort by the same rule as AddChild, or the stacking would change after a removal or rebuild.
void TVemoContainer::RebuildDrawOrder() {
    drawOrder_.clear();
    for (const auto& child : children_) {
        if (child->IsCutOut())
            drawOrder_.push_back(child.get());
        else
            drawOrder_.push_front(child.get());
    }
}

// Children come first, so the cut-out flags are read in their rebuilt state.
void TVemoContainer::Rebuild() {
    for (const auto& child : children_) child->Rebuild();
    RebuildDrawOrder();
}

void TVemoContainer::RemoveChild(TVemoObject* child) {
    if (DestroyChild(child)) RebuildDrawOrder();
}

void TVemoContainer::AddOutline(GraphicsPath& path, int layerIndex) const {
    if (!IsVisible()) return;
    for (const TVemoObject* child : drawOrder_) child->AddOutline(path, layerIndex);
}

// Hidden containers skip the loop and answer what an empty sum yields. Children that
// CountsForBounds rejects are not even asked for their box.
void TVemoContainer::GetBounds(RectF& bounds) const {
    geom::BoundsSum sum;
    if (IsVisible()) {
        for (const TVemoObject* child : drawOrder_) {
            if (!CountsForBounds(*child)) continue;
            RectF box;
            child->GetBounds(box);
            // An empty or hidden container answers the empty rectangle: it has no
            // extent and must not pull the bounds towards the origin.
            if (!(box == RectF())) sum.Add(box);
        }
    }
    bounds = sum.Result();
}

void TVemoContainer::DrawFill(TVemoGraphics* graphics, int layerIndex) const {
    if (!IsVisible()) return;
    for (const TVemoObject* child : drawOrder_) child->DrawFill(graphics, layerIndex);
}

void TVemoContainer::DrawDecorations(TVemoGraphics* graphics) const {
    // With nothing selected anywhere, a board of any size has nothing to show.
    if (!IsVisible() || !AnyShowsFeedback()) return;
    // Every selection change walks the whole board for the few objects that
    // show feedback, and each one read waits on memory: those ahead are
    // fetched meanwhile (their flags share a line with the rest they read).
    constexpr std::size_t kAhead = 8;
    const std::size_t n = drawOrder_.size();
    for (std::size_t k = 0; k < n; ++k) {
        // With 20 children, step 0 fetches number 8 and step 11 fetches number 19; from step 12 on
        // nothing is left ahead, and the test keeps the index inside the list.
        if (k + kAhead < n) __builtin_prefetch(drawOrder_[k + kAhead]);
        drawOrder_[k]->DrawDecorations(graphics);
    }
}

void TVemoContainer::DrawMask(TVemoGraphics* graphics, int layerIndex) const {
    if (!IsVisible()) return;
    for (const TVemoObject* child : drawOrder_) child->DrawMask(graphics, layerIndex);
}

// Stops at the first unlocked child that is hit, as do the three tests below.
bool TVemoContainer::HitPoint(PointF p) const {
    return std::any_of(children_.begin(), children_.end(),
                       [&](const auto& c) { return !c->IsLocked() && c->HitPoint(p); });
}

bool TVemoContainer::HitRect(const RectF& rect, TVemoGraphics* graphics) const {
    return std::any_of(children_.begin(), children_.end(),
                       [&](const auto& c) { return !c->IsLocked() && c->HitRect(rect, graphics); });
}

bool TVemoContainer::HitPath(const GraphicsPath& path, const RectF& pathBounds,
                             TVemoGraphics* graphics) const {
    return std::any_of(children_.begin(), children_.end(), [&](const auto& c) {
        return !c->IsLocked() && c->HitPath(path, pathBounds, graphics);
    });
}

bool TVemoContainer::HitSelected(PointF p) const {
    return std::any_of(children_.begin(), children_.end(),
                       [&](const auto& c) { return !c->IsLocked() && c->HitSelected(p); });
}

// Answers are bit flags, so those of all unlocked children are combined; a result may join bits
// from different children.
int TVemoContainer::HitHandle(PointF p, float tol) const {
    int answer = 0;
    for (const auto& child : children_)
        if (!child->IsLocked()) answer |= child->HitHandle(p, tol);
    return answer;
}

int TVemoContainer::AnchorsInRect(const RectF& rect) const {
    int answer = 0;
    for (const auto& child : children_)
        if (!child->IsLocked()) answer |= child->AnchorsInRect(rect);
    return answer;
}

// Unlike HitHandle, the first non-zero answer in child order wins and is not mixed with others.
int TVemoContainer::HitSelectedAnchor(PointF p, float tol) const {
    for (const auto& child : children_) {
        if (child->IsLocked()) continue;
        if (const int answer = child->HitSelectedAnchor(p, tol)) return answer;
    }
    return 0;
}

// Children already editing their points have precedence over the rest, wherever they stand in the
// list. If A is not editing but is hit, and B after it is editing and answers 4, the result is 4
// and A is never picked.
int TVemoContainer::PickHandle(PointF p, float tol) {
    int last = 0;
    TVemoObject* candidate = nullptr;
    for (const auto& child : children_) {
        if (child->IsLocked()) continue;
        if (child->IsEditingPoints()) {
            last = child->PickHandle(p, tol);
            if (last & (2 | 4)) return last;
        } else if (!candidate && child->HitHandle(p, tol) != 0) {
            candidate = child.get();
        }
    }
    // Without a candidate, the answer is that of the last editing child asked, or 0 if there was
    // none.
    return candidate ? candidate->PickHandle(p, tol) : last;
}

int TVemoContainer::SelectAnchorsInRect(const RectF& rect) {
    // Every child is asked: each one flags its own anchors.
    int answer = 0;
    for (const auto& child : children_)
        if (!child->IsLocked()) answer |= child->SelectAnchorsInRect(rect);
    return answer;
}

// The answer is 1 even when there are no children or all are locked.
int TVemoContainer::SelectAllAnchors() {
    for (const auto& child : children_)
        if (!child->IsLocked()) child->SelectAllAnchors();
    return 1;
}

// Locked children are included, so anchors flagged before an object was locked are cleared too.
void TVemoContainer::DeselectAnchors() {
    for (const auto& child : children_) child->DeselectAnchors();
}

// This and the next two move the container as a whole, so locked children go along and the parts
// keep their relative positions. The selection and handle versions further down leave locked
// children where they are.
void TVemoContainer::Transform(const Matrix& m) {
    for (const auto& child : children_) child->Transform(m);
}

void TVemoContainer::Translate(float dx, float dy) {
    for (const auto& child : children_) child->Translate(dx, dy);
}

void TVemoContainer::Rotate(float angle, PointF centre) {
    for (const auto& child : children_) child->Rotate(angle, centre);
}

void TVemoContainer::MoveSelection(float dx, float dy) {
    for (const auto& child : children_)
        if (!child->IsLocked()) child->MoveSelection(dx, dy);
}

void TVemoContainer::RotateSelection(float angle, PointF centre) {
    for (const auto& child : children_)
        if (!child->IsLocked()) child->RotateSelection(angle, centre);
}

void TVemoContainer::MoveActiveHandle(float dx, float dy) {
    for (const auto& child : children_)
        if (!child->IsLocked()) child->MoveActiveHandle(dx, dy);
}

void TVemoContainer::RotateActiveHandle(float angle, PointF centre) {
    for (const auto& child : children_)
        if (!child->IsLocked()) child->RotateActiveHandle(angle, centre);
}

void TVemoContainer::RebindLayer(const TVemoLayerList& layers) {
    for (const auto& child : children_) child->RebindLayer(layers);
}

// Passes the visitor on to the children only; the container does not present itself here.
void TVemoContainer::AcceptDeep(TVemoObjectVisitor& visitor) {
    for (const auto& child : children_) child->AcceptDeep(visitor);
}

// Visits each parent before its children, and children in index order: a root with A (holding a1
// and a2) and B gives root, A, a1, a2, B. With visibleOnly, a hidden container drops its whole
// subtree.
void ForEachObject(const TVemoObject& root, bool visibleOnly,
                   const std::function<void(const TVemoObject&)>& visit) {
    std::vector<const TVemoObject*> pending{&root};
    while (!pending.empty()) {
        const TVemoObject* object = pending.back();
        pending.pop_back();
        if (visibleOnly && !object->IsVisible()) continue;
        visit(*object);
        // Pushed from last to first, because the stack hands back the latest entry first.
        if (const TVemoContainer* container = object->AsContainer())
            for (int i = container->GetChildCount() - 1; i >= 0; --i)
                pending.push_back(container->GetChild(i));
    }
}

// Rebuilds only instances that report themselves stale; containers are walked but their own
// Rebuild is not called. An object has one owner and so is listed once, which means no two threads
// get the same instance. Rebuild must still tolerate running on different instances at the same
// time.
void RebuildStale(TVemoObject& root) {
    std::vector<TVemoInstance*> shapes, texts;
    std::vector<TVemoObject*> pending{&root};
    while (!pending.empty()) {
        TVemoObject* object = pending.back();
        pending.pop_back();
        if (TVemoContainer* container = object->AsContainer()) {
            for (int i = container->GetChildCount() - 1; i >= 0; --i)
                pending.push_back(container->GetChild(i));
        } else if (TVemoInstance* instance = object->AsInstance(); instance && instance->IsStale()) {
            (instance->GetTag() == "TEXT" ? texts : shapes).push_back(instance);
        }
    }
    // Small pieces handed out in turn keep both cores busy however uneven the
    // objects are; below a few hundred objects a thread costs more than it saves.
    constexpr std::size_t kPiece = 64;
    // hardware_concurrency may answer 0 when the count is unknown; without the floor of 1, cores -
    // 1 would wrap to a huge unsigned number.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Fewer than 256 shapes use no helper. The calling thread works too, hence one helper less
    // than there are cores, and at most 7.
    const unsigned helpers = shapes.size() < 4 * kPiece ? 0u : std::min(cores - 1, 7u);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (;;) {
            // The atomic step gives each piece to exactly one thread. With 300 shapes the claims
            // start at 0, 64, 128, 192 and 256, the last cut to 256 ... 299; a claim of 320 or
            // more ends that thread's loop.
            const std::size_t first = next.fetch_add(kPiece);
            if (first >= shapes.size()) return;
            const std::size_t last = std::min(shapes.size(), first + kPiece);
            for (std::size_t i = first; i < last; ++i) shapes[i]->Rebuild();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to be had: fewer hands
        }
    }
    // Texts are rebuilt by the calling thread alone, while any helpers are already busy with
    // shapes; then it joins in on what is left.
    for (TVemoInstance* text : texts) text->Rebuild();
    work();
    // Helpers use shapes, next and work by reference, so all must be finished before these locals
    // go away.
    for (std::thread& thread : threads) thread.join();
}
