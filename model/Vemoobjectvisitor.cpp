/*
 * Implements the visitors that pick objects out of a document tree. An object passes itself to
 * Visit, which tests it for layer, selection, position or type and, in most visitors, stores a
 * plain pointer when it fits. The stored collection can then be walked again with another visitor
 * through ForEachDeep or ForEachShallow, which chains one filter after another. Two visitors also
 * change the document: one adds missing layers to a list, the other moves objects between layers.
 */
#include "model/Vemoobjectvisitor.h"

#include <algorithm>
#include <memory>

#include "model/Vemolayerlist.h"
#include "model/Vemoobject.h"
#include "model/Vemopath.h"
#include "model/Vemostring.h"

namespace {

// An object without a layer matches no index, not even a negative one.
bool OnLayer(const TVemoObject& object, int layerIndex) {
    const TVemoLayerPtr layer = object.GetLayer();
    return layer && layer->GetIndex() == layerIndex;
}

// Visits by position over the objects present at the start: the visitor handed
// in may append to the very vector being walked.
template <class T>
void EachDeep(const std::vector<T*>& objects, TVemoObjectVisitor& visitor) {
    // Indexing survives a reallocation when the visitor appends to this vector, where an iterator
    // would dangle. The size is read once, so appended objects are not walked and the loop ends;
    // the visitor must not shrink the vector meanwhile.
    for (std::size_t i = 0, n = objects.size(); i < n; ++i) objects[i]->AcceptDeep(visitor);
}

template <class T>
void EachShallow(const std::vector<T*>& objects, TVemoObjectVisitor& visitor) {
    for (std::size_t i = 0, n = objects.size(); i < n; ++i) objects[i]->Accept(visitor);
}

}  // namespace

void TBasicVisitor::Visit(TVemoObject* object) {
    if (object) Keep(object);
}

void TBasicVisitor::Clear() {
    objects_.clear();
}

void TBasicVisitor::ForEachDeep(TVemoObjectVisitor& visitor) {
    EachDeep(objects_, visitor);
}

void TBasicVisitor::ForEachShallow(TVemoObjectVisitor& visitor) {
    EachShallow(objects_, visitor);
}

TVemoObject* TRandomVisitor::At(int i) const {
    // The negative test comes first because the cast below would turn -1 into a huge position.
    if (i < 0 || i >= Count()) return nullptr;
    return objects_[static_cast<std::size_t>(i)];
}

void TLayerVisitor::Visit(TVemoObject* object) {
    if (object && OnLayer(*object, layerIndex_)) Keep(object);
}

void TSelObjectVisitor::Visit(TVemoObject* object) {
    if (object && object->IsSelected()) Keep(object);
}

bool TSelObjectVisitor::GetSelectionBounds(RectF& bounds) const {
    geom::BoundsSum sum;
    for (const TVemoObject* object : objects_) {
        // Selection may have changed since the object was collected, so it is tested again.
        if (!object->IsSelected()) continue;
        // A fresh box each time, because GetBounds leaves it untouched for an object without an
        // outline.
        RectF box;
        object->GetBounds(box);
        sum.Add(box);
    }
    bounds = sum.Result();
    return sum.Any();
}

void TVisiblePointsVisitor::Visit(TVemoObject* object) {
    if (!object) return;
    const TVemoLayerPtr layer = object->GetLayer();
    // A hidden layer still shows its handles to the point tool; a locked one does not.
    if (!layer || layer->IsLocked()) return;
    const int answer = object->HitHandle(point_, tol_);
    if (answer == 0) return;
    Keep(object);
    // Pushed together with Keep, so that Results()[i] belongs to At(i); Clear has to empty both
    // for the same reason.
    results_.push_back(answer);
}

void TVisiblePointsVisitor::Clear() {
    TRandomVisitor::Clear();
    results_.clear();
}

void TRegionVisitor::Visit(TVemoObject* object) {
    if (object && object->HitRect(rect_, graphics_)) Keep(object);
}

void TLayerCollector::Visit(TVemoObject* object) {
    if (!object) return;
    const TVemoLayerPtr layer = object->GetLayer();
    // Once a layer is inserted, the next object on a layer of that name finds it here, so ten
    // objects on one missing layer add one copy. The objects themselves keep their own layer
    // pointers.
    if (!layer || target_.Find(layer->GetName())) return;
    target_.InsertCopy(*layer);
    ++count_;
}

void TLayerCollector::Clear() {
    TRandomVisitor::Clear();
    count_ = 0;
}

void TLayerPathVisitor::Visit(TVemoObject* object) {
    // The cast also turns a null object into null, so one test covers both cases.
    auto* path = dynamic_cast<TVemoPath*>(object);
    if (path && OnLayer(*path, layerIndex_)) paths_.push_back(path);
}

void TLayerPathVisitor::ForEachDeep(TVemoObjectVisitor& visitor) {
    EachDeep(paths_, visitor);
}

void TLayerPathVisitor::ForEachShallow(TVemoObjectVisitor& visitor) {
    EachShallow(paths_, visitor);
}

void TPointStrVisitor::Visit(TVemoObject* object) {
    auto* text = dynamic_cast<TVemoString*>(object);
    if (text && text->HitPoint(point_)) strings_.push_back(text);
}

void TPointStrVisitor::ForEachDeep(TVemoObjectVisitor& visitor) {
    EachDeep(strings_, visitor);
}

void TPointStrVisitor::ForEachShallow(TVemoObjectVisitor& visitor) {
    EachShallow(strings_, visitor);
}

void TSwapLayerVisitor::Visit(TVemoObject* object) {
    if (!object || !object->IsSelected()) return;
    const TVemoLayerPtr from = object->GetLayer();
    if (!from) return;
    // The map is applied once per visit: with A to B and B to A, an object on A ends on B and one
    // on B ends on A. Visiting the same objects a second time would move them back.
    const auto mapped = names_.find(from->GetName());
    if (mapped == names_.end()) return;
    TVemoLayerPtr to = layers_.Find(mapped->second);
    if (!to) {
        to = std::make_shared<TVemoLayer>(kNewLayerColour, mapped->second);
        // Inserting at once lets later objects with the same target find this layer instead of
        // creating another. It also becomes the list's current layer.
        layers_.Insert(to);
        layersCreated_ = true;
    }
    object->SetLayer(to);
    objectsChanged_ = true;
    Keep(object);
}

// The name map is kept, and layers already created stay in the list.
void TSwapLayerVisitor::Clear() {
    TBasicVisitor::Clear();
    layersCreated_ = false;
    objectsChanged_ = false;
}
