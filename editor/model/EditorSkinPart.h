#pragma once
// The creature's skin in the editor. cSkinnerRequest is what the skinner builds a skin from: the
// model description, one property list per part record, the parts in skin order (a part built
// on both sides stands twice in a row) and per-part values the skinner reads. cOVEditorSkinPart
// adds the editor's side: the parts the skin was built from, the generated model it is
// registered as, the build timing and the drawing of the skin triangles through the graphics
// core's dynamic vertex ring, and which part owns a point of the skin.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/time/Stopwatch.h"
#include "editor/model/EditorAllocation.h"
#include "skinner/SkinnerInterface.h"

#include <array>
#include <atomic>
#include <cstdint>

class cEditorRigblock;
class IEditorModelWorld;
namespace Zo::COM {
class IRefCount;
}
namespace Skinner {
class ISkinRigblock;
class cOVEditorSkinPart;
class cSkinMesh;
} // namespace Skinner
struct EditorInstance;
class cModelDescription;
class cPropertyList;
struct ModelHeader;
class cTexture;
class cMaterialInfo;
class IModelDrawableFactory;
struct cDrawStatistics;
namespace Materials {
struct cMaterial;
}
namespace tz::graphics {
struct RenderStateBlock;
}

// The instance of the list a part record without a list of its own takes, in the editor's
// configuration group.
inline constexpr uint32_t kSkinDefaultPartList = 0x04F5F8CEu;
inline constexpr uint32_t kSkinDefaultPartGroup = 0x40600100u;
// The skin build parameter of a model kind: the float kSkinBuildParameterProperty of the kind's
// list in the editor's configuration group, else kDefaultBuildParameter.
inline constexpr uint32_t kSkinBuildParameterProperty = 0x711306CEu;
inline constexpr uint32_t kSkinFloraList = 0x1C7ECA95u;
inline constexpr uint32_t kSkinCellList = 0x3615A30Bu;
inline constexpr uint32_t kSkinCreatureList = 0x465C50BAu;
inline constexpr float kDefaultBuildParameter = 0.028f;
// The render layer every skin instance is on, besides its group's.
inline constexpr uint32_t kSkinLayerTag = 0x0FEB8DF2u;

class cSkinnerRequest : public Zo::RefCountTemplate<std::atomic<int32_t>>, public cEditorAllocated
{
public:
    // An empty request.
    cSkinnerRequest() = default;
    // Holds the description and reads its part records (a null description makes an empty one).
    explicit cSkinnerRequest(cModelDescription* description);
    // Holds the description (dropping the one held before) and reads its part records.
    void SetDescription(cModelDescription* description);
    cSkinnerRequest(const cSkinnerRequest&) = delete;
    cSkinnerRequest& operator=(const cSkinnerRequest&) = delete;
    ~cSkinnerRequest() override;

    cModelDescription* mDescription = nullptr;     // one reference
    tEditorVector<cPropertyList*> mPartLists;      // one reference each; null where none was found
    tEditorVector<uint8_t> mPartIndices;           // part record numbers in skin order
    tEditorVector<std::array<float, 4>> mPartValues; // (0, 0, 1, 1) per part record
};

// The ring the skin draws through: room for count vertices of 24 bytes (position and normal)
// or null, then the submission of what was written (one draw).
class ISkinVertexRing
{
public:
    virtual uint32_t GetCapacity(uint32_t stride) = 0;
    virtual float* Begin(uint32_t count) = 0;
    virtual void Submit(cDrawStatistics* statistics) = 0;

protected:
    ~ISkinVertexRing() = default;
};

// Registers a skin part as the generated model (instance, group) and removes it again. By
// default the skin's drawable factory becomes a generated model of the resource cache.
struct SkinModelRegistry
{
    bool (*mRegister)(class cOVEditorSkinPart* skin, uint32_t instance, uint32_t group) = nullptr;
    bool (*mUnregister)(uint32_t instance, uint32_t group) = nullptr;
};
// The registry in force; empty (nothing registered) until the graphics provide one.
SkinModelRegistry& SkinModelRegistrySlot();

