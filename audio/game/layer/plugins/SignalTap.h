// "SignalTap" ('Stp0'): captures the mix as 16-bit stereo PCM (little-endian, left then right)
// into buffers that the game queues, at the system rate divided by a whole step. A full buffer
// goes to the completion callback and leaves the queue. While capturing, the tap keeps its
// voice sounding (its tail at the largest float).
//
// Commands: 0 start (SignalTapStart), 1 stop (every queued buffer is handed back, partly
// filled or not), 2 add buffers (SignalTapBuffers).
#pragma once

#include "audio/game/layer/plugins/PluginSupport.h"

#include <vector>

namespace Audio::Plugins
{

using SignalTapCallback = void (*)(void* buffer, void* user);

struct SignalTapStart
{
    uint32_t mBufferBytes = 0; // up to 44,100,000
    SignalTapCallback mCallback = nullptr;
    void* mUser = nullptr;
    uint32_t mTargetRate = 0; // up to 96,000; 0 takes every sample
};

struct SignalTapBuffers
{
    void* const* mBuffers = nullptr;
    uint32_t mCount = 0; // up to 500
};

class SignalTap final : public PluginInstance
{
public:
    static constexpr uint32_t kStart = 0;
    static constexpr uint32_t kStop = 1;
    static constexpr uint32_t kAddBuffers = 2;
    static constexpr uint32_t kMaxBufferBytes = 44100000;
    static constexpr uint32_t kMaxTargetRate = 96000;
    static constexpr uint32_t kMaxBuffersPerCommand = 500;
    static const PluginDescriptor kDescriptor;

    bool Initialize();
    void Shutdown() override;
    int32_t Command(uint32_t kind, const void* arguments) override;
    void Process(BlockContext& block);
    // The step between the samples taken: 1 when the target is 0 or not below the rate.
    static uint32_t Step(float systemRate, uint32_t targetRate);

    bool IsActive() const { return mActive; }
    size_t QueuedBuffers() const { return mQueue.size(); }
    uint32_t FillOffset() const { return mFill; }

private:
    void SetTailContribution(float tail);
    void Stop();

    bool mActive = false;
    uint32_t mBufferBytes = 0;
    SignalTapCallback mCallback = nullptr;
    void* mUser = nullptr;
    uint32_t mTargetRate = 0;
    uint32_t mFill = 0;
    float mTail = 0.0f;
    std::vector<void*> mQueue;
};

} // namespace Audio::Plugins
