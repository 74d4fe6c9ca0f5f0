// Fuzz target: request bytes as a connection of the embedded server receives them, in
// pieces of a size the first byte picks. Heads taken out must respect the line limit and the
// content-length limit, the buffer must never pass its own limit, and a refused head names
// the status that answers it.
#include "AxlNetwork/HTTPServer/HTTPRequestReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const size_t piece = size_t(data[0]) * 16 + 1;
    ++data;
    --size;
    constexpr uint32_t kLimit = 4096;
    constexpr uint32_t kLines = 16;
    HTTPRequestReader reader(kLimit, kLines);
    size_t at = 0;
    for (;;)
    {
        const HTTPRequestReader::Head head = reader.ParseHead();
        if (head == HTTPRequestReader::Head::kFailed)
        {
            // A refused head is answered 431 or 413, or dropped (0) when it has no request line.
            const int32_t status = reader.RefusalStatus();
            if (status != 0 && status != HTTPRequestReader::kStatusHeadTooLarge &&
                status != HTTPRequestReader::kStatusBodyTooLarge)
                __builtin_trap();
            break;
        }
        if (head == HTTPRequestReader::Head::kComplete)
        {
            if (reader.Lines().empty() || reader.Lines().size() > kLines ||
                reader.ContentLength() > HTTPRequestReader::kMaxContentLength)
                __builtin_trap();
            for (char c : reader.Method())
                if (c >= 'a' && c <= 'z')
                    __builtin_trap();
            // Drop what a body would take, as the connection does.
            reader.Consume(uint32_t(std::min<uint64_t>(reader.ContentLength(), reader.BufferedSize())));
            continue;
        }
        if (at >= size)
            break;
        uint32_t room = 0;
        char* space = reader.ReceiveSpace(room);
        if (!space)
            break;
        if (room > kLimit || reader.BufferedSize() + room > kLimit)
            __builtin_trap();
        const uint32_t count = uint32_t(std::min<size_t>({room, piece, size - at}));
        std::memcpy(space, data + at, count);
        reader.Received(count);
        at += count;
    }
    return 0;
}
