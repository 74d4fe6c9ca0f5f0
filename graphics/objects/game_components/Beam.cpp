/*
 * Draws a textured ribbon along a cubic curve between two end points and animates it over repeated
 * cycles. Attaching loads the end points and creates a particle set, Start and Stop switch the set
 * on and off, and Update advances the clock, fade, roll and jitter. The set calls back into
 * StreamVertices, which picks a kernel by vertex kind; the kernel only reads the beam's state and
 * writes quads into the sink. InitBeamType has to run before the first streaming, since the kernel
 * table starts out empty. A handle of -1 means that no set exists, and the drawing calls are then
 * skipped.
 */
#include "graphics/objects/game_components/Beam.h"

#include "graphics/objects/effects_renderer/EffectsDrawHelpers.h"

#include "effects/IEffectHost.h"
#include "effects/components/ParticleKernels.h"
#include "effects/core/EffectDescriptionParser.h"
#include "effects/core/EffectMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace GameComponents
{

namespace
{

// Also wraps negative input upwards: -0.25 gives 0.75. The countdown timers and the roll phases
// rely on this.
float Fraction(float x)
{
    return x - std::floor(x);
}

// The search starts from 0, so an empty curve or one with only negative keys gives 0.
float LargestKey(const std::vector<float>& keys)
{
    float largest = 0.0f;
    for (float key : keys)
        largest = std::max(largest, key);
    return largest;
}

} // namespace

// One table shared by all beams. A null entry means that this vertex kind streams nothing.
cBeam::Kernel* cBeam::Kernels()
{
    static Kernel table[kKernelCount] = {};
    return table;
}

cBeam::cBeam(const cBeamDescription* description) : mDescription(description)
{
    Plexa::MakeEmptyBox(mBounds);
    TakeDescription(description);
}

cBeam::~cBeam()
{
    ReleaseSet();
}

// Derives the values that Update needs in each step. A null description keeps the old ones, but
// Start and Update then return early.
void cBeam::TakeDescription(const cBeamDescription* description)
{
    mDescription = description;
    if (!description)
        return;
    // Cycles per second: a cycle time of 2 gives 0.5. The lower limit keeps a time of zero from
    // dividing by zero.
    mCycleRate = 1.0f / std::max(description->mCycleTime, 0.000001f);
    mMaxSize = LargestKey(description->mSizeCurve);
}

void cBeam::Attach(Plexa::cEffectsWorld* world, Plexa::cEffectsManager*, const Plexa::EffectParams*)
{
    mWorldObject = world;
    Plexa::MakeEmptyBox(mBounds);
    TakeDescription(mDescription);
    // The points are copied untransformed. The emitter transform is applied to B once in Start and
    // to A whenever DrawnEndPoints runs.
    if (mDescription) {
        std::memcpy(mEndA, mDescription->mEndPointA.data(), sizeof(mEndA));
        std::memcpy(mEndB, mDescription->mEndPointB.data(), sizeof(mEndB));
    }
}

void cBeam::AttachDrawing(Plexa::IEffectsDraw* draw, const Plexa::EffectViewData* view)
{
    mView = view;
    if (!draw)
        return;
    // Must come before mDraw is replaced, because the handle belongs to the old drawing interface.
    // A null draw returned above, so it changes the view only.
    ReleaseSet();
    mDraw = draw;
    CreateSet();
}

void cBeam::CreateSet()
{
    if (!mDraw || !mDescription)
        return;
    Plexa::DrawSettings settings = mDescription->mDrawSettings;
    if (mTextureOverride != Plexa::kNoResource)
        settings.mFirstKey = mTextureOverride;
    uint32_t kind = 0;
    // Only material mode asks for a vertex kind; the other modes keep 0, the kind that
    // InitBeamType gives a kernel.
    if (settings.mDrawMode == Plexa::DrawSettings::kMaterialMode)
        kind = mDraw->ChooseMaterialVertexKind(settings.mFirstKey, 0, 0, 0);
    mParticleKind = uint8_t(kind);
    settings.mVertexKind = mParticleKind;
    if (!mDraw->CreateTextureParticleSet(this, settings, mHandle)) {
        mHandle = -1;
        return;
    }
    // Byte offsets of position, colour and texture coordinates, in force unless the call below
    // replaces them: three floats take 12 bytes and the packed colour 4, hence 0, 12 and 16.
    int32_t layout[8] = {0, 12, 16, -1, -1, -1, -1, -1};
    mDraw->GetParticleVertexLayout(kind, layout);
    for (int i = 0; i < 3; ++i)
        mLayout[i] = layout[i];
    // A set made anew in mid-run, as after a texture change, takes over the current running and
    // visible state.
    mDraw->SetTextureParticleSetActive(mHandle, mRunning && mVisible);
}

void cBeam::ReleaseSet()
{
    if (mDraw && mHandle >= 0)
        mDraw->ReleaseTextureParticleSet(mHandle);
    // Resetting the handle makes a second call harmless.
    mHandle = -1;
}

void cBeam::SetActive(bool active)
{
    if (mDraw && mHandle >= 0)
        mDraw->SetTextureParticleSetActive(mHandle, active);
}

void cBeam::Detach()
{
    // Any value but 0 ends the beam at once without a fade. This comes before ReleaseSet, as
    // switching the set off needs its handle.
    if (mRunning)
        Stop(1);
    ReleaseSet();
    mDraw = nullptr;
    mWorldObject = nullptr;
    mDescription = nullptr;
}

// A nonzero value means a restart, which is refused for a beam with a limited repeat count unless
// it sustains. With a count of 3 and no sustain flag, Start(1) does nothing while Start(0) plays.
void cBeam::Start(int32_t value)
{
    if (!mDescription)
        return;
    const cBeamDescription& d = *mDescription;
    const bool restart = value != 0;
    if (restart && d.mRepeatCount != 0 && !(d.mFlags & cBeamDescription::kFlagSustain))
        return;
    mRunning = true;
    mStopping = false;
    mClock = 0.0f;
    mCycleIndex = 0;
    mRollPhase[0] = mRollPhase[1] = 0.0f;
    mRollAngle[0] = d.mShape.mRotateA;
    mRollAngle[1] = d.mShape.mRotateB;
    // Both timers count down from 1 at their own rate, so a rate of 2 per second fires after half
    // a second.
    mRandomTimer = mJitterTimer = 1.0f;
    // Must not be 0, since the seed advances by multiplication and would stay there. The fixed
    // value gives the same jitter sequence after each start.
    mJitterSeed = 1;
    mFade = !restart && d.mFadeInRate > 0.0f ? 0.0f : 1.0f;
    // Unless set from outside, B is fixed here: later emitter moves do not shift it, while A keeps
    // following. Reloading it first stops a repeated Start from applying the transform twice.
    if (!mBGiven) {
        std::memcpy(mEndB, d.mEndPointB.data(), sizeof(mEndB));
        mEmitter.ApplyToPoint(mEndB);
    }
    SetActive(mVisible);
}

void cBeam::Stop(int32_t value)
{
    if (!mRunning)
        return;
    // With a fade-out, Stop(0) only marks the beam as stopping; Update lowers the fade and then
    // ends it with Stop(1).
    if (value == 0 && mDescription && mDescription->mFadeOutRate > 0.0f) {
        mStopping = true;
        return;
    }
    mRunning = false;
    mStopping = false;
    SetActive(false);
}

void cBeam::SetVisible(bool visible)
{
    mVisible = visible;
    // A stopped beam only remembers the wish, and Start applies it.
    if (mRunning)
        SetActive(visible);
}

void cBeam::SetTransforms(const Transform& local, const Transform& parent)
{
    mEmitter.Assign(local);
    mWorld.Assign(parent);
}

// Refreshes the cycle rate and the largest size only; the end points and the existing set stay as
// they are. The cast from void is unchecked, so the pointer must really be a cBeamDescription.
void cBeam::SetDescription(void* description)
{
    TakeDescription(static_cast<const cBeamDescription*>(description));
}

// Returns false for an unknown id or too few values and then leaves the beam unchanged.
bool cBeam::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    auto has = [&](int32_t n) { return values != nullptr && count >= n; };
    switch (id) {
    case 1:
        if (!has(1))
            return false;
        mSizeScale = values[0];
        return true;
    case 4:
        if (!has(1))
            return false;
        mAlphaScale = values[0];
        return true;
    case 5:
        if (!has(3))
            return false;
        std::memcpy(mColor, values, sizeof(mColor));
        return true;
    case 7:
        if (!has(3))
            return false;
        std::memcpy(mEndB, values, sizeof(mEndB));
        // From now on DrawnEndPoints takes B as a world position, and Start no longer reloads it.
        mBGiven = true;
        return true;
    case 13:
        if (!has(6))
            return false;
        std::memcpy(mEndA, values, sizeof(mEndA));
        std::memcpy(mEndB, values + 3, sizeof(mEndB));
        mAGiven = mBGiven = true;
        return true;
    case 14: {
        if (!mDraw || mHandle < 0 || !values || count < 0)
            return false;
        Plexa::EntryShaderDataTarget target;
        target.mKind = Plexa::EntryShaderDataTarget::kTextureParticleSet;
        target.mHandle = mHandle;
        target.mWordCount = uint32_t(count);
        // The values are passed on as raw 32-bit words, not converted from float.
        target.mWords = reinterpret_cast<const uint32_t*>(values);
        return mDraw->SetEntryShaderData(target);
    }
    case 257:
        if (!has(6))
            return false;
        // Two groups of three, for strength 0 and strength 1. The first value of each group is
        // ignored; the others are size and alpha.
        mSizeRange[0] = values[1], mSizeRange[1] = values[4];
        mAlphaRange[0] = values[2], mAlphaRange[1] = values[5];
        return true;
    default:
        return false;
    }
}

