#pragma once
// Recording fakes of the framework's host objects for tests and benchmarks: a core allocator
// that logs its calls, a counted renderable and a render state that logs what it is asked.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "ui/controls/framework/IRenderState.h"

namespace Zo::AxlWin::Testing {

// Serves from the system heap and records each call; FailNext makes the next Alloc fail.
class cRecordingAllocator final : public ICoreAllocator
{
public:
    struct Call
    {
        size_t mSize = 0;
        std::string mName;
        size_t mAlignment = 0;
        size_t mAlignmentOffset = 0;
        void* mpBlock = nullptr;
    };

    ~cRecordingAllocator() override;

    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset = 0) override;
    void* Alloc(size_t size, const char* name, int flags) override;
    void Free(void* block, size_t size = 0) override;

    void FailNext() { mbFailNext = true; }

    std::vector<Call> mAllocations;
    std::vector<void*> mFrees;
    int mLive = 0;

private:
    bool mbFailNext = false;
};

// A counted renderable; mCount is its reference count, mDestroyed whether it reached zero.
class cFakeRenderable final : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        if (--mCount == 0)
            mbDestroyed = true;
        return mCount;
    }
    ~cFakeRenderable() override = default;

    int32_t mCount = 1;
    bool mbDestroyed = false;
};

// Logs "begin", "draw" and "end"; answers the half-pixel question with mbHalfPixel.
class cRecordingRenderState final : public IRenderState
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t) override { return nullptr; }
    void BeginRender() override { mLog.push_back("begin"); }
    void DrawRenderable(void*, Zo::COM::IRefCount* renderable) override
    {
        mLog.push_back("draw");
        mDrawn.push_back(renderable);
    }
    void EndRender() override { mLog.push_back("end"); }
    bool UsesHalfPixelOffset() override
    {
        mLog.push_back("half-pixel?");
        return mbHalfPixel;
    }
    ~cRecordingRenderState() override = default;

    int32_t mCount = 1;
    bool mbHalfPixel = false;
    std::vector<std::string> mLog;
    std::vector<Zo::COM::IRefCount*> mDrawn;
};

} // namespace Zo::AxlWin::Testing