// The build of a skin from a list of parts (force: rebuild even when nothing changed); the
// editor's skinner build by default.
struct SkinBuildService
{
    bool (*mBuildFromParts)(class cOVEditorSkinPart* skin, const tEditorVector<cEditorRigblock*>& parts,
                            bool force) = nullptr;
};
SkinBuildService& SkinBuildServiceSlot();

class cOVEditorSkinPart : public cSkinnerRequest
{
public:
    class cSkinDrawableFactory;
    static constexpr float kInflateDistance = 0.0048828125f;
    static constexpr float kOverdueSeconds = 0.2f;

    cOVEditorSkinPart();
    ~cOVEditorSkinPart() override;

    // Stores the ids and the built flag, clears the finished flag, restarts the timer and, for
    // an instance id other than 0, registers the skin as that generated model.
    void RegisterSkin(uint32_t instance, uint32_t group, bool built);
    // Removes the generated model and clears the instance id.
    void UnregisterSkin();
    // Registers the skin again as the generated model of its ids, nothing else changed (for a
    // skin whose ids another skin took over and gave up); false without an instance id.
    bool ReclaimSkinModel();
    // The parts the skin is built from, each held with a reference.
    void SetParts(const tEditorVector<cEditorRigblock*>& parts);
    const tEditorVector<cEditorRigblock*>& GetParts() const { return mParts; }
    // Keeps the parts and has the skinner build the skin from them.
    bool BuildFromParts(const tEditorVector<cEditorRigblock*>& parts, bool force);
    // The skinner's preparation steps on the built records (joint graph, bone weights, texture
    // charts), run in that order; each false while the skin has no part records.
    bool RunSkinnerStepA();
    bool RunSkinnerStepB();
    bool RunSkinnerStepC();
    // What the skinner derives from the parts, made on first use (held).
    Skinner::cOVEditorSkinPart& CreatureSkin();
    bool HasSkinRecords() const;
    // Makes the skinner's skin mesh when there is none and has the block data manager build it
    // with x (-1: the default of the model kind); then takes the mesh as the skin drawn. False
    // when the manager builds nothing.
    bool PrepareSkinMesh(float x, uint32_t kind);
    static float DefaultBuildParameter(uint32_t kind);
    // The model's header into the request's description and the skinner's part data, each
    // when present (the rest of either header cleared).
    void SetModelHeader(const ModelHeader& header);
    // Takes the skinner's skin mesh as the skin drawn and tested by rays: its positions,
    // normals and corner lists, when every corner names a position and a normal (otherwise,
    // and without a mesh, the skin has no triangles).
    void AdoptSkinMesh();
    // The parts in record order of the last build.
    void SetOrderedParts(const std::vector<Skinner::ISkinRigblock*>& views);
    const tEditorVector<cEditorRigblock*>& GetOrderedParts() const { return mOrderedParts; }
    // Asks the world for the skin's instance (once, and only for an instance id other than 0),
    // marks it as a skin (flag 0x400) and puts it on the layers of its group and of
    // kSkinLayerTag (each when the world has a bit below 64 for it).
    void CreateSkinInstance(IEditorModelWorld* world);
    // Sets or clears the instance's visible flag; the instance, or null without one.
    EditorInstance* SetSkinVisible(bool visible);
    void SetSkinMaterial(uint32_t material);
    // a above 0 replaces the first float; b above 0 the second and third.
    void SetSkinFloats(float a, float b);
    // Built, not finished, and at least 0.2 s on the timer.
    bool IsSkinOverdue() const;
    void RestartSkinTimer();
    float GetSkinSeconds() const;

    // The part that owns the skin at the point: the heaviest owner the skin point query names
    // (a mapped id through the skin order), else the part of flags 10 and 7 whose segment
    // surface is nearest; null when neither answers. Ids outside the lists name no part.
    cEditorRigblock* FindPartAtSkinPoint(const float point[3]) const;

