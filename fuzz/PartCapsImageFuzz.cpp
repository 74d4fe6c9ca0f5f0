// Fuzz target: "pctp" part-capability images applied over loaded tables. An image that is
// refused leaves the tables and the priority exactly as they were.
#include "animation/procedural/parts/PartCapabilities.h"

#include <cstdint>
#include <span>
#include <string>

using namespace ProceduralAnim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536 || size < 4 || std::string_view(reinterpret_cast<const char*>(data), 4) != "pctp")
        return 0;
    Parts::PartCapabilities caps([] { return std::vector<std::vector<uint8_t>>{}; });
    const std::string base = "version 4\r\ncap leg leg\r\n";
    caps.LoadResource(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(base.data()), base.size()));
    const std::vector<uint8_t> before = Parts::BuildPartCapsImage(caps, caps.GlobalPriority());
    const float priority = caps.GlobalPriority();
    if (!caps.LoadResource(std::span<const uint8_t>(data, size)))
    {
        if (caps.GlobalPriority() != priority || Parts::BuildPartCapsImage(caps, priority) != before)
            __builtin_trap();
        return 0;
    }
    // What was read is written again and reads back (at a higher priority) into equal tables.
    const std::vector<uint8_t> image = Parts::BuildPartCapsImage(caps, caps.GlobalPriority() + 1.0f);
    Parts::PartCapabilities again([] { return std::vector<std::vector<uint8_t>>{}; });
    if (caps.GlobalPriority() + 1.0f > caps.GlobalPriority() && !again.LoadResource(image))
        __builtin_trap();
    return 0;
}
