/*
 * Brings an animation block up to kAnimVersion inside its own buffer, one step at a time.
 * UpgradeAnimation loops: Step switches on the header's version, edits the records through
 * BlockView's offsets and writes the new version, and the layout is checked before the next step
 * walks it. Steps 9 and 13 need more room, so they move dataEnd forward and fail when capacity is
 * too small. Steps 9, 11 and 13 also keep the relocation table in line with the words they move.
 * The two capability tables give steps 6 and 23 the parameter ids that belong to a channel's
 * target.
 */
#include "animation/runtime/clips/AnimUpgrade.h"

#include "animation/runtime/clips/AnimLayoutCheck.h"

#include <cstring>
#include <vector>

namespace {

// One table row: a capability code and the ids of its parameters. The position of an id matters,
// because the n-th parameter component of a channel is matched with ids[n].
struct CapabilityParams
{
    uint32_t code;
    // A zero ends the list early, so zero cannot be used as an id. A row that fills all six has no
    // terminator.
    uint32_t ids[6];
};

// Names for ids used in the rows below. kScale is also compared in step 6, which keeps a parameter
// with that id inactive.
constexpr uint32_t kScale = 0x70E47545u;
constexpr uint32_t kStun = 0x15054351u;
constexpr uint32_t kImpact = 0xC2299AA7u;
constexpr uint32_t kIdle = 0x6FB760FFu;

// Read by step 6 for blocks of version 6. Changing the order of a row's ids changes which of a
// channel's parameter components become active there.
constexpr CapabilityParams kLegacyCapabilityParams[] = {
    {AnimFourCC("grsp"), {0x89E06A31u, 0x75D4C8CDu}},
    {AnimFourCC("mout"), {0x89E06A31u, 0x5D8D0055u, 0x892788C6u, 0xDD0DCEF4u}},
    {AnimFourCC("eye\0"), {0x89E06A31u, 0x9891EEC7u, 0x30EE8F49u}},
    {AnimFourCC("wing"), {0xAEB95D4Cu}},
    {AnimFourCC("slsh"), {0x998BBF67u}},
    {AnimFourCC("ear\0"), {0x39E912E1u}},
    {AnimFourCC("foot"), {0x47F0B3DCu}},
    {AnimFourCC("root"), {kScale}},
};

// Read by step 23, which writes these ids into the components. Inserting an id in the middle of a
// row shifts the ones after it onto later components.
constexpr CapabilityParams kCapabilityParams[] = {
    {AnimFourCC("grsp"), {0x89E06A31u, 0x75D4C8CDu}},
    {AnimFourCC("skrs"), {0x89E06A31u, 0x998BBF67u}},
    {AnimFourCC("gest"), {0x89E06A31u, 0x998BBF67u}},
    {AnimFourCC("mout"), {0x89E06A31u, 0x5D8D0055u, 0x892788C6u, 0xDD0DCEF4u}},
    {AnimFourCC("eye\0"), {0x89E06A31u, 0x9891EEC7u, 0x30EE8F49u}},
    {AnimFourCC("wing"), {0xAC04E296u, 0x47F0B3DCu}},
    {AnimFourCC("slsh"), {0x998BBF67u}},
    {AnimFourCC("ear\0"), {0x39E912E1u}},
    {AnimFourCC("foot"), {0x47F0B3DCu}},
    {AnimFourCC("root"), {kScale, 0x98C942B6u, 0x98C942B5u, 0x98C942B4u, 0x98C942B3u, 0x98C942B2u}},
    {AnimFourCC("liqd"), {0x998BBF67u}},
    {AnimFourCC("slid"), {0x998BBF67u}},
    {AnimFourCC("shot"), {0x998BBF67u}},
    {AnimFourCC("mtcl"), {0x89E06A31u, 0x114BB90Cu, kStun, kImpact}},
    {AnimFourCC("mvcl"), {kIdle, 0xB37B55B2u, kStun, kImpact, 0x2F056C5Du}},
    {AnimFourCC("eycl"), {0x89E06A31u, kStun, kImpact, 0x9891EEC7u, 0x30EE8F49u}},
    {AnimFourCC("wpcl"), {kIdle, kStun, kImpact, 0x0AC4AEEDu}},
    {AnimFourCC("wpch"), {kStun, kImpact, 0xFD29BD8Eu, 0x2D7AE6C2u, 0x0EFD249Cu}},
    {AnimFourCC("wpps"), {kStun, kImpact, 0xFD29BD8Eu, 0x2D7AE6C2u, 0x0EFD249Cu}},
    {AnimFourCC("wpel"), {kStun, kImpact, 0xFD29BD8Eu, 0x2D7AE6C2u, 0x0EFD249Cu}},
};

// Returns a view into the static table, so nothing is copied and the span stays valid. The first
// row with the code wins; an unknown code gives an empty span, which makes steps 6 and 23 switch
// off the channel's parameter components.
template <size_t N> std::span<const uint32_t> FindCapabilityParams(const CapabilityParams (&table)[N], uint32_t code)
{
    for (const CapabilityParams& row : table)
    {
        if (row.code != code)
            continue;
        size_t count = 0;
        // The bound of 6 comes first: the root row in kCapabilityParams uses all six ids and has
        // no zero to stop at.
        while (count < 6 && row.ids[count] != 0)
            ++count;
        return {row.ids, count};
    }
    return {};
}

// Keeps bits 0, 1 and 20. Callers compare the result with exactly 0 or 1, so 0x801 counts as scope
// 1, while 0x100001 matches neither.
uint32_t Scope(const BlockSelector& selector)
{
    return selector.selectorFlags & 0x100003u;
}

// Accepts both ways of naming the root: scope 1, or scope 0 with the root capability. Step 14
// rewrites the second into the first, but a block that starts at version 15 or later has not been
// through that step.
bool TargetsRoot(const BlockSelector& selector)
{
    return Scope(selector) == 1 || (Scope(selector) == 0 && selector.capabilityId == kCapabilityRoot);
}

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
uint32_t AlignUp4(uint32_t value)
{
    return (value + 3u) & ~3u;
}

// The block seen through its offsets; the layout check made every one of them safe.
class BlockView
{
public:
    // Borrows the block. The accessors return references and pointers into it, so writing through
    // them edits the block itself.
    explicit BlockView(uint8_t* block) : mBlock(block) {}

