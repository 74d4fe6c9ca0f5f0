#pragma once
// The clear: the skin paint effect that fills the painter's diffuse and specular/bump targets
// with flat values and sets the painter's material constants. Effects write it inline as
// "ovSkinPaintClear" or "ovSkinPaintSettings"; collections store it as component type 34,
// version 4.

#include "effects/ComponentRegistry.h"
#include "effects/Description.h"
#include "effects/IComponent.h"

#include <cstdint>

namespace Skinner {

inline constexpr uint32_t kClearComponentType = 34;
inline constexpr uint32_t kClearVersion = 4;

// Clear flags.
inline constexpr uint32_t kClearDiffuse = 0x1;
inline constexpr uint32_t kClearSpec = 0x2;
inline constexpr uint32_t kClearBump = 0x4;
inline constexpr uint32_t kClearExponent = 0x8;
inline constexpr uint32_t kClearPartBumpScale = 0x10;
inline constexpr uint32_t kClearPartSpecScale = 0x20;
inline constexpr uint32_t kClearGloss = 0x40;
inline constexpr uint32_t kClearPhong = 0x80;

class SkinPaintClearDescription final : public Plexa::cDescription
{
public:
    uint32_t mFlags = 0;
    int32_t mColorIndex = -1; // -1: rgb; 0 to 2: a paint colour of the request
    float mRgb[3] = {1, 1, 1};
    float mSpec = 0.0f;
    float mExponent = 1.0f; // the specular exponent / 60
    float mBump = 0.5f;
    float mGloss = 0.5f;
    float mPhong = 1.0f;
    float mPartBumpScale = 1.0f;
    float mPartSpecScale = 1.0f;
};

// Null when the bytes run short, for any version but 4, or for a colour index outside -1 to 2.
Plexa::cDescription* ReadClearDescription(Plexa::cStreamReader& in, uint32_t version);
bool WriteClearDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// Adds "ovSkinPaintClear" and "ovSkinPaintSettings" to the effect block (its context is the
// description parser).
void RegisterClearCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);
Plexa::ComponentTypeRegistration ClearComponentType();

class SkinPaintClearEffect final : public Plexa::IComponent
{
public:
    explicit SkinPaintClearEffect(SkinPaintClearDescription* description);

    void Start(int32_t) override { mRunning = true; }
    void Stop(int32_t) override { mRunning = false; }
    bool IsActive() const override { return mRunning; }
    // Clears and sets what the description names on the published paint system's painter,
    // then stops.
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;

private:
    ~SkinPaintClearEffect() override;

    bool mRunning = false;
    SkinPaintClearDescription* mDescription;
};

} // namespace Skinner
