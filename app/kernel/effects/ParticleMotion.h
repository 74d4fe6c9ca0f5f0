#pragma once
// What a particle motion callback sees. The effects system owns these records and calls the
// callbacks from its particle update; the kernel only reads and moves the particle.

#include "app/kernel/effects/EffectTransform.h"

#include <cstdint>

struct EffectParticle
{
    float mAge = 0.0f; // seconds
    float mLifetime = 0.0f;
    float mPosition[3] = {}; // in the effect's local space
    float mAlpha = 1.0f;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
};

struct EffectDescription
{
    static constexpr uint32_t kFlagEllipsoid = 0x10;   // respawn inside the box's ellipsoid
    static constexpr uint32_t kFlagFollowHeight = 0x20; // follow the height source

    uint32_t mFlags = 0;
    float mShell = -1.0f; // respawn in a shell when 0 or more
};

class IEffectHeightSource
{
public:
    virtual bool Contains(const float (&point)[3]) const = 0;
    virtual float Value(const float (&point)[3]) const = 0;

protected:
    ~IEffectHeightSource() = default;
};

class IEffectColorSource
{
public:
    virtual bool Contains(const float (&point)[3]) const = 0;
    // Red, green, blue, alpha.
    virtual void Sample(const float (&point)[3], float (&rgba)[4]) const = 0;

protected:
    ~IEffectColorSource() = default;
};

class IEffectSurface
{
public:
    // Whether the point hits the surface; may write the work vector.
    virtual bool HitTest(int32_t index, const float (&point)[3], float (&work)[3]) = 0;

protected:
    ~IEffectSurface() = default;
};

struct EffectSurfaceEntry
{
    IEffectSurface* mSurface = nullptr;
    uint32_t mMask = 0;
    float mPushDistance = 0.0f;
    bool mHasOffset = false;
    int32_t mOffset = 0; // added to the instance's base index
};

struct EffectInstance
{
    EffectTransform mLocal;
    EffectTransform mWorld;
    float mBoxMinimum[3] = {};
    float mBoxMaximum[3] = {};
    const IEffectHeightSource* mHeightSource = nullptr;
    bool mHeightInWorldSpace = false;
    const IEffectColorSource* mColorSource = nullptr;
    bool mColorInWorldSpace = false;
    EffectSurfaceEntry* mSurfaces = nullptr;
    uint32_t mSurfaceCount = 0; // 0 switches the surfaces off
    int32_t mSurfaceBaseIndex = 0;
};
