// Fuzz target: the legacy effect filter records and connection records. Bytes 0-1 pick the
// rate, byte 2 how many filter records follow; each record becomes a node that renders a
// block fed by an input reader; the rest is read as connection records.
#include "FuzzAudioAllocator.h"
#include "audio/middleware/sfx4/EffectFilters.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tz::audio::sfx4;
    if (size < 3 || size > 1 << 14)
        return 0;
    const uint32_t rate = 8000 + (uint32_t(data[0]) << 8 | data[1]) % 41000;
    uint32_t records = data[2];
    size_t at = 3;
    fuzz::AudioMallocAllocator allocator;
    // Enough for every pull of one node: two blocks, each pulled twice by a mixer.
    static float input[256], scratch[64], out[64];
    for (int n = 0; n < 256; ++n)
        input[n] = float((n * 7919) % 65536 - 32768);
    while (records-- > 0 && at < size) {
        FilterRecord record;
        const int32_t length = ReadFilterRecord(data + at, size - at, record);
        if (length < 0)
            break;
        if (length != 4 && length != 8)
            __builtin_trap();
        at += size_t(length);
        FilterNode* node = CreateEffectFilter(record, rate, allocator);
        if (!node)
            continue;
        InputReaderNode reader;
        SetUpInputReader(reader);
        reader.read = input;
        if (record.type == FilterType::InputReader)
            static_cast<InputReaderNode*>(node)->read = input;
        else
            node->source = &reader;
        if (record.type == FilterType::Mixer)
            node->source2 = &reader;
        node->process(node, 64, scratch, out, 0);
        node->process(node, 32, scratch, out, 0);
        DestroyEffectFilter(node, allocator);
    }
    ConnectionRecord connection;
    while (at < size && ReadConnectionRecord(data + at, size - at, connection) == 12)
        at += kConnectionRecordBytes;
    if (allocator.mLive != 0)
        __builtin_trap();
    return 0;
}
