/*
 * Takes a reference to the rig before describing it, and gives it back in the destructor, which
 * runs when Release brings the count to 0.
 */
#include "bake/model/BuiltCreatureModel.h"

#include "bake/model/CreatureRigDescription.h"
#include "skinner/SkinPartData.h"

cBuiltCreatureModel::cBuiltCreatureModel(const Zo::ResourceKey& key, Skinner::cSkinPartData& rig)
    : mKey(key), mRig(rig)
{
    mRig.AddRef();
    mDescription = DescribeCreatureRig(mRig, mKey);
}

cBuiltCreatureModel::~cBuiltCreatureModel()
{
    mRig.Release();
}

int32_t cBuiltCreatureModel::Release()
{
    // fetch_sub returns the count before the drop. The result is kept in a local because mCount is
    // gone after the delete.
    const int32_t left = mCount.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}
