/*
 * Folds the values of a list of float sources into one cached number, so that GetValue is a plain
 * read. Update pulls changes up from the sources and Acknowledge later clears the changed flag,
 * the two being matched through mStamp. Objects are constructed in pool memory by Create and
 * destroyed by the last Release, never by a plain delete. Track signs the combiner on or off with
 * the audio system.
 */
#include "audio/game/layer/ValueCombiner.h"

#include "audio/game/layer/AudioSystem.h"

#include "Core/AxlKernel/memory/GrowablePool.h"

#include <algorithm>
#include <new>

namespace Audio
{

namespace
{

struct Pool
{
    Zo::StdC::GrowablePool mPool{uint32_t(sizeof(ValueCombiner)), uint32_t(alignof(ValueCombiner))};
    uint32_t mLive = 0;
};

// Made on first use, lives until the end of the program.
Pool& CombinerPool()
{
    static Pool* pool = new Pool;
    return *pool;
}

// Serves both as the list's first capacity and as the size of the stack array in Recompute: 10
// sources combine without a heap allocation, 11 use the vector.
constexpr uint32_t kInlineSources = 10;

} // namespace

ValueCombiner::ValueCombiner(void* owner) : mOwner(owner) { mSources.reserve(kInlineSources); }

ValueCombiner::~ValueCombiner() { ReleaseSources(); }

ValueCombiner* ValueCombiner::Create(void* owner)
{
    Pool& pool = CombinerPool();
    void* item = pool.mPool.Allocate();
    if (item == nullptr)
        return nullptr;
    ++pool.mLive;
    // The new object has a count of 0, so the caller takes the first reference itself.
    return new (item) ValueCombiner(owner);
}

float ValueCombiner::Combine(uint32_t mode, const float* values, uint32_t count)
{
    if (count == 0)
        return 0.0f;
    if (count == 1)
        return values[0];
    // With the values 2, 3 and 4, product gives 24, average 3, min 2, max 4, first 2 and last 4.
    float result = values[0];
    switch (mode)
    {
    case kProduct:
        for (uint32_t i = 1; i < count; ++i)
            result *= values[i];
        return result;
    case kAverage:
        for (uint32_t i = 1; i < count; ++i)
            result += values[i];
        return result / float(count);
    case kMin:
        return *std::min_element(values, values + count);
    case kMax:
        return *std::max_element(values, values + count);
    case kFirst:
        return values[0];
    case kLast:
        return values[count - 1];
    default:
        return 0.0f;
    }
}

int32_t ValueCombiner::AddRef() { return ++mRefCount; }

int32_t ValueCombiner::Release()
{
    // A count of 1 and a count of 0 both end the object, so a combiner that was never referenced
    // can be given back with a single Release.
    if (mRefCount >= 2)
        return --mRefCount;
    // The memory belongs to the pool, so the destructor is called by hand before the item is
    // freed, and no member may be touched afterwards.
    this->~ValueCombiner();
    Pool& pool = CombinerPool();
    pool.mPool.Free(this);
    --pool.mLive;
    return 0;
}

void* ValueCombiner::QueryInterface(uint32_t id)
{
    if (id == kObjectInterface || id == kObjectInterface2)
        return this;
    // The cast moves the pointer to the second base class; the plain object address behind a void
    // pointer would be read as the wrong interface.
    if (id == kSourceListInterface)
        return static_cast<IFloatSourceList*>(this);
    return nullptr;
}

bool ValueCombiner::Recompute()
{
    if (mSources.empty())
        return true;
    float values[kInlineSources];
    std::vector<float> more;
    float* at = values;
    if (mSources.size() > kInlineSources)
    {
        more.resize(mSources.size());
        at = more.data();
    }
    for (size_t i = 0; i < mSources.size(); ++i)
        at[i] = mSources[i]->GetValue();
    mValue = Combine(mMode, at, uint32_t(mSources.size()));
    return true;
}

void ValueCombiner::ReleaseSources()
{
    // A source's release may reach back here: empty the list first.
    std::vector<IFloatSource*> sources;
    sources.swap(mSources);
    for (IFloatSource* source : sources)
        source->Release();
}

bool ValueCombiner::Detach()
{
    Track(false);
    // Sources of another owner are not detached, they merely lose this list's reference.
    for (IFloatSource* source : mSources)
        if (source->GetOwner() == mOwner)
            source->Detach();
    ReleaseSources();
    // ReleaseSources swapped the storage away, so the capacity is reserved again.
    mSources.reserve(kInlineSources);
    return true;
}

bool ValueCombiner::IsChanged(bool recursive) const
{
    if (mChanged)
        return true;
    if (recursive)
        for (IFloatSource* source : mSources)
            if (source->IsChanged(true))
                return true;
    return false;
}

uint32_t ValueCombiner::Acknowledge(uint32_t stamp)
{
    for (IFloatSource* source : mSources)
        source->Acknowledge(stamp);
    if (stamp == mStamp)
        mChanged = false;
    return mStamp;
}

void ValueCombiner::Update(float value, uint32_t stamp)
{
    // Stamp 0 is let through each time, as it is also the value mStamp starts with.
    if (stamp != 0 && stamp == mStamp)
        return;
    mStamp = stamp;
    bool changed = false;
    for (IFloatSource* source : mSources)
    {
        source->Update(value, stamp);
        // The update reaches all sources even after a change is known; the short circuit just
        // saves further queries.
        changed = changed || source->IsChanged(false);
    }
    if (!changed)
        return;
    Recompute();
    // Stepping back keeps the flag up for the current pass: after a change under stamp 5, mStamp
    // is 4, so Acknowledge(5) leaves mChanged set. If nothing changes in pass 6, mStamp stays 6
    // and Acknowledge(6) clears it.
    --mStamp;
    mChanged = true;
}

void ValueCombiner::Track(bool add)
{
    mTracked = add;
    if (AudioSystem* system = AudioSystem::Get())
        system->TrackObject(this, add);
}

bool ValueCombiner::AddSource(IFloatSource* source)
{
    if (source == nullptr)
        return false;
    source->AddRef();
    mSources.push_back(source);
    // Makes the current pass's stamp count as unseen again; from 0 the unsigned value wraps round
    // to its maximum.
    --mStamp;
    mChanged = true;
    return true;
}

bool ValueCombiner::RemoveSource(IFloatSource* source)
{
    // Filling the gap with the last source changes the order, which matters to the modes "first"
    // and "last": removing A from A, B, C leaves C, B.
    const auto at = std::find(mSources.begin(), mSources.end(), source);
    if (at == mSources.end())
        return false;
    *at = mSources.back();
    mSources.pop_back();
    source->Release();
    return true;
}

uint32_t ValueCombiner::LiveCount() { return CombinerPool().mLive; }

} // namespace Audio
