#pragma once
// The ribbon component (type 14): a textured band trailing behind a moving point. Each ribbon
// keeps a trail of sampled positions (newest at index 0) in its trail space, ages them, moves
// them by a force, the environment vectors and a vector map, and streams the band's quads
// into its texture particle set when the renderer draws it (RibbonKernels). A static ribbon
// shows the polyline handed in by parameter 13 instead of a trail.
//
// Stored description (versions 1 and 2; numbers big-endian, raw groups little-endian, map
// keys u64): u32 flags (14 bits kept), 8 bytes life range, float curves offset and width,
// f32 taper, fade, alphaDecay, colour curve, alpha curve, length colour and alpha curves,
// edge colour and alpha curves, start and end alpha curves, i32 segments, f32 segmentLength,
// draw settings, i32 tileSegments, f32 slipCurveRate, slipUVRate, f32 uScale (version 2 on;
// version 1 takes 1.0), 12 bytes force, f32 two environment weights, u64 colour map key,
// u64 advect map key, f32 advectStrength. Empty curves read as their one-key defaults.

#include "effects/Description.h"
#include "effects/DrawSettings.h"
#include "effects/EffectStream.h"
#include "effects/IComponent.h"
#include "effects/components/ComponentHost.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/objects/IEffectsRenderer.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Plexa
{

class IMapInfo;
class cEffectCollection;

class RibbonDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 14;
    static constexpr uint32_t kMinVersion = 1;
    static constexpr uint32_t kMaxVersion = 2;
    static constexpr uint32_t kFlagsKept = 0x3FFF;

    enum eFlag : uint32_t
    {
        kStatic = 0x0001,
        kEdgeColor = 0x0002,
        kEdgeAlpha = 0x0004,
        kFaceCamera = 0x0008,
        kSlideCurves = 0x0010,
        kSpreadX = 0x0020,
        kOrientations = 0x0040,
        kCameraEachSegment = 0x0080,
        kHoldAtLife = 0x0100,
        kMovePoints = 0x0200,
        kFast = 0x1000,
        kWorldSpace = 0x2000,
    };
    static constexpr float kAutomaticSlip = -999.0f;

    template <class IO>
    static void Transfer(IO& io, RibbonDescription& d, uint32_t version);
    bool Has(uint32_t flag) const { return (mFlags & flag) != 0; }

    uint32_t mFlags = 0x88;
    float mLife[2] = {2.0f, 2.0f};
    std::vector<float> mOffsetCurve{0.0f};
    std::vector<float> mWidthCurve{1.0f};
    float mTaper = 0.0f;
    float mFade = 0.0f;
    float mAlphaDecay = 0.0f;
    std::vector<Float3> mColorCurve{{1.0f, 1.0f, 1.0f}};
    std::vector<float> mAlphaCurve{1.0f};
    std::vector<Float3> mLengthColorCurve{{1.0f, 1.0f, 1.0f}};
    std::vector<float> mLengthAlphaCurve{1.0f};
    std::vector<Float3> mEdgeColorCurve{{1.0f, 1.0f, 1.0f}};
    std::vector<float> mEdgeAlphaCurve{1.0f};
    std::vector<float> mStartAlphaCurve{1.0f};
    std::vector<float> mEndAlphaCurve{1.0f};
    int32_t mSegments = 50;
    float mSegmentLength = 0.066f;
    DrawSettings mDrawSettings;
    int32_t mTileSegments = -1;
    float mSlipCurveRate = kAutomaticSlip;
    float mSlipUVRate = 0.0f;
    float mUScale = 1.0f;
    Float3 mForce{0.0f, 0.0f, 0.0f};
    float mEnvironmentWeight1 = 0.0f;
    float mEnvironmentWeight2 = 0.0f;
    uint64_t mColorMapKey = kNoResource;
    uint64_t mAdvectMapKey = kNoResource;
    float mAdvectStrength = 0.0f;
};

class cRibbon;
// A streaming kernel: writes the ribbon's band into the sink with the vertex layout (byte
// offsets of position, colour and texture coordinate).
using RibbonKernel = void (*)(const cRibbon& ribbon, IParticleVertexSink& sink, const int32_t layout[3]);
inline constexpr uint32_t kRibbonKernelSlots = 32;

class cRibbon final : public IComponent, public IParticleSetOwner
{
public:
    using Point = Float3;

    explicit cRibbon(const RibbonDescription* description);

