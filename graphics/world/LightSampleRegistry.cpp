/*
 * Keeps light samples and fills each one's value from a record that the lighting environment hands
 * out for its point. Adding a sample, or a later update, acquires a missing record; the update
 * then copies the record's first four bytes into the sample. Records belong to the lighting that
 * issued them, so they go back to it before the registry lets go of it.
 */
#include "graphics/world/LightSampleRegistry.h"

#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/world/Viewer.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>
#include <cstring>

cLightSampleRegistry::cLightSampleRegistry(ILightingEnvironment* lighting) : tCounted(1)
{
    SetLighting(lighting);
}

cLightSampleRegistry::~cLightSampleRegistry()
{
    // Records go back first, while the registry's reference to the lighting is still held.
    for (auto& sample : mSamples)
        ReleaseRecord(*sample);
    if (mLighting)
        mLighting->Release();
}

void cLightSampleRegistry::ReleaseRecord(cLightSample& sample)
{
    if (sample.mRecord && mLighting)
        mLighting->ReleaseModelLighting(sample.mRecord);
    sample.mRecord = nullptr;
}

void cLightSampleRegistry::SetLighting(ILightingEnvironment* lighting)
{
    if (lighting == mLighting)
        return;
    // The old lighting must get its records back before the pointer changes, since ReleaseRecord
    // hands them to whatever mLighting is at that moment. The cleared records make UpdateSamples
    // acquire new ones.
    for (auto& sample : mSamples)
        ReleaseRecord(*sample);
    zostl::IntrusivePtrAssign(mLighting, lighting);
}

cLightSample* cLightSampleRegistry::AddSample(const float point[3])
{
    auto sample = std::make_unique<cLightSample>();
    std::copy(point, point + 3, sample->mPoint);
    if (mLighting)
        sample->mRecord = mLighting->AcquireModelLighting(0.0f, sample->mPoint, nullptr);
    // The vector holds owning pointers, so the returned address stays valid when the vector grows,
    // until the sample is removed or the registry destroyed.
    mSamples.push_back(std::move(sample));
    return mSamples.back().get();
}

void cLightSampleRegistry::MoveSample(cLightSample* sample, const float point[3])
{
    if (!sample)
        return;
    // The point is stored even without a record, because a later acquisition in UpdateSamples
    // reads it.
    std::copy(point, point + 3, sample->mPoint);
    if (sample->mRecord && mLighting)
        mLighting->MoveModelLighting(0.0f, sample->mPoint, sample->mRecord);
}

void cLightSampleRegistry::RemoveSample(cLightSample* sample)
{
    // Matching by address makes null, or a sample already removed, a harmless no-op.
    auto found = std::find_if(mSamples.begin(), mSamples.end(), [sample](const auto& s) { return s.get() == sample; });
    if (found == mSamples.end())
        return;
    ReleaseRecord(**found);
    mSamples.erase(found);
}

int32_t cLightSampleRegistry::AddLight(const float color[3], float strength, float size, const float position[3])
{
    return mLighting ? mLighting->AddLight(position, color, strength, size) : -1;
}

void cLightSampleRegistry::MoveLight(int32_t handle, const float position[3])
{
    if (mLighting && handle >= 0)
        mLighting->MoveLight(handle, position);
}

void cLightSampleRegistry::RemoveLight(int32_t handle)
{
    if (mLighting && handle >= 0)
        mLighting->RemoveLight(handle);
}

void cLightSampleRegistry::UpdateSamples(cViewer*)
{
    for (auto& sample : mSamples) {
        if (!sample->mRecord && mLighting)
            sample->mRecord = mLighting->AcquireModelLighting(0.0f, sample->mPoint, nullptr);
        float value = 1.0f;
        if (sample->mRecord)
            std::memcpy(&value, sample->mRecord, sizeof value);
        sample->mValue = value;
    }
}
