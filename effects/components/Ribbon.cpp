/*
 * Keeps the trail of a moving head and, once a frame, brings it to the state from which a kernel
 * builds the band. Attach picks the life and fetches the maps, AttachDrawing creates the particle
 * set, and SetTransforms supplies the head that Update records through AdvanceTrail. Points and
 * their alphas are parallel lists with the newest entry at index 0, and a trail still growing ends
 * in a spare copy of its oldest point. StreamVertices hands this state to the kernel chosen by the
 * fast flag and the particle kind. After Detach the description is gone, and Update, SetFloatParam
 * and StreamVertices return early.
 */
#include "effects/components/Ribbon.h"

#include "effects/ComponentRegistry.h"
#include "effects/IEffectHost.h"
#include "effects/IMapInfo.h"
#include "effects/components/DescriptionTransfer.h"
#include "effects/core/EffectDescriptionParser.h"
#include "effects/core/EffectMaths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Plexa
{

namespace
{

template <class T>
void OneKeyWhenEmpty(std::vector<T>& curve, const T& key)
{
    if (curve.empty())
        curve.push_back(key);
}

// Trails longer than this are not reserved in advance (they still grow).
constexpr int32_t kLargestReserve = 4096;

float Distance(const Float3& a, const Float3& b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

// One sequence of calls serves both reading and writing, so the order of these lines is the stored
// order; moving one changes the format in both directions.
template <class IO>
void RibbonDescription::Transfer(IO& io, RibbonDescription& d, uint32_t version)
{
    io.Masked(d.mFlags, kFlagsKept);
    io.Raw(d.mLife, 2);
    io.Floats(d.mOffsetCurve);
    io.Floats(d.mWidthCurve);
    io.Float(d.mTaper);
    io.Float(d.mFade);
    io.Float(d.mAlphaDecay);
    io.Colors(d.mColorCurve);
    io.Floats(d.mAlphaCurve);
    io.Colors(d.mLengthColorCurve);
    io.Floats(d.mLengthAlphaCurve);
    io.Colors(d.mEdgeColorCurve);
    io.Floats(d.mEdgeAlphaCurve);
    io.Floats(d.mStartAlphaCurve);
    io.Floats(d.mEndAlphaCurve);
    io.I32(d.mSegments);
    io.Float(d.mSegmentLength);
    io.Draw(d.mDrawSettings);
    io.I32(d.mTileSegments);
    io.Float(d.mSlipCurveRate);
    io.Float(d.mSlipUVRate);
    // Writing version 1 leaves mUScale out, so a value other than 1 does not survive that round
    // trip.
    if (version >= 2)
        io.Float(d.mUScale);
    else if constexpr (IO::kReading)
        d.mUScale = 1.0f;
    io.Raw(d.mForce);
    io.Float(d.mEnvironmentWeight1);
    io.Float(d.mEnvironmentWeight2);
    io.U64(d.mColorMapKey);
    io.U64(d.mAdvectMapKey);
    io.Float(d.mAdvectStrength);
    if constexpr (IO::kReading) {
        // The kernels sample key 0 of every curve.
        const Float3 white{1.0f, 1.0f, 1.0f};
        OneKeyWhenEmpty(d.mOffsetCurve, 0.0f);
        OneKeyWhenEmpty(d.mWidthCurve, 1.0f);
        OneKeyWhenEmpty(d.mColorCurve, white);
        OneKeyWhenEmpty(d.mAlphaCurve, 1.0f);
        OneKeyWhenEmpty(d.mLengthColorCurve, white);
        OneKeyWhenEmpty(d.mLengthAlphaCurve, 1.0f);
        OneKeyWhenEmpty(d.mEdgeColorCurve, white);
        OneKeyWhenEmpty(d.mEdgeAlphaCurve, 1.0f);
        OneKeyWhenEmpty(d.mStartAlphaCurve, 1.0f);
        OneKeyWhenEmpty(d.mEndAlphaCurve, 1.0f);
    }
}

cRibbon::cRibbon(const RibbonDescription* description) : mDescription(description)
{
    mPoints.reserve(84);
    mPointAlphas.reserve(84);
    mOrientations.reserve(2);
    ResetBounds();
}

cRibbon::~cRibbon()
{
    ReleaseMaps();
}

// Nulls each pointer after its Release, so the destructor can run after Detach without giving up a
// reference twice.
void cRibbon::ReleaseMaps()
{
    for (IMapInfo** map : {&mAdvectMap, &mColorMap})
        if (*map) {
            (*map)->Release();
            *map = nullptr;
        }
}

// An inverted box stands for "no points yet": the first GrowBounds sets both ends, and Update
// recognises the untouched state by min being above max.
void cRibbon::ResetBounds()
{
    for (int i = 0; i < 3; ++i) {
        mBoundsMin[i] = FLT_MAX;
        mBoundsMax[i] = -FLT_MAX;
    }
}

void cRibbon::GrowBounds(const Point& p)
{
    for (int i = 0; i < 3; ++i) {
        mBoundsMin[i] = std::min(mBoundsMin[i], p[size_t(i)]);
        mBoundsMax[i] = std::max(mBoundsMax[i], p[size_t(i)]);
    }
}

void cRibbon::Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams*)
{
    if (!mDescription)
        return;
    const RibbonDescription& d = *mDescription;
    mWorldHost = cWorldComponentHost(world, resources);
    IComponentHost& host = mHostOverride ? *mHostOverride : mWorldHost;
    ResetBounds();
    mAge = 0.0f;
    // The range may be stored in either order, but std::clamp needs its low bound first, hence the
    // min and max. With life {3, 2} and a random 0.25 the result is 3 + 0.25 * (2 - 3) = 2.75.
    mLife = std::clamp(d.mLife[0] + RandomUnit() * (d.mLife[1] - d.mLife[0]), std::min(d.mLife[0], d.mLife[1]),
                       std::max(d.mLife[0], d.mLife[1]));
    // A life of 0 would make every life fraction NaN; it counts as over at once.
    mInvLife = mLife > 0.0f ? 1.0f / mLife : 0.0f;
    mSegments = d.mSegments;
    // A trail holds at most mSegments + 1 recorded points, so 50 segments reserve 51. The lower
    // clamp matters because a negative count turned into size_t would ask for a huge block.
    const size_t reserve = size_t(std::clamp(mSegments, 0, kLargestReserve)) + 1;
    mPoints.reserve(reserve);
    mPointAlphas.reserve(reserve);
    mOrientations.reserve(d.Has(RibbonDescription::kOrientations) ? reserve : 2);
    // Starting from the segment length keeps the bounds margin at half a segment or more, even
    // when the width curve is narrower.
    float widest = d.mSegmentLength;
    for (float key : d.mWidthCurve)
        widest = std::max(widest, key);
    mHalfWidth = 0.5f * widest;
    // Maps from an earlier Attach are given back before the pointers are overwritten, otherwise
    // their references would be lost.
    ReleaseMaps();
    if (d.mAdvectMapKey != kNoResource)
        mAdvectMap = host.GetMap(d.mAdvectMapKey);
    if (d.mColorMapKey != kNoResource)
        mColorMap = host.GetMap(d.mColorMapKey);
    if (mAdvectMap) {
        mAdvectMap->BeginUse();
        mAdvectMapWorld = mAdvectMap->GetFlag();
    }
    if (mColorMap)
        mColorMap->BeginUse();
    // The automatic marker must pass through untouched, since fmod(-999, 1) is zero and would stop
    // the slide. For other rates whole turns of the curve make no visible difference, so just the
    // fraction is kept: 1.25 becomes 0.25 * 30 = 7.5 per unit of dt.
    mCurvePhaseRate = d.mSlipCurveRate == RibbonDescription::kAutomaticSlip ? RibbonDescription::kAutomaticSlip
                                                                           : std::fmod(d.mSlipCurveRate, 1.0f) * 30.0f;
    // Without a segment nothing is drawn, and the texture does not slide.
    mUVPhaseRate = mSegments >= 1 ? d.mSlipUVRate * 30.0f / float(mSegments) : 0.0f;
    mPointAlphaDecay = d.mAlphaDecay * 30.0f;
}

void cRibbon::AttachDrawing(IEffectsDraw* draw, const EffectViewData* view)
{
    // The view is stored before the early return, so a call without a draw interface still updates
    // it.
    mView = view;
    if (!draw || !mDescription)
        return;
    // An existing set has to go back through the interface that made it, so this comes before
    // mDraw is replaced.
    if (mDraw && mHandle >= 0)
        mDraw->ReleaseTextureParticleSet(mHandle);
    mHandle = -1;
    mDraw = draw;
    DrawSettings settings = mDescription->mDrawSettings;
    uint32_t kind = 0;
    if (mDescription->Has(RibbonDescription::kFast)) {
        static constexpr uint32_t kWanted[] = {8, 0, 32};
        kind = draw->ChooseParticleKind(kWanted);
        // The kind indexes kernel tables of kRibbonKernelSlots entries. A material can still
        // replace it below, which is why StreamVertices checks the range again.
        if (kind >= kRibbonKernelSlots)
            kind = 0;
    }
    if (settings.mDrawMode == DrawSettings::kMaterialMode)
        kind = draw->ChooseMaterialVertexKind(settings.mFirstKey, kind, 0, 0);
    settings.mVertexKind = uint8_t(kind);
    // A handle of -1 means there is no set; the calls that use the set test for it, so the ribbon
    // keeps updating without being drawn.
    if (!draw->CreateTextureParticleSet(this, settings, mHandle))
        mHandle = -1;
    // Starting layout: three position floats at 0, the packed colour at 12 and the texture
    // coordinate at 16. Just these first three entries are kept for the kernels.
    int32_t layout[8] = {0, 12, 16, -1, -1, -1, -1, -1};
    draw->GetParticleVertexLayout(kind, layout);
    for (int i = 0; i < 3; ++i)
        mLayout[i] = layout[i];
    mParticleKind = uint8_t(kind);
}

// The order matters: Stop and the release of the set need mDraw, and EndUse needs the map pointers
// that ReleaseMaps clears. Attach also returns at once without a description, so a detached ribbon
// cannot be attached again.
void cRibbon::Detach()
{
    if (mRunning)
        Stop(1);
    if (mDraw && mHandle >= 0)
        mDraw->ReleaseTextureParticleSet(mHandle);
    mHandle = -1;
    for (IMapInfo* map : {mAdvectMap, mColorMap})
        if (map)
            map->EndUse();
    ReleaseMaps();
    mPoints.clear();
    mOrientations.clear();
    mPointAlphas.clear();
    mDescription = nullptr;
    mDraw = nullptr;
}

// Neither age nor trail is reset here; Attach resets the age. A ribbon hidden beforehand starts
// with its set inactive.
void cRibbon::Start(int32_t)
{
    mRunning = true;
    if (mDraw && mHandle >= 0)
        mDraw->SetTextureParticleSetActive(mHandle, mVisible);
}

void cRibbon::Stop(int32_t)
{
    if (!mRunning)
        return;
    mRunning = false;
    if (mDraw && mHandle >= 0)
        mDraw->SetTextureParticleSetActive(mHandle, false);
}

// While the ribbon is not running the choice is just remembered, and Start applies it.
void cRibbon::SetVisible(bool visible)
{
    mVisible = visible;
    if (mRunning && mDraw && mHandle >= 0)
        mDraw->SetTextureParticleSetActive(mHandle, visible);
}

void cRibbon::SetTransforms(const Transform& placement, const Transform& parent)
{
    // In world space the points are recorded with the parent already applied and the parent
    // becomes the identity, so later parent motion leaves the old points where they are. Otherwise
    // the points stay in the parent's space and the whole band moves with it.
    if (mDescription && mDescription->Has(RibbonDescription::kWorldSpace)) {
        Transform combined;
        Transform::Compose(combined, placement, parent);
        mPlacement.Copy(combined);
        mParent.Copy(Transform());
    } else {
        mPlacement.Assign(placement);
        mParent.Assign(parent);
    }
    for (int i = 0; i < 3; ++i) {
        mHeadPosition[size_t(i)] = mPlacement.mPosition[i];
        mHeadOrientation[size_t(i)] = mPlacement.mRotation.Row(0)[i];
    }
}

float cRibbon::Partial() const
{
    // The negated comparison also sends a NaN length to 0. With a length of 0.066 and the head
    // 0.033 away from point 0 the result is 0.5; once it reaches 1, AdvanceTrail copies the head
    // into point 0 and it falls back to 0.
    if (mPoints.empty() || !mDescription || !(mDescription->mSegmentLength > 0.0f))
        return 0.0f;
    return Distance(mHeadPosition, mPoints[0]) / mDescription->mSegmentLength;
}

// Moves the points freely first, then pulls them back to even spacing, so forces bend the trail
// without stretching it.
void cRibbon::ApplyDrift(float dt)
{
    const RibbonDescription& d = *mDescription;
    for (Point& p : mPoints) {
        for (int i = 0; i < 3; ++i)
            p[size_t(i)] += mDrift[size_t(i)] * dt;
        if (!mAdvectMap)
            continue;
        float q[3] = {p[0], p[1], p[2]};
        // With the flag set the map is read at the point's position after the parent transform.
        // The sampled vector then returns to trail space by undoing scale and rotation; as a
        // direction it needs no translation.
        if (mAdvectMapWorld)
            mParent.ApplyToPoint(q);
        if (!mAdvectMap->Contains(q[0], q[1]))
            continue;
        float v[3];
        mAdvectMap->SampleVector(q, v);
        if (mAdvectMapWorld) {
            if (mParent.mScale != 1.0f && mParent.mScale != 0.0f)
                for (float& c : v)
                    c /= mParent.mScale;
            mParent.InverseRotateVector(v);
        }
        for (int i = 0; i < 3; ++i)
            p[size_t(i)] += v[i] * d.mAdvectStrength;
    }
    // The last point of a growing trail is the spare copy, so it is kept out of the spacing pass
    // and renewed afterwards.
    const size_t m = mTrailFull ? mPoints.size() : (mPoints.empty() ? 0 : mPoints.size() - 1);
    // Runs from the newest point outwards, because each point is placed relative to a neighbour
    // that has already been corrected. With a at 0, b at 0.1 and a length of 0.066 the scale is
    // about 0.66 and b lands at 0.066. The small addend avoids dividing by zero when two points
    // coincide.
    for (size_t j = 1; j < m; ++j) {
        const Point& a = mPoints[j - 1];
        Point& b = mPoints[j];
        const float scale = d.mSegmentLength / (Distance(b, a) + 0.000001f);
        for (size_t i = 0; i < 3; ++i)
            b[i] = a[i] + (b[i] - a[i]) * scale;
    }
    if (!mTrailFull && mPoints.size() >= 2)
        mPoints.back() = mPoints[mPoints.size() - 2];
}

// Needs a description, which Update and SetFloatParam check before calling. Both branches for an
// existing trail lower the alphas once per call, so fading does not depend on whether a point is
// recorded.
void cRibbon::AdvanceTrail(float dt)
{
    const RibbonDescription& d = *mDescription;
    const bool oriented = d.Has(RibbonDescription::kOrientations);
    if (mPoints.empty()) {
        mTrailFull = false;
        // Two equal points form the shortest trail the kernels accept; the second is the spare
        // that later growth pushes along.
        mPoints.assign(2, mHeadPosition);
        mPointAlphas.assign(2, 1.0f);
        ResetBounds();
        GrowBounds(mHeadPosition);
        mOrientations.assign(2, mHeadOrientation);
    } else {
        const float decay = mPointAlphaDecay * dt;
        // One call records at most one point, so a head that jumps several lengths leaves one long
        // segment.
        if (Distance(mHeadPosition, mPoints[0]) >= d.mSegmentLength) {
            ResetBounds();
            size_t n = mPoints.size();
            // With 3 segments the list grows 2, 3, 4. At 4 points the trail counts as full, n
            // drops to 3, and the shift overwrites the oldest point instead of growing the list.
            if (mSegments < int32_t(n)) {
                mTrailFull = true;
                n -= 1;
            } else {
                mPoints.resize(n + 1);
                mPointAlphas.resize(n + 1);
                if (oriented)
                    mOrientations.resize(n + 1);
            }
            // Shifts from the back, since going forwards would copy point 0 over the entire trail.
            // Point 0 is not added to the bounds here because Update grows them by the head
            // straight afterwards.
            for (size_t k = n; k >= 1; --k) {
                mPoints[k] = mPoints[k - 1];
                GrowBounds(mPoints[k]);
                mPointAlphas[k] = std::max(mPointAlphas[k - 1] - decay, 0.0f);
                if (oriented && k < mOrientations.size())
                    mOrientations[k] = mOrientations[k - 1];
            }
            mPoints[0] = mHeadPosition;
            if (!mOrientations.empty())
                mOrientations[0] = mHeadOrientation;
            mPointAlphas[0] = 1.0f;
        } else {
            for (float& alpha : mPointAlphas)
                alpha = std::max(alpha - decay, 0.0f);
        }
    }
    if (d.Has(RibbonDescription::kMovePoints))
        ApplyDrift(dt);
}

// Factors, phases and drift are computed before the trail moves, because AdvanceTrail uses mDrift;
// the bounds are sent last, once the trail has been advanced.
void cRibbon::Update(float dt, float strength, FrameStatistics* statistics)
{
    if (!mDescription)
        return;
    const RibbonDescription& d = *mDescription;
    if (statistics)
        statistics->mWords[FrameStatistics::kRibbonSegments] += uint32_t(mSegments);
    if (mDraw && mHandle >= 0)
        mDraw->SetTextureParticleSetActive(mHandle, mVisible);
    // Strength blends between the two ends of the range, and the parameter scales the result:
    // range {0.5, 1.5}, strength 0.25 and parameter 2 give (0.5 + 0.25) * 2 = 1.5.
    mAlphaFactor = (mAlphaRange[0] + (mAlphaRange[1] - mAlphaRange[0]) * strength) * mAlphaParam;
    mSizeFactor = (mSizeRange[0] + (mSizeRange[1] - mSizeRange[0]) * strength) * mSizeParam;
    if (d.Has(RibbonDescription::kSlideCurves)) {
        if (mPoints.empty())
            mCurvePhase = 0.0f;
        else if (mCurvePhaseRate == RibbonDescription::kAutomaticSlip)
            mCurvePhase += 30.0f * dt / float(mPoints.size());
        else
            mCurvePhase += mCurvePhaseRate * dt;
        // MakeSection brings its curve position back with a single step of 1, so a growing phase
        // is wrapped here: 1.25 becomes 0.25.
        if (mCurvePhase >= 1.0f)
            mCurvePhase = std::fmod(mCurvePhase, 1.0f);
    }
    mUVPhase += mUVPhaseRate * dt;
    float drift[3] = {0.0f, 0.0f, 0.0f};
    if (mView)
        for (int i = 0; i < 3; ++i)
            drift[i] = d.mEnvironmentWeight2 * mView->mEnvironment[1][i] + d.mEnvironmentWeight1 * mView->mEnvironment[0][i];
    if (mParent.mScale != 1.0f && mParent.mScale != 0.0f)
        for (float& c : drift)
            c /= mParent.mScale;
    // The environment vectors are turned into trail space, while mForce is added afterwards and so
    // already counts as a trail space vector.
    if (mParent.mFlags & Transform::kFlagRotation)
        mParent.InverseRotateVector(drift);
    for (size_t i = 0; i < 3; ++i)
        mDrift[i] = drift[i] + d.mForce[i];
    mAge += dt;
    if (mAge > mLife) {
        // Holding pins the age at the end of life, so the life curves stay on their last value for
        // a life above 0. Without the flag the ribbon stops, but the rest of this update still
        // runs.
        if (d.Has(RibbonDescription::kHoldAtLife))
            mAge = mLife;
        else
            Stop(0);
    }
    if (!d.Has(RibbonDescription::kStatic)) {
        AdvanceTrail(dt);
        GrowBounds(mHeadPosition);
    } else {
        for (float& alpha : mPointAlphas)
            alpha = std::max(alpha - dt * mPointAlphaDecay, 0.0f);
    }
    float box[6] = {mBoundsMin[0], mBoundsMin[1], mBoundsMin[2], mBoundsMax[0], mBoundsMax[1], mBoundsMax[2]};
    // An untouched box still holds the FLT_MAX limits, which must not go through the transform's
    // arithmetic.
    if (box[0] <= box[3])
        Transform::TransformBox(mParent, box, box + 3);
    if (mDraw && mHandle >= 0)
        mDraw->SetTextureParticleSetBounds(mHandle, box, mHalfWidth * mSizeFactor * 2.0f * mParent.mScale);
}

// Returns false without changing anything for an unknown id or too few values. Null values are
// accepted with a count of 0, which for id 13 means an empty list of points.
bool cRibbon::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    if (!mDescription || (!values && count > 0) || count < 0)
        return false;
    auto need = [&](int32_t n) { return values && count >= n; };
    switch (id) {
    case 1:
        if (!need(1))
            return false;
        mSizeParam = values[0];
        return true;
    case 4:
        if (!need(1))
            return false;
        mAlphaParam = values[0];
        return true;
    case 5:
        if (!need(3))
            return false;
        for (int i = 0; i < 3; ++i)
            mColorParam[i] = values[i];
        return true;
    case 257:
        // Two groups of three: sizes come from entries 1 and 4, alphas from 2 and 5, and entries 0
        // and 3 are not read.
        if (!need(6))
            return false;
        mSizeRange[0] = values[1];
        mAlphaRange[0] = values[2];
        mSizeRange[1] = values[4];
        mAlphaRange[1] = values[5];
        return true;
    case 13:
        break;
    default:
        return false;
    }
    const RibbonDescription& d = *mDescription;
    // Incomplete triples are dropped: 7 floats give 2 points.
    const int32_t b = count / 3;
    const bool isStatic = d.Has(RibbonDescription::kStatic);
    if (isStatic) {
        // A static line of 4 points has 3 segments, so it counts as full below and gets no spare
        // point.
        mSegments = std::max(b - 1, 0);
    } else if (b < 1) {
        // An empty list restarts a moving trail at the current head, with AdvanceTrail creating
        // its first two points.
        mPoints.clear();
        mOrientations.clear();
        mPointAlphas.clear();
        AdvanceTrail(0.0f);
        return true;
    }
    mPoints.resize(size_t(b));
    ResetBounds();
    for (int32_t i = 0; i < b; ++i) {
        float p[3] = {values[3 * i], values[3 * i + 1], values[3 * i + 2]};
        // The points arrive with the parent applied and are stored in trail space, so
        // SetTransforms has to have set the parent beforehand.
        mParent.InverseTransformPoint(p);
        mPoints[size_t(i)] = {p[0], p[1], p[2]};
        GrowBounds(mPoints[size_t(i)]);
    }
    mTrailFull = mSegments < b;
    // Keeps the rule that a growing trail ends in a spare copy: with 50 segments, 10 given points
    // are stored as 11.
    if (!mTrailFull && b >= 1)
        mPoints.push_back(mPoints.back());
    mPointAlphas.assign(mPoints.size(), 1.0f);
    mOrientations.assign(d.Has(RibbonDescription::kOrientations) ? mPoints.size() : 2, mHeadOrientation);
    return true;
}

void cRibbon::StreamVertices(IParticleVertexSink* sink)
{
    if (!sink || !mDescription || mParticleKind >= kRibbonKernelSlots)
        return;
    RibbonKernel* table = mDescription->Has(RibbonDescription::kFast) ? FastRibbonKernels() : NormalRibbonKernels();
    // An empty table slot writes nothing, yet the frame counter still advances.
    if (RibbonKernel kernel = table[mParticleKind])
        kernel(*this, *sink, mLayout);
    ++mFrameCounter;
}

// The caller receives one reference. The ribbon keeps a plain pointer to the description, which
// therefore has to stay alive until Detach.
IComponent* CreateRibbon(cDescription* description)
{
    auto* d = dynamic_cast<RibbonDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cRibbon(d);
    component->AddRef();
    return component;
}

uint32_t EnumerateRibbonDependencies(cEffectCollection&, const cDescription* description, ResourceListElement* cursor,
                                     uint32_t room)
{
    const auto* d = dynamic_cast<const RibbonDescription*>(description);
    if (!d)
        return 0;
    // One count runs through the draw settings and both maps, so the result covers them together;
    // a map key of kNoResource adds nothing.
    uint32_t count = 0;
    cEffectDescriptionParser::ListDrawResources(d->mDrawSettings, false, count, cursor, room);
    ResourceListCursor out{cursor, room};
    for (uint64_t key : {d->mColorMapKey, d->mAdvectMapKey})
        if (key != kNoResource)
            out.Add(key, kResourceMap, count);
    return count;
}

void RegisterRibbonComponentType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[RibbonDescription::kComponentType];
    entry.initType = &InitRibbonKernels;
    entry.createInstance = &CreateRibbon;
    entry.readDescription = &ReadTransferred<RibbonDescription>;
    entry.writeDescription = &WriteTransferred<RibbonDescription>;
    entry.listResources = &EnumerateRibbonDependencies;
    entry.minVersion = RibbonDescription::kMinVersion;
    entry.maxVersion = RibbonDescription::kMaxVersion;
}

} // namespace Plexa