    // Takes its life and the two maps (through the host, the world's unless a test set one).
    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    // Creates the texture particle set and takes the layout of its vertex kind.
    void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) override;
    void Detach() override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& placement, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    void SetVisible(bool visible) override;
    // The kernel of the fast flag and the particle kind (none: nothing is written).
    void StreamVertices(IParticleVertexSink* sink) override;

    void AdvanceTrail(float dt);
    // A host other than the world's (tests).
    void UseHost(IComponentHost* host) { mHostOverride = host; }

    // Sampling along the band at v in [0, 1] (0 the newest end), with Partial() given once by
    // a kernel sampling every section of one frame.
    void SampleTrail(float v, float partial, float point[3], float orientation[3], float& alpha) const;
    // How far the newest segment has grown: 0 when segmentLength is not above 0.
    float Partial() const;

    const RibbonDescription* Description() const { return mDescription; }
    const std::vector<Point>& Points() const { return mPoints; }
    const std::vector<Point>& Orientations() const { return mOrientations; }
    const std::vector<float>& PointAlphas() const { return mPointAlphas; }
    bool TrailFull() const { return mTrailFull; }
    float Age() const { return mAge; }
    float Life() const { return mLife; }
    float InvLife() const { return mInvLife; }
    float HalfWidth() const { return mHalfWidth; }
    int32_t Segments() const { return mSegments; }
    float CurvePhase() const { return mCurvePhase; }
    float UVPhase() const { return mUVPhase; }
    float UVPhaseRate() const { return mUVPhaseRate; }
    const float* BoundsMin() const { return mBoundsMin; }
    const float* BoundsMax() const { return mBoundsMax; }
    const Point& HeadPosition() const { return mHeadPosition; }
    const Point& HeadOrientation() const { return mHeadOrientation; }
    const Transform& Placement() const { return mPlacement; }
    const Transform& Parent() const { return mParent; }
    uint16_t FrameCounter() const { return mFrameCounter; }
    float AlphaFactor() const { return mAlphaFactor; }
    float SizeFactor() const { return mSizeFactor; }
    const float* ColorParam() const { return mColorParam; }
    int32_t Handle() const { return mHandle; }
    uint8_t ParticleKind() const { return mParticleKind; }
    const EffectViewData* View() const { return mView; }
    const IMapInfo* ColorMap() const { return mColorMap; }

    // For tests that set a state directly.
    void SetAge(float age) { mAge = age; }
    void SetCurvePhase(float phase) { mCurvePhase = phase; }
    void SetUVPhase(float phase) { mUVPhase = phase; }
    void SetTrail(std::vector<Point> points, std::vector<float> alphas, bool full)
    {
        mPoints = std::move(points);
        mPointAlphas = std::move(alphas);
        mTrailFull = full;
    }
    void SetOrientations(std::vector<Point> orientations) { mOrientations = std::move(orientations); }

private:
    ~cRibbon() override;

    void ResetBounds();
    void GrowBounds(const Point& p);
    void ReleaseMaps();
    void ApplyDrift(float dt);

    const RibbonDescription* mDescription;
    bool mRunning = false;
    bool mVisible = true;
    bool mTrailFull = false;
    IEffectsDraw* mDraw = nullptr;
    const EffectViewData* mView = nullptr;
    cWorldComponentHost mWorldHost;
    IComponentHost* mHostOverride = nullptr;
    float mAge = 0.0f;
    float mLife = 0.0f;
    float mInvLife = 0.0f;
    float mHalfWidth = 0.0f;
    int32_t mSegments = 0;
    float mCurvePhase = 0.0f;
    float mUVPhase = 0.0f;
    float mCurvePhaseRate = RibbonDescription::kAutomaticSlip;
    float mUVPhaseRate = 1.0f;
    float mBoundsMin[3] = {};
    float mBoundsMax[3] = {};
    Point mHeadPosition{0.0f, 0.0f, 0.0f};
    Point mHeadOrientation{1.0f, 0.0f, 0.0f};
    Transform mPlacement;
    Transform mParent;
    uint16_t mFrameCounter = 0;
    Point mDrift{0.0f, 0.0f, 0.0f};
    float mAlphaFactor = 1.0f;
    float mSizeFactor = 1.0f;
    float mAlphaRange[2] = {1.0f, 1.0f};
    float mSizeRange[2] = {1.0f, 1.0f};
    float mAlphaParam = 1.0f;
    float mSizeParam = 1.0f;
    float mColorParam[3] = {1.0f, 1.0f, 1.0f};
    int32_t mHandle = -1;
    int32_t mLayout[3] = {0, 12, 16};
    uint8_t mParticleKind = 0;
    std::vector<Point> mPoints;
    std::vector<Point> mOrientations;
    float mPointAlphaDecay = 0.0f;
    std::vector<float> mPointAlphas;
    IMapInfo* mAdvectMap = nullptr;
    IMapInfo* mColorMap = nullptr;
    bool mAdvectMapWorld = false;
};

// The two kernel tables: cleared and filled (normal 0, fast 0 and 8) when starting is true.
void InitRibbonKernels(bool starting);
RibbonKernel* NormalRibbonKernels();
RibbonKernel* FastRibbonKernels();

IComponent* CreateRibbon(cDescription* description);
uint32_t EnumerateRibbonDependencies(cEffectCollection& collection, const cDescription* description,
                                     ResourceListElement* cursor, uint32_t room);
// Fills entry 14 of the component table.
void RegisterRibbonComponentType();

} // namespace Plexa
