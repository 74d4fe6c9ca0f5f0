/*
 * Draws a box as a stack of slices, rebuilt at each draw from the box's current world corners.
 * AttachDrawing has to come first, since it creates the particle set that Start and Stop switch on
 * and off. SetTransforms places the corners and Update sets the alpha factor; StreamVertices then
 * combines both with the view to fill the sink. A particle set index of -1 means there is none,
 * and calls on the set are skipped.
 */
#include "graphics/objects/game_components/VolumeComponent.h"

#include "graphics/core/system/ShaderData.h"

#include "effects/IEffectHost.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace GameComponents
{

cVolumeComponent::~cVolumeComponent()
{
    if (mDraw && mParticleSet >= 0)
        mDraw->ReleaseTextureParticleSet(mParticleSet);
}

void cVolumeComponent::AttachDrawing(Plexa::IEffectsDraw* draw, const Plexa::EffectViewData* view)
{
    mView = view;
    if (!draw || !mDescription)
        return;
    // The old set is released through the old draw interface, so this has to happen before mDraw
    // is replaced.
    if (mDraw && mParticleSet >= 0)
        mDraw->ReleaseTextureParticleSet(mParticleSet);
    mDraw = draw;
    Plexa::DrawSettings settings;
    settings.mFirstKey = mDescription->mMaterialKey;
    settings.mVertexKind = kVertexKind;
    settings.mDrawMode = Plexa::DrawSettings::kMaterialMode;
    if (!mDraw->CreateTextureParticleSet(this, settings, mParticleSet))
        mParticleSet = -1;
    // The starting offsets describe a packed vertex: three position floats (12 bytes), a 4-byte
    // colour, then the texture coordinate at 16.
    int32_t layout[8] = {0, 12, 16, -1, -1, -1, -1, -1};
    mDraw->GetParticleVertexLayout(kVertexKind, layout);
    for (int i = 0; i < 3; ++i)
        mLayout[i] = layout[i];
}

void cVolumeComponent::Detach()
{
    if (mDraw && mParticleSet >= 0)
        mDraw->ReleaseTextureParticleSet(mParticleSet);
    // Clearing the index keeps the destructor from releasing the same set again.
    mParticleSet = -1;
    mDraw = nullptr;
}

void cVolumeComponent::Start(int32_t)
{
    if (!mDraw || mRunning)
        return;
    mRunning = true;
    if (mParticleSet >= 0)
        mDraw->SetTextureParticleSetActive(mParticleSet, true);
}

void cVolumeComponent::Stop(int32_t)
{
    if (!mRunning)
        return;
    mRunning = false;
    if (mDraw && mParticleSet >= 0)
        mDraw->SetTextureParticleSetActive(mParticleSet, false);
}

void cVolumeComponent::Update(float, float strength, Plexa::FrameStatistics*)
{
    // A linear blend over the range set by parameter 257: a range of 0.2 to 1.0 at strength 0.5
    // gives 0.6.
    mAlphaFactor = mAlphaRange[0] + (mAlphaRange[1] - mAlphaRange[0]) * strength;
}

void cVolumeComponent::SetTransforms(const Transform& local, const Transform& parent)
{
    if (!mDescription)
        return;
    Transform::Compose(mPlacement, local, parent);
    // The box starts inside out, with minima at the largest float and maxima at the lowest, so the
    // first corner replaces all six values.
    float box[6] = {3.402823e38f, 3.402823e38f, 3.402823e38f, -3.402823e38f, -3.402823e38f, -3.402823e38f};
    for (int c = 0; c < 8; ++c) {
        VolumeCorner& corner = mWorldCorners[c];
        // Each corner is copied afresh from the description, so placements do not build up from
        // call to call. The copy also brings the texture coordinate, which is not transformed.
        corner = mDescription->mCorners[c];
        mPlacement.ApplyToPoint(corner.mPosition);
        for (int i = 0; i < 3; ++i) {
            box[i] = std::min(box[i], corner.mPosition[i]);
            box[3 + i] = std::max(box[3 + i], corner.mPosition[i]);
        }
    }
    if (mDraw && mParticleSet >= 0)
        mDraw->SetTextureParticleSetBounds(mParticleSet, box, 0.0f);
}

bool cVolumeComponent::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    if (id != 257)
        return false;
    // Only the third and sixth values are used. A shorter array leaves the range alone, yet the
    // parameter still counts as handled. A new range shows in the factor after the next Update.
    if (values && count >= 6) {
        mAlphaRange[0] = values[2];
        mAlphaRange[1] = values[5];
    }
    return true;
}

