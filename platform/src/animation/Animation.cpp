/*
 * Reads and checks animation blocks that come from storage. The accessors turn offsets into
 * pointers and rely on the block's own counts, so Validate has to pass before a caller uses them.
 * Validate calls GetChannelRecord and ChannelEnd itself, but not until it has bounded the record
 * array. Fixup and FixupData return 1 to accept an object on load, while Unfix and Refix change
 * nothing.
 */
#include "platform/src/animation/Animation.h"

#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/ValueCodec.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"

#include <cstring>

namespace tz::anim {

const uint32_t* Animation::ChannelIds(uint32_t* count) const
{
    const uint32_t* list = channels.Get(this);
    if (!list) {
        *count = 0;
        return nullptr;
    }
    *count = list[1];
    return list + 2;
}

const uint32_t* Animation::GetChannelRecord(uint32_t i) const
{
    const uint32_t* r = records.Get(this);
    if (!r || i >= channelCount)
        return nullptr;
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(r) + size_t(i) * channelStride);
}

uint64_t Animation::ChannelEnd(uint32_t i) const
{
    const uint32_t* r = GetChannelRecord(i);
    if (!r)
        return size;
    // Equal starts are skipped, so channels that share their keys get the same end: with starts
    // 48, 48 and 96 in a block of 200 bytes, channels 0 and 1 end at 96 and channel 2 at 200.
    for (uint32_t j = i + 1; j < channelCount; ++j)
        if (const uint32_t start = GetChannelRecord(j)[0]; start > r[0])
            return start < size ? start : size;
    return size;
}

const ValueCodec* Animation::Codec() const { return FindValueCodec(codec); }
KeyframeScheme* Animation::Scheme() const { return FindKeyframeScheme(scheme); }

bool Animation::Validate(const void* block, size_t bytes)
{
    if (!block || reinterpret_cast<uintptr_t>(block) % 4 != 0 || bytes < sizeof(Animation))
        return false;
    const auto* a = static_cast<const Animation*>(block);
    if (a->size < sizeof(Animation) || a->size > bytes || !a->Codec() || !a->Scheme())
        return false;
    const uint64_t size = a->size;
    if (!a->channels.IsNull()) {
        const uint64_t at = a->channels.Offset();
        if (at % 4 || at + 8 > size)
            return false;
        const uint32_t* list = a->channels.Get(a);
        // The sum is done in 64 bits, so a huge stored count fails here and cannot wrap round to a
        // small size.
        if (at + 8 + 4ull * list[1] > size)
            return false;
    }
    for (const auto* slot : {&a->data, &a->extra})
        if (!slot->IsNull() && slot->Offset() >= size)
            return false;
    if (a->channelCount) {
        // A record is read at least up to its third word, the layout code, hence 12 bytes.
        const uint32_t minStride = a->scheme == kRotationTranslationScheme ? 36 : 12;
        const uint64_t at = a->records.Offset();
        if (a->records.IsNull() || at % 4 || a->channelStride < minStride || a->channelStride % 4 ||
            at + uint64_t(a->channelStride) * a->channelCount > size)
            return false;
        const uint32_t header = (a->flags & kAnimationVariableKeys) ? 12 : 4;
        uint32_t previous = sizeof(Animation);
        for (uint32_t i = 0; i < a->channelCount; ++i) {
            const uint32_t* r = a->GetChannelRecord(i);
            // Equal starts pass, falling ones do not. ChannelEnd may read later starts that are
            // still unchecked, but it caps its result at size.
            if (r[0] < previous || r[0] >= size || r[1] < header || uint64_t(r[0]) + r[1] > a->ChannelEnd(i))
                return false;
            previous = r[0];
        }
    }
    return true;
}

tz::core::ArenaContext* Animation::Unfix(void*, tz::core::ArenaContext* context) { return context; }
void Animation::Refix(void*, uint32_t, tz::core::ArenaContext*) {}

int Animation::Fixup(void* object, tz::core::ArenaContext* context)
{
    return context && Validate(object, context->currentSize) ? 1 : 0;
}

int Animation::FixupData(void* object, tz::core::ArenaContext* context)
{
    // Words 0 to 2 are offsets from the record: each must stay inside it.
    if (!context || context->currentSize < 12)
        return 0;
    uint32_t words[3];
    std::memcpy(words, object, sizeof words);
    for (uint32_t w : words)
        if (w >= context->currentSize)
            return 0;
    return 1;
}

int FixupLinkedList(const void* holder, size_t bytes, uint32_t listOffset, tz::core::ArenaContext* context,
                    void** object)
{
    *object = nullptr;
    if (listOffset == 0 || uint64_t(listOffset) + 8 > bytes || listOffset % 4)
        return 0;
    const auto* list = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(holder) + listOffset);
    if (uint64_t(listOffset) + 8 + 4ull * list[1] > bytes)
        return 0;
    // Without an arena the list can still pass, and *object stays null.
    if (context && context->arena)
        *object = context->arena->Resolve(list[0]);
    return 1;
}

} // namespace tz::anim
