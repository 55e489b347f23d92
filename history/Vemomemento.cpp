#include "history/Vemomemento.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "archive/Vemo_iarchive.h"
#include "archive/Vemo_oarchive.h"
#include "archive/Vemoobjectio.h"
#include "history/Vemohistory.h"
#include "model/Vemocontainer.h"
#include "model/Vemodocument.h"
#include "model/Vemopath.h"

namespace {

// Pieces are cut at most this long: an edit makes new only the pieces it touched.
constexpr std::size_t kPieceBytes = std::size_t(32) * 1024;
// A piece not at its expected place is looked for by this many of its first
// bytes, this far before or after that place: the bytes an edit adds or removes
// between two pieces (a deleted land's records on its layers are a few hundred).
constexpr std::size_t kLeastSought = 64;
constexpr std::ptrdiff_t kSoughtReach = std::ptrdiff_t(16) * 1024;

// Writes one state into a single buffer, sized from the previous one, then
// keeps it in pieces (see TSnapshotBytes).
template <typename Body>
TSnapshot WriteSnapshot(const TSnapshot& previous, Body&& body) {
    const std::size_t sizeHint = previous ? previous->size() : 0;
    std::string bytes;
    bytes.reserve(sizeHint > 0 ? sizeHint + sizeHint / 16 + 256 : 256);
    {
        TVemo_oarchive out(bytes);
        body(out);
    }
    return std::make_shared<const TSnapshotBytes>(bytes, previous.get());
}

}  // namespace

// ---- snapshot bytes ----

TSnapshotBytes::TSnapshotBytes(std::string_view bytes, const TSnapshotBytes* previous) : size_(bytes.size()) {
    // The pieces of previous are looked for in order, each where the one
    // before it was found plus its own length: an edit that added or removed
    // bytes moves what follows, so a piece not found there is looked for a
    // little either way, from its first bytes. One edit that removes several
    // objects, each with its own shift, thus leaves every piece between them
    // shared. Pieces still missing are then looked for at their place counted
    // from the end (what follows a large insertion). What lies between the
    // pieces found is cut into new ones.
    std::vector<std::pair<std::size_t, const Piece*>> found;
    if (previous) {
        const std::vector<Piece>& old = previous->pieces_;
        const auto at = [&](std::size_t from, const Piece& piece) {
            return from <= bytes.size() && bytes.size() - from >= piece->size() &&
                   bytes.compare(from, piece->size(), *piece) == 0;
        };
        std::vector<char> taken(old.size(), 0);
        std::size_t cursor = 0;  // the end of the last piece found
        std::ptrdiff_t shift = 0;
        std::size_t from = 0;
        for (std::size_t k = 0; k < old.size(); from += old[k]->size(), ++k) {
            const Piece& piece = old[k];
            const std::ptrdiff_t expected = std::ptrdiff_t(from) + shift;
            std::size_t place = bytes.size() + 1;  // none
            if (expected >= std::ptrdiff_t(cursor) && at(std::size_t(expected), piece)) {
                place = std::size_t(expected);
            } else if (piece->size() >= kLeastSought) {
                // Where the piece could start and still fit.
                const std::ptrdiff_t lo = std::max(std::ptrdiff_t(cursor), expected - kSoughtReach);
                const std::ptrdiff_t hi = std::min(
                    std::ptrdiff_t(bytes.size()) - std::ptrdiff_t(piece->size()), expected + kSoughtReach);
                for (std::ptrdiff_t start = lo; start <= hi;) {
                    const void* hit = memmem(bytes.data() + start, std::size_t(hi - start) + kLeastSought,
                                             piece->data(), kLeastSought);
                    if (!hit) break;
                    const std::size_t offset = std::size_t(static_cast<const char*>(hit) - bytes.data());
                    if (at(offset, piece)) {
                        place = offset;
                        break;
                    }
                    start = std::ptrdiff_t(offset) + 1;
                }
            }
            if (place > bytes.size()) continue;
            found.emplace_back(place, &piece);
            taken[k] = 1;
            shift = std::ptrdiff_t(place) - std::ptrdiff_t(from);
            cursor = place + piece->size();
        }
        const std::size_t fromStart = found.size();
        // Those found going forward: a piece from the end may not reach into them.
        const auto clear = [&](std::size_t begin, std::size_t end) {
            const auto next =
                std::lower_bound(found.begin(), found.begin() + std::ptrdiff_t(fromStart), begin,
                                 [](const std::pair<std::size_t, const Piece*>& f, std::size_t b) {
                                     return f.first + (*f.second)->size() <= b;
                                 });
            return next == found.begin() + std::ptrdiff_t(fromStart) || next->first >= end;
        };
        std::size_t end = bytes.size();
        for (std::size_t k = old.size(); k-- > 0;) {
            const std::size_t size = old[k]->size();
            if (end < size) break;
            end -= size;
            if (!taken[k] && clear(end, end + size) && at(end, old[k])) found.emplace_back(end, &old[k]);
        }
        std::sort(found.begin(), found.end());
    }
    std::size_t cursor = 0;
    const auto cut = [&](std::size_t to) {
        for (; cursor < to; cursor += std::min(kPieceBytes, to - cursor))
            pieces_.push_back(std::make_shared<const std::string>(
                bytes.substr(cursor, std::min(kPieceBytes, to - cursor))));
    };
    for (const auto& [from, piece] : found) {
        cut(from);
        pieces_.push_back(*piece);
        cursor = from + (*piece)->size();
    }
    cut(bytes.size());
}

