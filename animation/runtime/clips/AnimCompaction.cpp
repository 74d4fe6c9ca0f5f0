/*
 * Copies an animation into one new contiguous block in two passes: the first adds up channels,
 * relocations, events and text bytes, the second writes them at offsets fixed by those totals.
 * Both passes select through KeepChannel and KeepComponent, and must count and write exactly the
 * same items, or one region would run into the next. The relocation table lists the slots holding
 * the event, channel, component, key and text offsets. Saving builds such a block, checks its
 * relocations, writes it and drops it.
 */
#include "animation/runtime/clips/AnimCompaction.h"

#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimLayoutCheck.h"
#include "animation/runtime/clips/AnimUseStamp.h"
#include "animation/runtime/clips/Animation.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

bool KeepChannel(const cAnimation& source, const AnimChannel& channel, bool onlyUsed)
{
    if (!onlyUsed)
        return true;
    if (!(channel.flags & kChannelEnabled))
        return false;
    // A channel flagged for events stays even when none of its components is active.
    if (channel.flags & kChannelHasEvents)
        return true;
    const AnimComponent* components = source.Components(channel);
    for (uint32_t i = 0; i < channel.componentCount; ++i)
        if (components[i].flags & kComponentActive)
            return true;
    return false;
}

// The info component stays even when inactive, because the keys reach their events through it.
bool KeepComponent(const AnimComponent& component, bool onlyUsed)
{
    return !onlyUsed || (component.flags & kComponentActive) || component.Type() == kComponentInfo;
}

void PutWord(uint8_t* block, uint64_t offset, uint32_t value)
{
    std::memcpy(block + offset, &value, sizeof(value));
}

} // namespace