    AnimHeader& Header() const { return *reinterpret_cast<AnimHeader*>(mBlock); }
    uint32_t& Word(uint32_t offset) const { return *reinterpret_cast<uint32_t*>(mBlock + offset); }
    AnimChannel& Channel(uint32_t i) const
    {
        // Two hops: channelTable is an array of 4-byte offsets, and entry i gives the place of the
        // channel record from the start of the block.
        return *reinterpret_cast<AnimChannel*>(mBlock + Word(Header().channelTable + 4 * i));
    }
    AnimComponent* Components(const AnimChannel& channel) const
    {
        return reinterpret_cast<AnimComponent*>(mBlock + channel.components);
    }
    // Finds one component's value in one key. T must fit the component's type, so callers test
    // Type() first.
    template <class T> T& Value(const AnimChannel& channel, const AnimComponent& component, uint32_t key) const
    {
        // With keys at 0x200, a stride of 48 and a valueOffset of 16, key 2 is read at 0x200 + 96
        // + 16 = 0x270. The product is taken in 64 bits so that a large stride times key does not
        // wrap.
        return *reinterpret_cast<T*>(mBlock + channel.keys + uint64_t(component.stride) * key + component.valueOffset);
    }
    uint8_t* Bytes(uint32_t offset) const { return mBlock + offset; }

