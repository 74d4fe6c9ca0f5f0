#pragma once
// The effect override record of a creature: what running creature effects ask its drawing to
// change (material, colour, alpha, glow and two free parameter vectors, blended by mode and
// weight), with the priorities that decide between several effects on one creature. The
// creature's graphics object makes it and answers the interface id kInterfaceId with it; the
// creature effect component writes it; the creature's drawing reads it.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class cCreatureEffectOverride : public Zo::RefCountTemplate<int32_t>
{
public:
    static constexpr uint32_t kInterfaceId = 0xAC96D2E8;
    enum eMode : int32_t
    {
        kModeReplace = 0,
        kModeAdd = 1,
        kModeNotGiven = 2,
    };

    int32_t mParameterPriority = 0;
    int32_t mMaterialPriority = 0;
    uint32_t mMaterial = 0;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    float mGlow[3] = {};
    float mParam0[4] = {};
    float mParam1[4] = {};
    int32_t mColorSourceMode = kModeNotGiven;
    int32_t mColorDestinationMode = kModeNotGiven;
    float mColorWeight = 0.0f;
    int32_t mAlphaSourceMode = kModeNotGiven;
    int32_t mAlphaDestinationMode = kModeNotGiven;
    float mAlphaWeight = 0.0f;
    int32_t mGlowSourceMode = kModeNotGiven;
    int32_t mGlowDestinationMode = kModeNotGiven;
    float mGlowWeight = 0.0f;
    int32_t mParam0SourceMode = kModeNotGiven;
    int32_t mParam1SourceMode = kModeNotGiven;
    float mParam0Weight = 0.0f;
    float mParam1Weight = 0.0f;
    float mTransition = 0.0f;
    uint8_t mTransitionGiven = 0;
    float mSize = 1.0f;
    uint8_t mSizeGiven = 0;
    uint8_t mEnabled = 1;
};

// An object that answers interface ids (the creature's graphics object, for kInterfaceId its
// override record, not counted).
class IEffectOverrideSource : public Zo::COM::IRefCount
{
public:
    virtual void* FindInterface(uint32_t interfaceId) = 0;
};
