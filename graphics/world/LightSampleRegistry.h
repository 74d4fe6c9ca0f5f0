#pragma once
// cLightSampleRegistry: the light samples of a model world. A sample's value is the first
// word of the world's lighting record at its point, 1.0 while the world has no lighting.
// Reference counted (one reference for its maker). Main thread only.

#include "graphics/world/ILightSampleRegistry.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <memory>
#include <vector>

class ILightingEnvironment;

class cLightSampleRegistry final : public Zo::tCounted<ILightSampleRegistry, int32_t>
{
public:
    explicit cLightSampleRegistry(ILightingEnvironment* lighting = nullptr);

    cLightSample* AddSample(const float point[3]) override;
    void MoveSample(cLightSample* sample, const float point[3]) override;
    void RemoveSample(cLightSample* sample) override;
    void UpdateSamples(cViewer* viewer) override;
    // Lights go to the lighting the values come from (none without it).
    int32_t AddLight(const float color[3], float strength, float size, const float position[3]) override;
    void MoveLight(int32_t handle, const float position[3]) override;
    void RemoveLight(int32_t handle) override;

    // Takes the lighting the values come from (one reference); the samples take their
    // records from it at the next update.
    void SetLighting(ILightingEnvironment* lighting);
    size_t GetSampleCount() const { return mSamples.size(); }

private:
    ~cLightSampleRegistry() override;
    void ReleaseRecord(cLightSample& sample);

    ILightingEnvironment* mLighting = nullptr;
    std::vector<std::unique_ptr<cLightSample>> mSamples;
};
