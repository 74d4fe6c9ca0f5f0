#include "text/engine/FontStream.h"

#include "text/engine/FontEngineExit.h"
#include "text/engine/FontMemory.h"

#include <algorithm>
#include <cstring>

namespace ZoText {

namespace {

FontStream* NewRecord(FontMemory* mem, bool useScratch)
{
    void* block = useScratch ? FontMemory_GetScratch(mem, sizeof(FontStream), kScratchSubStream)
                             : FontMemory_Alloc(mem, sizeof(FontStream));
    auto* s = static_cast<FontStream*>(block);
    std::memset(s, 0, sizeof(FontStream));
    s->memory = mem;
    return s;
}

void CallRead(FontStream* s, void* dst, uint32_t position, int32_t count)
{
    // A read function that reports success without filling every byte leaves zeros, never
    // stale bytes.
    std::memset(dst, 0, size_t(count));
    if (s->readFn(s->client, dst, position, count) < 0)
        FontMemory_Fail(s->memory, kFontErrorReadFailed);
}

void Fill(FontStream* s, uint32_t n)
{
    if (!s->readFn)
        return;
    const uint32_t chunk = std::min(n, kStreamCacheSize);
    s->preloadLeft = int32_t(n - chunk);
    s->base = s->cache;
    s->cacheCount = 0;
    s->cachePosition = s->position;
    if (chunk)
        CallRead(s, s->cache, s->position, int32_t(chunk));
    s->cacheCount = chunk;
}

void Refill(FontStream* s)
{
    const uint32_t remaining = s->end - s->position;
    uint32_t want = std::min<uint32_t>(remaining, 8);
    if (s->preloadLeft > 0 && uint32_t(s->preloadLeft) > want)
        want = uint32_t(s->preloadLeft);
    Fill(s, std::min(want, remaining));
}

// Reads k (1, 2 or 4) bytes as one big-endian value.
uint32_t ReadValue(FontStream* s, uint32_t k)
{
    if (s->position > s->end || s->end - s->position < k) {
        FontMemory_Fail(s->memory, kFontErrorBadData);
        return 0;
    }
    uint8_t local[4] = {};
    const uint8_t* bytes = local;
    if (!s->readFn) {
        bytes = s->base + s->position;
    } else if (s->base) {
        if (uint32_t(s->position - s->cachePosition + k) > s->cacheCount || s->position < s->cachePosition)
            Refill(s);
        bytes = s->cache + (s->position - s->cachePosition);
    } else if (k == 1) {
        CallRead(s, &s->byteBuffer, s->position, 1);
        bytes = &s->byteBuffer;
    } else {
        CallRead(s, local, s->position, int32_t(k));
    }
    s->position += k;
    uint32_t value = 0;
    for (uint32_t i = 0; i < k; ++i)
        value = value << 8 | bytes[i];
    return value;
}

void MoveTo(FontStream* s, uint32_t position)
{
    s->position = position;
    if (position < s->cachePosition) {
        s->cacheCount = 0;
        s->cachePosition = 0;
    }
}

} // namespace

FontStream* FontStream_NewMemory(FontMemory* mem, const uint8_t* data, uint32_t length, int* errorOut)
{
    return FontEngine_ArmedIfAsked(mem, errorOut, static_cast<FontStream*>(nullptr), [&] {
        FontStream* s = NewRecord(mem, false);
        s->base = data;
        s->end = length;
        s->ownership = kStreamTopLevel;
        return s;
    });
}

FontStream* FontStream_OpenMemory(FontMemory* mem, const uint8_t* data, uint32_t length, int* errorOut)
{
    return FontStream_NewMemory(mem, data, length, errorOut);
}

FontStream* FontStream_NewCallback(FontMemory* mem, void* client, FontStreamReadFn readFn, uint32_t length, int* errorOut)
{
    return FontEngine_ArmedIfAsked(mem, errorOut, static_cast<FontStream*>(nullptr), [&] {
        FontStream* s = NewRecord(mem, false);
        s->readFn = readFn;
        s->client = client;
        s->end = length;
        s->ownership = kStreamTopLevel;
        return s;
    });
}

FontStream* FontStream_NewSub(FontMemory* mem, FontStream* parent, uint32_t offset, uint32_t length, bool useScratch,
                              int* errorOut)
{
    return FontEngine_ArmedIfAsked(mem, errorOut, static_cast<FontStream*>(nullptr), [&] {
        // Offsets and lengths come from the file: the range must lie inside the parent.
        const uint64_t origin = uint64_t(parent->origin) + offset;
        if (origin + length > parent->end) {
            FontMemory_Fail(mem, kFontErrorBadData);
            return static_cast<FontStream*>(nullptr);
        }
        FontStream* s = NewRecord(mem, useScratch);
        s->base = parent->readFn ? nullptr : parent->base;
        s->readFn = parent->readFn;
        s->client = parent->client;
        s->origin = uint32_t(origin);
        s->position = s->origin;
        s->end = uint32_t(origin + length);
        s->ownership = kStreamSub;
        Fill(s, length);
        return s;
    });
}

int FontStream_Release(FontStream* s, int* errorOut)
{
    if (!s)
        return 0;
    FontMemory* mem = s->memory;
    FontEngine_ArmedIfAsked(mem, errorOut, 0, [&] {
        if (s->ownership == kStreamOwnsData)
            FontMemory_Free(mem, const_cast<uint8_t*>(s->base));
        FontMemory_ReleaseScratch(mem, s, kScratchSubStream);
        return 0;
    });
    return errorOut ? *errorOut : 0;
}

uint8_t FontStream_ReadUInt8(FontStream* s) { return uint8_t(ReadValue(s, 1)); }

uint16_t FontStream_ReadUInt16(FontStream* s) { return uint16_t(ReadValue(s, 2)); }

uint32_t FontStream_ReadUInt32(FontStream* s) { return ReadValue(s, 4); }

void FontStream_ReadBytes(FontStream* s, void* dst, int32_t n)
{
    if (n <= 0)
        return;
    if (s->position > s->end || s->end - s->position < uint32_t(n)) {
        FontMemory_Fail(s->memory, kFontErrorBadData);
        return;
    }
    if (s->readFn)
        CallRead(s, dst, s->position, n);
    else
        std::memcpy(dst, s->base + s->position, size_t(n));
    s->position += uint32_t(n);
}

uint32_t FontStream_ReadVarUInt(FontStream* s)
{
    uint32_t value = 0;
    uint32_t shift = 0;
    for (;;) {
        const uint8_t byte = FontStream_ReadUInt8(s);
        if (shift < 32)
            value |= uint32_t(byte & 0x7F) << shift;
        shift += 7;
        if (!(byte & 0x80))
            return value;
    }
}

void FontStream_Rewind(FontStream* s) { MoveTo(s, s->origin); }

void FontStream_Seek(FontStream* s, uint32_t offset) { MoveTo(s, s->origin + offset); }

uint32_t FontStream_Tell(const FontStream* s) { return s->position - s->origin; }

uint32_t FontStream_Length(const FontStream* s) { return s->end - s->origin; }

const uint8_t* FontStream_GetWholeContents(FontStream* s)
{
    if (s->readFn) {
        if (s->end > 0x7FFFFFFFu) {
            FontMemory_Fail(s->memory, kFontErrorBadData);
            return nullptr;
        }
        auto* buffer = static_cast<uint8_t*>(FontMemory_Alloc(s->memory, s->end));
        if (s->end)
            CallRead(s, buffer, 0, int32_t(s->end));
        s->base = buffer;
        s->readFn = nullptr;
        s->ownership = kStreamOwnsData;
        s->cacheCount = 0;
        s->cachePosition = 0;
    }
    return s->base + s->origin;
}

} // namespace ZoText
