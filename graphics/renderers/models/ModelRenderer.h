#pragma once
// ModelRenderer: the game's renderer of placed game models (resource type 0x72047DE2). Every
// model the level or the game objects place is a cModel record owned by the renderer: made
// from a resource key and the model's property list, loaded at once or asynchronously, kept
// in a sphere tree (type 2) at its world sphere, with per-model material parameters that
// override the shared level-model materials on a private copy. Released models wait on their
// own list until the next flush. Main thread only.

#include "graphics/core/maths/Transform.h"
#include "graphics/renderers/models/ModelDrawLists.h"

#include <cstdint>
#include <memory>
#include <vector>

class Animation;
class cAsyncRequest;
class cGameModelAsset;
class cMaterialInfo;
class cFrustum;
class cPropertyList;
class cViewer;
class OccluderManager;
struct cDrawStatistics;
namespace tz::graphics {
struct IndexBuffer;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics
struct LevelModel;
struct LevelModelMaterial;
namespace Gameplay {
class SphereTree;
struct SphereTreeNode;
} // namespace Gameplay

class ModelRenderer;

struct alignas(16) cModel
{
    float mWorld[16];          // rows 0-2 the rotation's rows times the scale, row 3 the offset
    float mQuaternion[4];      // the rotation as x, y, z, w
    cGameModelAsset* mResource; // one reference, or null until loaded
    cAsyncRequest* mRequest;   // while an asynchronous load is pending
    cPropertyList* mProperties; // one reference, or null
    cMaterialInfo* mModelInfo; // model-wide shader data, or null
    cMaterialInfo** mInfos;    // one per level-model material: its own or a private copy
    uint32_t mInfoCount;
    Animation* mAnimation;     // one reference, or null
    Gameplay::SphereTreeNode* mLeaf; // null when not in the tree
    uint32_t mFlags;
    Transform mTransform;
    int32_t mMatrixClass;      // 4 identity, 3 unscaled, 2 scaled
    float mBoundsMin[3], mBoundsMax[3]; // model space; empty until set
    float mWorldSphere[4];     // centre and radius
    float mColour[4];
    float mRadius;             // model-space bounding radius (0: from the level model)
    float mTime;
    ModelRenderer* mOwner;
    cModel* mNext;
    cModel* mPrevious;
    uint32_t mKey[3];          // the resource key loaded: instance, type, group
    uint32_t mSlot;            // the renderer's id of the model, its sphere-tree value
};

class ModelRenderer
{
public:
    // Model flags.
    static constexpr uint32_t kFlagKeyFromProperties = 0x01;
    static constexpr uint32_t kFlagRadiusFromProperties = 0x02;
    static constexpr uint32_t kFlagBounds = 0x04;
    static constexpr uint32_t kFlagPass8 = 0x08;
    static constexpr uint32_t kFlagMakeAnimation = 0x10;
    static constexpr uint32_t kFlagPrivateMaterials = 0x20;
    static constexpr uint32_t kFlagInvertedWinding = 0x40;
    static constexpr uint32_t kFlagVisible = 0x80;
    static constexpr uint32_t kFlagNeverInstanced = 0x100;
    static constexpr uint32_t kFlagHidden = 0x200;
    static constexpr uint32_t kFlagHighlighted = 0x400;
    static constexpr uint32_t kFlag1000 = 0x1000;
    static constexpr uint32_t kFlag2000 = 0x2000;
    // Creation flags.
    static constexpr uint32_t kCreateAsync = 0x01;
    static constexpr uint32_t kCreateHidden = 0x02;
    static constexpr uint32_t kCreateAnimated = 0x04;
    // Model properties.
    static constexpr uint32_t kPropResourceKey = 0x00F9EFBB;
    static constexpr uint32_t kPropRadius = 0x00F9EFB9;
    static constexpr uint32_t kPropBounds = 0x00F9EFBA;
    static constexpr uint32_t kPropOffset = 0x00FBA610;
    static constexpr uint32_t kPropScale = 0x00FBA611;
    static constexpr uint32_t kPropColour = 0x00FBA612;
    static constexpr uint32_t kPropRotation = 0x00FBA613;
    static constexpr uint32_t kParamDiffuseTint = 0xB2905466;
    static constexpr uint32_t kTreeType = 2;
    static constexpr uint32_t kOwnTreeLeaves = 16384;

