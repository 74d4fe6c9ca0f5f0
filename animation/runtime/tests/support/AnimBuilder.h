/*
 * Lays out a whole animation in one memory block from a plain description and wraps it in a
 * cAnimation. BuildTestAnimation works in two passes: the first adds up sizes and notes where each
 * channel and event name will start, the second writes the records at those places. The order is
 * header, channel offset table, channels (each followed by its components and keys), relocation
 * entry, event records, names. Both passes have to agree on every size, or records would overlap
 * or run past the block.
 */
#pragma once
// Animations made in memory for the binding, instance and cache tests: channels with their
// selectors, flags, groups and alternative sets, components already bound to their output
// slots, and keys with frames and event slices (first event and count), and the event records
// with their names. Every channel gets an INFO component first.

#include "animation/runtime/clips/AnimFormat.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/tests/support/AnimFixtures.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// The type also indexes kAnimComponentSizes, so it decides how many bytes the component takes in
// every key.
struct TestComponent
{
    uint32_t type = kComponentPos;
    int32_t slot = 1;
    uint32_t id = kComponentIdAny;
    bool active = true;
};

// Used with positional initialisers, so the field order matters: {10, 0} is frame 10 without
// events. The event slice is written to the key as given.
struct TestKey
{
    uint32_t frame = 0;
    uint8_t eventCount = 0;
    float pos[3] = {0, 0, 0}; // the value of the channel's first POS component
    uint16_t firstEvent = 0;
};

struct TestChannel
{
    BlockSelector primary{};
    std::vector<TestComponent> components;
    uint16_t flags = kChannelEnabled;
    uint8_t group = 0;
    uint8_t alternativeSet = 0;
    uint32_t secondaryMode = 0;
    BlockSelector secondary{};
    // Frames 0 and 10, the first and last of the default 11 frames.
    std::vector<TestKey> keys{{0, 0}, {10, 0}};
};

struct TestAnimation
{
    std::vector<TestChannel> channels;
    float frameCount = 11.0f;
    float frameDuration = 0.1f;
    uint32_t flags = 0;
    uint32_t conditionMask = 0;
    uint32_t conditionValues = 0;
    // The event records, and the name of each (empty: none; a name makes the record's string
    // one kept in the block).
    std::vector<AnimEvent> events;
    // May be shorter than events; the events left over have no name.
    std::vector<std::string> eventNames;
};

// The three helpers default to different slots (1, 2 and 3), so one channel can use them together
// without sharing an output.
inline TestComponent PosComponent() { return {kComponentPos, 1}; }
inline TestComponent RotComponent() { return {kComponentRot, 2}; }
inline TestComponent ParamComponent(uint32_t id, int32_t slot = 3) { return {kComponentParam, slot, id}; }

