#pragma once
// What a model instance answers about one of its triangles: its three corners in the
// instance's space (GetLocalCorners) or moved by the instance's placement
// (GetWorldCorners). Three kinds: corners read once (static), corners skinned by the
// current pose of the animation state's first part (skinned), and corners a custom
// drawable supplies (drawable). Each holds a reference on its instance.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class cModelInstance;
class ITrianglePrimitiveSource;
struct cModelAnimationPart;

class TriangleInfo : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // Nine floats: three corners of three.
    virtual bool GetLocalCorners(float out[9]) = 0;
    bool GetWorldCorners(float out[9]);

    int32_t GetPrimitive() const { return mPrimitive; }
    cModelInstance* GetInstance() const { return mInstance; }

protected:
    TriangleInfo(cModelInstance* instance, int32_t primitive);
    ~TriangleInfo() override;

private:
    int32_t mRefCount = 0;
    cModelInstance* mInstance;
    int32_t mPrimitive;
};

class TriangleInfoStatic final : public TriangleInfo
{
public:
    TriangleInfoStatic(cModelInstance* instance, int32_t primitive, const float corners[9]);
    bool GetLocalCorners(float out[9]) override;

private:
    float mCorners[9];
};

class TriangleInfoSkinned final : public TriangleInfo
{
public:
    struct Corner
    {
        float position[3];
        int32_t bones[4];
        float weights[4];
    };
    TriangleInfoSkinned(cModelInstance* instance, int32_t primitive, const Corner corners[3],
                        cModelAnimationPart* part);
    bool GetLocalCorners(float out[9]) override;

private:
    Corner mCorners[3];
    cModelAnimationPart* mPart;
};

class TriangleInfoDrawable final : public TriangleInfo
{
public:
    // Takes over the source's reference.
    TriangleInfoDrawable(cModelInstance* instance, int32_t primitive, ITrianglePrimitiveSource* source,
                         cModelAnimationPart* part);
    bool GetLocalCorners(float out[9]) override;

private:
    ~TriangleInfoDrawable() override;
    ITrianglePrimitiveSource* mSource;
    cModelAnimationPart* mPart;
};

// A corner moved by weighted palette matrices (three rows of four floats per bone; bones
// outside the palette contribute nothing).
void SkinCorner(const float position[3], const int32_t bones[4], const float weights[4], const float* palette,
                uint32_t paletteEntries, float out[3]);
