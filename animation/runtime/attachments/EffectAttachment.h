#pragma once
// Effects fixed to a creature's blocks: PlayEffectAt creates an effect in an effects world,
// places it and starts it; cEffectAttachment lets an attachment entry hold the playing effect
// (its transform, its parameters and its stop reach the effect). Colour and alpha make the
// effect's colour; any other float parameter reaches the effect as it is, and any other vector
// parameter (such as 9, the point a look-at aims at) is kept here for the effect to follow.

#include "animation/runtime/attachments/AttachedObject.h"

#include "graphics/core/maths/Transform.h"

#include <array>
#include <cstdint>
#include <map>

class IEffectInstance;
class IEffectsWorld;

// The world, or without one the effects manager's default world (null without either).
IEffectsWorld* EffectsWorldOrDefault(IEffectsWorld* world);
// Creates the effect of the id in the world (the effects manager's default world when none is
// given), places it (when a position or an orientation is given), starts it and hands it out
// with one reference in *out (released when out is null). False without a world or when the
// effect cannot be made.
bool PlayEffectAt(IEffectsWorld* world, uint32_t effectId, const float* position, const float* orientation,
                  IEffectInstance** out);

class cEffectAttachment final : public IAttachedObject
{
public:
    // Holds the effect (and the world, without counting it: the world outlives its creatures).
    cEffectAttachment(IEffectInstance* effect, IEffectsWorld* world);

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    bool IsActive() override { return mEffect != nullptr; }
    void GetTransform(Transform& out) override { out.Copy(mTransform); }
    void SetTransform(const Transform& transform) override;
    void SetFloatParameter(uint32_t id, float value, int32_t count) override;
    void SetVectorParameter(uint32_t id, const float value[3], int32_t count) override;
    bool Stop(bool hard) override;
    void NotifyUpdate(int32_t flag) override { (void)flag; }

    IEffectInstance* Effect() const { return mEffect; }

private:
    ~cEffectAttachment();
    // The effect lets go of the points it follows here.
    void LetGoOfPoints();

    IEffectInstance* mEffect = nullptr;
    IEffectsWorld* mWorld = nullptr;
    Transform mTransform;
    float mColour[4] = {1, 1, 1, 1};
    // The vector parameters the effect follows, by id (nodes stay where they are).
    std::map<uint32_t, std::array<float, 3>> mPoints;
    int32_t mRefCount = 0;
};
