/*
 * Gives back what a build record holds when it is destroyed, skipping null entries and sending
 * every model through one helper.
 */
#include "skinner/SkinBuildRecord.h"

#include "skinner/SkinPartData.h"

namespace Skinner {

namespace {

void ReleaseModel(ISkinUseCounted* model)
{
    if (!model)
        return;
    // The count is read before anything is released: at 2 or more, only this record's use is
    // dropped.
    if (model->GetUseCount() < 2)
        model->ReleaseThroughOwner();
    else
        model->ReleaseUse();
}

} // namespace

SkinBuildRecord::~SkinBuildRecord()
{
    for (Zo::COM::IRefCount* texture : mTextures)
    {
        if (texture)
            texture->Release();
    }
    mTextures.clear();
    for (ISkinUseCounted* model : mPartModels)
        ReleaseModel(model);
    mPartModels.clear();
    if (mMesh)
        mMesh->Release();
    ReleaseModel(mModel);
    if (mPartData)
        mPartData->Release();
}

} // namespace Skinner
