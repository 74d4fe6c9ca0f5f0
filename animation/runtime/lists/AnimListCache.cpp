/*
 * Turns a table of animation list entries into bytes and back. The reader checks the header, picks
 * one of two entry layouts by version and collects the entries in a local vector; only when the
 * last has been read do they go through StoreAnimListEntry into the caller's table. The writer
 * produces just the newest layout, so its field order and that of ReadCurrentEntry have to change
 * together. Numbers are big-endian, while the 16-bit units of names are stored low byte first.
 */
#include "animation/runtime/lists/AnimList.h"

#include <bit>
#include <cstring>

namespace {

// Reads big-endian numbers and counted little-endian 16-bit names; every read fails once the
// bytes run out.
class CacheReader
{
public:
    explicit CacheReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    bool U32(uint32_t& out)
    {
        // mPosition never passes the size, so the subtraction cannot wrap below zero.
        if (mBytes.size() - mPosition < 4)
            return false;
        const uint8_t* p = mBytes.data() + mPosition;
        out = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        mPosition += 4;
        return true;
    }
    bool F32(float& out)
    {
        uint32_t bits;
        if (!U32(bits))
            return false;
        out = std::bit_cast<float>(bits);
        return true;
    }
    // Flags come back as 0 or 1 whatever byte was stored: a 7 reads as 1.
    bool U8(uint8_t& out)
    {
        if (mBytes.size() - mPosition < 1)
            return false;
        out = mBytes[mPosition++] != 0 ? 1 : 0;
        return true;
    }
    bool Name(std::u16string& out)
    {
        uint32_t count;
        // The product is taken in 64 bits: a count of 0x80000000 would double to 0 in 32 bits,
        // pass the check and reach resize.
        if (!U32(count) || uint64_t(count) * 2 > mBytes.size() - mPosition)
            return false;
        out.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            out[i] = char16_t(mBytes[mPosition + 2 * i] | mBytes[mPosition + 2 * i + 1] << 8);
        mPosition += size_t(count) * 2;
        return true;
    }

private:
    std::span<const uint8_t> mBytes;
    size_t mPosition = 0;
};

// Entry layout of versions 9 and up. On failure the entry is left half filled, so the caller has
// to discard it.
bool ReadCurrentEntry(CacheReader& in, uint32_t version, AnimListEntry& entry)
{
    uint32_t choiceCount;
    if (!in.U32(entry.id) || !in.Name(entry.name) || !in.F32(entry.priority) || !in.F32(entry.blendInTime) ||
        !in.U8(entry.idle) || !in.U8(entry.allowLocomotion))
        return false;
    // Version 9 has no byte for this flag; the entry then keeps the value it was constructed with.
    if (version >= 10 && !in.U8(entry.randomizeChoicePerLoop))
        return false;
    if (!in.U32(entry.disableToolOverlayMask) || !in.U32(entry.matchVariantForToolMask) || !in.U32(entry.endMode) ||
        !in.U32(choiceCount))
        return false;
    // Grown one by one: a count is only believed as far as the bytes carry it.
    for (uint32_t c = 0; c < choiceCount; ++c)
    {
        AnimListChoice& choice = entry.mChoices.emplace_back();
        uint32_t animationCount;
        if (!in.F32(choice.probability) || !in.U32(animationCount))
            return false;
        for (uint32_t a = 0; a < animationCount; ++a)
        {
            AnimListAnimation& animation = choice.animations.emplace_back();
            if (!in.F32(animation.durationScale) || !in.F32(animation.duration) || !in.U32(animation.id) ||
                !in.Name(animation.name))
                return false;
        }
    }
    return true;
}

// Entry layout before version 9: one choice, with all names first, then all ids, then a single
// scale and duration that are copied to each animation. A field that the version lacks must not be
// read, or everything after it would shift.
bool ReadOldEntry(CacheReader& in, uint32_t version, AnimListEntry& entry)
{
    uint32_t count;
    if (!in.U32(entry.id))
        return false;
    if (version == 8 && !in.F32(entry.priority))
        return false;
    if (!in.U32(count))
        return false;
    AnimListChoice& choice = entry.mChoices.emplace_back();
    for (uint32_t a = 0; a < count; ++a)
        if (!in.Name(choice.animations.emplace_back().name))
            return false;
    for (AnimListAnimation& animation : choice.animations)
        if (!in.U32(animation.id))
            return false;
    float durationScale, duration;
    if (!in.F32(durationScale) || !in.F32(duration) || !in.U8(entry.idle))
        return false;
    for (AnimListAnimation& animation : choice.animations)
    {
        animation.durationScale = durationScale;
        animation.duration = duration;
    }
    if (version >= 6 && !in.F32(entry.blendInTime))
        return false;
    if (!in.U8(entry.allowLocomotion) || !in.U32(entry.disableToolOverlayMask))
        return false;
    // Before version 7 one mask is stored for both purposes, so it is copied.
    if (version >= 7)
    {
        if (!in.U32(entry.matchVariantForToolMask))
            return false;
    }
    else
        entry.matchVariantForToolMask = entry.disableToolOverlayMask;
    if (!in.U32(entry.endMode))
        return false;
    // These layouts hold no entry name; the first animation's name stands in, folder included.
    if (!choice.animations.empty())
        entry.name = choice.animations.front().name;
    return true;
}

class CacheWriter
{
public:
    void U32(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            mBytes.push_back(uint8_t(value >> shift));
    }
    void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
    void U8(uint8_t value) { mBytes.push_back(value); }
    // The count is in 16-bit units, not bytes: "ab" becomes 0 0 0 2, then 'a' 0 'b' 0.
    void Name(const std::u16string& name)
    {
        U32(uint32_t(name.size()));
        for (char16_t c : name)
        {
            mBytes.push_back(uint8_t(c));
            mBytes.push_back(uint8_t(c >> 8));
        }
    }
    std::vector<uint8_t> Take() { return std::move(mBytes); }

private:
    std::vector<uint8_t> mBytes;
};

} // namespace