void cVolumeComponent::StreamVertices(Plexa::IParticleVertexSink* sink)
{
    if (!sink || !mDescription)
        return;
    const cVolumeDescription& d = *mDescription;
    mShaderColor[0] = d.mColor[0], mShaderColor[1] = d.mColor[1], mShaderColor[2] = d.mColor[2];
    mShaderColor[3] = d.mAlpha * mAlphaFactor;
    // The table keeps the pointer: one value shared by every volume outlives each of them.
    static float sShaderColor[4];
    std::memcpy(sShaderColor, mShaderColor, sizeof(sShaderColor));
    SetShaderData(kShaderDataColor, sShaderColor, true);
    // Used as the slicing direction when no view record is attached.
    float view[3] = {0.0f, 1.0f, 0.0f};
    if (mView)
        std::memcpy(view, mView->mCameraRows.Row(1), sizeof(view));
    cVolumeSlicer::Slice(mWorldCorners, view, d.mSliceAnchor, d.mSliceSpacing, mSliceVertices, mSliceSizes);
    if (mSliceVertices.empty())
        return;
    // A polygon of n points makes n - 2 triangles, so a six-sided slice needs 12 indices. The
    // slicer gives no polygon under three points, so the subtraction stays positive.
    uint32_t indexCount = 0;
    for (int32_t size : mSliceSizes)
        indexCount += 3 * uint32_t(size - 2);
    void* memory = nullptr;
    uint32_t stride = 0;
    uint16_t* indices = nullptr;
    if (!sink->ReserveIndexed(uint32_t(mSliceVertices.size()), &memory, &stride, indexCount, &indices) || !memory ||
        !indices) {
        // Nothing was drawn, so the slice accessors should report nothing either.
        mSliceVertices.clear();
        mSliceSizes.clear();
        return;
    }
    auto* out = static_cast<uint8_t*>(memory);
    const uint32_t white = 0xFFFFFFFFu;
    for (const SliceVertex& v : mSliceVertices) {
        std::memcpy(out + mLayout[0], v.mPosition, sizeof(v.mPosition));
        std::memcpy(out + mLayout[1], &white, sizeof(white));
        std::memcpy(out + mLayout[2], v.mTexture, sizeof(v.mTexture));
        out += stride;
    }
    // Each slice is a fan around its first vertex: four points from base 8 give 8, 9, 10 and 8,
    // 10, 11, and the next slice starts at 12. The slicer's cap of 8184 vertices keeps every index
    // within 16 bits.
    uint32_t base = 0;
    for (int32_t size : mSliceSizes) {
        for (int32_t j = 2; j < size; ++j) {
            *indices++ = uint16_t(base);
            *indices++ = uint16_t(base + uint32_t(j) - 1);
            *indices++ = uint16_t(base + uint32_t(j));
        }
        base += uint32_t(size);
    }
    sink->Flush();
}

Plexa::IComponent* CreateVolumeComponent(Plexa::cDescription* description)
{
    // A description of another type casts to null. The component is still created, but attaching,
    // placing and streaming then return early.
    auto* volume = new (std::nothrow) cVolumeComponent(dynamic_cast<cVolumeDescription*>(description));
    if (volume)
        volume->AddRef();
    return volume;
}

} // namespace GameComponents