bool cBeam::SetIntParam(int32_t id, const int32_t* values, int32_t count)
{
    if (id != 1)
        return false;
    if (!values || count < 1)
        return true;
    // An optional second value names the override set it is meant for. A mismatch counts as
    // handled, so it returns true without a change.
    if (count >= 2 && mDescription && values[1] != int32_t(mDescription->mOverrideSet))
        return true;
    // Widened with its sign, so -1 becomes a key with all 64 bits set.
    const uint64_t key = uint64_t(int64_t(values[0]));
    if (key == mTextureOverride)
        return true;
    mTextureOverride = key;
    // The texture is fixed when a set is created, so an existing set has to be replaced. Without
    // one, the next CreateSet picks up the key.
    if (mHandle >= 0) {
        ReleaseSet();
        CreateSet();
    }
    return true;
}

// Yields both points in the local space of mWorld. Points given from outside are in world space
// and are taken back by the inverse; otherwise A gets the emitter transform here, and B already
// got it in Start.
void cBeam::DrawnEndPoints(float a[3], float b[3]) const
{
    std::memcpy(a, mEndA, 3 * sizeof(float));
    std::memcpy(b, mEndB, 3 * sizeof(float));
    if (mAGiven)
        mWorld.InverseTransformPoint(a);
    else
        mEmitter.ApplyToPoint(a);
    if (mBGiven)
        mWorld.InverseTransformPoint(b);
}

