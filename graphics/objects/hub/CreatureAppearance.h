#pragma once
// cCreatureAppearance: what an effect writes to change a creature's look (its parameter 5):
// tints, material colours and their modes, layouts and weights, a material override, the
// plane and scale switches. Reference-counted; the creature controller holds one reference
// from its first need on. State: 0 or more = apply at the next update, -2 = applied at the
// last one, -1 = idle.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

struct cCreatureController;
class ICreatureAnimTracks;
class cMaterialInfo;

struct cCreatureAppearance final : public Zo::tCounted<Zo::COM::IRefCount, int32_t>
{
    int32_t mState = -1;
    int32_t mMaterialState = -1;
    uint32_t mMaterialId = 0;
    float mTint[3] = {0, 0, 0};
    float mFourth = 0.0f;
    float mSecondTint[3] = {0, 0, 0};
    float mMaterialColour[4] = {0, 0, 0, 0};
    float mSecondMaterialColour[4] = {0, 0, 0, 0};
    int32_t mTintMode = 0;
    int32_t mTintLayout = 0;
    float mTintWeight = 0.0f;
    int32_t mFourthMode = 0;
    int32_t mFourthLayout = 0;
    float mFourthWeight = 0.0f;
    int32_t mSecondTintMode = 0;
    int32_t mSecondTintLayout = 0;
    float mSecondTintWeight = 0.0f;
    int32_t mMaterialColourModes[2] = {0, 0};
    float mMaterialColourWeights[2] = {0, 0};
    float mPlaneFactor = 0.0f;
    uint8_t mPlaneSwitch = 0;
    float mScaleValue = 1.0f;
    uint8_t mScaleSwitch = 0;
    uint8_t mActive = 1;

private:
    ~cCreatureAppearance() override = default;
};

// The controller's appearance record, made on first need (the controller holds it).
cCreatureAppearance* EnsureAttachmentListener(cCreatureController& controller);
// Gives back the controller's reference.
void ReleaseAttachmentListener(cCreatureController& controller);

// The creature model's own material info, made and given to the model when it has none.
cMaterialInfo* EnsureModelMaterialInfo(ICreatureAnimTracks& creature);
