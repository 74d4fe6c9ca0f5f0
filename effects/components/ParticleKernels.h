#pragma once
// Writing a particle component's living particles into the effects renderer's memory: the
// kernel table indexed by the particle vertex kind (0 expanded quads "V3FC4BT2F"; 2 centred
// quads "V4FN4FC4BT2F"; 3 centred packed quads "V4FN4FC4BC4B"; other kinds draw nothing), and
// the model instance writer of kind 9.
//
// Every writer reserves whole particles from the sink, oldest first, until all are written or
// the sink grants none, and flushes after each grant.

#include "effects/IEffectHost.h"
#include "effects/components/ParticlePool.h"
#include "effects/components/ParticlesDescription.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/objects/IEffectsRenderer.h"

#include <algorithm>
#include <cstdint>

namespace Plexa
{

// What one draw of a particle set reads.
struct ParticleStreamInput
{
    const ParticlesDescription* mDescription = nullptr;
    const cParticleList* mParticles = nullptr;
    const Transform* mEmitter = nullptr;
    const Transform* mWorld = nullptr;
    const EffectViewData* mView = nullptr; // null: the axes are world X (first) and Z (second)
    float mClock = 0.0f;
    float mDrawSizeScale = 1.0f;
    float mDrawAlphaScale = 1.0f;
    float mDrawColourScale[3] = {1.0f, 1.0f, 1.0f};
    // Byte offsets of the vertex elements in the kind's format order.
    int32_t mLayout[8] = {0, 12, 16, 0, 0, 0, 0, 0};
};

using ParticleKernel = void (*)(const ParticleStreamInput& input, IParticleVertexSink& sink);

inline constexpr uint32_t kParticleKernelSlots = 32;
inline constexpr uint8_t kModelParticleKind = 9;

// Clears the table and fills the slots of the kinds that have a writer; called at start-up.
void InitParticlesModule();
// Null for a kind without a writer (or out of range).
ParticleKernel FindParticleKernel(uint32_t kind);

void StreamQuadsExpanded(const ParticleStreamInput& input, IParticleVertexSink& sink);
void StreamQuadsCentred(const ParticleStreamInput& input, IParticleVertexSink& sink);
void StreamQuadsCentredPacked(const ParticleStreamInput& input, IParticleVertexSink& sink);
void StreamModelInstances(const ParticleStreamInput& input, IModelInstanceSink& sink);

// x in [0, 1] to 0..255, halves rounded up (as lround); NaN gives 0. The fraction c - whole
// is exact, so the rounding needs no library call.
inline uint32_t ParticleColourByte(float x)
{
    const float c = std::min(std::clamp(x, 0.0f, 1.0f) * 255.0f, 255.0f);
    if (!(c > 0.0f))
        return 0;
    const auto whole = uint32_t(c);
    return whole + (c - float(whole) >= 0.5f ? 1u : 0u);
}

// r, g, b and alpha clamped to [0, 1], scaled to 255 and rounded: alpha << 24 | r << 16 | g << 8 | b.
// Inline: the writers pack a colour for every particle or ribbon section.
inline uint32_t PackParticleColour(const float rgb[3], float alpha)
{
    return (ParticleColourByte(alpha) << 24) | (ParticleColourByte(rgb[0]) << 16) | (ParticleColourByte(rgb[1]) << 8) |
           ParticleColourByte(rgb[2]);
}

} // namespace Plexa
