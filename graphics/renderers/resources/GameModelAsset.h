#pragma once
// The game model asset (resource type 0x72047DE2) and the level model it holds: one block
// laid out by BlockLayout with the header, the materials, meshes, draw groups, named values,
// the items and every text, each part on a 16-byte boundary (an empty array: null). Each
// material embeds its material information (texture set when it has textures, material
// select, custom parameters); each mesh owns its two declarations (the second adds two
// per-instance four-float texture coordinates on stream 1) and its buffers.

#include "graphics/core/textures/GraphicsResource.h"
#include "graphics/core/textures/MaterialInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Materials {
struct cMaterial;
}
namespace tz::collision {
class KDTreeMesh;
}
namespace tz::graphics {
struct IndexBuffer;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

inline constexpr uint32_t kGameModelAssetType = 0x72047DE2;

// A model parameter: at most 19 characters of its name, then the three words of its record.
struct cModelMaterialParam
{
    char mName[20];
    uint32_t mValues[3];
};

struct LevelModelMaterial
{
    const char* mName;
    uint32_t mFlags;
    Materials::cMaterial* mMaterial;
    cMaterialInfo mInfo;
    uint32_t mParameterCount;
    const cModelMaterialParam* mParameters; // shared through the parameter cache
    uint32_t mStencil;                      // written by the model renderer each frame
};

struct LevelModelMesh
{
    float mBoxMin[3];
    float mBoxMax[3];
    const char* mName;
    uint32_t mValue;
    uint32_t mVertexCount;
    uint32_t mIndexCount;
    tz::graphics::VertexDeclaration* mDeclaration;
    tz::graphics::VertexDeclaration* mInstancedDeclaration;
    tz::graphics::VertexBuffer* mVertexBuffer;
    tz::graphics::IndexBuffer* mIndexBuffer;
};

struct LevelModelItem
{
    float mBoxMin[3];
    float mBoxMax[3];
    LevelModelMaterial* mMaterial;
    uint32_t mFirstIndex;
    uint32_t mIndexCount;
};

struct LevelModelGroup
{
    float mBoxMin[3];
    float mBoxMax[3];
    uint32_t mMeshIndex;
    uint32_t mItemCount;
    LevelModelItem* mItems;
};

struct LevelModelNamedValue
{
    const char* mName;
    uint32_t mValue;
};

struct LevelModel
{
    float mBoxMin[3];
    float mBoxMax[3];
    const char* mName;
    uint32_t mValue;
    uint32_t mMaterialCount;
    LevelModelMaterial* mMaterials;
    uint32_t mMeshCount;
    LevelModelMesh* mMeshes;
    uint32_t mGroupCount;
    LevelModelGroup* mGroups;
    uint32_t mNamedValueCount;
    LevelModelNamedValue* mNamedValues;
    uint32_t mTotalItemCount;
};

// The layout of one block: the running size starts at the header's, each part is placed on
// its alignment after the previous one.
class BlockLayout
{
public:
    explicit BlockLayout(size_t headerSize) : mSize(headerSize) {}
    // Rounds the running size up to alignment, adds elementSize x count bytes and returns the
    // part's offset.
    size_t Add(size_t elementSize, size_t count, size_t alignment);
    size_t Size() const { return mSize; }
    size_t Alignment() const { return mAlignment; }

private:
    size_t mSize;
    size_t mAlignment = 4;
};

class cGameModelAsset final : public cGraphicsResource
{
public:
    cGameModelAsset() = default;

    // This asset for 0x72047DE2, else null.
    void* QueryInterface(uint32_t type) override { return type == kGameModelAssetType ? this : nullptr; }

    // Destroys the level model (its material infos, declarations and buffers), the collision
    // tree and the kept file image.
    void Clear();

    LevelModel* mModel = nullptr; // the block, or null
    uint32_t mRootWords[3] = {};  // root words 1 to 3 as stored (1 and 3: data-area offsets)
    tz::collision::KDTreeMesh* mCollision = nullptr;
    // The whole file, kept when root word 1 or 3 is not 0 (its data area starts at
    // mDataOffset); empty otherwise.
    std::vector<uint8_t> mFileImage;
    uint32_t mDataOffset = 0;
    IResourceObject* mAuxiliary = nullptr; // one reference, or null

private:
    ~cGameModelAsset() override;
};
