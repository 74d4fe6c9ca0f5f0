// The ribbon's streaming kernels: the normal kernel (two quads a segment, centre and edge
// colours), the fast quad kernel (one quad a segment, length curves only) and the fast strip
// kernel (two vertices a section). They write straight into the sink's vertex memory at the
// layout's byte offsets and allocate nothing.

#include "effects/IEffectHost.h"
#include "effects/IMapInfo.h"
#include "effects/components/ParticleKernels.h"
#include "effects/components/Ribbon.h"
#include "effects/core/EffectMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Plexa
{

namespace
{

// Indexed by particle kind. A null slot means that a ribbon of that kind streams nothing, which
// holds for both tables until InitRibbonKernels has run.
RibbonKernel gNormal[kRibbonKernelSlots] = {};
RibbonKernel gFast[kRibbonKernelSlots] = {};

void ViewAxis(const cRibbon& r, float out[3])
{
    if (const EffectViewData* view = r.View()) {
        std::memcpy(out, view->mCameraRows.Row(1), 3 * sizeof(float));
    } else {
        out[0] = 0.0f, out[1] = 1.0f, out[2] = 0.0f;
    }
}

// A float at a time: the corners are floats just stored one by one, and a wider read of them
// would wait for the stores.
inline void PutFloat(uint8_t* out, float value)
{
    std::memcpy(out, &value, sizeof(value));
}

// Writes 24 bytes: 12 of position, 4 of colour and 8 of texture coordinate, each group at its own
// layout offset. The sink's stride has to leave room for them.
inline void PutVertex(uint8_t* out, const int32_t layout[3], const float p[3], uint32_t colour, float u, float v)
{
    for (int i = 0; i < 3; ++i)
        PutFloat(out + layout[0] + 4 * i, p[i]);
    std::memcpy(out + layout[1], &colour, sizeof(colour));
    PutFloat(out + layout[2], u);
    PutFloat(out + layout[2] + 4, v);
}

// Section spacing along the curves: 1/S for a full trail, else the newest segment's growth
// counts as part of a segment.
float Spacing(const cRibbon& r, uint32_t S)
{
    if (r.TrailFull())
        return 1.0f / float(S);
    // A single segment without growth would divide by 1 + 0 - 1 = 0.
    if (S < 2)
        return 1.0f;
    // Counting the growth lets the curves slide smoothly as points are recorded. With S = 4 the
    // spacing goes from 1/3 at growth 0 towards 1/4 at growth 1, and the next point makes S = 5
    // with growth 0, which is 1/4 again.
    return 1.0f / (float(S) + r.Partial() - 1.0f);
}

Float3 Times(const Float3& a, const float b[3])
{
    return {a[0] * b[0], a[1] * b[1], a[2] * b[2]};
}

// The trail as the sections sample it: the ribbon's lists read through plain pointers, and
// the head's share of the first segment, fetched once a stream.
struct TrailView
{
    // These point into the ribbon's own vectors, so a view is valid just until one of the lists is
    // resized; it is meant to be built for a stream and dropped.
    const Float3* mPoints;
    const Float3* mOrientations;
    const float* mAlphas;
    size_t mCount, mOrientationCount, mAlphaCount;
    Float3 mHead, mHeadOrientation;
    float mStep;
};

TrailView MakeTrailView(const cRibbon& r, float partial)
{
    TrailView t;
    t.mPoints = r.Points().data(), t.mCount = r.Points().size();
    t.mOrientations = r.Orientations().data(), t.mOrientationCount = r.Orientations().size();
    t.mAlphas = r.PointAlphas().data(), t.mAlphaCount = r.PointAlphas().size();
    t.mHead = r.HeadPosition(), t.mHeadOrientation = r.HeadOrientation();
    const bool isStatic = r.Description() && r.Description()->Has(RibbonDescription::kStatic);
    // The head's share is expressed in the 0 to 1 range of the trail: 11 points and a growth of
    // 0.5 give 0.5 / 10 = 0.05. A static line has no moving head, and a single point would divide
    // by zero, so both take 0. For an empty trail the value is not used, as SampleTrailView
    // returns first.
    t.mStep = (isStatic || t.mCount == 1 || partial == 0.0f) ? 0.0f : partial / float(t.mCount - 1);
    return t;
}

// The place of t over count evenly spaced keys: key i and the fraction f towards key i + 1
// (none when f is 0 or i is the last key).
struct KeyPlace
{
    size_t mI;
    float mF;
    bool mBetween;
};

// Needs at least one key and a t in [0, 1]. With 5 keys, t = 0.625 gives x = 2.5, so key 2 and
// halfway to key 3. At t = 1 it gives key 4 with no fraction, and mBetween keeps callers from
// reading past the end.
inline KeyPlace PlaceOnKeys(float t, size_t count)
{
    const float x = t * float(count - 1);
    const size_t i = std::min(size_t(x), count - 1);
    const float f = x - float(i);
    return {i, f, f > 0.0f && i + 1 < count};
}

// The trail point, orientation and alpha at v along the trail.
inline void SampleTrailView(const TrailView& trail, float v, float point[3], float orientation[3], float& alpha)
{
    // An empty trail has nothing to blend, so the head stands in for it at full alpha.
    const size_t n = trail.mCount;
    if (n == 0) {
        std::memcpy(point, trail.mHead.data(), 3 * sizeof(float));
        std::memcpy(orientation, trail.mHeadOrientation.data(), 3 * sizeof(float));
        alpha = 1.0f;
        return;
    }
    const Float3& o0 = trail.mOrientationCount == 0 ? trail.mHeadOrientation : trail.mOrientations[0];
    // This stretch joins the live head to the last recorded point. For v of 0 or more it is
    // entered just when mStep is above 0, so the division below is defined. Alpha blends from 1 at
    // the head to the alpha of point 0.
    if (v < trail.mStep) {
        const float f = v / trail.mStep;
        for (size_t i = 0; i < 3; ++i) {
            point[i] = trail.mHead[i] + (trail.mPoints[0][i] - trail.mHead[i]) * f;
            orientation[i] = trail.mHeadOrientation[i] + (o0[i] - trail.mHeadOrientation[i]) * f;
        }
        alpha = 1.0f + ((trail.mAlphaCount == 0 ? 1.0f : trail.mAlphas[0]) - 1.0f) * f;
        return;
    }
    // Shifting by mStep makes section k of n - 1 fall at point index k - partial. With 11 points
    // and growth 0.5, v = 0.5 becomes 0.45 and lands at index 4.5. At the far end of a full trail
    // the index goes from 10 down towards 9 as the head advances, and the next shift turns point 9
    // into point 10, so the tail glides instead of jumping. In a growing trail the spare copy
    // keeps the tail still.
    const float t = std::clamp(v - trail.mStep, 0.0f, 1.0f);
    const KeyPlace p = PlaceOnKeys(t, n);
    const Float3* points = trail.mPoints + p.mI;
    for (size_t i = 0; i < 3; ++i)
        point[i] = p.mBetween ? points[0][i] + (points[1][i] - points[0][i]) * p.mF : points[0][i];
    if (trail.mOrientationCount == 0) {
        std::memcpy(orientation, trail.mHeadOrientation.data(), 3 * sizeof(float));
    } else {
        // Orientations and alphas are placed by their own counts, because the lists can differ in
        // length from the points: without the orientation flag there are two orientations for a
        // trail of any length.
        const KeyPlace q = PlaceOnKeys(t, trail.mOrientationCount);
        const Float3* o = trail.mOrientations + q.mI;
        for (size_t i = 0; i < 3; ++i)
            orientation[i] = q.mBetween ? o[0][i] + (o[1][i] - o[0][i]) * q.mF : o[0][i];
    }
    if (trail.mAlphaCount == 0) {
        alpha = 1.0f;
    } else {
        const KeyPlace q = PlaceOnKeys(t, trail.mAlphaCount);
        const float* a = &trail.mAlphas[q.mI];
        alpha = q.mBetween ? a[0] + (a[1] - a[0]) * q.mF : a[0];
    }
}

// One cross-section of the band, with the parent transform already applied to the centre and its
// scale to the half width.
struct Section
{
    float mCentre[3];
    float mOrientation[3];
    float mCentreColour[3];
    float mEdgeColour[3];
    float mCentreAlpha;
    float mEdgeAlpha;
    float mHalf;
    float mOffset;
};

// What every section of a normal stream shares, copied out of the ribbon and its description
// once: the vertices are stored through byte pointers, which may alias anything the ribbon
// holds, so read through it these would be fetched again for every section.
struct NormalSetup
{
    Float3 mCentreColour, mEdgeColour;
    float mCentreAlpha, mEdgeAlpha, mStartAlpha, mEndAlpha;
    float mSpacing;
    // The number of segments streamed, taken from the sink's grant. It can differ from mSegments,
    // the ribbon's nominal count, which just sets the texture step.
    uint32_t mS;
    TrailView mTrail;
    // The curve pointers refer to the description's vectors, which therefore must not change
    // during the stream.
    const Float3* mLengthColour;
    const float *mLengthAlpha, *mWidth, *mOffset;
    uint32_t mLengthColourCount, mLengthAlphaCount, mWidthCount, mOffsetCount;
    float mCurvePhase, mSizeFactor, mFade, mTaper;
    Transform mParent;
    const IMapInfo* mColourMap;
    bool mFaceCamera, mCameraEachSegment, mSpreadX, mOrientations;
    int32_t mTile, mSegments;
    float mUScale, mUVPhase;
    int32_t mLayout[3];
};

// Uses two measures along the band: pos, from the curve spacing, drives fade, taper and the length
// curves, while k / mS places the section on the recorded trail. Needs mS of at least 1.
__attribute__((always_inline)) inline void MakeSection(const NormalSetup& s, uint32_t k, Section& out)
{
    // In a growing trail the spare segment reaches past the end: with S = 4 and growth 0.5 the
    // spacing is 1 / 3.5, and section 4 would come to 1.14 without the clamp.
    const float pos = std::clamp(float(k) * s.mSpacing, 0.0f, 1.0f);
    // Slides the length curves by the phase and wraps around: pos 0.1 with phase 0.3 gives -0.2,
    // then 0.8. A value of exactly 1 is left alone, so with phase 0 the last section gets the last
    // key and not the first.
    float lengthT = pos - s.mCurvePhase;
    if (lengthT < 0.0f)
        lengthT += 1.0f;
    else if (lengthT > 1.0f)
        lengthT -= 1.0f;
    // The centre is placed in a local and stored once: turned in place, its floats would be
    // read back as wider words just after being stored one by one.
    float centre[3], pointAlpha = 1.0f;
    SampleTrailView(s.mTrail, float(k) / float(s.mS), centre, out.mOrientation, pointAlpha);
    TransformPoint(s.mParent, centre);
    const Float3 lengthColour = SampleColorCurve(s.mLengthColour, s.mLengthColourCount, lengthT);
    const float lengthAlpha = SampleCurve(s.mLengthAlpha, s.mLengthAlphaCount, lengthT);
    const float width = SampleCurve(s.mWidth, s.mWidthCount, lengthT) * s.mSizeFactor;
    out.mOffset = SampleCurve(s.mOffset, s.mOffsetCount, lengthT);
    for (size_t i = 0; i < 3; ++i) {
        out.mCentreColour[i] = s.mCentreColour[i] * lengthColour[i];
        out.mEdgeColour[i] = s.mEdgeColour[i] * lengthColour[i];
    }
    // Fade is linear along the band: mFade 0.5 leaves 0.75 at the middle and 0.5 at the tail.
    const float fade = 1.0f - s.mFade * pos;
    out.mCentreAlpha = lengthAlpha * s.mCentreAlpha * fade;
    out.mEdgeAlpha = lengthAlpha * s.mEdgeAlpha * fade;
    // The start and end alphas touch just the outermost sections, so their effect is blended
    // across the first and last segment by the vertex colours.
    if (k == 0) {
        out.mCentreAlpha *= s.mStartAlpha;
        out.mEdgeAlpha *= s.mStartAlpha;
    }
    if (k == s.mS) {
        out.mCentreAlpha *= s.mEndAlpha;
        out.mEdgeAlpha *= s.mEndAlpha;
    }
    // Taper narrows towards the tail: width 2, taper 0.5, pos 0.5 and scale 1 give 2 * 0.75 * 0.5
    // = 0.75 to each side.
    out.mHalf = width * (1.0f - s.mTaper * pos) * s.mParent.mScale * 0.5f;
    for (int i = 0; i < 3; ++i)
        out.mCentre[i] = centre[i];
    // The map is looked up at the transformed centre and tints the centre line alone; the edge
    // colours keep their curve values.
    if (const IMapInfo* map = s.mColourMap; map && map->Contains(centre[0], centre[1])) {
        float c[4];
        map->SampleColor(centre, c);
        for (int i = 0; i < 3; ++i)
            out.mCentreColour[i] *= c[i];
        out.mCentreAlpha *= c[3];
    }
    out.mCentreAlpha *= pointAlpha;
    out.mEdgeAlpha *= pointAlpha;
}

// The three points across the band at one section, with the packed colours they share.
// Neighbouring segments reuse the same corners, so the normal band has no gaps at its joints.
struct Corners
{
    float mMiddle[3], mA[3], mB[3];
    uint32_t mCentre, mEdge;
};

inline void MakeCorners(const Section& s, const float side[3], Corners& c)
{
    for (int i = 0; i < 3; ++i) {
        c.mMiddle[i] = s.mCentre[i] + side[i] * s.mOffset;
        c.mA[i] = c.mMiddle[i] - side[i] * s.mHalf;
        c.mB[i] = c.mMiddle[i] + side[i] * s.mHalf;
    }
    c.mCentre = PackParticleColour(s.mCentreColour, s.mCentreAlpha);
    c.mEdge = PackParticleColour(s.mEdgeColour, s.mEdgeAlpha);
}

// The texture coordinates u across segment a: its start and end.
struct SegmentU
{
    float mU0, mU1;
};

// Segment a counts from the newest end. A tile count of 0 or less spreads the texture over the
// ribbon's nominal segments, 1 repeats it on each segment, and 4 puts segment 6 at 6 % 4 = 2,
// which starts at 0.5 and covers 0.25 before scale and phase. The jump back to 0 at a new tile
// works because segments do not share vertices.
inline SegmentU SegmentCoordinates(const NormalSetup& s, int32_t a)
{
    const int32_t tile = s.mTile;
    float u0, du;
    if (tile <= 0) {
        u0 = float(a) / float(s.mSegments);
        du = 1.0f / float(s.mSegments);
    } else if (tile == 1) {
        u0 = 0.0f;
        du = 1.0f;
    } else {
        u0 = float(a % tile) / float(tile);
        du = 1.0f / float(tile);
    }
    u0 = s.mUScale * u0 + s.mUVPhase;
    return {u0, u0 + du};
}

// Four vertices of a segment with coordinates u and v base b.
inline uint8_t* WriteQuad(uint8_t* out, uint32_t stride, const int32_t layout[3], const SegmentU& u, float b,
                          const float* p[4], const uint32_t colours[4])
{
    // Each quad spans half of the texture's v range, so bases 0 and 0.5 cover the full width. The
    // corners go round the outline, two at the start and two at the end, and p and colours must
    // follow the same order.
    const float u0 = u.mU0, u1 = u.mU1, b1 = b + 0.5f;
    PutVertex(out, layout, p[0], colours[0], u0, b);
    PutVertex(out + stride, layout, p[1], colours[1], u0, b1);
    PutVertex(out + 2 * size_t(stride), layout, p[2], colours[2], u1, b1);
    PutVertex(out + 3 * size_t(stride), layout, p[3], colours[3], u1, b);
    return out + 4 * size_t(stride);
}

// Finds the direction in which the band is widened at a section. Facing the camera wins over the
// spread axis, which wins over stored orientations; with none of them set the band widens along Z.
inline void SideAt(const NormalSetup& s, const Section& from, const Section& to, const Section& at, bool first,
                   const float previousSide[3], const float view[3], float side[3])
{
    if (s.mFaceCamera) {
        float dir[3] = {to.mCentre[0] - from.mCentre[0], to.mCentre[1] - from.mCentre[1], to.mCentre[2] - from.mCentre[2]};
        NormaliseSoft(dir);
        // The first section has no previous side, and previousSide is null there, so it must take
        // this branch.
        if (first || s.mCameraEachSegment) {
            Cross(side, view, dir);
        } else {
            float across[3];
            // Carries the previous side along by removing its part along dir, which keeps the band
            // from twisting when the direction nears the view axis. With dir (1, 0, 0) and
            // previous side (0.6, 0.8, 0) what remains is (0, 0.8, 0), normalised to (0, 1, 0).
            Cross(across, dir, previousSide);
            NormaliseSoft(across);
            Cross(side, across, dir);
        }
        NormaliseSoft(side);
    } else if (s.mSpreadX) {
        side[0] = 1.0f, side[1] = 0.0f, side[2] = 0.0f;
    } else if (s.mOrientations) {
        std::memcpy(side, at.mOrientation, sizeof(at.mOrientation));
    } else {
        side[0] = 0.0f, side[1] = 0.0f, side[2] = 1.0f;
    }
}

void NormalKernel(const cRibbon& r, IParticleVertexSink& sink, const int32_t layout[3])
{
    const RibbonDescription& d = *r.Description();
    const size_t n = r.Points().size();
    // Fewer than two points give no segment, and with no nominal segments the texture step would
    // divide by zero.
    if (n < 2 || r.Segments() < 1)
        return;
    void* memory = nullptr;
    uint32_t stride = 0;
    // The request counts quads, two for each segment. A smaller grant makes the band coarser, not
    // shorter: 11 points ask for 20, and a grant of 12 spreads 6 segments over the whole trail.
    const uint32_t granted = sink.ReserveVertices(uint32_t(2 * (n - 1)), &memory, &stride);
    NormalSetup s;
    s.mS = granted / 2;
    if (s.mS == 0 || !memory)
        return;
    s.mSpacing = Spacing(r, s.mS);
    s.mTrail = MakeTrailView(r, r.Partial());
    // For a life of 0 the inverse is 0 as well, so the life curves are read at their start.
    const float lifeT = r.Age() * r.InvLife();
    s.mCentreColour = Times(SampleColorCurve(d.mColorCurve, lifeT), r.ColorParam());
    s.mCentreAlpha = SampleCurve(d.mAlphaCurve, lifeT) * r.AlphaFactor();
    // Without their own flag the edges take the centre's life colour and alpha, before the colour
    // map is applied in MakeSection.
    s.mEdgeColour = d.Has(RibbonDescription::kEdgeColor) ? Times(SampleColorCurve(d.mEdgeColorCurve, lifeT), r.ColorParam())
                                                         : s.mCentreColour;
    s.mEdgeAlpha = d.Has(RibbonDescription::kEdgeAlpha) ? SampleCurve(d.mEdgeAlphaCurve, lifeT) * r.AlphaFactor()
                                                        : s.mCentreAlpha;
    s.mStartAlpha = SampleCurve(d.mStartAlphaCurve, lifeT);
    s.mEndAlpha = SampleCurve(d.mEndAlphaCurve, lifeT);
    s.mLengthColour = d.mLengthColorCurve.data(), s.mLengthColourCount = uint32_t(d.mLengthColorCurve.size());
    s.mLengthAlpha = d.mLengthAlphaCurve.data(), s.mLengthAlphaCount = uint32_t(d.mLengthAlphaCurve.size());
    s.mWidth = d.mWidthCurve.data(), s.mWidthCount = uint32_t(d.mWidthCurve.size());
    s.mOffset = d.mOffsetCurve.data(), s.mOffsetCount = uint32_t(d.mOffsetCurve.size());
    s.mCurvePhase = r.CurvePhase();
    s.mSizeFactor = r.SizeFactor();
    s.mFade = d.mFade;
    s.mTaper = d.mTaper;
    s.mParent = r.Parent();
    s.mColourMap = r.ColorMap();
    s.mFaceCamera = d.Has(RibbonDescription::kFaceCamera);
    s.mCameraEachSegment = d.Has(RibbonDescription::kCameraEachSegment);
    s.mSpreadX = d.Has(RibbonDescription::kSpreadX);
    s.mOrientations = d.Has(RibbonDescription::kOrientations);
    s.mTile = d.mTileSegments;
    s.mSegments = r.Segments();
    s.mUScale = d.mUScale;
    s.mUVPhase = r.UVPhase();
    std::copy(layout, layout + 3, s.mLayout);
    float view[3];
    ViewAxis(r, view);

    // Two of each in turn (k odd, k even) rather than copied along: a copy would read floats
    // just stored one by one as wider words, and wait for the stores.
    Section sections[2];
    Corners corners[2];
    float sides[2][3];
    MakeSection(s, 0, sections[0]);
    auto* out = static_cast<uint8_t*>(memory);
    for (uint32_t k = 1; k <= s.mS; ++k) {
        const Section& previous = sections[(k - 1) & 1];
        Section& current = sections[k & 1];
        const Corners& before = corners[(k - 1) & 1];
        Corners& after = corners[k & 1];
        const float* previousSide = sides[(k - 1) & 1];
        float* side = sides[k & 1];
        MakeSection(s, k, current);
        // Section 0 has no direction until section 1 exists, so its side and corners are made on
        // the first pass, before the quads need them.
        if (k == 1) {
            SideAt(s, previous, current, previous, true, nullptr, view, sides[0]);
            MakeCorners(previous, sides[0], corners[0]);
        }
        // The joint takes the direction of the segment that ends in it, and its side is kept as
        // the previous side of the next section.
        SideAt(s, previous, current, current, false, previousSide, view, side);
        MakeCorners(current, side, after);
        // The two quads meet at the middle line, one from edge A to the middle and one from the
        // middle to edge B, so colours blend separately on either side.
        const float* quadA[4] = {before.mA, before.mMiddle, after.mMiddle, after.mA};
        const uint32_t coloursA[4] = {before.mEdge, before.mCentre, after.mCentre, after.mEdge};
        const SegmentU u = SegmentCoordinates(s, int32_t(k - 1));
        out = WriteQuad(out, stride, s.mLayout, u, 0.0f, quadA, coloursA);
        const float* quadB[4] = {before.mMiddle, before.mB, after.mB, after.mMiddle};
        const uint32_t coloursB[4] = {before.mCentre, before.mEdge, after.mEdge, after.mCentre};
        out = WriteQuad(out, stride, s.mLayout, u, 0.5f, quadB, coloursB);
    }
    // Reached just when vertices were written; the returns above leave without a flush.
    sink.Flush();
}

// One section of the fast kernels: world centre, packed colour and half width.
struct FastSection
{
    float mCentre[3];
    uint32_t mColour;
    float mHalf;
};

// A reduced MakeSection: life curves, curve phase, fade, taper, offset and colour map play no part
// here. The orientation is sampled but not used, because the fast kernels take their sides from
// the view axis.
void MakeFastSection(const cRibbon& r, float spacing, float partial, uint32_t k, uint32_t S, FastSection& out)
{
    const RibbonDescription& d = *r.Description();
    const float pos = std::clamp(float(k) * spacing, 0.0f, 1.0f);
    float orientation[3], pointAlpha = 1.0f;
    r.SampleTrail(S > 0 ? float(k) / float(S) : 0.0f, partial, out.mCentre, orientation, pointAlpha);
    const Float3 colour = Times(SampleColorCurve(d.mLengthColorCurve, pos), r.ColorParam());
    const float alpha = SampleCurve(d.mLengthAlphaCurve, pos) * r.AlphaFactor() * pointAlpha;
    out.mColour = PackParticleColour(colour.data(), alpha);
    out.mHalf = SampleCurve(d.mWidthCurve, pos) * r.SizeFactor() * r.Parent().mScale * 0.5f;
    // The trail sample is in trail space, so the centre becomes usable for directions and corners
    // after this step.
    r.Parent().ApplyToPoint(out.mCentre);
}

void FastQuadKernel(const cRibbon& r, IParticleVertexSink& sink, const int32_t layout[3])
{
    const RibbonDescription& d = *r.Description();
    const size_t n = r.Points().size();
    if (n < 2 || r.Segments() < 1)
        return;
    void* memory = nullptr;
    uint32_t stride = 0;
    // One quad for each segment here, so the grant is directly the segment count.
    const uint32_t S = sink.ReserveVertices(uint32_t(n - 1), &memory, &stride);
    if (S == 0 || !memory)
        return;
    const float spacing = Spacing(r, S), partial = r.Partial();
    float view[3];
    ViewAxis(r, view);
    // The texture always runs over the nominal segment count, with no regard to the tile setting:
    // 50 segments and a scale of 2 give steps of 0.04.
    const float du = d.mUScale / float(r.Segments());
    float u = r.UVPhase();
    FastSection previous, current;
    MakeFastSection(r, spacing, partial, 0, S, previous);
    auto* out = static_cast<uint8_t*>(memory);
    for (uint32_t k = 1; k <= S; ++k) {
        MakeFastSection(r, spacing, partial, k, S, current);
        float dir[3] = {current.mCentre[0] - previous.mCentre[0], current.mCentre[1] - previous.mCentre[1],
                        current.mCentre[2] - previous.mCentre[2]};
        float side[3];
        // dir needs no normalising, since the side is normalised and the length drops out. Each
        // quad has a side of its own, so neighbouring quads can part slightly at a bend.
        Cross(side, view, dir);
        NormaliseSoft(side);
        float p[4][3];
        for (int i = 0; i < 3; ++i) {
            p[0][i] = previous.mCentre[i] - side[i] * previous.mHalf;
            p[1][i] = previous.mCentre[i] + side[i] * previous.mHalf;
            p[2][i] = current.mCentre[i] + side[i] * current.mHalf;
            p[3][i] = current.mCentre[i] - side[i] * current.mHalf;
        }
        const uint32_t colours[4] = {previous.mColour, previous.mColour, current.mColour, current.mColour};
        const float uv[4][2] = {{u, 0.0f}, {u, 1.0f}, {u + du, 1.0f}, {u + du, 0.0f}};
        for (int v = 0; v < 4; ++v, out += stride)
            PutVertex(out, layout, p[v], colours[v], uv[v][0], uv[v][1]);
        u += du;
        previous = current;
    }
    sink.Flush();
}

void FastStripKernel(const cRibbon& r, IParticleVertexSink& sink, const int32_t layout[3])
{
    const RibbonDescription& d = *r.Description();
    const size_t n = r.Points().size();
    if (n < 2 || r.Segments() < 1)
        return;
    void* memory = nullptr;
    uint32_t stride = 0;
    // The request counts sections, each with two vertices. Two sections are the least that make a
    // strip, so sections 0 and 1 both exist when they are built below.
    const uint32_t granted = sink.ReserveVertices(uint32_t(n), &memory, &stride);
    if (granted < 2 || !memory)
        return;
    const uint32_t S = granted - 1;
    const float spacing = Spacing(r, S), partial = r.Partial();
    float view[3];
    ViewAxis(r, view);
    FastSection previous, current, next;
    MakeFastSection(r, spacing, partial, 0, S, current);
    MakeFastSection(r, spacing, partial, 1, S, next);
    float previousDir[3] = {0.0f, 0.0f, 0.0f};
    auto* out = static_cast<uint8_t*>(memory);
    for (uint32_t k = 0; k <= S; ++k) {
        // Sections move down one place so that the next one is known while the current one is
        // written. At k = S there is no section left to build, and dir is taken from the previous
        // section instead of next.
        if (k > 0) {
            previous = current;
            current = next;
            if (k < S)
                MakeFastSection(r, spacing, partial, k + 1, S, next);
        }
        float dir[3];
        for (int i = 0; i < 3; ++i)
            dir[i] = k < S ? next.mCentre[i] - current.mCentre[i] : current.mCentre[i] - previous.mCentre[i];
        // Adding the directions before and after the joint tilts the side halfway into a bend: (1,
        // 0, 0) and (0, 1, 0) give (1, 1, 0). At section 0 the previous direction is zero, and at
        // the last section both are the same, so the ends follow their single segment.
        const float mean[3] = {previousDir[0] + dir[0], previousDir[1] + dir[1], previousDir[2] + dir[2]};
        float side[3];
        Cross(side, view, mean);
        NormaliseSoft(side);
        const float u = float(k) * d.mUScale / float(r.Segments()) + r.UVPhase();
        float a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = current.mCentre[i] + side[i] * current.mHalf;
            b[i] = current.mCentre[i] - side[i] * current.mHalf;
        }
        // The +side vertex comes first at every section; swapping the pair in one place would
        // twist the strip.
        PutVertex(out, layout, a, current.mColour, u, 1.0f);
        out += stride;
        PutVertex(out, layout, b, current.mColour, u, 0.0f);
        out += stride;
        std::memcpy(previousDir, dir, sizeof(dir));
    }
    sink.Flush();
}

} // namespace

// Builds a fresh TrailView for each call, whereas NormalKernel keeps one for the whole stream.
void cRibbon::SampleTrail(float v, float partial, float point[3], float orientation[3], float& alpha) const
{
    SampleTrailView(MakeTrailView(*this, partial), v, point, orientation, alpha);
}

void InitRibbonKernels(bool starting)
{
    if (!starting)
        return;
    std::fill(std::begin(gNormal), std::end(gNormal), nullptr);
    std::fill(std::begin(gFast), std::end(gFast), nullptr);
    // Kind 0 has a kernel in both tables, kind 8 just in the fast one. A new kernel needs its slot
    // set here, after the tables are cleared.
    gNormal[0] = &NormalKernel;
    gFast[0] = &FastQuadKernel;
    gFast[8] = &FastStripKernel;
}

RibbonKernel* NormalRibbonKernels()
{
    return gNormal;
}

RibbonKernel* FastRibbonKernels()
{
    return gFast;
}

} // namespace Plexa