std::string TSnapshotBytes::Join() const {
    std::string bytes;
    bytes.reserve(size_);
    for (const Piece& piece : pieces_) bytes += *piece;
    return bytes;
}

bool TSnapshotBytes::operator==(const TSnapshotBytes& other) const {
    if (size_ != other.size_) return false;
    // Both lists side by side, the pieces they share at the same place passed
    // at once; the rest compared where they overlap, however they were cut.
    std::size_t i = 0, j = 0, a = 0, b = 0;  // the pieces, and the offsets in them
    while (i < pieces_.size() && j < other.pieces_.size()) {
        if (a == 0 && b == 0 && pieces_[i] == other.pieces_[j]) {
            ++i;
            ++j;
            continue;
        }
        const std::string &x = *pieces_[i], &y = *other.pieces_[j];
        const std::size_t n = std::min(x.size() - a, y.size() - b);
        if (x.compare(a, n, y, b, n) != 0) return false;
        a += n;
        b += n;
        if (a == x.size()) {
            ++i;
            a = 0;
        }
        if (b == y.size()) {
            ++j;
            b = 0;
        }
    }
    return true;
}

// ---- root object ----

TRootObjectMemento::TRootObjectMemento(const TVemoPart& root, const TSnapshot& previous) {
    after_ = WriteSnapshot(previous, [&](TVemo_oarchive& out) { SaveObject(out, root); });
}

void TRootObjectMemento::Load(const TSnapshot& snapshot, TVemoDocument& document, TVemoHistory& history) {
    if (!snapshot) return;
    // Objects whose layer the list lacks get a grey layer of that name.
    const std::string bytes = snapshot->Join();
    TVemo_iarchive in(bytes, &document.GetLayerList());
    if (in.IsGood()) {
        // A step restores the snapshot's bytes as they stand, but the objects
        // the edit did not touch are taken over with their outlines instead of
        // being built again (see LoadContainerKeeping and TObjectPool); what
        // is new is built at the end, on every core.
        in.SetDeferRebuild(true);
        if (history.ReusesObjects())
            LoadContainerKeeping(in, document.GetRoot());
        else
            LoadObject(in, document.GetRoot(), in.Version());
        RebuildStale(document.GetRoot());
        in.CommitLayers();
    }
    history.LastRoot() = snapshot;
}

void TRootObjectMemento::Undo(TVemoDocument& document, TVemoHistory& history) {
    Load(before_, document, history);
}

void TRootObjectMemento::Redo(TVemoDocument& document, TVemoHistory& history) {
    Load(after_, document, history);
}

