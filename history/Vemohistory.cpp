/*
 * Moves one document back and forth through a deque of mementos, with an index marking the step
 * whose after-state the document now shows. Edits reach the deque through Push, either directly
 * from the Save methods or through Record, which first compares the new snapshots with the last
 * ones. Undo and Redo move the index and let the memento change the document. The last snapshots,
 * shared with the mementos, also decide whether the document differs from its saved state. An
 * edited document pairs the two and restarts the history whenever its document is replaced.
 */
#include "history/Vemohistory.h"

#include <utility>

#include "model/Vemodocument.h"

TVemoHistory::~TVemoHistory() = default;

void TVemoHistory::Restart(const TVemoDocument& document) {
    Clear();
    auto initial = std::make_unique<TObjectsMemento>(document.GetRoot(), document.GetLayerList());
    // Attached after Clear has emptied the last snapshots and before ClearModified copies them as
    // the saved state.
    initial->Attach(*this);
    // The initial step is not counted: a fresh document offers the full limit.
    mementos_.push_back(std::move(initial));
    current_ = 0;
    limit_ = kLimit;
    ClearModified();
}

void TVemoHistory::ClearModified() {
    modified_ = false;
    savedRoot_ = lastRoot_;
    savedLayers_ = lastLayers_;
    savedPath_ = lastPath_;
}

// Snapshots are compared as they are, not by content as in Same, so an edit that recreates equal
// content still counts as different.
bool TVemoHistory::DiffersFromSaved() const {
    return modified_ && !(lastRoot_ == savedRoot_ && lastLayers_ == savedLayers_ && lastPath_ == savedPath_);
}

// The modified flag, the limit and the saved snapshots stay as they were; Restart resets them
// afterwards.
void TVemoHistory::Clear() {
    lastRoot_.reset();
    lastLayers_.reset();
    lastPath_.reset();
    weight_ = 0;
    mementos_.clear();
    current_ = 0;
}

void TVemoHistory::Push(std::unique_ptr<TVemoMemento> memento) {
    // With 5 steps and index 2, steps 4 and 3 go. Their weight is taken off first, so the trimming
    // below does not drop old steps on their account.
    if (!memento) return;
    // A new edit after undoing ends the steps that could have been redone.
    while (!mementos_.empty() && mementos_.size() > current_ + 1) {
        weight_ -= mementos_.back()->Weight();
        mementos_.pop_back();
    }
    // At a limit of 30, weight 30 drops nothing and 31 drops from the front, so the new step may
    // take the total past the limit.
    while (weight_ > limit_ && !mementos_.empty()) {
        weight_ -= mementos_.front()->Weight();
        mementos_.pop_front();
    }
    memento->Attach(*this);
    weight_ += memento->Weight();
    mementos_.push_back(std::move(memento));
    current_ = mementos_.size() - 1;
    modified_ = true;
}

bool TVemoHistory::Undo(TVemoDocument& document) {
    if (mementos_.empty()) return false;
    modified_ = true;
    // The oldest step holds the oldest reachable state; it is never undone.
    if (current_ == 0) return false;
    // The undone step is the current one, fetched before the index moves: from index 2, step 2 is
    // undone and 1 becomes current. Redo moves first and then applies step 2 again.
    TVemoMemento& step = *mementos_[current_];
    --current_;
    step.Undo(document, *this);
    return true;
}

bool TVemoHistory::Redo(TVemoDocument& document) {
    if (mementos_.empty()) return false;
    modified_ = true;
    if (current_ + 1 >= mementos_.size()) return false;
    ++current_;
    mementos_[current_]->Redo(document, *this);
    return true;
}

void TVemoHistory::DropTemporary() {
    std::deque<std::unique_ptr<TVemoMemento>> kept;
    std::size_t keptUpToCurrent = 0;
    for (std::size_t i = 0; i < mementos_.size(); ++i) {
        if (dynamic_cast<const TTempMemento*>(mementos_[i].get())) continue;
        kept.push_back(std::move(mementos_[i]));
        // For ordinary, temporary, ordinary, temporary with index 3, two steps are counted and the
        // index becomes 1; with index 1 it becomes 0.
        if (i <= current_) ++keptUpToCurrent;
    }
    mementos_ = std::move(kept);
    lastPath_.reset();
    // The document is in the state of the last ordinary step before the
    // temporary ones; steps after it stay available for redo. (Normally the
    // temporary steps are the newest, and this is the last step.)
    current_ = keptUpToCurrent > 0 ? keptUpToCurrent - 1 : 0;
}

namespace {

bool Same(const TSnapshot& last, const TSnapshot& now) {
    // A missing snapshot never matches, so the first step after a bare Clear is recorded.
    return last && now && *last == *now;
}

}  // namespace

bool TVemoHistory::Record(TStepKind kind, const TVemoDocument& document) {
    std::unique_ptr<TVemoMemento> step;
    bool unchanged = false;
    switch (kind) {
        case TStepKind::Root: {
            auto root = std::make_unique<TRootObjectMemento>(document.GetRoot(), lastRoot_);
            // Read before the move below empties the pointer.
            unchanged = Same(lastRoot_, root->After());
            step = std::move(root);
            break;
        }
        case TStepKind::LayerList: {
            auto layers = std::make_unique<TLayerListMemento>(document.GetLayerList());
            unchanged = Same(lastLayers_, layers->After());
            step = std::move(layers);
            break;
        }
        case TStepKind::Objects: {
            auto both =
                std::make_unique<TObjectsMemento>(document.GetRoot(), document.GetLayerList(), lastRoot_);
            unchanged =
                Same(lastRoot_, both->RootPart().After()) && Same(lastLayers_, both->LayerPart().After());
            step = std::move(both);
            break;
        }
    }
    // The unused step is discarded without Push, so redo steps and the modified flag survive an
    // edit that changed nothing.
    if (unchanged) return false;
    Push(std::move(step));
    return true;
}

// Unlike Record, the Save methods push without comparing, so even an unchanged document gains a
// step and loses its redo steps.
void TVemoHistory::SaveRootMemento(const TVemoDocument& document) {
    Push(std::make_unique<TRootObjectMemento>(document.GetRoot(), lastRoot_));
}

void TVemoHistory::SaveLayerListMemento(const TVemoDocument& document) {
    Push(std::make_unique<TLayerListMemento>(document.GetLayerList()));
}

void TVemoHistory::SaveObjectsMemento(const TVemoDocument& document) {
    Push(std::make_unique<TObjectsMemento>(document.GetRoot(), document.GetLayerList(), lastRoot_));
}

void TVemoHistory::SavePathMemento(std::shared_ptr<TVemoPathSlot> slot) {
    Push(std::make_unique<TVemoPathMemento>(std::move(slot)));
}

// ---- a document with its history ----

TEditedDocument::TEditedDocument() : TEditedDocument(nullptr) {}

TEditedDocument::TEditedDocument(std::unique_ptr<TVemoDocument> document)
    : document_(document ? std::move(document) : std::make_unique<TVemoDocument>()) {
    history_.Restart(*document_);
}

TEditedDocument::~TEditedDocument() = default;

bool TEditedDocument::Replace(std::unique_ptr<TVemoDocument> document) {
    if (!document) return false;
    // The old steps describe the old document: they go first.
    history_.Clear();
    document_ = std::move(document);
    history_.Restart(*document_);
    return true;
}