void cBeam::Update(float dt, float strength, Plexa::FrameStatistics*)
{
    // Written as a negation so that a NaN step is turned away as well as a negative one.
    if (!(dt >= 0.0f) || !mDescription)
        return;
    const cBeamDescription& d = *mDescription;
    const BeamShape& shape = d.mShape;
    mSeenCount = std::max(mSeenCount, mStreamCount);
    if (!mStopping) {
        mFade = std::min(mFade + d.mFadeInRate * dt, 1.0f);
    } else {
        mFade -= d.mFadeOutRate * dt;
        if (mFade <= 0.0f) {
            mFade = 0.0f;
            // Stop(0) would only mark the beam as stopping again, so the finished fade needs the
            // immediate form.
            Stop(1);
            return;
        }
    }
    mRandomTimer -= shape.mRandomChance * dt;
    if (mRandomTimer < 0.0f) {
        const float r1 = Plexa::RandomUnit();
        const float r2 = Plexa::RandomUnit();
        mRollAngle[0] = shape.mRotateA + shape.mRandomAngle * r1;
        // A negative second angle makes both ends share r1 and turn by related amounts; otherwise
        // B gets a random number of its own.
        mRollAngle[1] = shape.mRandomAngle2 >= 0.0f ? shape.mRotateB + shape.mRandomAngle2 * r2
                                                    : shape.mRotateB + shape.mRandomAngle * r1;
        // Keeps the overshoot: -0.25 becomes 0.75. A long step that passes several periods still
        // triggers just one change.
        mRandomTimer = Fraction(mRandomTimer);
    }
    mJitterTimer -= shape.mOffsetRate * dt;
    if (mJitterTimer < 0.0f) {
        // The seed changes only here, so between two expiries each streaming repeats the same
        // offsets and the ribbon holds its shape.
        mJitterSeed *= kJitterMultiplier;
        mJitterTimer = Fraction(mJitterTimer);
    }
    mRollPhase[0] = Fraction(mRollPhase[0] + shape.mRateA * dt);
    mRollPhase[1] = Fraction(mRollPhase[1] + shape.mRateB * dt);
    std::memcpy(mDrawColor, mColor, sizeof(mColor));
    // Strength blends between the two ends of the range: from 1 to 3 at strength 0.5 gives 2,
    // before scaling.
    mWidth = (mSizeRange[0] + (mSizeRange[1] - mSizeRange[0]) * strength) * mSizeScale;
    mAlpha = (mAlphaRange[0] + (mAlphaRange[1] - mAlphaRange[0]) * strength) * mAlphaScale * mFade;

    float a[3], b[3];
    DrawnEndPoints(a, b);
    for (int i = 0; i < 3; ++i) {
        // Padded by half the largest size key: ends at 0 and 10 with a size of 2 give -1 to 11.
        // The box is still local here and is moved to world space below.
        mBounds[i] = std::min(a[i], b[i]) - mMaxSize * 0.5f;
        mBounds[3 + i] = std::max(a[i], b[i]) + mMaxSize * 0.5f;
    }
    Plexa::TransformBoxByTransform(mBounds, mWorld);
    if (mDraw && mHandle >= 0)
        mDraw->SetTextureParticleSetBounds(mHandle, mBounds, mWorld.mScale * mWidth);

    // The clock counts cycles, not seconds: a cycle time of 2 and a step of 0.5 add 0.25.
    mClock += mCycleRate * dt;
    // The completed cycles at once (a tiny cycle time over a long step is many of them).
    if (!(mClock >= float(mCycleIndex + 1)))
        return;
    const double completed = std::floor(double(mClock));
    // A repeat count of 0 means endless.
    if (d.mRepeatCount != 0 && completed >= double(d.mRepeatCount)) {
        if (d.mFlags & cBeamDescription::kFlagSustain) {
            mCycleIndex = int32_t(d.mRepeatCount) - 1;
            // Holds the beam just before the end of its last cycle: with 3 repeats the clock stays
            // at 2.999999 and the index at 2, so the curves keep their final values.
            mClock = float(d.mRepeatCount) - 0.000001f;
        } else {
            mCycleIndex = int32_t(d.mRepeatCount);
            Stop(0);
        }
        return;
    }
    // Converting a double beyond the int range is undefined, hence the limit.
    mCycleIndex = completed < 2147483647.0 ? int32_t(completed) : 2147483647;
}

