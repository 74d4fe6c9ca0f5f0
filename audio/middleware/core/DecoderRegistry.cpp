/*
 * Links codec records through their own mpNext, which Add overwrites, so a record must stay alive
 * while registered and can sit in one registry at a time.
 */
#include "audio/middleware/core/DecoderRegistry.h"

namespace tz::audio::core {

CodecRecord* DecoderRegistry::Add(CodecRecord* record)
{
    if (!record)
        return nullptr;
    if (CodecRecord* existing = Find(record->mTag))
        return existing;
    record->mpNext = mpHead;
    mpHead = record;
    ++mCount;
    return record;
}

CodecRecord* DecoderRegistry::Find(uint32_t tag) const
{
    for (CodecRecord* r = mpHead; r; r = r->mpNext)
        if (r->mTag == tag)
            return r;
    return nullptr;
}

} // namespace tz::audio::core
