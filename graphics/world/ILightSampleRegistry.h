#pragma once
// Lighting samples kept at points of a model world: effects place one at each drawn set or
// model and pass its value to their shaders. The model world's registry implements it.

#include "Core/AxlKernel/memory/IRefCount.h"

class cViewer;

// A sample; the first word is the lighting value shaders read.
struct cLightSample
{
    float mValue = 1.0f;
    float mWeight = 1.0f;
    float mPoint[3] = {};
    void* mRecord = nullptr; // the lighting record the value comes from, or null
};

class ILightSampleRegistry : public Zo::COM::IRefCount
{
public:
    // A sample of weight 1.0 at the point (owned by the registry until removed).
    virtual cLightSample* AddSample(const float point[3]) = 0;
    virtual void MoveSample(cLightSample* sample, const float point[3]) = 0;
    virtual void RemoveSample(cLightSample* sample) = 0;
    // Refreshes every sample's value for drawing through the viewer.
    virtual void UpdateSamples(cViewer* viewer) = 0;
    // A light of the colour, strength and size at the position, lighting what the samples
    // read; its handle, -1 when none was made.
    virtual int32_t AddLight(const float color[3], float strength, float size, const float position[3])
    {
        (void)color, (void)strength, (void)size, (void)position;
        return -1;
    }
    virtual void MoveLight(int32_t handle, const float position[3]) { (void)handle, (void)position; }
    virtual void RemoveLight(int32_t handle) { (void)handle; }
};