void cBeam::StreamVertices(Plexa::IParticleVertexSink* sink)
{
    if (sink && mParticleKind < kKernelCount)
        if (Kernel kernel = Kernels()[mParticleKind])
            kernel(*this, *sink, mLayout);
    // Counts requests, including those for which no kernel was found.
    ++mStreamCount;
}

void cBeam::StreamBand(const cBeam& beam, Plexa::IParticleVertexSink& sink, const int32_t layout[3])
{
    const cBeamDescription* description = beam.Description();
    if (!description || description->mSegments <= 0)
        return;
    const cBeamDescription& d = *description;
    const BeamShape& shape = d.mShape;
    void* memory = nullptr;
    uint32_t stride = 0;
    // The sink may grant fewer segments than asked. The curve is then spread over n segments, so
    // the beam gets coarser but still reaches its end.
    const uint32_t n = sink.ReserveVertices(uint32_t(d.mSegments), &memory, &stride);
    if (n == 0 || !memory)
        return;
    // Progress within the cycle. The limit matters when a beam fades out after its last repeat, as
    // the clock then runs on past the index.
    const float f = std::min(beam.mClock - float(beam.mCycleIndex), 1.0f);
    float a[3], b[3];
    beam.DrawnEndPoints(a, b);
    float dir[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // The small addend avoids a division by zero when both ends coincide.
    for (float& c : dir)
        c /= length + 0.000001f;
    // A horizontal vector at right angles to the beam: direction (1, 0, 0) gives (0, -1, 0). A
    // vertical beam has no such unique vector and takes the y axis. Together with v3 it spans the
    // plane in which the roll turns.
    float v1[3] = {dir[1], -dir[0], 0.0f};
    const float v1Length = std::sqrt(v1[0] * v1[0] + v1[1] * v1[1]);
    if (v1Length > 0.0f)
        v1[0] /= v1Length, v1[1] /= v1Length;
    else
        v1[0] = 0.0f, v1[1] = 1.0f;
    float v3[3];
    Plexa::Cross(v3, v1, dir);
    // Slope 0 points straight along the beam, and a larger slope bends away from it towards the
    // side chosen by the roll. Scaling by the length keeps the curve's proportions when the ends
    // move apart.
    auto tangent = [&](float strength, float slope, float roll, float out[3]) {
        float sinSlope, cosSlope, sinRoll, cosRoll;
        Plexa::FastSinCos(slope, sinSlope, cosSlope);
        Plexa::FastSinCos(roll, sinRoll, cosRoll);
        for (int i = 0; i < 3; ++i)
            out[i] = strength * length * (cosSlope * dir[i] + sinSlope * (sinRoll * v1[i] + cosRoll * v3[i]));
    };
    float ta[3], tb[3];
    tangent(shape.mStrengthA, shape.mSlopeA, beam.mRollAngle[0] + beam.mRollPhase[0] * shape.mSpanA, ta);
    tangent(shape.mStrengthB, shape.mSlopeB, beam.mRollAngle[1] + beam.mRollPhase[1] * shape.mSpanB, tb);

    const Transform& world = beam.mWorld;
    float w = beam.mWidth * world.mScale;
    if (!d.mSizeCurve.empty())
        w *= Plexa::SampleCurve(d.mSizeCurve, f);
    float color[3] = {1.0f, 1.0f, 1.0f};
    if (!d.mColorCurve.empty()) {
        const Float3 c = Plexa::SampleColorCurve(d.mColorCurve, f);
        std::memcpy(color, c.data(), sizeof(color));
    }
    for (int i = 0; i < 3; ++i)
        color[i] *= beam.mDrawColor[i];
    const float alpha = (d.mAlphaCurve.empty() ? 1.0f : Plexa::SampleCurve(d.mAlphaCurve, f)) * beam.mAlpha;
    const uint32_t packed = Plexa::PackParticleColour(color, alpha);

    // Row 1 of the camera is its viewing direction; the y axis stands in while no view is set.
    float view[3] = {0.0f, 1.0f, 0.0f};
    if (const Plexa::EffectViewData* record = beam.View())
        std::memcpy(view, record->mCameraRows.Row(1), sizeof(view));
    float worldDir[3] = {dir[0], dir[1], dir[2]};
    Plexa::RotatePointByTransform(world, worldDir);
    float side[3];
    // At right angles to both view and beam, so the ribbon turns its flat side to the viewer. The
    // small addend below prevents a division by zero when the view runs along the beam; the ribbon
    // then shrinks to a line.
    Plexa::Cross(side, view, worldDir);
    const float sideLength = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2] + 1e-8f);
    for (float& c : side)
        c /= sideLength;

    auto* out = static_cast<uint8_t*>(memory);
    uint32_t jitter = beam.mJitterSeed;
    const float halfWidth = w * 0.5f;
    auto writeVertex = [&](uint8_t* vertex, const float p[3], float sign, float u, float v) {
        const float position[3] = {p[0] + sign * side[0] * halfWidth, p[1] + sign * side[1] * halfWidth,
                                   p[2] + sign * side[2] * halfWidth};
        std::memcpy(vertex + layout[0], position, sizeof(position));
        std::memcpy(vertex + layout[1], &packed, sizeof(packed));
        const float uv[2] = {u, v};
        std::memcpy(vertex + layout[2], uv, sizeof(uv));
    };
    float previous[3] = {};
    float previousU = 0.0f;
    // n segments need n + 1 points. Point 0 writes no quad and only serves as the start of the
    // first one.
    for (uint32_t i = 0; i <= n; ++i) {
        const float u = float(i) / float(n);
        const float u2 = u * u, u3 = u2 * u;
        // Hermite weights: u = 0 yields a and u = 1 yields b, apart from the jitter. At u = 0.5
        // both ends weigh 0.5 and the tangents 0.125 and -0.125.
        const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f, h01 = 3.0f * u2 - 2.0f * u3;
        const float h10 = u3 - 2.0f * u2 + u, h11 = u3 - u2;
        // Three steps of the generator per point, one for each axis. Unsigned overflow wraps, and
        // the signed reading divided by 2147483648 lies between -1 and 1, to be scaled by mOffset.
        const uint32_t g1 = jitter, g2 = g1 * kJitterMultiplier, g3 = g2 * kJitterMultiplier;
        jitter = g3 * kJitterMultiplier;
        const float g[3] = {float(int32_t(g1)), float(int32_t(g2)), float(int32_t(g3))};
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = h00 * a[k] + h01 * b[k] + h10 * ta[k] + h11 * tb[k] + shape.mOffset * g[k] / 2147483648.0f;
        world.ApplyToPoint(p);
        // The texture slides along during a cycle: with a repeat of 4 and a scroll of 1, the
        // middle of the beam at f = 0.5 gets 2 - 0.5 = 1.5.
        const float texU = u * d.mTextureRepeat - d.mTextureScroll * f;
        if (i > 0) {
            // Four vertices in order around the quad. Its first edge repeats the last edge of the
            // quad before it, so the ribbon has no gaps.
            uint8_t* quad = out + size_t(i - 1) * 4 * stride;
            writeVertex(quad, previous, 1.0f, previousU, 1.0f);
            writeVertex(quad + stride, previous, -1.0f, previousU, 0.0f);
            writeVertex(quad + 2 * stride, p, -1.0f, texU, 0.0f);
            writeVertex(quad + 3 * stride, p, 1.0f, texU, 1.0f);
        }
        std::memcpy(previous, p, sizeof(p));
        previousU = texU;
    }
    sink.Flush();
}