    // With null the renderer makes its own tree.
    explicit ModelRenderer(Gameplay::SphereTree* tree);
    virtual ~ModelRenderer();
    ModelRenderer(const ModelRenderer&) = delete;
    ModelRenderer& operator=(const ModelRenderer&) = delete;

    // The new model, or null when its resource is refused. offset, rotation, scale and bounds
    // (minimum then maximum) may be null.
    cModel* CreateModel(uint32_t instance, uint32_t group, const float* offset, const Matrix3* rotation,
                        const float* scale, uint32_t flags, float radius, const float* bounds);
    void ReleaseModel(cModel* model);
    void DestroyModel(cModel* model);
    // Destroys every released model and clears the current list set.
    void FlushReleasedModels();
    // 1 loaded with a level model, -1 without one, 0 while the load is pending.
    int32_t UpdateLoad(cModel* model);
    void SetModelTransform(cModel* model, const Transform& transform, bool forced);
    // Writes up to count values of the parameter into every material that declares it (at
    // most to the 64th float of the custom parameters); true when one was written.
    bool SetMaterialParam(cModel* model, uint32_t parameter, const float* values, uint32_t count);
    bool AttachAnimation(cModel* model, Animation* animation);

    void SetModelVisible(cModel* model, bool visible);
    bool IsModelVisible(const cModel* model) const { return (model->mFlags & kFlagVisible) != 0; }
    void SetModelPass8(cModel* model, bool on) { SetFlag(model, kFlagPass8, on); }
    void SetModelInvertedWinding(cModel* model, bool on) { SetFlag(model, kFlagInvertedWinding, on); }
    void SetModelHidden(cModel* model, bool on) { SetFlag(model, kFlagHidden, on); }
    void SetModelHighlighted(cModel* model, bool on) { SetFlag(model, kFlagHighlighted, on); }
    void SetModelFlag2000(cModel* model, bool on) { SetFlag(model, kFlag2000, on); }
    void SetModelFlag1000(cModel* model, bool on) { SetFlag(model, kFlag1000, on); }
    void AddModelTime(cModel* model, float seconds) { model->mTime += seconds; }
    void SetModelTime(cModel* model, float value) { model->mTime = value; }

    const Transform& GetModelTransform(const cModel* model) const { return model->mTransform; }
    const float* GetModelLocalBounds(const cModel* model) const { return model->mBoundsMin; }
    const float* GetModelWorldSphere(const cModel* model) const { return model->mWorldSphere; }
    cGameModelAsset* GetModelResource(const cModel* model) const { return model->mResource; }
    cModel* GetNextModel(const cModel* model) const { return model->mNext; }
    ModelRenderer* GetModelOwner(const cModel* model) const { return model->mOwner; }
    cMaterialInfo* GetModelMaterialInfo(const cModel* model) const { return model->mModelInfo; }
    void SetModelMaterialInfo(cModel* model, cMaterialInfo* info);

    cModel* FindModelByName(const char* name) const;
    cModel* FindNextModelByName(const cModel* model) const;

    // What the visibility step tests against: the view frustum, the depth vector (a point p
    // is at depth p . depth + depth[3]), the occlusion frusta and the render pass.
    struct VisibilityQuery
    {
        const cFrustum* frustum;
        float depth[4];
        const cFrustum* occluders;
        uint32_t occluderCount;
        uint32_t pass;
    };
    static constexpr uint32_t kMostVisible = 8192;
    static constexpr uint32_t kDepthSortItems = 1024;
    // The models in the frustum that are loaded, visible, let through by the pass and not
    // wholly behind an occluder, in queueing order: nearest first once their items reach
    // 1024, else the reverse of the tree's order. Returns their number; writes at most 8192.
    uint32_t CollectVisible(const VisibilityQuery& query, cModel** outOrder);

