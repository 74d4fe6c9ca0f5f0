/*
 * Keeps the playing sounds in a doubly linked list whose links sit inside the sounds, and decides
 * which of them may be heard. OrderSounds sorts the list by importance and then hands out
 * instances from the head, so the sounds near the tail are the first to go without. The Find
 * methods walk the same links to choose a sound to steal, join or replace, and return it with a
 * reference added. Pausing and muting are passed on to each listed sound they concern, and muting
 * also drives a plug-in on the master submix.
 */
#include "audio/game/layer/SoundList.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/CoreLock.h"
#include "audio/game/layer/PlayRequest.h"
#include "audio/game/layer/Submix.h"

namespace Audio
{

using tz::audio::core::MakeTag;

namespace
{

// Paused somewhere, but neither for polyphony nor for being inaudible.
bool IsHeld(IListedSound* sound)
{
    return sound->IsPaused(IListedSound::kAnyContext, false) &&
           !sound->IsPaused(IListedSound::kPolyphonyContext, false) &&
           !sound->IsPaused(IListedSound::kInaudibleContext, false);
}

// Gives 0 for a sound without a property target.
float AttenuatedGainProperty(IListedSound* sound)
{
    float value = 0.0f;
    if (IPropertyTarget* target = sound->GetPropertyTarget())
        target->QueryFloat(IListedSound::kAttenuatedGain, value);
    return value;
}

} // namespace

// The links are part of the sound, so it can be in one list at a time; the listed flag turns a
// second insertion into a no-op. The list takes no reference of its own.
void SoundList::PushBack(IListedSound* sound)
{
    if (sound == nullptr || sound->mSoundListLink.mListed)
        return;
    SoundListLink& link = sound->mSoundListLink;
    link.mListed = true;
    link.mPrevious = mTail;
    link.mNext = nullptr;
    if (mTail)
        mTail->mSoundListLink.mNext = sound;
    else
        mHead = sound;
    mTail = sound;
    ++mCount;
}

void SoundList::InsertBefore(IListedSound* sound, IListedSound* next)
{
    // Without a listed neighbour to stand before, the sound goes to the end.
    if (next == nullptr || !next->mSoundListLink.mListed)
        return PushBack(sound);
    if (sound == nullptr || sound->mSoundListLink.mListed || sound == next)
        return;
    SoundListLink& link = sound->mSoundListLink;
    link.mListed = true;
    link.mNext = next;
    link.mPrevious = next->mSoundListLink.mPrevious;
    if (link.mPrevious)
        link.mPrevious->mSoundListLink.mNext = sound;
    else
        mHead = sound;
    next->mSoundListLink.mPrevious = sound;
    ++mCount;
}

void SoundList::Remove(IListedSound* sound)
{
    if (sound == nullptr || !sound->mSoundListLink.mListed)
        return;
    SoundListLink& link = sound->mSoundListLink;
    (link.mPrevious ? link.mPrevious->mSoundListLink.mNext : mHead) = link.mNext;
    (link.mNext ? link.mNext->mSoundListLink.mPrevious : mTail) = link.mPrevious;
    // Resetting the link marks the sound as unlisted, so it can be added again and a second Remove
    // does nothing.
    link = SoundListLink{};
    --mCount;
}

// Returns true only when a belongs strictly before b. The tests run from strongest to weakest: not
// held, not unordered, not positional, higher priority, louder if positional, longer playing. Each
// later test is reached only when the earlier ones tie.
bool SoundList::CompareSounds(IListedSound* a, IListedSound* b)
{
    const bool heldA = IsHeld(a), heldB = IsHeld(b);
    if (heldA != heldB)
        return !heldA;
    if (a->IsUnordered() != b->IsUnordered())
        return !a->IsUnordered();
    if (a->IsPositional() != b->IsPositional())
        return !a->IsPositional();
    if (a->GetPriority() != b->GetPriority())
        return a->GetPriority() > b->GetPriority();
    // Both sounds agree on being positional by now, so testing one is enough.
    if (a->IsPositional())
    {
        const float gainA = AttenuatedGainProperty(a), gainB = AttenuatedGainProperty(b);
        if (gainA != gainB)
            return gainA > gainB;
    }
    return a->GetElapsed() > b->GetElapsed();
}

void SoundList::Sort()
{
    // Bottom-up merge sort over the next links; a node of the right run moves ahead only when it
    // compares strictly before, so equal sounds keep their order.
    if (mCount < 2)
        return;
    IListedSound* list = mHead;
    // Five sounds take three passes: width 1 makes 3 merges, width 2 makes 2, and width 4 makes 1,
    // which ends the sort.
    for (uint32_t width = 1;; width *= 2)
    {
        IListedSound* p = list;
        IListedSound* head = nullptr;
        IListedSound* tail = nullptr;
        uint32_t merges = 0;
        while (p)
        {
            ++merges;
            IListedSound* q = p;
            uint32_t pSize = 0;
            // Counts the left run, which may be shorter than the width, and leaves q at the start
            // of the right run or at null.
            for (uint32_t i = 0; i < width && q; ++i, q = q->mSoundListLink.mNext)
                ++pSize;
            uint32_t qSize = width;
            while (pSize > 0 || (qSize > 0 && q))
            {
                IListedSound* e;
                if (pSize == 0)
                {
                    e = q;
                    q = q->mSoundListLink.mNext;
                    --qSize;
                }
                else if (qSize == 0 || q == nullptr || !CompareSounds(q, p))
                {
                    e = p;
                    p = p->mSoundListLink.mNext;
                    --pSize;
                }
                else
                {
                    e = q;
                    q = q->mSoundListLink.mNext;
                    --qSize;
                }
                (tail ? tail->mSoundListLink.mNext : head) = e;
                // The merge walks only the next links, so the previous links are rebuilt here as
                // each sound is placed.
                e->mSoundListLink.mPrevious = tail;
                tail = e;
            }
            p = q;
        }
        // The last sound may still point at one that now stands before it; without this cut the
        // list would form a loop.
        tail->mSoundListLink.mNext = nullptr;
        list = head;
        if (merges <= 1)
        {
            mHead = head;
            mTail = tail;
            return;
        }
    }
}

void SoundList::OrderSounds()
{
    // Counts restart from nothing because the loop below claims an instance again for each sound;
    // keeping the old ones would count sounds twice.
    mSystem.ResetInstanceCounts();
    Sort();
    for (IListedSound* sound = mHead; sound;)
    {
        IListedSound* next = sound->mSoundListLink.mNext; // ending a sound may unlist it
        if (mSystem.AcquireInstance(sound, 1))
        {
            if (sound->IsPaused(IListedSound::kPolyphonyContext, false))
                sound->PauseContext(false, IListedSound::kPolyphonyContext, 1.0f, true);
        }
        else if (sound->IsLooped())
        {
            // A loop over the limit is paused rather than ended, so a later pass can resume it
            // when an instance is free; the test keeps it from being paused again on each pass.
            if (!sound->IsPaused(IListedSound::kPolyphonyContext, false))
                sound->PauseContext(true, IListedSound::kPolyphonyContext, 1.0f, true);
        }
        else
            sound->Finish(3, true);
        sound = next;
    }
}

// Looks for the sound whose loss matters least: the lowest priority not above the request's, and
// among equals the longest playing. For a request of priority 5, a sound of priority 4 that has
// played 1 second beats one of priority 5 that has played 3. Loops and paused sounds are passed
// over.
bool SoundList::FindStealCandidate(const PlayRequest& request, IListedSound*& out) const
{
    IListedSound* best = nullptr;
    float bestPriority = request.mPriority;
    float bestElapsed = 0.0f;
    for (IListedSound* sound = mTail; sound; sound = sound->mSoundListLink.mPrevious)
    {
        if (sound->IsLooped() || sound->IsPaused(IListedSound::kAnyContext, false))
            continue;
        const float priority = sound->GetPriority();
        if (priority > request.mPriority)
            continue;
        const bool sameId = sound->GetSoundId() == request.mSoundId;
        if (request.mPolyphonyMode == kBlock && sameId)
            continue;
        // When the requested id has used up its polyphony, only another instance of that id makes
        // room. In kBlock mode those are excluded above, so nothing qualifies. The category and
        // type limits below narrow the choice in the same way.
        if (request.mPlayingInstances >= request.mPolyphony && !sameId)
            continue;
        if (request.mCategoryCount >= request.mCategoryLimit && sound->GetSampleKind() != request.mSampleKind)
            continue;
        // The cast turns a negative limit such as -1 into 4294967295, a count that is practically
        // out of reach.
        if (request.mSoundTypeCount >= uint32_t(request.mSoundTypeLimit) && sound->GetSoundType() != request.mSoundType)
            continue;
        if (priority < bestPriority || (priority <= bestPriority && sound->GetElapsed() >= bestElapsed))
        {
            best = sound;
            bestPriority = priority;
            bestElapsed = sound->GetElapsed();
        }
    }
    if (best == nullptr)
        return false;
    // The caller receives this reference and must release it; when nothing is found, out is left
    // unchanged.
    best->AddRef();
    out = best;
    return true;
}

// Applies an order close to that of CompareSounds to a request that has no sound yet. With
// pausedOnly set, playing sounds never rank below and paused ones are compared on their merits;
// without it, a paused sound ranks below at once. A full tie returns false.
bool SoundList::SoundRanksBelowRequest(IListedSound* sound, bool pausedOnly, const PlayRequest& request)
{
    const bool paused = sound->IsPaused(IListedSound::kAnyContext, false);
    if (paused && !pausedOnly)
        return true;
    if (!paused && pausedOnly)
        return false;
    if (sound->IsUnordered())
        return true;
    // Exactly one of the two is positional here, and that one ranks lower.
    if (sound->IsPositional() != request.mIs3d)
        return sound->IsPositional();
    if (sound->GetPriority() != request.mPriority)
        return sound->GetPriority() < request.mPriority;
    if (!sound->IsPositional() || !request.mIs3d)
        return false;
    return request.mStartVolume > sound->AttenuatedGain();
}

bool SoundList::FindJoinableSound(IListedSound* sound, IListedSound*& out) const
{
    for (IListedSound* other = mHead; other; other = other->mSoundListLink.mNext)
        if (other != sound && sound->CanJoin(other))
        {
            other->AddRef();
            out = other;
            return true;
        }
    return false;
}

bool SoundList::FindOldestInstance(uint32_t soundId, uint32_t exceptHandle, bool skipPaused, IListedSound*& out) const
{
    IListedSound* best = nullptr;
    double oldest = 1e12;
    for (IListedSound* sound = mHead; sound; sound = sound->mSoundListLink.mNext)
    {
        if (sound->GetSoundId() != soundId || sound->GetHandle() == exceptHandle ||
            (skipPaused && sound->IsPaused(IListedSound::kAnyContext, false)))
            continue;
        // The strict test keeps the sound nearest the head when start times are equal.
        if (sound->GetStartTime() < oldest)
        {
            oldest = sound->GetStartTime();
            best = sound;
        }
    }
    if (best == nullptr)
        return false;
    best->AddRef();
    out = best;
    return true;
}

bool SoundList::FindFarthestInstance(uint32_t soundId, uint32_t exceptHandle, bool skipPaused, IListedSound* start,
                                     IListedSound*& out) const
{
    IListedSound* best = nullptr;
    float farthest = 0.0f;
    // A given start limits the search to that sound and those after it.
    for (IListedSound* sound = start ? start : mHead; sound; sound = sound->mSoundListLink.mNext)
    {
        if (sound->GetSoundId() != soundId || sound->GetHandle() == exceptHandle ||
            (skipPaused && sound->IsPaused(IListedSound::kAnyContext, false)))
            continue;
        // Distances must exceed 0 to count, so the result is false when each matching instance is
        // at distance 0.
        if (sound->GetDistance() > farthest)
        {
            farthest = sound->GetDistance();
            best = sound;
        }
    }
    if (best == nullptr)
        return false;
    best->AddRef();
    out = best;
    return true;
}

bool SoundList::SetPaused(uint32_t reason, bool paused)
{
    if (paused == mPaused)
        return false;
    mPaused = paused;
    for (IListedSound* sound = mHead; sound;)
    {
        // The next sound is read first because Finish may take this one off the list.
        IListedSound* next = sound->mSoundListLink.mNext;
        sound->PauseContext(paused, IListedSound::kGameContext, -1.0f, true);
        if (!sound->IsLooped())
            sound->Finish(3, reason != 0);
        sound = next;
    }
    return true;
}

void SoundList::ApplyMute(bool muted, bool immediate)
{
    if (muted == mAppliedMute)
        return;
    for (IListedSound* sound = mHead; sound; sound = sound->mSoundListLink.mNext)
        if (sound->PausesWhenMuted())
            sound->PauseContext(muted, IListedSound::kGameContext, 0.0f, true);
    Submix* master = mSystem.FindSubmix(kMasterSubmix);
    if (master == nullptr)
        return;
    mAppliedMute = muted;
    tz::audio::core::IAudioCore* core = mSystem.GetCore();
    if (core == nullptr)
        return;
    // Taken before the chain is searched and held to the end of the function, so the lookup and
    // the command fall under one lock.
    CoreLock lock(core);
    // The fader is preferred because it can ramp; the output plug-in only gets a bare command, 5
    // to mute and 3 to unmute, with no fade time.
    if (tz::audio::core::PluginRef* fader = master->Chain().FindPluginByTag(MakeTag("GaF0")))
    {
        FadeRecord record;
        record.mTarget = muted ? 0.0f : 1.0f;
        record.mTime = immediate ? 0.0f : mSystem.Settings().mMuteFadeTime;
        // The record therefore has to outlive this call, which a local would not.
        mFade = record; // the plug-in reads the record when the command runs
        core->PluginControl(fader, 0, &mFade);
    }
    else if (tz::audio::core::PluginRef* output = master->Chain().FindPluginByTag(MakeTag("Dac0")))
        core->PluginControl(output, muted ? 5 : 3, nullptr);
}

} // namespace Audio
