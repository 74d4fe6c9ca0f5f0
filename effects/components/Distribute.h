#pragma once
// The distribute component (type 13): placements (copies of a texture quad, a model or a child
// component) spread over a square, disc, ring, sphere, cube or box, or the attachment points of
// surfaces, optionally filtered and pinned by maps. This file declares the instance with its
// fields; Distribute.cpp shapes placements after they are generated (size, rotation and colour
// curves along the placement index, surface, colour and pin maps), manages its draw set in the
// effects renderer, plays and stops it and posts its restart message; DistributeGeneration.cpp
// holds the per-frame update, the parameters and the four layouts; DistributeWriters.cpp the
// quad and model instance writers and the type's registration.
//
// Two arrays hold placements: mPlacements are being generated, mPending are the drawn set (a
// completed generation of a distribute without children is swapped in), so a regeneration
// never disturbs what is drawn.

#include "effects/IComponent.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "effects/components/ComponentHost.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/world/Surfaces.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/objects/IEffectsRenderer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Plexa
{

class IMapInfo;
class cEffectCollection;
struct GlobalEffectSettings;

// One generated instance. Receivers of the completion message walk the array with a stride of
// 76 bytes, so the layout is fixed.
struct Placement
{
    Transform mTransform;
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // red, green, blue, alpha (or the phase)
    int32_t mIndex = 0;                          // orders placements along the curves
};
using DistributeInstance = Placement;
static_assert(sizeof(Placement) == 76);
static_assert(offsetof(Placement, mColor) == 56);
static_assert(offsetof(Placement, mIndex) == 72);

// A regular layout's grid cell: its layout-space position and cell size (float parameter 17
// of the child made for it).
struct DistributePoint
{
    float mPosition[3];
    float mCellSize[3];
};

// What a distribute hands its children as override 4: its source kind and its transform.
class cDistributeSourceShape final : public Zo::tCounted<Zo::COM::IRefCount, int32_t>
{
public:
    uint8_t mKind = 0;
    const Transform* mTransform = nullptr;
};

Placement MakePlacement(const Transform& transform, int32_t index);
// The transform with its change count, the colour and the index.
void CopyPlacement(Placement& to, const Placement& from);

// A held component reference: copies add one, assignment and destruction release the old.
class cComponentRef
{
public:
    cComponentRef() = default;
    explicit cComponentRef(IComponent* component) : mComponent(component)
    {
        if (mComponent)
            mComponent->AddRef();
    }
    cComponentRef(const cComponentRef& other) : cComponentRef(other.mComponent) {}
    cComponentRef& operator=(const cComponentRef& other)
    {
        if (other.mComponent)
            other.mComponent->AddRef();
        if (mComponent)
            mComponent->Release();
        mComponent = other.mComponent;
        return *this;
    }
    ~cComponentRef()
    {
        if (mComponent)
            mComponent->Release();
    }
    IComponent* Get() const { return mComponent; }
    IComponent* operator->() const { return mComponent; }

private:
    IComponent* mComponent = nullptr;
};

class cDistribute;
// Streams a distribute's drawn placements into the sink with the vertex element offsets.
using DistributeKernel = void (*)(cDistribute& instance, IParticleVertexSink& sink, const int32_t layout[5]);
inline constexpr uint32_t kDistributeKernelSlots = 32;
// Indexed by particle vertex kind; the effects core fills it.
DistributeKernel* DistributeKernels();

class cDistribute final : public IComponent, public IParticleSetOwner
{
public:
    enum eFlag : uint32_t
    {
        kRunning = 0x1,
        kVisible = 0x2,
        kCountAtStart = 0x4,
        kRetransform = 0x40,
        kMapsInParentSpace = 0x80,
        kColorAtStored = 0x100,
        kPinAtStored = 0x200,
        kIgnoreMapChanges = 0x400,
        kCountOnly = 0x800,
        kChildrenComplete = 0x1000,
        kDrawSetAtStart = 0x2000,
        kModelSet = 0x4000,
    };
    // Description flags used here.
    enum eDescriptionFlag : uint32_t
    {
        kHeightRange = 0x4,
        kDensityTest = 0x8,
        kSizeCurveOnly = 0x10,
        kSizeAndRotation = 0x40,
        kListDrawResources = 0x80,
        kDrawModels = 0x100,
        kSnapToMap = 0x400,
        kChildDraws = 0x4000,
    };
    static constexpr uint64_t kNoKey = ~uint64_t(0);

    cDistribute(const DistributeDescription* description, int32_t creationValue);

    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return (mFlags & kRunning) != 0; }
    void SetTransforms(const Transform& placement, const Transform& parent) override;
    void SetVisible(bool visible) override;
    void SetPaused(bool paused) override;
    void StreamVertices(IParticleVertexSink* sink) override;
    void StreamInstances(IModelInstanceSink* sink) override;
    void Detach() override;
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    bool SetIntParam(int32_t id, const int32_t* values, int32_t count) override;
    bool SetObjectParam(int32_t id, void* object) override;

    // One generation step over at most budget indices (0: all); the indices it passed.
    int32_t Generate(int32_t budget);
    // The four layouts append the instances of [start, end).
    void RegularLayout();
    void PlaneScatter(int32_t start, int32_t end);
    void ClusteredScatter(int32_t start, int32_t end);
    void VolumeScatter(int32_t start, int32_t end);
    // Layouts of more than this many instances generate nothing.
    static constexpr int64_t kMostRegularInstances = int64_t(1) << 20;

    uint64_t GetSurfaceKey() const;
    bool MapVersionChanged() const;
    void ApplySizeAndRotation(size_t first, size_t last);
    void ApplyColours(size_t first, size_t last);
    bool TestSurfaceMap(float point[3], float value, float scale) const;
    void PinToMap(float point[3]) const;
    void CreateDrawSet();
    void ReleaseDrawSet();
    void ClearPlacements(int32_t value);
    void UpdateChildren(float dt, float strength, FrameStatistics* statistics);
    void StreamChildren(IParticleVertexSink& sink);
    // A host other than the world's (tests).
    void UseHost(IComponentHost* host) { mHostOverride = host; }
    // Held references (null releases).
    void SetMaps(IMapInfo* surface, IMapInfo* colour, IMapInfo* pin);

    // The instance's state (the core's generation and update fill it).
    uint32_t mFlags = kVisible;
    const DistributeDescription* mDescription;
    int32_t mCreationValue;
    Transform mPlacement;
    Transform mParent;
    std::vector<Placement> mPlacements;
    int32_t mEmitted = 0;
    int32_t mTarget = 0;
    std::vector<cComponentRef> mChildren;
    std::vector<Placement> mPending;
    int32_t mDrawSet = -1;
    uint8_t mParticleKind = 0;
    int32_t mLayout[5] = {0, 12, 16, -1, -1};
    uint64_t mKeyOverride = kNoKey;
    float mValueRange[2] = {-10000.0f, 10000.0f};
    uint32_t mStoredMapValue = 0;
    float mEmitScale = 1.0f;
    int32_t mMessageValues[2] = {0, 1}; // index base and multiplier
    uint16_t mStreamCounter = 0;
    IEffectsDraw* mDraw = nullptr;
    const EffectViewData* mView = nullptr;
    const GlobalEffectSettings* mSettings = nullptr;
    EffectParams* mParams = nullptr; // owned: what the children receive
    float mOffset[3] = {0.0f, 0.0f, 0.0f};
    float mSize[3] = {1.0f, 1.0f, 1.0f};
    cDistributeSourceShape* mSourceShape = nullptr; // held, from a parent
    cDistributeSourceShape* mOwnShape = nullptr;    // held, for the children
    float mFade = 1.0f;
    float mColour[3] = {1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    float mFadeNear = 1.0f;
    float mFadeFar = 1.0f;
    float mDrawSize = 1.0f;
    std::vector<float> mPhases;
    float mClock = 0.0f;
    std::vector<DistributePoint> mPoints;
    // The description's surfaces as attachment points: bindings, their shared data and the
    // per-instance data (instances x per-instance size).
    std::vector<SurfaceBinding> mAttachments;
    std::vector<uint8_t> mAttachmentShared;
    std::vector<uint8_t> mAttachmentPerInstance;
    int32_t mAttachmentPerInstanceSize = 0;
    // Places the instances [first, last) on the first attachment of classes 1 to 3.
    void PlaceOnAttachments(size_t first, size_t last);

private:
    ~cDistribute() override;

    int32_t EmitTarget() const;
    // The pipeline for one layout point q; false when the maps reject it.
    bool Place(float q[3], bool wrap, int32_t index, int32_t testIndex, int32_t testTotal, float scale);
    const Transform& BaseTransform() const;
    void PostCompletion();
    void GrowChildren();
    void CompleteDrawing();
    bool StoreFloat(int32_t id, const float* values, int32_t count);
    bool StoreInt(int32_t id, const int32_t* values, int32_t count);
    EffectParams& Params();
    IComponentHost& Host() { return mHostOverride ? *mHostOverride : mWorldHost; }
    void SetSetActive(bool active);
    // The curve parameter of a placement; false without placements to count along.
    bool CurveParameter(const Placement& placement, float& t) const;

    IMapInfo* mSurfaceMap = nullptr;
    IMapInfo* mColorMap = nullptr;
    IMapInfo* mPinMap = nullptr;
    cWorldComponentHost mWorldHost;
    IComponentHost* mHostOverride = nullptr;
};

uint32_t EnumerateDistributeDependencies(cEffectCollection& collection, const cDescription* description,
                                         ResourceListElement* cursor, uint32_t room);
// A unit direction on the cube face (0 and 1 on Z, 2 and 3 on X, 4 and 5 on Y).
void DecodeFaceDirection(float x, float y, float face, float out[3]);
// The square [0, 1]^2 onto a ring of inner radius 1 - inner and outer radius 1.
void SquareToDisc(float u, float v, float inner, float out[2]);
// Adds the type's dependency listing to entry 13 (its reader is registered with the emitters).
void RegisterDistributeOperations();
// Entry 13's run-time object and its initialise entry (the quad writer table).
void RegisterDistributeRuntime();
// The per-instance corner code of layouts 3 and 4: from index x 1103515245 + 12345 in 32 bits,
// its top byte as the blue byte and its third byte as the alpha byte.
uint32_t DistributeCornerCode(int32_t index);

} // namespace Plexa