bool ReadAnimListCache(std::span<const uint8_t> bytes, AnimListTable& table)
{
    CacheReader in(bytes);
    uint32_t magic, version, count;
    if (!in.U32(magic) || magic != kAnimListMagic || !in.U32(version) || version < kAnimListOldestCacheVersion ||
        version > kAnimListCacheVersion || !in.U32(count))
        return false;
    // Entries wait here because a later one may still fail; storing them at once would leave the
    // table half updated.
    std::vector<AnimListEntry> entries;
    for (uint32_t i = 0; i < count; ++i)
    {
        AnimListEntry& entry = entries.emplace_back();
        entry.endMode = 0;
        const bool ok = version >= 9 ? ReadCurrentEntry(in, version, entry) : ReadOldEntry(in, version, entry);
        if (!ok)
            return false;
    }
    // Stored order matters: of two entries with the same id and priority, the later one stays.
    for (const AnimListEntry& entry : entries)
        StoreAnimListEntry(table, entry);
    return true;
}

std::vector<uint8_t> WriteAnimListCache(const AnimListTable& table)
{
    CacheWriter out;
    out.U32(kAnimListMagic);
    out.U32(kAnimListCacheVersion);
    out.U32(uint32_t(table.size()));
    for (const auto& [id, entry] : table)
    {
        out.U32(entry.id);
        out.Name(entry.name);
        out.F32(entry.priority);
        out.F32(entry.blendInTime);
        out.U8(entry.idle);
        out.U8(entry.allowLocomotion);
        out.U8(entry.randomizeChoicePerLoop);
        out.U32(entry.disableToolOverlayMask);
        out.U32(entry.matchVariantForToolMask);
        out.U32(entry.endMode);
        out.U32(uint32_t(entry.mChoices.size()));
        for (const AnimListChoice& choice : entry.mChoices)
        {
            // For anim2 entries this is already a running sum; it is written as it stands, and the
            // reader does not scale it again.
            out.F32(choice.probability);
            out.U32(uint32_t(choice.animations.size()));
            for (const AnimListAnimation& animation : choice.animations)
            {
                out.F32(animation.durationScale);
                out.F32(animation.duration);
                out.U32(animation.id);
                out.Name(animation.name);
            }
        }
    }
    return out.Take();
}