void TRootObjectMemento::Attach(TVemoHistory& history) {
    before_ = history.LastRoot();
    history.LastRoot() = after_;
}

// ---- layer list ----

TLayerListMemento::TLayerListMemento(const TVemoLayerList& layers) {
    after_ = WriteSnapshot(nullptr, [&](TVemo_oarchive& out) { SaveLayerList(out, layers); });
}

void TLayerListMemento::Load(const TSnapshot& snapshot, TVemoDocument& document, TVemoHistory& history) {
    if (!snapshot) return;
    const std::string bytes = snapshot->Join();
    TVemo_iarchive in(bytes);
    TVemoLayerList& layers = document.GetLayerList();
    if (in.IsGood() && LoadLayerList(in, layers, in.Version())) document.GetRoot().RebindLayer(layers);
    history.LastLayerList() = snapshot;
}

void TLayerListMemento::Undo(TVemoDocument& document, TVemoHistory& history) {
    Load(before_, document, history);
}

void TLayerListMemento::Redo(TVemoDocument& document, TVemoHistory& history) {
    Load(after_, document, history);
}

void TLayerListMemento::Attach(TVemoHistory& history) {
    before_ = history.LastLayerList();
    history.LastLayerList() = after_;
}

// ---- layers and objects ----

TObjectsMemento::TObjectsMemento(const TVemoPart& root, const TVemoLayerList& layers,
                                 const TSnapshot& previousRoot)
    : root_(root, previousRoot), layers_(layers) {}

void TObjectsMemento::Undo(TVemoDocument& document, TVemoHistory& history) {
    layers_.Undo(document, history);
    root_.Undo(document, history);
}

void TObjectsMemento::Redo(TVemoDocument& document, TVemoHistory& history) {
    layers_.Redo(document, history);
    root_.Redo(document, history);
}

void TObjectsMemento::Attach(TVemoHistory& history) {
    root_.Attach(history);
    layers_.Attach(history);
}

// ---- the path being drawn ----

TVemoPathMemento::TVemoPathMemento(std::shared_ptr<TVemoPathSlot> slot) : slot_(std::move(slot)) {
    if (slot_ && slot_->path) {
        const TVemoPath& path = *slot_->path;
        after_ = WriteSnapshot(nullptr, [&](TVemo_oarchive& out) { SaveObject(out, path); });
    }
}

void TVemoPathMemento::Undo(TVemoDocument& document, TVemoHistory& history) {
    if (!slot_) return;
    if (before_) {
        if (slot_->path) {
            const std::string bytes = before_->Join();
            TVemo_iarchive in(bytes, &document.GetLayerList());
            // Reading a path body rebuilds it.
            if (in.IsGood()) LoadObject(in, *slot_->path, in.Version());
            slot_->path->SelectAllAnchors();
        }
    } else if (slot_->path) {
        // The first click: the path goes altogether.
        if (slot_->styleChanged) slot_->styleChanged(nullptr);
        TVemoPath* path = std::exchange(slot_->path, nullptr);
        path->RemoveFromParent();
    }
    history.LastPath() = before_;
}

void TVemoPathMemento::Redo(TVemoDocument& document, TVemoHistory& history) {
    if (!slot_ || !after_) return;
    const std::string bytes = after_->Join();
    TVemo_iarchive in(bytes, &document.GetLayerList());
    if (!in.IsGood()) return;
    if (slot_->path) {
        LoadObject(in, *slot_->path, in.Version());
    } else {
        auto path = std::make_unique<TVemoPath>();
        if (!LoadObject(in, *path, in.Version())) return;
        slot_->path = path.get();
        document.GetRoot().AddChild(std::move(path));
        if (slot_->styleChanged) slot_->styleChanged(slot_->path);
    }
    slot_->path->SelectAllAnchors();
    history.LastPath() = after_;
}

void TVemoPathMemento::Attach(TVemoHistory& history) {
    before_ = history.LastPath();
    history.LastPath() = after_;
}
