/*
 * Turns a stream of bytes into a cAnimation that owns one version-27 block. The whole stream is
 * read at once, its magic, version and sizes are tested, and the bytes move to a second block when
 * the upgrade needs more room or the file has bytes to spare. The block is then checked, upgraded
 * in place and checked again before its runtime header fields are set and its components are bound
 * to output slots. Until the animation takes the block over, local holders own the memory, so an
 * early return frees it.
 */
#include "animation/runtime/clips/AnimReader.h"

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimLayoutCheck.h"
#include "animation/runtime/clips/AnimTrace.h"
#include "animation/runtime/clips/AnimUpgrade.h"
#include "animation/runtime/clips/AnimUseStamp.h"
#include "animation/runtime/clips/Animation.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// Owns one tagged allocation. Release leaves null behind, so the destructor does not free a block
// that has been handed over.
struct BlockHolder
{
    uint8_t* bytes = nullptr;
    ~BlockHolder() { Zo::TaggedFree(bytes); }
    uint8_t* Release() { return std::exchange(bytes, nullptr); }
};

// Returns null so that a caller can report and fail in one statement.
cAnimation* Corrupt(uint32_t instanceId, const char* path)
{
    AnimTrace("reading corrupt animation, instance id: 0x%08x (\"%s\")\n", instanceId, path);
    return nullptr;
}

} // namespace

uint64_t GetAnimationLoadSize(const AnimHeader& header)
{
    uint64_t size = uint64_t(uint32_t(header.blockSize));
    // Version 9 or lower goes through both steps. With blockSize 1000 and 2 events of 96 bytes,
    // the first gives 1192 and the second 1704. The size is rounded to 4 each time, so what is
    // added starts aligned.
    if (header.version <= 9)
        size = (size + uint64_t(header.eventCount) * sizeof(AnimEvent) + 3u) & ~uint64_t(3);
    if (header.version <= 13)
        size = (size + 515u) & ~uint64_t(3);
    return size;
}

cAnimation* ReadAnimation(AnimIOStream& stream, const char* path, uint32_t instanceId)
{
    if (!path)
        path = "";
    const int64_t size = stream.GetSize();
    // Covers both an empty stream and the -1 of a stream with nothing behind it.
    if (size <= 0)
        return nullptr;
    // The header keeps the block size in a signed 32-bit field, so a larger stream cannot be
    // described.
    if (size > INT32_MAX)
        return Corrupt(instanceId, path);
    BlockHolder first;
    first.bytes = static_cast<uint8_t*>(Zo::TaggedAlloc(size_t(size), kAnimAllocationTag, 0));
    if (!first.bytes)
        return Corrupt(instanceId, path);
    const int64_t read = stream.Read(first.bytes, size);
    uint32_t magic = 0;
    if (read >= 4)
        std::memcpy(&magic, first.bytes, sizeof(magic));
    // Tested before the general magic comparison, because group resources must return without a
    // message.
    if (magic == kAnimGroupMagicA || magic == kAnimGroupMagicB)
        return nullptr;
    // With fewer than 4 bytes read, magic is still 0 and means nothing; such a stream falls
    // through to the corrupt case below.
    if (read >= 4 && magic != kAnimMagic)
    {
        AnimTrace("Unknown magic value (0x%08x) in animation, instance id: 0x%08x (\"%s\")\n", magic, instanceId,
                  path);
        return nullptr;
    }
    // A short read, or too few bytes for the oldest header, is corrupt.
    if (read != size || size < int64_t(kAnimOldHeaderSize))
        return Corrupt(instanceId, path);
    const auto* stored = reinterpret_cast<const AnimHeader*>(first.bytes);
    const uint32_t version = stored->version;
    if (version < kAnimOldestVersion || version > kAnimVersion)
    {
        AnimTrace("Bad version (%d) in animation, instance id: 0x%08x (\"%s\")\n", int(version), instanceId, path);
        return nullptr;
    }
    const uint32_t headerSize = version >= 14 ? kAnimHeaderSize : kAnimOldHeaderSize;
    const uint32_t eventSize = version >= 10 ? sizeof(AnimEvent) : kAnimOldEventSize;
    const int32_t blockSize = stored->blockSize;
    // The stored size may be smaller than the file, but not larger, and must cover the header of
    // its version. blockSize is proved positive first, which makes the unsigned casts after it
    // valid.
    if (blockSize <= 0 || int64_t(blockSize) > read || uint32_t(blockSize) < headerSize || stored->relocCount == 0 ||
        uint64_t(stored->eventCount) * eventSize > uint64_t(blockSize))
        return Corrupt(instanceId, path);
    const uint64_t loadSize = GetAnimationLoadSize(*stored);
    if (loadSize > uint64_t(INT32_MAX))
        return Corrupt(instanceId, path);

    // The block in memory: the bytes read when they are exactly the load size, else a block of
    // the load size holding at most that many of them, the rest zero.
    BlockHolder second;
    uint8_t* block = first.bytes;
    if (loadSize != uint64_t(read))
    {
        second.bytes = static_cast<uint8_t*>(Zo::TaggedAlloc(size_t(loadSize), kAnimAllocationTag, 0));
        if (!second.bytes)
            return Corrupt(instanceId, path);
        // A version 13 block of 1000 bytes gets a load size of 1512, so 512 zero bytes follow the
        // copy. A version 27 file of 1000 bytes with blockSize 900 keeps only its first 900.
        const size_t copied = size_t(std::min<uint64_t>(loadSize, uint64_t(read)));
        std::memcpy(second.bytes, first.bytes, copied);
        std::memset(second.bytes + copied, 0, size_t(loadSize) - copied);
        block = second.bytes;
    }

    // The order matters: the upgrade follows offsets inside the block, so both checks must pass
    // before it runs. The last check covers the full load size, since the upgrade may have used
    // the added room.
    if (!CheckAnimationRelocations(block, uint32_t(blockSize)) ||
        !CheckAnimationLayout(block, uint32_t(blockSize), version) ||
        !UpgradeAnimation(block, uint32_t(blockSize), uint32_t(loadSize)) ||
        !CheckAnimationLayout(block, loadSize, kAnimVersion))
        return Corrupt(instanceId, path);

    AnimHeader& header = *reinterpret_cast<AnimHeader*>(block);
    header.flags &= ~kAnimFlagCleared;
    header.blockSize = int32_t(loadSize);
    header.instanceId = instanceId;
    header.refCount = 0;
    header.useStamp = TakeNextUseStamp();
    // This is the version read before the upgrade, so the origin of the block stays known.
    header.sourceVersion = version;

    // Only the holder that owns the chosen block lets go of it; the other still frees its own on
    // return.
    auto* animation = new cAnimation(block == first.bytes ? first.Release() : second.Release());
    ResolveOutputSlots(*animation);
    return animation;
}