Plexa::IComponent* CreateBeamComponent(Plexa::cDescription* description)
{
    // A description of another type turns into null here; the beam is still made, but it ignores
    // Start and Update. The result is null only when the allocation fails, and otherwise carries
    // one reference for the caller.
    auto* beam = new (std::nothrow) cBeam(dynamic_cast<cBeamDescription*>(description));
    if (beam)
        beam->AddRef();
    return beam;
}

void InitBeamType(bool)
{
    cBeam::Kernel* kernels = cBeam::Kernels();
    // Emptied first, so repeated calls end in the same state. Only kind 0 gets a kernel, and beams
    // of other kinds stream nothing.
    std::fill(kernels, kernels + cBeam::kKernelCount, nullptr);
    kernels[0] = &cBeam::StreamBand;
}

// A description of another type lists nothing and gives 0.
uint32_t ListBeamResources(Plexa::cEffectCollection&, const Plexa::cDescription* description,
                           Plexa::ResourceListElement* cursor, uint32_t room)
{
    const auto* d = dynamic_cast<const cBeamDescription*>(description);
    if (!d)
        return 0;
    uint32_t count = 0;
    Plexa::cEffectDescriptionParser::ListDrawResources(d->mDrawSettings, false, count, cursor, room);
    return count;
}

} // namespace GameComponents
