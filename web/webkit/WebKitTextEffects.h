#pragma once
// Text effects the web engine asks for: an effect description {x offset, y offset, size
// step, first colour, second colour} becomes a text-engine effect program (a shadow in the
// first colour at the offset, a spread blur, then the text in the second colour), registered
// once with the font server under an id of its own. Equal descriptions share one id: the
// program's bytes are hashed (h = byte + h × 65599) and the ids kept by hash. Ids count up
// from 0x76543211, process-wide.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

struct WebTextEffect
{
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t sizeStep = 0;
    uint32_t firstColour = 0;
    uint32_t secondColour = 0;
};

// The spread of a size step: blur radius a, falloff b and passes c.
struct WebTextSpread
{
    float a, b;
    uint32_t c;
};
WebTextSpread WebTextSpreadFor(int32_t sizeStep);

// The effect program of a description, as 32-bit words (floats by their bits).
std::vector<uint32_t> WebTextEffectProgram(const WebTextEffect& effect);

class cWebKitTextEffects
{
public:
    // Registers a program under an id with the font server; false when it refuses.
    using Register = std::function<bool(uint32_t id, const std::vector<uint32_t>& program)>;
    using Unregister = std::function<void(uint32_t id)>;

    explicit cWebKitTextEffects(Register registerEffect, Unregister unregisterEffect = {});
    // Removes every id it registered.
    ~cWebKitTextEffects();
    cWebKitTextEffects(const cWebKitTextEffects&) = delete;
    cWebKitTextEffects& operator=(const cWebKitTextEffects&) = delete;

    uint32_t EffectId(const WebTextEffect& effect);

private:
    Register mRegister;
    Unregister mUnregister;
    std::unordered_map<uint32_t, uint32_t> mIds; // program hash → id
};
