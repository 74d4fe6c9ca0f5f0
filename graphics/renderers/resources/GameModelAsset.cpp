/*
 * Places the parts of a model block and takes a loaded asset apart again; Clear leaves the asset
 * empty and its pointers null, so it can run before the destructor calls it once more.
 */
#include "graphics/renderers/resources/GameModelAsset.h"

#include "graphics/core/system/GraphicsObjects.h"

#include <new>

size_t BlockLayout::Add(size_t elementSize, size_t count, size_t alignment)
{
    // Rounds up to a multiple of alignment, which must not be 0: 50 at 16 gives (50 + 15) / 16 *
    // 16 = 64.
    mSize = (mSize + alignment - 1) / alignment * alignment;
    const size_t offset = mSize;
    mSize += elementSize * count;
    if (alignment > mAlignment)
        mAlignment = alignment;
    return offset;
}

cGameModelAsset::~cGameModelAsset()
{
    Clear();
}

void cGameModelAsset::Clear()
{
    if (mModel) {
        // The materials and meshes lie inside the block, so what they own must go before the block
        // is freed.
        for (uint32_t i = 0; i < mModel->mMaterialCount; ++i)
            mModel->mMaterials[i].~LevelModelMaterial();
        for (uint32_t i = 0; i < mModel->mMeshCount; ++i) {
            LevelModelMesh& mesh = mModel->mMeshes[i];
            DestroyVertexBuffer(mesh.mVertexBuffer);
            DestroyIndexBuffer(mesh.mIndexBuffer);
            DestroyVertexDeclaration(mesh.mDeclaration);
            DestroyVertexDeclaration(mesh.mInstancedDeclaration);
        }
        mModel->~LevelModel();
        ::operator delete(static_cast<void*>(mModel), std::align_val_t(16));
        mModel = nullptr;
    }
    DestroyCollisionMesh(mCollision);
    mCollision = nullptr;
    mFileImage = {};
    mDataOffset = 0;
    for (uint32_t& word : mRootWords)
        word = 0;
    if (mAuxiliary)
        mAuxiliary->Release();
    mAuxiliary = nullptr;
}