cAnimation* BuildCompactAnimation(const cAnimation& source, bool onlyUsed)
{
    // Size pass.
    uint64_t channelBytes = 0;
    // Two slots belong to the header: its events offset and its channel table offset.
    uint64_t relocCount = 2;
    uint64_t eventCount = 0;
    uint64_t stringBytes = 0;
    uint32_t keptChannels = 0;
    bool positive = false;
    const AnimEvent* sourceEvents = source.Events();
    for (uint32_t c = 0; c < source.ChannelCount(); ++c)
    {
        const AnimChannel& channel = source.Channel(c);
        if (!KeepChannel(source, channel, onlyUsed))
            continue;
        ++keptChannels;
        // 4 bytes for the channel table entry plus the 228-byte AnimChannel. The four relocations
        // are that entry and the record's animation, keys and components slots.
        channelBytes += 232;
        relocCount += 4;
        const AnimComponent* components = source.Components(channel);
        for (uint32_t i = 0; i < channel.componentCount; ++i)
        {
            const AnimComponent& component = components[i];
            if (!KeepComponent(component, onlyUsed))
                continue;
            // The type must be 0 to 3, the extent of the size table.
            channelBytes += 32 + uint64_t(kAnimComponentSizes[component.Type()]) * channel.keyCount;
            if (component.Type() != kComponentInfo)
                continue;
            for (uint32_t k = 0; k < channel.keyCount; ++k)
            {
                const AnimInfoValue& info = ComponentValue<AnimInfoValue>(source.Key(channel, k), component);
                for (uint32_t e = 0; e < info.eventCount; ++e)
                {
                    const AnimEvent& event = sourceEvents[info.firstEvent + e];
                    // Events are counted per key that refers to them, so one shared by two keys is
                    // counted, and later copied, twice; an event no kept key uses is dropped.
                    ++eventCount;
                    if (const char* text = source.EventString(event))
                    {
                        ++relocCount;
                        stringBytes += std::strlen(text) + 1;
                    }
                    positive = positive || event.value > 0.0f;
                }
            }
        }
    }
    // firstEvent is 16 bits wide.
    if (eventCount > 0x10000u)
        return nullptr;
    // For one channel with info and position, 2 keys and one event with the text "hi":
    // channelBytes is 232 + 2 x 32 + 2 x (20 + 80) = 496 and relocCount 2 + 4 + 1 = 7. The
    // relocations start at 1008, events at 1036 and strings at 1132; the 3 text bytes end at 1135,
    // rounded up to a total of 1136.
    const uint64_t relocAt = kAnimHeaderSize + channelBytes;
    const uint64_t eventsAt = relocAt + 4 * relocCount;
    const uint64_t stringsAt = eventsAt + sizeof(AnimEvent) * eventCount;
    const uint64_t total = (stringsAt + stringBytes + 3) & ~uint64_t(3);
    if (total > uint64_t(INT32_MAX))
        return nullptr;
    auto* block = static_cast<uint8_t*>(Zo::TaggedAlloc(size_t(total), kAnimAllocationTag, 0));
    if (!block)
        return nullptr;
    // Leaves the final padding zero, so no stray heap bytes reach a saved file.
    std::memset(block, 0, size_t(total));

    // Header.
    std::memcpy(block, source.Block(), kAnimHeaderSize);
    AnimHeader& header = *reinterpret_cast<AnimHeader*>(block);
    // The source's header came over whole, so the fields that describe the block itself are set
    // anew; the rest, such as instanceId and the frame timing, keep the source's values.
    header.refCount = 0;
    header.useStamp = TakeNextUseStamp();
    header.blockSize = int32_t(total);
    header.magic = kAnimMagic;
    header.version = kAnimVersion;
    const size_t nameLength = strnlen(header.name, sizeof(header.name));
    // Clears whatever follows the name's terminator; a name that fills the array leaves nothing to
    // clear.
    std::memset(header.name + nameLength, 0, sizeof(header.name) - nameLength);
    header.eventCount = uint32_t(eventCount);
    header.events = uint32_t(eventsAt);
    header.channelCount = keptChannels;
    header.channelTable = kAnimHeaderSize;
    header.relocCount = uint32_t(relocCount);
    header.relocTableOffset = uint32_t(relocAt);
    // Recomputed from the kept events, since dropping channels can remove the last event with a
    // positive value.
    header.flags = positive ? header.flags | kAnimFlagPositiveEvent : header.flags & ~kAnimFlagPositiveEvent;

    uint64_t nextReloc = relocAt;
    auto addReloc = [&](uint64_t slot) {
        PutWord(block, nextReloc, uint32_t(slot));
        nextReloc += 4;
    };
    // 320 and 328 are the byte offsets of AnimHeader's events and channelTable.
    addReloc(320);
    addReloc(328);
    for (uint32_t c = 0; c < keptChannels; ++c)
        addReloc(kAnimHeaderSize + 4u * c);

    // Records follow the table directly. All sizes added to this position are multiples of 4,
    // which keeps the structures read in place aligned.
    uint64_t at = kAnimHeaderSize + 4u * keptChannels;
    uint32_t nextEvent = 0;
    uint64_t nextString = stringsAt;
    uint32_t tableIndex = 0;
    std::vector<const AnimComponent*> kept;
    for (uint32_t c = 0; c < source.ChannelCount(); ++c)
    {
        const AnimChannel& from = source.Channel(c);
        if (!KeepChannel(source, from, onlyUsed))
            continue;
        const uint64_t recordAt = at;
        PutWord(block, kAnimHeaderSize + 4u * tableIndex++, uint32_t(recordAt));
        auto& channel = *reinterpret_cast<AnimChannel*>(block + recordAt);
        std::memcpy(&channel, &from, sizeof(AnimChannel));
        const size_t channelNameLength = strnlen(channel.name, sizeof(channel.name));
        std::memset(channel.name + channelNameLength, 0, sizeof(channel.name) - channelNameLength);
        channel.animation = 0;
        addReloc(recordAt + offsetof(AnimChannel, animation));
        addReloc(recordAt + offsetof(AnimChannel, keys));
        addReloc(recordAt + offsetof(AnimChannel, components));

        kept.clear();
        const AnimComponent* fromComponents = source.Components(from);
        // The stride is summed before any component is written, because each one stores the full
        // key size.
        uint32_t stride = 0;
        for (uint32_t i = 0; i < from.componentCount; ++i)
            if (KeepComponent(fromComponents[i], onlyUsed))
            {
                kept.push_back(&fromComponents[i]);
                stride += kAnimComponentSizes[fromComponents[i].Type()];
            }
        channel.components = uint32_t(recordAt + sizeof(AnimChannel));
        channel.componentCount = uint32_t(kept.size());
        auto* components = reinterpret_cast<AnimComponent*>(block + channel.components);
        uint32_t valueOffset = 0;
        for (size_t i = 0; i < kept.size(); ++i)
        {
            components[i] = *kept[i];
            // Values are repacked without gaps: keeping info and rotation gives offsets 0 and 20
            // and a stride of 120, wherever the source had them.
            components[i].valueOffset = valueOffset;
            components[i].stride = stride;
            valueOffset += kAnimComponentSizes[kept[i]->Type()];
        }
        channel.keys = uint32_t(channel.components + sizeof(AnimComponent) * kept.size());
        // Keys that keep no component carry nothing.
        if (kept.empty())
            channel.keyCount = 0;
        for (uint32_t k = 0; k < channel.keyCount; ++k)
        {
            const uint8_t* fromKey = source.Key(from, k);
            uint8_t* key = block + channel.keys + uint64_t(stride) * k;
            for (size_t i = 0; i < kept.size(); ++i)
            {
                const AnimComponent& component = components[i];
                // The two offsets differ once a component ahead of this one is dropped: the new
                // one addresses the destination key, the kept source component's addresses the
                // source key.
                std::memcpy(key + component.valueOffset, fromKey + kept[i]->valueOffset,
                            kAnimComponentSizes[component.Type()]);
                if (component.Type() == kComponentRot)
                {
                    float* q = ComponentValue<AnimRotValue>(key, component).quat;
                    // A quaternion shorter than about 0.001 holds no usable direction, so it
                    // becomes the identity, with w last. Others are copied without normalising.
                    if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] < 1.0e-6f)
                    {
                        q[0] = q[1] = q[2] = 0.0f;
                        q[3] = 1.0f;
                    }
                }
                if (component.Type() != kComponentInfo)
                    continue;
                // A key without events points at the next free event too, so its range stays
                // inside the new table.
                AnimInfoValue& info = ComponentValue<AnimInfoValue>(key, component);
                // The copied key still holds the source's index, which must be read before the
                // next line replaces it.
                const uint32_t first = info.firstEvent;
                info.firstEvent = uint16_t(nextEvent);
                for (uint32_t e = 0; e < info.eventCount; ++e)
                {
                    const AnimEvent& fromEvent = sourceEvents[first + e];
                    const uint64_t eventAt = eventsAt + sizeof(AnimEvent) * nextEvent++;
                    auto& event = *reinterpret_cast<AnimEvent*>(block + eventAt);
                    event = fromEvent;
                    // The string kind starts as none and is set to in-block only when a text is
                    // copied; the relocation is added under the same condition as in the size
                    // pass.
                    event.flags &= ~kEventStringMask;
                    event.string = 0;
                    if (const char* text = source.EventString(fromEvent))
                    {
                        const size_t length = std::strlen(text) + 1;
                        std::memcpy(block + nextString, text, length);
                        event.string = uint32_t(nextString);
                        event.flags |= kEventStringInBlock << kEventStringShift;
                        nextString += length;
                        addReloc(eventAt + offsetof(AnimEvent, string));
                    }
                }
            }
        }
        // After the last channel this equals relocAt; in the example above, 516 + 228 + 64 + 200 =
        // 1008.
        at = channel.keys + uint64_t(stride) * channel.keyCount;
    }
    return new cAnimation(block);
}

bool SaveCompactAnimation(const cAnimation& source, bool onlyUsed, AnimIOStream& stream)
{
    cAnimation* compact = BuildCompactAnimation(source, onlyUsed);
    if (!compact)
        return false;
    const AnimHeader& header = compact->Header();
    bool ok = header.blockSize > 0 && header.relocCount > 0 &&
              CheckAnimationRelocations(compact->Block(), uint32_t(header.blockSize));
    if (ok)
        ok = stream.Write(compact->Block(), header.blockSize) == header.blockSize;
    // The new animation starts with a count of 0, so a reference is taken for Release to drop. The
    // header lies in its block and is not read after this.
    compact->AddRef();
    compact->Release();
    return ok;
}