    // Calls f(channel, component) for every component of every channel.
    template <class F> void ForEachComponent(F f) const
    {
        for (uint32_t c = 0; c < Header().channelCount; ++c)
        {
            AnimChannel& channel = Channel(c);
            AnimComponent* components = Components(channel);
            for (uint32_t i = 0; i < channel.componentCount; ++i)
                f(channel, components[i]);
        }
    }
    // Expects an INFO component, since it reads the values as AnimInfoValue. A channel without
    // keys has no events.
    bool InfoHasEvents(const AnimChannel& channel, const AnimComponent& component) const
    {
        for (uint32_t k = 0; k < channel.keyCount; ++k)
            if (Value<AnimInfoValue>(channel, component, k).eventCount != 0)
                return true;
        return false;
    }

private:
    uint8_t* mBlock;
};

// Moves the relocation entries of event strings from oldField to newField, events in order.
void MoveStringEntries(const BlockView& view, uint32_t oldEvents, uint32_t oldSize, uint32_t oldField,
                       uint32_t newField)
{
    const AnimHeader& header = view.Header();
    // The bounds are copied before the loop, so a write through the table cannot change how far
    // this walk goes.
    const uint32_t eventCount = header.eventCount;
    const uint32_t events = header.events;
    const uint32_t table = header.relocTableOffset;
    const uint32_t count = header.relocCount;
    uint32_t entry = 0;
    for (uint32_t e = 0; e < eventCount; ++e)
    {
        const uint32_t newSlot = events + sizeof(AnimEvent) * e + newField;
        // Tests the new slot, so the events must already be converted and header.events must
        // already point at them. An event with a zero string word is passed over without moving
        // the cursor.
        if (view.Word(newSlot) == 0)
            continue;
        const uint32_t oldSlot = oldEvents + oldSize * e + oldField;
        // The cursor only moves forward, giving one pass over the table for all events. This works
        // because the string entries are expected in event order; an entry that came earlier than
        // its predecessor would not be found.
        for (; entry < count; ++entry)
        {
            uint32_t& value = view.Word(table + 4 * entry);
            if (value == oldSlot)
            {
                value = newSlot;
                ++entry;
                break;
            }
        }
    }
}

// Expands the eight words of an old event into a zeroed AnimEvent. Word 3 lands in word 10, which
// is why step 9 moves string entries from byte 12 to byte 40. Bits 0 and 9 of the first old word
// choose the main case: 0x200 gives n[0] = 0x22 and n[1] = 2, while 0x201 gives n[0] = 0x23, n[1]
// = 0x12 and n[2] = 0x4015.
void ConvertVersion9Event(const uint32_t* o, uint32_t* n)
{
    const uint32_t o0 = o[0];
    std::memset(n, 0, sizeof(AnimEvent));
    n[7] = o[1];
    n[9] = o[2];
    n[10] = o[3];
    n[0] |= ((o0 >> 5) & 1u) << 6 | ((o0 >> 10) & 1u) << 7;
    const bool bit0 = (o0 & 1u) != 0;
    const bool bit9 = (o0 & 0x200u) != 0;
    if (bit0 && bit9)
    {
        if (o0 & 0x800u)
        {
            n[11] = o[4];
            n[0] |= 1u << 9;
        }
    }
    else
    {
        n[11] = o[5];
        n[0] |= ((o0 >> 13) & 3u) << 8;
    }
    // Bits 6 and 7 form a two-bit value: 0 sets bit 5, 2 sets bit 4, and 1 or 3 set neither. An
    // old word with both bits clear therefore still gets 0x20.
    const uint32_t kind = (o0 >> 6) & 3u;
    if (kind == 0)
        n[0] |= 1u << 5;
    else if (kind == 2)
        n[0] |= 1u << 4;
    if (o0 & 0x100u)
        n[0] |= 1u << 3;
    if (o0 & 0x10000u)
        n[0] |= 1u << 10;
    if (!bit0 && !bit9)
        n[1] |= 2u;
    else if (bit9 && !bit0)
    {
        n[0] |= 2u;
        n[1] |= 2u;
    }
    else if (bit0 && bit9)
    {
        n[0] |= 3u;
        n[1] |= 0x12u;
        n[2] |= 0x4015u;
    }
    else
    {
        n[0] |= 1u;
        const uint32_t mode = (o0 >> 1) & 3u;
        if (mode == 0)
        {
            n[1] |= 0x9u;
            if (o0 & 0x1000u)
                n[1] |= 0x180u;
            // Mode 0 ends here, so old bits 3, 4 and 15 have no effect on it.
            return;
        }
        n[1] |= mode == 1 ? 0x2u : mode == 2 ? 0x15u : 0x2002u;
        // Bits 3 and 15 count only when exactly one of them is set; with both or neither, bits 9
        // and 10 of n[1] stay clear. For 0x8003 the mode is 1, so n[1] becomes 2 | 0x400 = 0x402.
        if ((o0 & 0x8008u) == 0x8u)
            n[1] |= 1u << 9;
        else if ((o0 & 0x8008u) == 0x8000u)
            n[1] |= 1u << 10;
        if (o0 & 0x1000u)
            n[1] |= 0x180u;
        if (o0 & 0x10u)
            n[0] |= 1u << 11;
    }
}

void ConvertVersion11Event(uint32_t* n)
{
    // The words are rearranged in place, so the old ones are copied first; otherwise n[1] to n[10]
    // would overwrite sources that are still to be read.
    uint32_t o[24];
    std::memcpy(o, n, sizeof(o));
    // Bits 11, 12 and 14 are rebuilt from old bits 11 and 12: 0x800 becomes 0x5800, 0x1000 stays
    // 0x1000, and bit 14 alone is dropped.
    n[0] = o[0] & ~((1u << 11) | (1u << 12) | (1u << 14));
    if (o[0] & (1u << 11))
        n[0] |= (1u << 11) | (1u << 14);
    if (o[0] & ((1u << 11) | (1u << 12)))
        n[0] |= 1u << 12;
    // Old words 1, 3 and 4 are repeated as three equal triples in words 1 to 9, and old word 2
    // moves behind them to word 10.
    n[1] = n[4] = n[7] = o[1] & ~0x10000u;
    n[2] = n[5] = n[8] = o[3];
    n[3] = n[6] = n[9] = o[4];
    n[10] = o[2] & ~0x10000u;
    for (int i = 0; i < 5; ++i)
        n[11 + i] = o[5 + i];
    // The string word goes from word 10 to word 16, matching the move from byte 40 to byte 64 in
    // step 11.
    n[16] = o[10];
    n[17] = o[11];
    // n[18] (the value) stays; the last five words become zero.
    std::memset(n + 19, 0, 5 * sizeof(uint32_t));
}

// Performs the step for the current version and writes the new version last. Some cases cover
// several versions and jump ahead, such as 15 to 18 going to 19. dataEnd changes only in steps 9
// and 13. False means a version without a case, too little room or a bad relocation entry.
bool Step(const BlockView& view, uint32_t& dataEnd, uint32_t capacity)
{
    AnimHeader& header = view.Header();
    switch (header.version)
    {
    case 6:
        for (uint32_t c = 0; c < header.channelCount; ++c)
        {
            AnimChannel& channel = view.Channel(c);
            const std::span<const uint32_t> ids = GetLegacyCapabilityParams(channel.primaryTarget);
            AnimComponent* components = view.Components(channel);
            uint32_t index = 0;
            for (uint32_t i = 0; i < channel.componentCount; ++i)
            {
                if (components[i].Type() != kComponentParam)
                    continue;
                // index counts parameter components only. A target with two ids leaves its first
                // two active and switches off a third; the legacy root row holds just kScale, so
                // root channels end with none active.
                if (index < ids.size() && ids[index] != kScale)
                    components[i].flags |= kComponentActive;
                else
                    components[i].flags &= ~kComponentActive;
                ++index;
            }
        }
        header.version = 7;
        return true;
    case 7:
        view.ForEachComponent([&](AnimChannel& channel, AnimComponent& component) {
            for (uint32_t k = 0; k < channel.keyCount; ++k)
            {
                if (component.Type() == kComponentPos)
                    view.Value<AnimPosValue>(channel, component, k).weight = 1.0f;
                else if (component.Type() == kComponentRot)
                    view.Value<AnimRotValue>(channel, component, k).weight = 1.0f;
            }
        });
        header.version = 8;
        return true;
    case 8:
        header.refCount = 0;
        header.version = 9;
        return true;
    case 9:
    {
        const uint32_t start = AlignUp4(dataEnd);
        // Computed in 64 bits, so a large event count cannot wrap and pass the capacity test.
        // Nothing has been written yet when this fails.
        const uint64_t end = uint64_t(start) + uint64_t(header.eventCount) * sizeof(AnimEvent);
        if (end > capacity)
            return false;
        const uint32_t oldEvents = header.events;
        for (uint32_t e = 0; e < header.eventCount; ++e)
        {
            uint32_t old[8];
            std::memcpy(old, view.Bytes(oldEvents + kAnimOldEventSize * e), sizeof(old));
            ConvertVersion9Event(old, reinterpret_cast<uint32_t*>(view.Bytes(start + sizeof(AnimEvent) * e)));
        }
        // The larger events go behind the data, and the old array keeps its place, so no other
        // offset changes. header.events has to be set before MoveStringEntries, which reads the
        // new slots through it.
        header.events = start;
        dataEnd = uint32_t(end);
        MoveStringEntries(view, oldEvents, kAnimOldEventSize, 12, 40);
        header.version = 10;
        return true;
    }
    case 10:
    {
        header.flags &= ~kAnimFlagEvaluationMode;
        // The low two bits are a mode, and only the value 1 turns into looping. It must be read
        // before the next statement clears it.
        if ((header.flags & 3u) == 1u)
            header.flags |= kAnimFlagLooping;
        header.flags &= ~3u;
        for (uint32_t c = 0; c < header.channelCount; ++c)
        {
            AnimChannel& channel = view.Channel(c);
            channel.flags &= uint16_t(~2u);
            channel.animation = 0;
            if (!(channel.flags & kChannelMustBind))
                continue;
            // The channel-wide flag becomes bit 1 of keyFlags on each key of the channel's INFO
            // components. Step 24 takes that bit away again from root channels.
            channel.flags &= uint16_t(~kChannelMustBind);
            AnimComponent* components = view.Components(channel);
            for (uint32_t i = 0; i < channel.componentCount; ++i)
                if (components[i].Type() == kComponentInfo)
                    for (uint32_t k = 0; k < channel.keyCount; ++k)
                        view.Value<AnimInfoValue>(channel, components[i], k).keyFlags |= 2u;
        }
        header.version = 11;
        return true;
    }
    case 11:
        for (uint32_t e = 0; e < header.eventCount; ++e)
            ConvertVersion11Event(reinterpret_cast<uint32_t*>(view.Bytes(header.events + sizeof(AnimEvent) * e)));
        // Runs after the conversion, because it looks for the string at byte 64, where
        // ConvertVersion11Event has just put it.
        MoveStringEntries(view, header.events, sizeof(AnimEvent), 40, 64);
        header.version = 12;
        return true;
    case 12:
    {
        // Hands out group numbers in channel order. With a position channel, an events-only
        // channel and another position channel on one target, the groups are 0, 0 and 1.
        uint8_t counter = 0;
        for (uint32_t c = 0; c < header.channelCount; ++c)
        {
            AnimChannel& channel = view.Channel(c);
            AnimComponent* components = view.Components(channel);
            bool eventsOnly = false;
            for (uint32_t i = 0; i < channel.componentCount; ++i)
            {
                if (components[i].Type() != kComponentInfo)
                {
                    if (components[i].flags & kComponentActive)
                    {
                        // One active component besides INFO is enough to decide, even if an INFO
                        // with events was seen before it.
                        eventsOnly = false;
                        break;
                    }
                }
                else if (view.InfoHasEvents(channel, components[i]))
                    eventsOnly = true;
            }
            if (!(channel.flags & kChannelHasEvents) && !eventsOnly)
            {
                channel.group = counter++;
                continue;
            }
            channel.flags &= uint16_t(~kChannelHasEvents);
            bool found = false;
            // Joins the earliest channel with the same primary selector flags and capability. Only
            // earlier channels are searched, since later ones have no group yet.
            for (uint32_t earlier = 0; earlier < c && !found; ++earlier)
            {
                const AnimChannel& other = view.Channel(earlier);
                if (other.primaryTarget.selectorFlags == channel.primaryTarget.selectorFlags &&
                    other.primaryTarget.capabilityId == channel.primaryTarget.capabilityId)
                {
                    channel.group = other.group;
                    found = true;
                }
            }
            if (!found)
                channel.group = counter++;
        }
        header.version = 13;
        return true;
    }
    case 13:
    {
        constexpr uint32_t kGrowth = kAnimHeaderSize - kAnimOldHeaderSize;
        const uint32_t newEnd = AlignUp4(dataEnd) + kGrowth;
        if (newEnd > capacity || dataEnd < kAnimOldHeaderSize)
            return false;
        // The ranges overlap, so this has to be memmove. It also has to come before the memset,
        // which clears the first bytes of the moved data's old place.
        std::memmove(view.Bytes(kAnimHeaderSize), view.Bytes(kAnimOldHeaderSize), dataEnd - kAnimOldHeaderSize);
        std::memset(view.Bytes(kAnimOldHeaderSize), 0, kGrowth);
        // Adjusted by hand because the table must be found before its entries can be followed. The
        // relocation table must not list this word itself, or the loop would shift it twice.
        header.relocTableOffset += kGrowth;
        // The table's place and length are taken once: a listed slot may be a header word.
        const uint32_t table = header.relocTableOffset;
        const uint32_t count = header.relocCount;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t& entry = view.Word(table + 4 * i);
            // Both the entry, which says where a slot is, and the slot's own offset move by
            // kGrowth when they lie behind the old header. Header positions and zero offsets are
            // below that limit and stay. Offsets that the table does not list are not adjusted.
            if (entry >= kAnimOldHeaderSize)
                entry += kGrowth;
            // Tested after the shift and before the slot is touched. The 64-bit sum keeps an entry
            // near the top of the 32-bit range from wrapping past the limit.
            if (entry % 4 != 0 || uint64_t(entry) + 4 > newEnd)
                return false;
            uint32_t& slot = view.Word(entry);
            if (slot >= kAnimOldHeaderSize)
                slot += kGrowth;
        }
        dataEnd = newEnd;
        header.version = 14;
        return true;
    }
    case 14:
        for (uint32_t c = 0; c < header.channelCount; ++c)
        {
            AnimChannel& channel = view.Channel(c);
            for (BlockSelector* selector : {&channel.primaryTarget, &channel.secondaryTarget})
            {
                if (Scope(*selector) == 0 && selector->capabilityId == kCapabilityRoot)
                {
                    // Turns a root named by capability into scope 1 with a zero id, the form that
                    // Scope reports as 1.
                    selector->selectorFlags = (selector->selectorFlags | 1u) & ~((1u << 1) | (1u << 20));
                    selector->capabilityId = 0;
                }
            }
            // The flag is derived afresh: it ends up set only if the channel's first INFO
            // component has a key with events. Step 12 may have cleared it before.
            channel.flags &= uint16_t(~kChannelHasEvents);
            AnimComponent* components = view.Components(channel);
            for (uint32_t i = 0; i < channel.componentCount; ++i)
            {
                if (components[i].Type() != kComponentInfo)
                    continue;
                if (view.InfoHasEvents(channel, components[i]))
                    channel.flags |= kChannelHasEvents;
                break;
            }
        }
        header.version = 15;
        return true;
    case 15:
    case 16:
    case 17:
    case 18:
        view.ForEachComponent([&](AnimChannel& channel, AnimComponent& component) {
            if (component.Type() != kComponentRot)
                return;
            for (uint32_t k = 0; k < channel.keyCount; ++k)
            {
                float* q = view.Value<AnimRotValue>(channel, component, k).quat;
                // Compares the squared length, so quaternions shorter than 0.001 become the
                // identity; they have no dependable direction to normalise. A lone component of
                // 0.0005 gives 2.5e-7 and is replaced.
                if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] < 1.0e-6f)
                {
                    q[0] = q[1] = q[2] = 0.0f;
                    q[3] = 1.0f;
                }
            }
        });
        header.version = 19;
        return true;
    case 19:
        for (uint32_t c = 0; c < header.channelCount; ++c)
        {
            AnimChannel& channel = view.Channel(c);
            channel.primaryTarget.selectorFlags &= ~((1u << 8) | (1u << 9) | (1u << 16));
            channel.secondaryTarget.selectorFlags &= ~((1u << 8) | (1u << 9) | (1u << 16));
            // Bits 1 and 2 of secondaryMode, which count only when bit 0 is set. Afterwards a
            // rotation component has at most one of flag bits 5 and 6: mode 3 gives follow 1 and
            // clears bit 5, and mode 5 gives follow 2 and clears both.
            const uint32_t follow = (channel.secondaryMode >> 1) & 3u;
            AnimComponent* components = view.Components(channel);
            for (uint32_t i = 0; i < channel.componentCount; ++i)
            {
                if (components[i].Type() != kComponentRot)
                    continue;
                if (!(channel.secondaryMode & 1u) || follow == 0)
                    components[i].flags &= ~(1u << 6);
                else if (follow == 1)
                    components[i].flags &= ~(1u << 5);
                else
                    components[i].flags &= ~((1u << 5) | (1u << 6));
            }
        }
        header.version = 20;
        return true;
    case 20:
    case 21:
    case 22:
        // Nothing in the data changes between these versions, so only the number moves.
        header.version = 23;
        return true;
    case 23:
        for (uint32_t c = 0; c < header.channelCount; ++c)
        {
            AnimChannel& channel = view.Channel(c);
            const std::span<const uint32_t> ids = GetCapabilityParams(channel.primaryTarget);
            AnimComponent* components = view.Components(channel);
            uint32_t index = 0;
            for (uint32_t i = 0; i < channel.componentCount; ++i)
            {
                AnimComponent& component = components[i];
                if (component.Type() == kComponentInfo)
                    component.flags &= ~(1u << 5);
                else if (component.Type() == kComponentPos && (channel.secondaryMode & 1u))
                    component.flags &= ~((1u << 6) | (1u << 7));
                else if (component.Type() == kComponentParam)
                {
                    component.flags &= ~(1u << 6);
                    // Ids are assigned by position, replacing whatever was stored. A wing channel
                    // has two ids, so a third parameter component becomes inactive with id 0.
                    // Unlike step 6, this never switches a component on.
                    if (index < ids.size())
                        component.id = ids[index];
                    else
                    {
                        component.flags &= ~kComponentActive;
                        component.id = 0;
                    }
                    ++index;
                }
            }
        }
        header.version = 24;
        return true;
    case 24:
        for (uint32_t c = 0; c < header.channelCount; ++c)
        {
            AnimChannel& channel = view.Channel(c);
            if (!TargetsRoot(channel.primaryTarget))
                continue;
            AnimComponent* components = view.Components(channel);
            for (uint32_t i = 0; i < channel.componentCount; ++i)
                if (components[i].Type() == kComponentInfo)
                    for (uint32_t k = 0; k < channel.keyCount; ++k)
                        view.Value<AnimInfoValue>(channel, components[i], k).keyFlags &= ~2u;
        }
        header.version = 25;
        return true;
    case 25:
        // Sets the flag for each block that passes here, including those for which step 10 cleared
        // it.
        header.flags |= kAnimFlagEvaluationMode;
        header.version = 26;
        return true;
    case 26:
    {
        auto* events = reinterpret_cast<AnimEvent*>(view.Bytes(header.events));
        for (uint32_t e = 0; e < header.eventCount; ++e)
            events[e].flags &= ~((1u << 1) | (1u << 17));
        header.version = 27;
        return true;
    }
    default:
        // Versions below 6 and versions without a case end the upgrade here.
        return false;
    }
}

} // namespace