    // Render flags: draw only the bucket of the low 8 bits; draw the previous call's lists.
    static constexpr uint32_t kRenderOneBucket = 0x10000;
    static constexpr uint32_t kRenderReuseLists = 0x40000;
    // App direct properties: reuse the lists; freeze the main view's culling frustum.
    static constexpr uint32_t kAppPropReuseLists = 87;
    static constexpr uint32_t kAppPropFreezeCulling = 100;
    static constexpr uint32_t kShaderDataInstanced = 694;
    static constexpr uint32_t kShaderDataModelTime = 724;
    static constexpr uint32_t kMostOcclusionFrusta = 4;
    // The pipeline's renderModels: finds what is visible through viewers[0] (unless told to
    // reuse the lists), queues, sorts and batches it, then draws the batches and the items
    // left alone with the variant of the viewer's render pass. Nothing without models.
    void Render(uint32_t flags, int32_t ignored, cViewer** viewers, cDrawStatistics* statistics);
    tz::graphics::VertexBuffer* GetInstanceBuffer(int32_t set) const { return mInstanceBuffers[set & 1]; }

    // The lists of the current list set; the shadow viewer draws on set 1.
    ModelDrawLists::List& CurrentLists() { return *mLists[mCurrentList]; }
    int32_t GetCurrentListSet() const { return mCurrentList; }
    void UseSecondaryLists()
    {
        if (mCurrentList == 0)
            mCurrentList = 1;
    }
    void UsePrimaryLists()
    {
        if (mCurrentList == 1)
            mCurrentList = 0;
    }
    cModel* GetFirstDrawnModel(int32_t& index) const;
    cModel* GetNextDrawnModel(int32_t& index) const;
    cModel* FindDrawnModelByName(const char* name, int32_t& index) const;
    cModel* FindNextDrawnModelByName(int32_t& index) const;

    void SetStencilQuadMode(bool on) { mStencilQuadMode = on; }
    void SetShowHidden(bool on) { mShowHidden = on; }
    void SetOccluderManager(OccluderManager* occluders) { mOccluders = occluders; }
    OccluderManager* GetOccluderManager() const { return mOccluders; }

    cModel* GetFirstModel() const { return mModels; }
    cModel* GetFirstReleasedModel() const { return mReleased; }
    int32_t GetModelCount() const { return mModelCount; }
    Gameplay::SphereTree* GetSphereTree() const { return mTree; }
    // The model a sphere-tree value names, or null.
    cModel* ModelOfSlot(uint32_t slot) const;

protected:
    static const LevelModel* LevelModelOf(const cModel* model);
    void OnModelLoaded(cModel* model);
    static void SetFlag(cModel* model, uint32_t flag, bool on);
    static void RebuildMatrix(cModel* model);
    // A model's name id: its level model's value; false without one.
    static bool NameIdOf(const cModel* model, uint32_t& out);
    uint32_t AllocateSlot(cModel* model);
    void DrawLists(uint32_t flags, uint32_t pass, cDrawStatistics* statistics);
    bool DrawStencilQuad(const LevelModelMaterial& material, const cMaterialInfo* info, uint32_t pass,
                         cDrawStatistics* statistics);

    cModel* mModels = nullptr;
    cModel* mReleased = nullptr;
    Gameplay::SphereTree* mTree = nullptr;
    Gameplay::SphereTree* mOwnTree = nullptr;
    int32_t mModelCount = 0;
    std::vector<cModel*> mSlots;
    std::vector<uint32_t> mFreeSlots;
    OccluderManager* mOccluders = nullptr;
    bool mStencilQuadMode = false;
    bool mShowHidden = false;
    int32_t mCurrentList = 0;
    std::unique_ptr<ModelDrawLists::List> mLists[2];
    struct DepthPair
    {
        float depth;
        int32_t index;
    };
    std::unique_ptr<cModel*[]> mVisible;
    std::unique_ptr<DepthPair[]> mDepthPairs;
    std::unique_ptr<uint32_t[]> mTreeValues;
    std::vector<cModel*> mQueueOrder;
    tz::graphics::VertexDeclaration* mInstanceFormat = nullptr;
    tz::graphics::VertexBuffer* mInstanceBuffers[2] = {};
    tz::graphics::VertexDeclaration* mQuadFormat = nullptr;
    tz::graphics::VertexBuffer* mQuadVertices = nullptr;
    tz::graphics::IndexBuffer* mQuadIndices = nullptr;
};
