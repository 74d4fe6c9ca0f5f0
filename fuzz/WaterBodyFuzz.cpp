// Fuzz target: bytes read as a level's water record (names not ended, any numbers, flags),
// followed by a position, a size, an angle and a query point. The body is made, moved, asked
// about the point and stamped, then freed twice; nothing may crash and the pool stays whole.
#include "graphics/renderers/scene/WaterRenderer.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static WaterRenderer* water = new WaterRenderer; // no device: nothing is drawn
    cWaterBodyDescription d{};
    float numbers[9] = {};
    if (size < sizeof d)
        return 0;
    // Every field but the three flags as it comes; a flag is a byte that is 0 or not.
    std::memcpy(&d, data, offsetof(cWaterBodyDescription, mSoft_edges));
    d.mSoft_edges = data[300] != 0;
    d.mEnable = data[301] != 0;
    d.mDisplay_volume = data[302] != 0;
    std::memcpy(numbers, data + sizeof d, std::min(sizeof numbers, size - sizeof d));
    const float* position = numbers;
    const float* bodySize = numbers + 3;
    const float angle = numbers[5];
    const float* point = numbers + 6;
    cWaterBody* body = water->CreateBody(position, bodySize, angle, d);
    if (!body)
        std::abort();
    if (body->mode < 0 || body->mode > 3)
        std::abort();
    water->IsInWater(body, point, false);
    water->IsInWater(body, point, true);
    water->SetBodyTransform(body, point, angle, bodySize, false);
    water->IsInWater(body, position, true);
    water->AddStamp(body, nullptr, point, bodySize, numbers[8], angle);
    water->ApplyBrushes(nullptr);
    const uint32_t count = water->GetBodyCount();
    water->FreeBody(body);
    water->FreeBody(body);
    if (water->GetBodyCount() != count - 1)
        std::abort();
    return 0;
}