cAnimation* LoadAnimationFile(const char* path, uint32_t instanceId)
{
    if (!path)
        return nullptr;
    FileAnimStream stream;
    if (!stream.Open(path, "rb"))
        return nullptr;
    return ReadAnimation(stream, path, instanceId);
}

void ResolveOutputSlots(cAnimation& animation)
{
    ProceduralAnim::IProceduralAnimServices* services = ProceduralAnim::GetProceduralAnimServices();
    for (uint32_t c = 0; c < animation.ChannelCount(); ++c)
    {
        AnimChannel& channel = animation.Channel(c);
        // Slots 3 and up start with id 0, which never matches below. Without services or a
        // matching specification, parameter components therefore find no slot.
        uint32_t slotIds[kAnimOutputSlotCount] = {kComponentIdInfo, kComponentIdPos, kComponentIdRot};
        uint32_t slotFlags[kAnimOutputSlotCount] = {};
        if (services)
        {
            const std::span<const ProceduralAnim::CapabilityParameter> parameters =
                services->FindDeformSpec(channel.primaryTarget);
            for (size_t i = 0; i < parameters.size() && i < 6; ++i)
            {
                slotIds[3 + i] = parameters[i].id;
                slotFlags[3 + i] = parameters[i].flags;
            }
        }
        AnimComponent* components = animation.Components(channel);
        for (uint32_t i = 0; i < channel.componentCount; ++i)
        {
            AnimComponent& component = components[i];
            int32_t found = -1;
            // The lowest matching slot wins. The type must match even for the "any" id, which
            // takes the first slot of its type that has an id.
            for (int32_t s = 0; s < kAnimOutputSlotCount && found < 0; ++s)
                if (kAnimOutputSlotTypes[s] == component.Type() && slotIds[s] != 0 &&
                    (component.id == kComponentIdAny || component.id == slotIds[s]))
                    found = s;
            component.slot = found;
            if (found < 0)
            {
                component.flags &= ~kComponentActive;
                continue;
            }
            if (component.Type() == kComponentParam)
            {
                // Bit 1 of the slot's flags goes to bit 6 and bit 0 to bit 7: flags 1 give 0x80, 2
                // give 0x40 and 3 give 0xC0. Both bits are cleared first, so resolving again
                // leaves no stale value.
                component.flags = (component.flags & ~0xC0u) | ((slotFlags[found] >> 1) & 1u) << 6 |
                                  (slotFlags[found] & 1u) << 7;
            }
        }
    }
}
