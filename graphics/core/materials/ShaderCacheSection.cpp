/*
 * Reads and writes a shader cache section: a reserved word, an entry count, then for each entry
 * its key, code, binding count, bindings, first registers and mask. Reading fills a local vector
 * and moves it to the caller at the end, so a failure part way leaves the caller's entries alone.
 * The last-use frame is not stored, so entries read here have it at 0. Reader and writer must keep
 * the same field order, as nothing in the stream names a field.
 */
#include "graphics/core/materials/ShaderCacheSection.h"

#include "graphics/core/materials/MaterialStreams.h"
#include "graphics/core/materials/ShaderObject.h"

namespace Materials {

using namespace MaterialStreams;

namespace {

// Key, code size, binding count and mask: the least an entry takes.
constexpr uint64_t kEntryBytes = kFragmentKeyLength * 2 + 4 + 4 + 4;

// The last element must be 0, so a key holds at most 31 ids. 5, 9 and thirty zeros pass; 5, 0, 9
// fails at the 9, because key comparison stops at the first 0 and would never see it.
bool ReadKey(Zo::IO::IStream* stream, uint16_t (&key)[kFragmentKeyLength])
{
    bool ended = false;
    for (uint16_t& id : key)
    {
        if (!ReadU16(stream, id))
            return false;
        if (id >= kFragmentSlots || (ended && id != 0))
            return false;
        ended = ended || id == 0;
    }
    return ended;
}

bool ReadEntry(Zo::IO::IStream* stream, cShaderCacheEntry& entry, uint32_t registerLimit)
{
    uint32_t count = 0;
    if (!ReadKey(stream, entry.mKey) || !ReadBlock(stream, entry.mCode) || !ReadU32(stream, count))
        return false;
    if (count > kCacheBindings)
        return false;
    entry.mBindings.assign(count, cUniformBinding());
    for (cUniformBinding& b : entry.mBindings)
        if (!ReadUniformBinding(stream, b))
            return false;
    entry.mRegisters.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!ReadU32(stream, entry.mRegisters[i]))
            return false;
        // The sum is made in 64 bits so that a huge register cannot wrap round. With a limit of
        // 256, register 254 with 2 registers gives 256 and passes, while 255 with 2 gives 257 and
        // fails.
        if (uint64_t(entry.mRegisters[i]) + entry.mBindings[i].mRegisterCount > registerLimit)
            return false;
    }
    return ReadU32(stream, entry.mMask);
}

} // namespace

bool ReadUniformBinding(Zo::IO::IStream* stream, cUniformBinding& b)
{
    return ReadU16(stream, b.mShaderDataId) && ReadU16(stream, b.mChangeBit) && ReadU16(stream, b.mRegisterCount) &&
           ReadU16(stream, b.mKept) && ReadU32(stream, b.mChangeMask);
}

bool WriteUniformBinding(Zo::IO::IStream* stream, const cUniformBinding& b)
{
    return WriteU16(stream, b.mShaderDataId) && WriteU16(stream, b.mChangeBit) && WriteU16(stream, b.mRegisterCount) &&
           WriteU16(stream, b.mKept) && WriteU32(stream, b.mChangeMask);
}

bool ReadShaderCacheSection(Zo::IO::IStream* stream, std::vector<cShaderCacheEntry>& entries,
                            uint32_t registerLimit)
{
    uint32_t reserved = 0, count = 0;
    if (!ReadU32(stream, reserved) || !ReadU32(stream, count))
        return false;
    // The count is tested before the vector is sized by it, so a damaged count does not lead to a
    // huge allocation.
    if (int32_t(count) < 0 || !Fits(stream, count, kEntryBytes))
        return false;
    std::vector<cShaderCacheEntry> read(count);
    for (cShaderCacheEntry& entry : read)
        if (!ReadEntry(stream, entry, registerLimit))
            return false;
    entries = std::move(read);
    return true;
}

bool WriteShaderCacheSection(Zo::IO::IStream* stream, const std::vector<cShaderCacheEntry>& entries)
{
    if (!WriteU32(stream, 0) || !WriteU32(stream, uint32_t(entries.size())))
        return false;
    for (const cShaderCacheEntry& entry : entries)
    {
        for (uint16_t id : entry.mKey)
            if (!WriteU16(stream, id))
                return false;
        if (!WriteBlock(stream, entry.mCode) || !WriteU32(stream, uint32_t(entry.mBindings.size())))
            return false;
        for (const cUniformBinding& b : entry.mBindings)
            if (!WriteUniformBinding(stream, b))
                return false;
        // Registers follow as a separate run after the bindings, matching ReadEntry. A binding
        // without a register is written as 0 to keep the two runs equally long.
        for (size_t i = 0; i < entry.mBindings.size(); ++i)
            if (!WriteU32(stream, i < entry.mRegisters.size() ? entry.mRegisters[i] : 0))
                return false;
        if (!WriteU32(stream, entry.mMask))
            return false;
    }
    return true;
}

} // namespace Materials
