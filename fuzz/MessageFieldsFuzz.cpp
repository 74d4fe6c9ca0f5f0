// Fuzz target of the little-endian field readers of incoming game-server messages: any
// payload is read as 32-bit fields until a read is refused; every whole field is read (each
// value assembled from its bytes, low byte first), a short tail is refused and never read.
#include "src/MessageReader.h"
#include "src/Message.h"
#include "src/MessageReadContext.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    auto* message = new nOrvelNet::cMessage(52, data, uint32_t(size));
    message->AddRef();
    nOrvelNet::cMessageReadContext context;
    size_t fields = 0;
    for (;;)
    {
        const bool asFloat = fields % 2 == 1;
        uint32_t value = 0;
        float number = 0.0f;
        nOrvelNet::cMessageReader reader(*message, context);
        if (!(asFloat ? reader.F32(number) : reader.U32(value)))
            break;
        if (asFloat)
            std::memcpy(&value, &number, sizeof value);
        const uint8_t* bytes = data + fields * 4;
        const uint32_t expected =
            uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        if (value != expected)
            std::abort();
        ++fields;
    }
    if (fields != size / 4 || message->GetRemaining(context) != size % 4)
        std::abort();
    message->Release();
    return 0;
}