    // Normalises the ray's direction (each component over sqrt(x² + y² + z² + 1e-8)) and runs the
    // skin mesh's ray query (the given one, else the adopted mesh's nearest hit on either face)
    // when the skin is built and not empty; false otherwise.
    bool RaySkin(SkinRay& ray) const;

    // Draws the skin's triangle entries in batches of the largest multiple of 3 the ring holds
    // (a ring below 3 vertices draws nothing); a batch without room is skipped. Returns the
    // number of batches drawn.
    uint32_t DrawSkin(ISkinVertexRing& ring, cDrawStatistics* statistics) const;
    // DrawSkin through the graphics core's ring, when the skin has a material whose pass for
    // the current render mode is on and binds the skin's layout: inside a shader-data scope,
    // with the pass's render states applied.
    void Dispatch(cDrawStatistics* statistics);
    // The render states bind the skin's vertex layout: 24 bytes (position and normal).
    static bool IsSkinLayout(const tz::graphics::RenderStateBlock* states);
    // The skin's material in the material manager, or null.
    Materials::cMaterial* FindSkinMaterial() const;
    // The material's pass for the current render mode is on (false for null).
    static bool IsMaterialOnForMode(const Materials::cMaterial* material);

    // What the generated model is built around: each drawable it makes dispatches this skin
    // (nothing once the skin is gone); its bounds are those of the skin's positions.
    IModelDrawableFactory* GetDrawableFactory() const;
    // The box (zero without a skin) and the radius of the box's half diagonal.
    void ComputeSkinBounds(float boundsMin[3], float boundsMax[3], float* radius) const;

    // One object per part record: the first object of the display instance of the record's part
    // in the world (null for hidden records, parts without an instance and a world that lists
    // nothing), each held.
    void CollectPartObjects(IEditorModelWorld* world);
    const tEditorVector<Zo::COM::IRefCount*>& GetPartObjects() const { return mPartObjects; }
    void ClearPartObjects();

    // The bake materials of the skin's meshes, which take the bake parameters (each held).
    void AddBakeMaterial(cMaterialInfo* material);
    void ClearBakeMaterials();
    const tEditorVector<cMaterialInfo*>& GetBakeMaterials() const { return mBakeMaterials; }

    // The skin's diffuse, normal and specular textures (each held with a use).
    void SetSkinTextures(cTexture* diffuse, cTexture* normal, cTexture* specular);
    cTexture* GetSkinTexture(int32_t which) const { return which >= 0 && which < 3 ? mpTextures[which] : nullptr; }

    uint32_t mMaterialId = 0;
    bool mbHasMaterial = false;
    uint32_t mInstanceId = 0;
    uint32_t mGroupId = 0;
    bool mbBuilt = false;
    bool mbFinished = false;
    float mFloats[3] = {0.05f, 0.028f, 0.028f};
    bool mbInflate = false;
    // The skinner's results: the skin triangles (absent until built) and its point query.
    SkinTriangleArrays mSkin;
    bool mbHasSkin = false;
    ISkinPointQuery* mPointQuery = nullptr;
    ISkinRayQuery* mRayQuery = nullptr;
    EditorInstance* mpInstance = nullptr;
    IEditorModelWorld* mpWorld = nullptr;
    uint32_t mBuildCount = 0;

private:
    tEditorVector<cEditorRigblock*> mParts;
    tEditorVector<cEditorRigblock*> mOrderedParts; // a subset of mParts
    tEditorVector<cMaterialInfo*> mBakeMaterials;  // one reference each
    tEditorVector<Zo::COM::IRefCount*> mPartObjects; // one reference each, or null
    Skinner::cOVEditorSkinPart* mpCreatureSkin = nullptr; // one reference
    Skinner::cSkinMesh* mpDrawnMesh = nullptr;             // one reference: mSkin points into it
    cSkinDrawableFactory* mpFactory = nullptr; // one reference
    cTexture* mpTextures[3] = {nullptr, nullptr, nullptr};
    Zo::StdC::Stopwatch mTimer;
    bool mbRegistered = false;
};
