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

void PutVertex(uint8_t* out, const int32_t layout[3], const float p[3], uint32_t colour, float u, float v)
{
    std::memcpy(out + layout[0], p, 3 * sizeof(float));
    std::memcpy(out + layout[1], &colour, sizeof(colour));
    const float uv[2] = {u, v};
    std::memcpy(out + layout[2], uv, sizeof(uv));
}

// Section spacing along the curves: 1/S for a full trail, else the newest segment's growth
// counts as part of a segment.
float Spacing(const cRibbon& r, uint32_t S)
{
    if (r.TrailFull())
        return 1.0f / float(S);
    if (S < 2)
        return 1.0f;
    return 1.0f / (float(S) + r.Partial() - 1.0f);
}

Float3 Times(const Float3& a, const float b[3])
{
    return {a[0] * b[0], a[1] * b[1], a[2] * b[2]};
}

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

struct NormalSetup
{
    Float3 mCentreColour, mEdgeColour;
    float mCentreAlpha, mEdgeAlpha, mStartAlpha, mEndAlpha;
    float mSpacing;
    float mPartial; // the ribbon's Partial(), the same for every section
    uint32_t mS;
};

void MakeSection(const cRibbon& r, const NormalSetup& s, uint32_t k, Section& out)
{
    const RibbonDescription& d = *r.Description();
    const float pos = std::clamp(float(k) * s.mSpacing, 0.0f, 1.0f);
    float lengthT = pos - r.CurvePhase();
    if (lengthT < 0.0f)
        lengthT += 1.0f;
    else if (lengthT > 1.0f)
        lengthT -= 1.0f;
    float pointAlpha = 1.0f;
    r.SampleTrail(float(k) / float(s.mS), s.mPartial, out.mCentre, out.mOrientation, pointAlpha);
    const Float3 lengthColour = SampleColorCurve(d.mLengthColorCurve, lengthT);
    const float lengthAlpha = SampleCurve(d.mLengthAlphaCurve, lengthT);
    const float width = SampleCurve(d.mWidthCurve, lengthT) * r.SizeFactor();
    out.mOffset = SampleCurve(d.mOffsetCurve, lengthT);
    for (size_t i = 0; i < 3; ++i) {
        out.mCentreColour[i] = s.mCentreColour[i] * lengthColour[i];
        out.mEdgeColour[i] = s.mEdgeColour[i] * lengthColour[i];
    }
    const float fade = 1.0f - d.mFade * pos;
    out.mCentreAlpha = lengthAlpha * s.mCentreAlpha * fade;
    out.mEdgeAlpha = lengthAlpha * s.mEdgeAlpha * fade;
    if (k == 0) {
        out.mCentreAlpha *= s.mStartAlpha;
        out.mEdgeAlpha *= s.mStartAlpha;
    }
    if (k == s.mS) {
        out.mCentreAlpha *= s.mEndAlpha;
        out.mEdgeAlpha *= s.mEndAlpha;
    }
    out.mHalf = width * (1.0f - d.mTaper * pos) * r.Parent().mScale * 0.5f;
    r.Parent().ApplyToPoint(out.mCentre);
    if (const IMapInfo* map = r.ColorMap(); map && map->Contains(out.mCentre[0], out.mCentre[1])) {
        float c[4];
        map->SampleColor(out.mCentre, c);
        for (int i = 0; i < 3; ++i)
            out.mCentreColour[i] *= c[i];
        out.mCentreAlpha *= c[3];
    }
    out.mCentreAlpha *= pointAlpha;
    out.mEdgeAlpha *= pointAlpha;
}

struct Corners
{
    float mMiddle[3], mA[3], mB[3];
    uint32_t mCentre, mEdge;
};

void MakeCorners(const Section& s, const float side[3], Corners& c)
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

SegmentU SegmentCoordinates(const cRibbon& r, int32_t a)
{
    const RibbonDescription& d = *r.Description();
    const int32_t tile = d.mTileSegments;
    float u0, du;
    if (tile <= 0) {
        u0 = float(a) / float(r.Segments());
        du = 1.0f / float(r.Segments());
    } else if (tile == 1) {
        u0 = 0.0f;
        du = 1.0f;
    } else {
        u0 = float(a % tile) / float(tile);
        du = 1.0f / float(tile);
    }
    u0 = d.mUScale * u0 + r.UVPhase();
    return {u0, u0 + du};
}

