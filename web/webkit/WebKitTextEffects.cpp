/*
 * Turns an effect description into a list of words and hands out one id for each distinct list.
 * EffectId builds the words, hashes them and looks the hash up in the object's own map. On a miss
 * it draws the next id from the counter all objects share, stores it and then calls the register
 * callback. The destructor walks the same map to give the ids back.
 */
#include "web/webkit/WebKitTextEffects.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<uint32_t> gNextEffectId{0x76543210u};

constexpr float kSpreadA[13] = {0.3f, 0.5005f, 0.53f, 0.7f, 0.95f, 1.4f, 1.6f, 1.8f, 2.1f, 2.4f, 2.8f, 3.2f, 3.5f};
constexpr float kSpreadB[13] = {1.1f, 1.1f, 1.0f, 0.97f, 0.95f, 0.94f, 0.93f, 0.93f, 0.92f, 0.92f, 0.92f, 0.92f, 0.93f};
constexpr uint32_t kSpreadC[13] = {1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

WebTextSpread WebTextSpreadFor(int32_t sizeStep)
{
    if (sizeStep < 0)
        sizeStep = 0;
    // The tables cover steps 0 to 12 and the formulas take over from 13, where a is 13 × 0.1 + 3.5
    // = 4.8 and c is still 3.
    if (sizeStep <= 12)
        return {kSpreadA[sizeStep], kSpreadB[sizeStep], kSpreadC[sizeStep]};
    const float s = float(sizeStep);
    return {s * 0.1f + 3.5f, s * 0.004f + 0.93f, sizeStep <= 20 ? 3u : 4u};
}

std::vector<uint32_t> WebTextEffectProgram(const WebTextEffect& e)
{
    const WebTextSpread spread = WebTextSpreadFor(e.sizeStep);
    // Negative offsets keep their bit pattern in the cast, so -1 is stored as 0xFFFFFFFF.
    return {3,  e.firstColour, 4,  uint32_t(e.xOffset), uint32_t(e.yOffset), 13, 16, Bits(spread.a), Bits(spread.b),
            spread.c, 17, 14, 3, e.secondColour, 4, 0, 0, 13, 17, 5, 1, 0};
}

cWebKitTextEffects::cWebKitTextEffects(Register registerEffect, Unregister unregisterEffect)
    : mRegister(std::move(registerEffect)), mUnregister(std::move(unregisterEffect))
{
}

cWebKitTextEffects::~cWebKitTextEffects()
{
    if (mUnregister)
        for (const auto& [hash, id] : mIds)
            mUnregister(id);
}

uint32_t cWebKitTextEffects::EffectId(const WebTextEffect& effect)
{
    const std::vector<uint32_t> program = WebTextEffectProgram(effect);
    // The words' bytes in memory order, little-endian here.
    uint32_t hash = 0;
    for (uint32_t word : program)
        for (int i = 0; i < 4; ++i)
            hash = uint32_t((word >> (8 * i)) & 0xFF) + hash * 65599u;
    if (auto it = mIds.find(hash); it != mIds.end())
        return it->second;
    const uint32_t id = ++gNextEffectId;
    mIds[hash] = id;
    if (mRegister)
        mRegister(id, program);
    return id;
}
