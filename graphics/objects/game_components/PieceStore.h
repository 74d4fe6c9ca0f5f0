#pragma once
// The pieces of a split game model shared with the effects that move them. The piece store
// holds the model's base transform and one placement pool per piece group (the pools the cut
// model drawable draws each group's pieces at); a piece source hands a group set of the store,
// with its pivot, to a split controller through object parameter 5. Both are reference
// counted; main thread only.

#include "graphics/mesh/cut/PlacementPool.h"

#include "graphics/core/maths/Transform.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <set>

namespace GameComponents
{

class cPieceStore final : public Zo::tCounted<Zo::COM::IRefCount, int32_t>
{
public:
    cPieceStore();
    cPieceStore(const cPieceStore&) = delete;
    cPieceStore& operator=(const cPieceStore&) = delete;


    // A piece of the group at the transform: the group's pool grows to hold the group, the
    // piece is placed against the base transform and takes a free record or a new one.
    int32_t Acquire(int32_t group, const Transform& transform, int32_t flags);
    // Gives the piece back to its group's free list; false when it is not in use.
    bool Give(int32_t group, int32_t slot);
    // Places the piece again: transform against the base transform.
    void Place(int32_t group, int32_t slot, const Transform& transform);
    // Places every piece in use against a new base transform.
    void SetBase(const Transform& base);
    // Whether any group still holds a piece.
    bool HoldsPieces() const;

    const Transform& Base() const { return mBase; }
    OV::PlacementSet* Placements() const { return mPlacements; }

private:
    ~cPieceStore() override;

    Transform mBase;
    OV::PlacementSet* mPlacements;
};

class cPieceSource final : public Zo::tCounted<Zo::COM::IRefCount, int32_t>
{
public:
    static constexpr uint32_t kInterfaceId = 0x32F9668;

    cPieceSource(cPieceStore* store, std::set<int32_t> groups, const float pivot[3]);
    cPieceSource(const cPieceSource&) = delete;
    cPieceSource& operator=(const cPieceSource&) = delete;

    // Itself for kInterfaceId, else null.
    cPieceSource* Cast(uint32_t id) { return id == kInterfaceId ? this : nullptr; }

    cPieceStore* Store() const { return mStore; }
    const std::set<int32_t>& Groups() const { return mGroups; }
    const float* Pivot() const { return mPivot; }

private:
    ~cPieceSource() override;

    cPieceStore* mStore;
    std::set<int32_t> mGroups;
    float mPivot[3];
};

// The piece source behind an object parameter (an object of the program's reference-counted
// kind), or null when the object offers none.
cPieceSource* FindPieceSource(void* object);

} // namespace GameComponents