// The animation with one reference held by the pointer.
inline AnimationPtr BuildTestAnimation(const TestAnimation& description, uint32_t id = 0x1234)
{
    // Rounds up to a multiple of four: 5 gives 8, 8 stays 8.
    auto align = [](uint32_t value) { return (value + 3u) & ~3u; };
    const uint32_t channelCount = uint32_t(description.channels.size());
    uint32_t size = kAnimHeaderSize + align(4 * channelCount);
    std::vector<uint32_t> channelOffsets;
    for (const TestChannel& channel : description.channels)
    {
        channelOffsets.push_back(size);
        // Starts with the INFO component, which the description does not list but every key
        // carries.
        uint32_t stride = kAnimComponentSizes[kComponentInfo];
        for (const TestComponent& component : channel.components)
            stride += kAnimComponentSizes[component.type];
        // The extra component is INFO. The rounded stride has to equal the one computed again when
        // the components are written, since the keys are placed by it.
        size += uint32_t(sizeof(AnimChannel)) + uint32_t(sizeof(AnimComponent)) * uint32_t(channel.components.size() + 1) +
                align(stride) * uint32_t(channel.keys.size());
    }
    // One relocation: the channel table's offset slot (a file needs at least one).
    const uint32_t relocTable = size;
    size += 4;
    const uint32_t eventsOffset = size;
    size += uint32_t(sizeof(AnimEvent) * description.events.size());
    std::vector<uint32_t> nameOffsets;
    for (size_t e = 0; e < description.events.size(); ++e)
    {
        const std::string name = e < description.eventNames.size() ? description.eventNames[e] : std::string();
        // 0 can stand for "no name" because the header occupies the start of the block.
        nameOffsets.push_back(name.empty() ? 0 : size);
        size += name.empty() ? 0 : uint32_t(name.size() + 1);
    }
    size = align(size);
    auto* block = static_cast<uint8_t*>(Zo::TaggedAlloc(size, kAnimAllocationTag, 0));
    // Fields not set below, the padding and the values of components other than INFO and the first
    // POS stay zero.
    std::memset(block, 0, size);
    auto& header = *reinterpret_cast<AnimHeader*>(block);
    header.magic = kAnimMagic;
    header.blockSize = int32_t(size);
    header.version = kAnimVersion;
    std::strcpy(header.name, "test");
    header.instanceId = id;
    header.flags = description.flags;
    header.frameDuration = description.frameDuration;
    header.frameCount = description.frameCount;
    header.channelCount = channelCount;
    header.channelTable = kAnimHeaderSize;
    header.relocTableOffset = relocTable;
    header.relocCount = 1;
    // The entry holds the position of the header field that contains the offset, not the offset
    // itself.
    const uint32_t channelTableSlot = uint32_t(offsetof(AnimHeader, channelTable));
    std::memcpy(block + relocTable, &channelTableSlot, 4);
    header.events = eventsOffset;
    header.eventCount = uint32_t(description.events.size());
    for (size_t e = 0; e < description.events.size(); ++e)
    {
        // A copy, so the description stays unchanged and can be built again.
        AnimEvent event = description.events[e];
        if (nameOffsets[e] != 0)
        {
            // The old string kind is cleared first; otherwise its bits would mix with the new one.
            event.flags = (event.flags & ~kEventStringMask) | kEventStringInBlock << kEventStringShift;
            event.string = nameOffsets[e];
            std::strcpy(reinterpret_cast<char*>(block + nameOffsets[e]), description.eventNames[e].c_str());
        }
        std::memcpy(block + eventsOffset + sizeof(AnimEvent) * e, &event, sizeof(AnimEvent));
    }
    header.rigConditionMask = description.conditionMask;
    header.rigConditionValues = description.conditionValues;
    for (uint32_t c = 0; c < channelCount; ++c)
    {
        const TestChannel& in = description.channels[c];
        // The table holds offsets from the start of the block, like the other positions written
        // here.
        std::memcpy(block + kAnimHeaderSize + 4 * c, &channelOffsets[c], 4);
        auto& channel = *reinterpret_cast<AnimChannel*>(block + channelOffsets[c]);
        std::snprintf(channel.name, sizeof channel.name, "channel%u", c);
        channel.primaryTarget = in.primary;
        channel.secondaryMode = in.secondaryMode;
        channel.secondaryTarget = in.secondary;
        channel.flags = in.flags;
        channel.group = in.group;
        channel.alternativeSet = in.alternativeSet;
        channel.componentCount = uint32_t(in.components.size() + 1);
        channel.components = channelOffsets[c] + uint32_t(sizeof(AnimChannel));
        auto* components = reinterpret_cast<AnimComponent*>(block + channel.components);
        // INFO comes first so that its value lies at offset 0 of each key, where the key loop
        // below writes the frame and event slice.
        std::vector<TestComponent> all{{kComponentInfo, 0, kComponentIdInfo}};
        all.insert(all.end(), in.components.begin(), in.components.end());
        uint32_t offset = 0;
        for (size_t k = 0; k < all.size(); ++k)
        {
            components[k].flags = all[k].type | (all[k].active ? kComponentActive : 0u);
            components[k].id = all[k].id;
            // The value's place within a key: 0 for INFO, then the sum of the sizes before it.
            // With INFO, POS and ROT, the ROT value starts after the sizes of the first two.
            components[k].valueOffset = offset;
            components[k].slot = all[k].slot;
            offset += kAnimComponentSizes[all[k].type];
        }
        const uint32_t stride = align(offset);
        // A second loop, because the stride is known only once all component sizes are added up.
        for (size_t k = 0; k < all.size(); ++k)
            components[k].stride = stride;
        channel.keyCount = uint32_t(in.keys.size());
        channel.keys = channel.components + uint32_t(sizeof(AnimComponent)) * channel.componentCount;
        for (size_t k = 0; k < in.keys.size(); ++k)
        {
            // Key k starts k strides after the first one.
            auto& info = *reinterpret_cast<AnimInfoValue*>(block + channel.keys + stride * k);
            info.frame = in.keys[k].frame;
            info.eventCount = in.keys[k].eventCount;
            info.firstEvent = in.keys[k].firstEvent;
            for (size_t j = 0; j < all.size(); ++j)
                if (all[j].type == kComponentPos)
                {
                    auto& pos = *reinterpret_cast<AnimPosValue*>(block + channel.keys + stride * k + components[j].valueOffset);
                    std::memcpy(pos.value, in.keys[k].pos, sizeof pos.value);
                    pos.weight = 1.0f;
                    // Only the first POS component gets the key's value; a second one would keep
                    // zero value and weight.
                    break;
                }
        }
    }
    // The block goes to the animation and is not freed here. The reference added next is the one
    // the returned pointer holds.
    auto* animation = new cAnimation(block);
    animation->AddRef();
    return AnimationPtr(animation);
}