// Looks up the target's own capability only when bits 0, 1, 10, 11, 12 and 20 are all clear.
// Otherwise scope 1 means the root row, and the rest get an empty span: 0x401 gives the root row,
// 0x400 gives nothing.
std::span<const uint32_t> GetLegacyCapabilityParams(const BlockSelector& selector)
{
    if ((selector.selectorFlags & 0x101C03u) == 0)
        return FindCapabilityParams(kLegacyCapabilityParams, selector.capabilityId);
    if (Scope(selector) == 1)
        return FindCapabilityParams(kLegacyCapabilityParams, kCapabilityRoot);
    return {};
}

std::span<const uint32_t> GetCapabilityParams(const BlockSelector& selector)
{
    const uint32_t scope = Scope(selector);
    if (scope != 0 && scope != 1)
        return {};
    // Bits 10 to 12 and 23 are compared together. 0x1800 selects the relation's capability, but
    // 0x801800 does not match because bit 23 is set, and falls through to the target's own
    // capability or the root.
    const uint32_t relation = selector.selectorFlags & 0x801C00u;
    if (relation == 0x1800u || relation == 0x1C00u)
        return FindCapabilityParams(kCapabilityParams, selector.relationCapabilityId);
    return FindCapabilityParams(kCapabilityParams, scope == 0 ? selector.capabilityId : kCapabilityRoot);
}

