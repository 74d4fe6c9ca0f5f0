#pragma once
// cBuiltCreatureModel: a creature built from its skin, as the animation runtime reads it: a view
// over the rig records of the skin build (DescribeCreatureRig) under the creature's key. The
// view borrows the rig's storage, so it holds one reference to the rig for as long as it lives.
// Made with no reference of its own; the last Release deletes it.

#include "animation/runtime/rigs/CreatureModelDescription.h"
#include "skinner/CreatureModelLoading.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <atomic>
#include <cstdint>

namespace Skinner {
class cSkinPartData;
}

class cBuiltCreatureModel final : public ICreatureModel
{
public:
    cBuiltCreatureModel(const Zo::ResourceKey& key, Skinner::cSkinPartData& rig);
    cBuiltCreatureModel(const cBuiltCreatureModel&) = delete;
    cBuiltCreatureModel& operator=(const cBuiltCreatureModel&) = delete;

    int32_t AddRef() override { return mCount.fetch_add(1) + 1; }
    int32_t Release() override;
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    const CreatureModelDescription& GetDescription() const override { return mDescription; }

private:
    ~cBuiltCreatureModel() override;

    std::atomic<int32_t> mCount{0};
    Zo::ResourceKey mKey;
    Skinner::cSkinPartData& mRig;
    CreatureModelDescription mDescription;
};
