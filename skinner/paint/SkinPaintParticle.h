#pragma once
// The particle: the skin paint effect that paints strokes. A particle description holds the
// brushes a particle stamps, its paint-variable program, how it starts, steers and aligns its
// stamps, its delay and life, and the description it chains into when it ends. Collections
// store it as component type 38, version 1.

#include "effects/ComponentRegistry.h"
#include "effects/Description.h"
#include "effects/IComponent.h"
#include "graphics/core/maths/Transform.h"
#include "skinner/paint/PaintVarProgram.h"

#include <cstdint>
#include <vector>

namespace Skinner {

inline constexpr uint32_t kParticleComponentType = 38;
inline constexpr uint32_t kParticleVersion = 1;

// Description flags.
inline constexpr uint32_t kParticleBrushRandom = 0x1;
inline constexpr uint32_t kParticleBrushRandomStart = 0x2;
inline constexpr uint32_t kParticleCurveRandom = 0x4;
inline constexpr uint32_t kParticleRestrict = 0x8;
inline constexpr uint32_t kParticleAttractReverse = 0x10;
inline constexpr uint32_t kParticleInitDirReverse = 0x20;
inline constexpr uint32_t kParticleAlignReverse = 0x40;
inline constexpr uint32_t kParticleColorIdentity = 0x80;

// Direction modes of align, initDir and attract.
enum ParticleDirectionMode : uint8_t
{
    kDirectionInherit = 0,
    kDirectionMove = 1,
    kDirectionAttract = 2,
    kDirectionVector = 3,
    kDirectionBone = 4,
    kDirectionAroundBone = 5,
    kDirectionAlongSpine = 6,
    kDirectionAroundSpine = 7,
};

inline constexpr uint8_t kParticleColorIdentityIndex = 254;
inline constexpr uint8_t kParticleColorOwn = 255;

class SkinPaintParticleDescription final : public Plexa::cDescription
{
public:
    // The description this one chains into: entry chainIndex of the particle descriptions of
    // its collection (whose collectionIndex it takes), or null. count, when given, receives how
    // many particle descriptions that collection holds (0 without one).
    SkinPaintParticleDescription* GetChainedDescription(int32_t* count = nullptr) const;

    std::vector<uint32_t> mBrushIds;
    int32_t mChainIndex = -1;
    uint32_t mFlags = 0;
    float mColor[3] = {0, 0, 1}; // hue (degrees), saturation, value
    uint8_t mColorIndex = kParticleColorOwn;
    uint8_t mAlignMode = 0, mInitDirMode = 0, mAttractMode = 0;
    float mAlignVector[3] = {0, 1, 0};
    float mInitDirVector[3] = {0, 1, 0};
    float mAttractVector[3] = {0, 1, 0};
    float mAttractStrength = 0;
    float mDelayMin = 0, mDelayMax = 0;
    float mLifeMin = 0, mLifeMax = 0;
    uint32_t mInheritMask = 0;
    PaintVarProgram mProgram;
    uint8_t mDiffuseBlend = 0, mSpecularBlend = 0, mBumpBlend = 0;
    mutable int32_t mCollectionIndex = -1; // not stored; set before a spawn and by chaining
};

// Null when the bytes run short or name anything out of place (a brush count past the block,
// a colour index from 3 to 127, a program outside its tables). collectionIndex reads as -1.
Plexa::cDescription* ReadParticleDescription(Plexa::cStreamReader& in, uint32_t version);
bool WriteParticleDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// Adds "ovSkinPaintParticle" to the effect block (a use by name) and to the top level (a
// definition block); the effect block's context is the description parser.
void RegisterParticleCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);
// The particle's entry of the component type table.
Plexa::ComponentTypeRegistration ParticleComponentType();

// One use of a particle description in a playing effect: spawns one particle at the skin point
// closest to its place and runs until the paint system has no particle work left.
class SkinPaintParticleEffect final : public Plexa::IComponent
{
public:
    SkinPaintParticleEffect(SkinPaintParticleDescription* description, int32_t collectionIndex);

    // Puts the place back to identity and allows a new spawn.
    void Reset();
    void Start(int32_t) override {}
    void Stop(int32_t) override {}
    bool IsActive() const override;
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;
    // The place becomes local followed by parent.
    void SetTransforms(const Transform& local, const Transform& parent) override;

    const Transform& GetPlacement() const { return mPlacement; }
    bool HasSpawned() const { return mSpawned != 0; }

private:
    ~SkinPaintParticleEffect() override;

    Transform mPlacement;
    SkinPaintParticleDescription* mDescription;
    int32_t mCollectionIndex;
    uint8_t mSpawned = 0;
};

} // namespace Skinner