// Four vertices of a segment with coordinates u and v base b.
uint8_t* WriteQuad(uint8_t* out, uint32_t stride, const int32_t layout[3], const SegmentU& u, float b,
                   const float* p[4], const uint32_t colours[4])
{
    const float u0 = u.mU0, u1 = u.mU1;
    const float uv[4][2] = {{u0, b}, {u0, b + 0.5f}, {u1, b + 0.5f}, {u1, b}};
    for (int v = 0; v < 4; ++v, out += stride)
        PutVertex(out, layout, p[v], colours[v], uv[v][0], uv[v][1]);
    return out;
}

void SideAt(const cRibbon& r, const Section& from, const Section& to, const Section& at, bool first,
            const float previousSide[3], const float view[3], float side[3])
{
    const RibbonDescription& d = *r.Description();
    if (d.Has(RibbonDescription::kFaceCamera)) {
        float dir[3] = {to.mCentre[0] - from.mCentre[0], to.mCentre[1] - from.mCentre[1], to.mCentre[2] - from.mCentre[2]};
        NormaliseSoft(dir);
        if (first || d.Has(RibbonDescription::kCameraEachSegment)) {
            Cross(side, view, dir);
        } else {
            float across[3];
            Cross(across, dir, previousSide);
            NormaliseSoft(across);
            Cross(side, across, dir);
        }
        NormaliseSoft(side);
    } else if (d.Has(RibbonDescription::kSpreadX)) {
        side[0] = 1.0f, side[1] = 0.0f, side[2] = 0.0f;
    } else if (d.Has(RibbonDescription::kOrientations)) {
        std::memcpy(side, at.mOrientation, sizeof(at.mOrientation));
    } else {
        side[0] = 0.0f, side[1] = 0.0f, side[2] = 1.0f;
    }
}

void NormalKernel(const cRibbon& r, IParticleVertexSink& sink, const int32_t layout[3])
{
    const RibbonDescription& d = *r.Description();
    const size_t n = r.Points().size();
    if (n < 2 || r.Segments() < 1)
        return;
    void* memory = nullptr;
    uint32_t stride = 0;
    const uint32_t granted = sink.ReserveVertices(uint32_t(2 * (n - 1)), &memory, &stride);
    NormalSetup s;
    s.mS = granted / 2;
    if (s.mS == 0 || !memory)
        return;
    s.mSpacing = Spacing(r, s.mS);
    s.mPartial = r.Partial();
    const float lifeT = r.Age() * r.InvLife();
    s.mCentreColour = Times(SampleColorCurve(d.mColorCurve, lifeT), r.ColorParam());
    s.mCentreAlpha = SampleCurve(d.mAlphaCurve, lifeT) * r.AlphaFactor();
    s.mEdgeColour = d.Has(RibbonDescription::kEdgeColor) ? Times(SampleColorCurve(d.mEdgeColorCurve, lifeT), r.ColorParam())
                                                         : s.mCentreColour;
    s.mEdgeAlpha = d.Has(RibbonDescription::kEdgeAlpha) ? SampleCurve(d.mEdgeAlphaCurve, lifeT) * r.AlphaFactor()
                                                        : s.mCentreAlpha;
    s.mStartAlpha = SampleCurve(d.mStartAlphaCurve, lifeT);
    s.mEndAlpha = SampleCurve(d.mEndAlphaCurve, lifeT);
    float view[3];
    ViewAxis(r, view);

    Section previous, current;
    MakeSection(r, s, 0, previous);
    MakeSection(r, s, 1, current);
    float side[3], previousSide[3];
    SideAt(r, previous, current, previous, true, nullptr, view, previousSide);
    Corners before, after;
    MakeCorners(previous, previousSide, before);
    auto* out = static_cast<uint8_t*>(memory);
    for (uint32_t k = 1; k <= s.mS; ++k) {
        if (k > 1)
            MakeSection(r, s, k, current);
        SideAt(r, previous, current, current, false, previousSide, view, side);
        MakeCorners(current, side, after);
        const float* quadA[4] = {before.mA, before.mMiddle, after.mMiddle, after.mA};
        const uint32_t coloursA[4] = {before.mEdge, before.mCentre, after.mCentre, after.mEdge};
        const SegmentU u = SegmentCoordinates(r, int32_t(k - 1));
        out = WriteQuad(out, stride, layout, u, 0.0f, quadA, coloursA);
        const float* quadB[4] = {before.mMiddle, before.mB, after.mB, after.mMiddle};
        const uint32_t coloursB[4] = {before.mCentre, before.mEdge, after.mEdge, after.mCentre};
        out = WriteQuad(out, stride, layout, u, 0.5f, quadB, coloursB);
        previous = current;
        before = after;
        std::memcpy(previousSide, side, sizeof(side));
    }
    sink.Flush();
}