// Spreads the low bits of value over the set bits of mask, lowest first. Mask 0x1A has bits 1, 3
// and 4, so value 5 (binary 101) gives 0x12. A zero mask gives 0.
uint32_t PdepBits(uint32_t mask, uint32_t value)
{
    uint32_t result = 0;
    for (uint32_t bit = 1; mask != 0; bit <<= 1)
    {
        // Isolates the lowest set bit of mask; the last statement of the loop removes it, so there
        // is one pass per set bit.
        const uint32_t lowest = mask & (~mask + 1u);
        if (value & bit)
            result |= lowest;
        mask &= mask - 1u;
    }
    return result;
}

// The block must already have a valid layout for its starting version, because the first step
// follows offsets before the check below runs. dataEnd is a copy, so the caller does not see the
// new end. On false the block may be left partly upgraded. The loop ends because each successful
// step raises the version.
bool UpgradeAnimation(uint8_t* block, uint32_t dataEnd, uint32_t capacity)
{
    BlockView view(block);
    while (view.Header().version != kAnimVersion)
    {
        // A step may write through records that overlap others (keys over the header, the
        // relocation table): what the next step walks is checked again first.
        const uint32_t from = view.Header().version;
        // These are the three steps that follow relocation entries: 9 and 11 through
        // MoveStringEntries, 13 directly.
        if ((from == 9 || from == 11 || from == 13) && !CheckAnimationRelocations(block, dataEnd))
            return false;
        if (!Step(view, dataEnd, capacity))
            return false;
        // Uses the version the step has just written, since record sizes and the header's length
        // depend on how far the block has come.
        if (!CheckAnimationLayout(block, capacity, view.Header().version))
            return false;
    }
    return true;
}
