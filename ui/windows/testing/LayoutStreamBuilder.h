/*
 * Appends numbers to one growing byte vector, where every wider write is built from U8 and each
 * call returns the builder so that calls chain. Nothing is checked or patched afterwards: the
 * caller gives counts that match what follows and ends with Trailer before reading Bytes.
 */
#pragma once
// Builds binary layout streams byte by byte for tests and fuzz seeds (little-endian).

#include <cstdint>
#include <cstring>
#include <vector>

namespace UIWindowsTesting {

class cLayoutStreamBuilder
{
public:
    cLayoutStreamBuilder& U8(uint8_t v)
    {
        mBytes.push_back(v);
        return *this;
    }
    cLayoutStreamBuilder& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    cLayoutStreamBuilder& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    cLayoutStreamBuilder& F32(float f)
    {
        // Copies the float's bit pattern rather than converting its value: 1.0f becomes 0x3F800000
        // and is stored as 00 00 80 3F.
        uint32_t v = 0;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    cLayoutStreamBuilder& Key(uint32_t instance, uint32_t type, uint32_t group)
    {
        return U32(instance).U32(type).U32(group);
    }
    // Magic, version and the four counts.
    cLayoutStreamBuilder& Header(uint16_t version, uint16_t images, uint16_t textures, uint16_t masks,
                                 uint16_t objects)
    {
        return U32(0xE3FE3FB8u).U16(version).U16(images).U16(textures).U16(masks).U16(objects);
    }
    cLayoutStreamBuilder& Record(uint16_t index, uint16_t countWord) { return U16(0x5FF5).U16(index).U16(countWord); }
    cLayoutStreamBuilder& Property(uint32_t id, uint16_t type, uint16_t count) { return U32(id).U16(type).U16(count); }
    cLayoutStreamBuilder& Trailer() { return U16(0x5FF5).U16(0xFFFF).U32(0x1C01C047u); }
    // A window record: control id and area (rectf).
    cLayoutStreamBuilder& Window(uint16_t index, bool root, uint32_t controlId, float l, float t, float r, float b)
    {
        // The top bit of the count word marks a root and the low bits count the two properties
        // below, so a root writes 0x8002 and a child 2.
        Record(index, uint16_t((root ? 0x8000 : 0) | 2));
        Property(0xEEC1B001u, 9, 1).U32(controlId);
        return Property(0xEEC1B005u, 16, 1).F32(l).F32(t).F32(r).F32(b);
    }

    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

} // namespace UIWindowsTesting
