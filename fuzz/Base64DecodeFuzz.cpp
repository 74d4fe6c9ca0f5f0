// Base64 fields from web-service replies: decoding arbitrary text must stay inside the
// output it was given, and whatever decodes cleanly encodes back to the same bytes.
#include "AxlNetwork/AxlInternet/Base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    const uint32_t length = uint32_t(size);
    const uint32_t room = (length + 3) / 4 * 3;
    std::vector<uint8_t> out(room);
    uint32_t capacity = room;
    const bool ok = Base64Decode(size ? text : "", length, out.data(), &capacity);
    if (capacity > room)
        std::abort();
    // One byte short of the room decodes nothing.
    if (room > 0) {
        uint32_t shortCapacity = room - 1;
        if (Base64Decode(text, length, out.data(), &shortCapacity) || shortCapacity != room - 1)
            std::abort();
    }
    if (ok) {
        std::string encoded;
        if (!Base64EncodeToString(out.data(), capacity, encoded) && capacity != 0)
            std::abort();
        std::vector<uint8_t> again((encoded.size() + 3) / 4 * 3 + 3);
        uint32_t againCapacity = uint32_t(again.size());
        if (!Base64Decode(encoded.data(), uint32_t(encoded.size()), again.data(), &againCapacity) ||
            againCapacity != capacity || std::vector<uint8_t>(again.begin(), again.begin() + againCapacity) !=
                                             std::vector<uint8_t>(out.begin(), out.begin() + capacity))
            std::abort();
    }
    return 0;
}
