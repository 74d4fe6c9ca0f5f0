/*
 * Keeps pooled float values whose changes are marked by a moving stamp. SetValue lowers the stamp
 * and raises the changed flag, Acknowledge drops the flag for a holder that names the current
 * stamp, and Update overwrites the stamp with the one of the pass.
 */
#include "audio/game/layer/FloatParameter.h"

#include "audio/game/layer/AudioSystem.h"

#include "Core/AxlKernel/memory/GrowablePool.h"

#include <new>

namespace Audio
{

namespace
{

struct Pool
{
    Zo::StdC::GrowablePool mPool{uint32_t(sizeof(FloatParameter)), uint32_t(alignof(FloatParameter))};
    uint32_t mLive = 0;
};

// Made on first use, lives until the end of the program.
Pool& ParameterPool()
{
    static Pool* pool = new Pool;
    return *pool;
}

} // namespace

FloatParameter* FloatParameter::Create(void* owner)
{
    Pool& pool = ParameterPool();
    void* item = pool.mPool.Allocate();
    if (item == nullptr)
        return nullptr;
    ++pool.mLive;
    return new (item) FloatParameter(owner);
}

void FloatParameter::SetValue(FloatParameter* parameter, float x)
{
    if (parameter == nullptr || x == parameter->mValue)
        return;
    // The stamp is unsigned and wraps: the first change after creation takes it from 0 to
    // 4294967295.
    --parameter->mStamp;
    parameter->mChanged = true;
    parameter->mValue = x;
}

int32_t FloatParameter::AddRef() { return ++mRefCount; }

int32_t FloatParameter::Release()
{
    // Create leaves the count at 0, so a release without any AddRef also ends here and frees the
    // item.
    if (mRefCount >= 2)
        return --mRefCount;
    this->~FloatParameter();
    Pool& pool = ParameterPool();
    pool.mPool.Free(this);
    --pool.mLive;
    return 0;
}

bool FloatParameter::Detach()
{
    Track(false);
    return true;
}

uint32_t FloatParameter::Acknowledge(uint32_t stamp)
{
    // After Update(7) and one change the stamp is 6, so Acknowledge(7) leaves the flag set and the
    // newer change is still seen.
    if (stamp == mStamp)
        mChanged = false;
    return mStamp;
}

void FloatParameter::Update(float, uint32_t stamp) { mStamp = stamp; }

void FloatParameter::Track(bool add)
{
    if (AudioSystem* system = AudioSystem::Get())
        system->TrackObject(this, add);
}

uint32_t FloatParameter::LiveCount() { return ParameterPool().mLive; }

} // namespace Audio