// One section of the fast kernels: world centre, packed colour and half width.
struct FastSection
{
    float mCentre[3];
    uint32_t mColour;
    float mHalf;
};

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
    const uint32_t S = sink.ReserveVertices(uint32_t(n - 1), &memory, &stride);
    if (S == 0 || !memory)
        return;
    const float spacing = Spacing(r, S), partial = r.Partial();
    float view[3];
    ViewAxis(r, view);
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
        if (k > 0) {
            previous = current;
            current = next;
            if (k < S)
                MakeFastSection(r, spacing, partial, k + 1, S, next);
        }
        float dir[3];
        for (int i = 0; i < 3; ++i)
            dir[i] = k < S ? next.mCentre[i] - current.mCentre[i] : current.mCentre[i] - previous.mCentre[i];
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
        PutVertex(out, layout, a, current.mColour, u, 1.0f);
        out += stride;
        PutVertex(out, layout, b, current.mColour, u, 0.0f);
        out += stride;
        std::memcpy(previousDir, dir, sizeof(dir));
    }
    sink.Flush();
}

} // namespace

void cRibbon::SampleTrail(float v, float partial, float point[3], float orientation[3], float& alpha) const
{
    const size_t n = mPoints.size();
    if (n == 0) {
        std::memcpy(point, mHeadPosition.data(), 3 * sizeof(float));
        std::memcpy(orientation, mHeadOrientation.data(), 3 * sizeof(float));
        alpha = 1.0f;
        return;
    }
    const bool isStatic = mDescription && mDescription->Has(RibbonDescription::kStatic);
    const float step = (isStatic || n == 1 || partial == 0.0f) ? 0.0f : partial / float(n - 1);
    const Point& o0 = mOrientations.empty() ? mHeadOrientation : mOrientations[0];
    if (v < step) {
        const float f = v / step;
        for (size_t i = 0; i < 3; ++i) {
            point[i] = mHeadPosition[i] + (mPoints[0][i] - mHeadPosition[i]) * f;
            orientation[i] = mHeadOrientation[i] + (o0[i] - mHeadOrientation[i]) * f;
        }
        alpha = 1.0f + ((mPointAlphas.empty() ? 1.0f : mPointAlphas[0]) - 1.0f) * f;
        return;
    }
    const float t = std::clamp(v - step, 0.0f, 1.0f);
    auto lerp = [t](const auto& list, size_t count, size_t element, float fallback) {
        if (count == 0)
            return fallback;
        const float x = t * float(count - 1);
        const size_t i = std::min(size_t(x), count - 1);
        const float f = x - float(i);
        if constexpr (std::is_same_v<std::decay_t<decltype(list[0])>, float>) {
            (void)element;
            return f > 0.0f && i + 1 < count ? list[i] + (list[i + 1] - list[i]) * f : list[i];
        } else {
            return f > 0.0f && i + 1 < count ? list[i][element] + (list[i + 1][element] - list[i][element]) * f
                                             : list[i][element];
        }
    };
    for (size_t i = 0; i < 3; ++i) {
        point[i] = lerp(mPoints, n, i, 0.0f);
        orientation[i] = lerp(mOrientations, mOrientations.size(), i, mHeadOrientation[i]);
    }
    alpha = lerp(mPointAlphas, mPointAlphas.size(), 0, 1.0f);
}

void InitRibbonKernels(bool starting)
{
    if (!starting)
        return;
    std::fill(std::begin(gNormal), std::end(gNormal), nullptr);
    std::fill(std::begin(gFast), std::end(gFast), nullptr);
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
