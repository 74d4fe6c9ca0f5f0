#pragma once
// The lighting environment as a model world reaches it (the object of a world's pass 0):
// lights of models and the lighting record of each model in the scene.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class IViewer;

class ILightingEnvironment : public Zo::COM::IRefCount
{
public:
    // A new light; its id (-1: none).
    virtual int32_t AddLight(const float position[3], const float* colour, float intensity, float radius) = 0;
    virtual void MoveLight(int32_t light, const float position[3]) = 0;
    virtual void RemoveLight(int32_t light) = 0;
    // The lighting record of a model (its first two words feed the model's lighting shader
    // values), or null.
    virtual void* AcquireModelLighting(float radius, const float centre[3], const void* description) = 0;
    virtual void MoveModelLighting(float radius, const float centre[3], void* record) = 0;
    virtual void ReleaseModelLighting(void* record) = 0;
    // Prepares the environment for drawing through the viewer.
    virtual void Prepare(IViewer* viewer) = 0;
};
