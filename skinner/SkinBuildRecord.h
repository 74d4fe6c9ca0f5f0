#pragma once
// SkinBuildRecord: a creature's build ingredients carried between the bake code and the
// editor's animated creatures: its part data, its model, its mesh, its part models and its
// textures, each held by the record.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>
#include <vector>

namespace Skinner {

class cSkinPartData;

// A model held by use count: one whose count is below 2 goes back through its owner.
class ISkinUseCounted
{
public:
    virtual int32_t GetUseCount() const = 0;
    virtual void ReleaseUse() = 0;
    virtual void ReleaseThroughOwner() = 0;

protected:
    ~ISkinUseCounted() = default;
};

struct SkinBuildRecord
{
    SkinBuildRecord() = default;
    SkinBuildRecord(const SkinBuildRecord&) = delete;
    SkinBuildRecord& operator=(const SkinBuildRecord&) = delete;
    // Releases the textures, the part models, the mesh, the model and the part data, in this
    // order.
    ~SkinBuildRecord();

    cSkinPartData* mPartData = nullptr;
    ISkinUseCounted* mModel = nullptr;
    Zo::COM::IRefCount* mMesh = nullptr;
    std::vector<ISkinUseCounted*> mPartModels;
    std::vector<Zo::COM::IRefCount*> mTextures;
};

} // namespace Skinner
