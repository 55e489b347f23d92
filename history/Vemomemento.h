#pragma once
// Undo steps. A memento keeps two snapshots of one part of a document, the
// state before an edit and the state after it, each as archive bytes (header
// and the part's record). It is made right after the edit, so its constructor
// serialises the present state as "after"; attaching it to a history borrows
// the previous "after" of the same kind as its "before", so neighbouring
// mementos share their snapshots and every state is written once.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TVemoDocument;
class TVemoHistory;
class TVemoLayerList;
class TVemoPart;
class TVemoPath;

// Archive bytes of one state, kept in pieces. A state written after an edit
// takes over every piece of the state before it that it repeats, in order,
// however the bytes an edit added or removed moved it, so the many states of a
// large board cost little more than one and the pieces an edit changed.
class TSnapshotBytes {
public:
    using Piece = std::shared_ptr<const std::string>;

    // bytes cut into pieces, those that previous (may be null) holds shared.
    TSnapshotBytes(std::string_view bytes, const TSnapshotBytes* previous);

    std::size_t size() const { return size_; }
    // The bytes in one piece, for a reader to start at the beginning.
    std::string Join() const;
    bool operator==(const TSnapshotBytes& other) const;
    const std::vector<Piece>& Pieces() const { return pieces_; }

private:
    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
};

// One state, shared by the mementos and the history that refer to it.
using TSnapshot = std::shared_ptr<const TSnapshotBytes>;

class TVemoMemento {
public:
    TVemoMemento(const TVemoMemento&) = delete;
    TVemoMemento& operator=(const TVemoMemento&) = delete;
    virtual ~TVemoMemento() = default;

    // Cost against the history's limit.
    virtual int Weight() const { return 1; }
    // Brings the document back to the state before the edit.
    virtual void Undo(TVemoDocument& document, TVemoHistory& history) = 0;
    // Brings the document to the state after the edit.
    virtual void Redo(TVemoDocument& document, TVemoHistory& history) = 0;
    // Takes the history's last snapshot of its kind as "before" and leaves its
    // own "after" there.
    virtual void Attach(TVemoHistory& history) = 0;
    // Whether undo and redo only add drawing objects, remove them or put new
    // ones in their place, leave the layers as they are, and change no object
    // that stays: then a picture need only be painted again where objects
    // came and went.
    virtual bool ReplacesObjectsOnly() const { return false; }

    const TSnapshot& Before() const { return before_; }
    const TSnapshot& After() const { return after_; }

protected:
    TVemoMemento() = default;

    TSnapshot before_;
    TSnapshot after_;
};

// The root object with every drawing object.
class TRootObjectMemento : public TVemoMemento {
public:
    // previous: the root's last state, whose size the bytes are written into at
    // once and whose pieces they share where they repeat it.
    explicit TRootObjectMemento(const TVemoPart& root, const TSnapshot& previous = nullptr);

    // Nothing happens without a before-snapshot (the oldest state).
    void Undo(TVemoDocument& document, TVemoHistory& history) override;
    void Redo(TVemoDocument& document, TVemoHistory& history) override;
    void Attach(TVemoHistory& history) override;
    // Objects read anew are new objects; those kept were equal to their records.
    bool ReplacesObjectsOnly() const override { return true; }

private:
    void Load(const TSnapshot& snapshot, TVemoDocument& document, TVemoHistory& history);
};

// The layer list. Loading it makes its first layer current, and every object
// is bound again to the layer of its layer's name.
class TLayerListMemento : public TVemoMemento {
public:
    explicit TLayerListMemento(const TVemoLayerList& layers);

    void Undo(TVemoDocument& document, TVemoHistory& history) override;
    void Redo(TVemoDocument& document, TVemoHistory& history) override;
    void Attach(TVemoHistory& history) override;

private:
    void Load(const TSnapshot& snapshot, TVemoDocument& document, TVemoHistory& history);
};

// Layer list and objects together, for edits that change both (deleting or
// editing a layer, a paste that brought layers). The layers are restored
// first, so that the objects find theirs.
class TObjectsMemento : public TVemoMemento {
public:
    TObjectsMemento(const TVemoPart& root, const TVemoLayerList& layers,
                    const TSnapshot& previousRoot = nullptr);

    int Weight() const override { return 2; }
    void Undo(TVemoDocument& document, TVemoHistory& history) override;
    void Redo(TVemoDocument& document, TVemoHistory& history) override;
    void Attach(TVemoHistory& history) override;

    const TRootObjectMemento& RootPart() const { return root_; }
    const TLayerListMemento& LayerPart() const { return layers_; }

private:
    TRootObjectMemento root_;
    TLayerListMemento layers_;
};

// Steps that live only while a tool is at work (the clicks of a path being
// drawn); they weigh nothing and DropTemporary removes them.
class TTempMemento : public TVemoMemento {
public:
    int Weight() const override { return 0; }

protected:
    TTempMemento() = default;
};

// The path tool's current path, shared between the tool and the path mementos
// recorded while the path is drawn; undo and redo may remove the path (null)
// or re-create it. The path itself is owned by the document's root.
struct TVemoPathSlot {
    TVemoPath* path = nullptr;
    // Told whenever undo or redo removes the path (null) or re-creates it, so
    // that the style panel can follow. May be empty.
    std::function<void(TVemoPath*)> styleChanged;
};

// One state of the path being drawn.
class TVemoPathMemento : public TTempMemento {
public:
    // An empty slot leaves the after-snapshot empty.
    explicit TVemoPathMemento(std::shared_ptr<TVemoPathSlot> slot);

    // Without a before-snapshot (the first click) the path is removed.
    void Undo(TVemoDocument& document, TVemoHistory& history) override;
    // Re-creates the path on the root when it was removed.
    void Redo(TVemoDocument& document, TVemoHistory& history) override;
    void Attach(TVemoHistory& history) override;

private:
    std::shared_ptr<TVemoPathSlot> slot_;
};
