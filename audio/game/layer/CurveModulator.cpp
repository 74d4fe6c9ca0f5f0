/*
 * Hands out modulators from a shared pool and keeps each value in step with its input through the
 * curve. Update passes the stamp on and recomputes on a change, and Acknowledge clears the changed
 * flag once the stamps match. Create and Release keep the live count without a lock, so they
 * belong on one thread.
 */
#include "audio/game/layer/CurveModulator.h"

#include "audio/game/layer/AudioSystem.h"

#include "Core/AxlKernel/memory/GrowablePool.h"

#include <new>

namespace Audio
{

namespace
{

struct Pool
{
    Zo::StdC::GrowablePool mPool{uint32_t(sizeof(CurveModulator)), uint32_t(alignof(CurveModulator))};
    uint32_t mLive = 0;
};

// Made on first use, lives until the end of the program.
Pool& ModulatorPool()
{
    static Pool* pool = new Pool;
    return *pool;
}

} // namespace

CurveModulator* CurveModulator::Create(void* owner)
{
    Pool& pool = ModulatorPool();
    void* item = pool.mPool.Allocate();
    if (item == nullptr)
        return nullptr;
    ++pool.mLive;
    return new (item) CurveModulator(owner);
}

CurveModulator::~CurveModulator()
{
    if (mInput)
        mInput->Release();
}

int32_t CurveModulator::Release()
{
    if (mRefCount >= 2)
        return --mRefCount;
    // The memory belongs to the pool, so the destructor is called by hand and the item returned;
    // delete would pass it to the wrong allocator.
    this->~CurveModulator();
    Pool& pool = ModulatorPool();
    pool.mPool.Free(this);
    --pool.mLive;
    return 0;
}

bool CurveModulator::Recompute()
{
    if (mInput)
        mValue = mCurve.Evaluate(mInput->GetValue());
    return true;
}

bool CurveModulator::Detach()
{
    Track(false);
    if (IFloatSource* input = mInput)
    {
        // An input the owner made for this link goes with it; a shared control parameter stays.
        if (input->GetOwner() == mOwner)
            input->Detach();
        // Cleared before the release, so the destructor cannot release the same input again.
        mInput = nullptr;
        input->Release();
    }
    return true;
}

uint32_t CurveModulator::Acknowledge(uint32_t stamp)
{
    if (mInput)
        mInput->Acknowledge(stamp);
    if (stamp == mStamp)
        mChanged = false;
    return mStamp;
}

void CurveModulator::Update(float value, uint32_t stamp)
{
    if (stamp != 0 && stamp == mStamp)
        return;
    mStamp = stamp;
    if (mInput == nullptr)
        return;
    mInput->Update(value, stamp);
    if (mInput->IsChanged(false))
    {
        mValue = mCurve.Evaluate(mInput->GetValue());
        // A change in pass 8 leaves the stamp at 7: Acknowledge(8) keeps the flag, Acknowledge(7)
        // clears it, and another Update with 8 runs again.
        mStamp = stamp - 1;
        mChanged = true;
    }
}

void CurveModulator::Track(bool add)
{
    if (AudioSystem* system = AudioSystem::Get())
        system->TrackObject(this, add);
    mTracked = add;
}

void CurveModulator::SetInput(IFloatSource* source)
{
    if (source != mInput)
    {
        if (source)
            source->AddRef();
        IFloatSource* old = mInput;
        mInput = source;
        if (old)
            old->Release();
    }
    // Moves the stamp off the current pass, so an Update repeated with that pass's stamp still
    // reaches the new input. The value itself stays old until Update or Recompute.
    --mStamp;
    mChanged = true;
}

uint32_t CurveModulator::LiveCount() { return ModulatorPool().mLive; }

} // namespace Audio
