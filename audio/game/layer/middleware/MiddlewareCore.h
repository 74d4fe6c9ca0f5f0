// Audio::MiddlewareCore: the audio layer's core interface over the real audio middleware.
//
// It owns the middleware System (made from the layer's core allocator with the command buffer
// size the start-up asks for) and translates each operation of the interface:
// - plug-in types: the middleware's own types are shown to the layer as descriptors with their
//   tag and attribute count; a type the layer registers becomes a middleware type whose
//   instances build the layer's instance behind a small middleware plug-in, run its process
//   function over the renderer's buffers and keep its parameters as their attributes;
// - parameters are attribute stores queued on the command buffer; controls are the plug-in's
//   events, with the records the layer sends rewritten into the middleware's own ("Dac0" mode
//   and rate, a send's target bus, the sample player's play, stop and end query, the fader's
//   fade, the AIFF writer's file name);
// - voice graphs are middleware voices, stream pools middleware pools, block callbacks and
//   queued functions run on the mixing thread before each block; the frame counter counts the
//   blocks the mixing thread has passed.
// With the mixing thread off (tests, tools) nothing mixes until MixBlock renders one block.
#pragma once

#include "audio/game/layer/CoreAllocator.h"
#include "audio/middleware/core/TimerClient.h"
#include "audio/middleware/interface/AudioCoreInterface.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tz::audio::core
{
class System;
class PlugIn;
struct PlugInDescriptor;
}

namespace Audio
{

class AudioSystem;

class MiddlewareCore final : public tz::audio::core::IAudioCore
{
public:
    // The core over a new middleware System; null when the System cannot be made (one runs
    // already, or its memory cannot be had). Without the mixing thread nothing mixes until
    // MixBlock.
    static MiddlewareCore* Create(uint32_t commandBytes, bool mixingThread = true);
    // Releases the System (running what is still queued) and everything kept for it.
    ~MiddlewareCore() override;
    MiddlewareCore(const MiddlewareCore&) = delete;
    MiddlewareCore& operator=(const MiddlewareCore&) = delete;

    tz::audio::core::System* GetSystem() const { return mSystem; }
    // One block through the output stage's offline frame (the mixing thread off): the queued
    // commands, the voices, then the clocks. False without an output stage.
    bool MixBlock();
    // The output stage ("Dac0") of the master submix, or null (for tools and tests).
    tz::audio::core::PlugIn* Output() const { return mOutput; }
    // The middleware plug-in behind a plug-in of the layer (for tools and tests).
    static tz::audio::core::PlugIn* Unwrap(tz::audio::core::PluginRef* plugin)
    {
        return reinterpret_cast<tz::audio::core::PlugIn*>(plugin);
    }

    // ---- the interface
    void LockCore() override;
    void UnlockCore() override;
    double MixTime() const override;
    float SampleRate() const override;
    uint64_t FrameCounter() const override { return mFrames.load(std::memory_order_acquire); }
    uint64_t ExecutedCommands() const override;
    uint64_t IssuedCommands() const override;
    bool IsCoreFrameDone(uint64_t tick) const override { return tick < FrameCounter(); }
    const tz::audio::core::PluginDescriptor* RegisterPluginType(const tz::audio::core::PluginDescriptor& descriptor) override;
    const tz::audio::core::PluginDescriptor* FindPluginType(uint32_t tag) const override;
    void RegisterBuiltInTypes() override;
    void CompleteRegistration() override;
    tz::audio::core::VoiceGraphRef* CreateVoiceGraph(uint8_t userValue, uint32_t count,
                                                     const tz::audio::core::VoiceGraphEntry* entries,
                                                     tz::audio::core::PluginRef** outPlugins) override;
    void DestroyVoiceGraph(tz::audio::core::VoiceGraphRef* voice) override;
    double GetVoiceTailSeconds(tz::audio::core::VoiceGraphRef* voice) const override;
    int32_t GetVoiceState(tz::audio::core::VoiceGraphRef* voice) const override;
    void SetPluginParameter(tz::audio::core::PluginRef* plugin, uint32_t index, float value) override;
    bool GetPluginParameter(tz::audio::core::PluginRef* plugin, uint32_t index, float& out) const override;
    int32_t PluginControl(tz::audio::core::PluginRef* plugin, uint32_t command, const void* record) override;
    tz::audio::core::StreamPoolRef* CreateStreamPool(uint32_t nameId, uint32_t streams, uint32_t bufferSize,
                                                     uint32_t requests) override;
    void ReleaseStreamPool(tz::audio::core::StreamPoolRef* pool) override;
    int32_t AddBlockCallback(const tz::audio::core::BlockCallback& callback) override;
    void RemoveBlockCallback(const tz::audio::core::BlockCallback& callback) override;
    void QueueCommand(void (*function)(void* data), void* data) override;
    void DownMix(float* left, float* right, const float* const* inputs, uint32_t inputCount, uint32_t frames) override;
    void SetMasterSubmix(tz::audio::core::PluginRef* submix) override;
    tz::audio::core::PluginRef* GetOutputBus() override;

    struct WrappedType; // a layer type registered with the middleware

private:
    struct TypeEntry
    {
        tz::audio::core::PluginDescriptor mShown{};            // what the layer sees
        tz::audio::core::PlugInDescriptor* mMiddleware = nullptr; // the registered type
        std::unique_ptr<WrappedType> mWrapped;                  // a layer type's middleware form
    };

    MiddlewareCore() = default;
    TypeEntry* EntryOf(const tz::audio::core::PluginDescriptor* descriptor) const;
    TypeEntry& Show(tz::audio::core::PlugInDescriptor* type) const;
    static void OnBlock(void* user, float blockDuration);
    static uint32_t RunQueuedFunction(void* record);

    CoreAllocator mAllocator;
    tz::audio::core::System* mSystem = nullptr;
    tz::audio::core::TimerClient mTimer;
    std::atomic<uint64_t> mFrames{0};
    mutable std::map<uint32_t, std::unique_ptr<TypeEntry>> mTypes; // by tag
    std::vector<tz::audio::core::BlockCallback> mCallbacks;       // under the core's lock
    std::unordered_map<tz::audio::core::PlugIn*, float> mRequests; // the last play request of a player
    tz::audio::core::PlugIn* mOutput = nullptr;                    // the last "Dac0" made
};

// The audio system's start-up makes its core this way: a MiddlewareCore with the mixing thread,
// released at the shut-down.
void UseMiddlewareCore(AudioSystem& system);

} // namespace Audio
