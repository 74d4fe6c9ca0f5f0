// cFakeAudioCore: a recording, scripted stand-in for the audio middleware core in tests.
//
// Plug-ins have real parameter slots and published values; parameter settings wait in a
// command queue until the test mixes a block (MixBlock), which also runs the block callbacks
// and advances the frame counter and mix time. A plug-in type with an initialise function is
// built for real inside its voice: its parameters are its own slots, its commands reach it,
// and ProcessBlock runs the voice's process functions over real float blocks in chain order. Registered descriptors are kept by tag. Any
// operation can be made to fail (FailNext), and every call is logged in order.
#pragma once

#include "audio/middleware/interface/AudioCoreInterface.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Audio::Testing
{

class cFakeAudioCore final : public tz::audio::core::IAudioCore
{
public:
    static constexpr uint32_t kParameterSlots = 32;
    using Block = std::vector<std::vector<float>>; // per channel, kBlockFrames samples

    cFakeAudioCore();
    ~cFakeAudioCore() override;

    // ---- test controls
    // The next call of the named operation fails (returns null, false or -1).
    void FailNext(const std::string& operation) { mFailures.insert(operation); }
    // Runs the queued commands and the block callbacks and advances by one block.
    void MixBlock();
    // As MixBlock, with the voice's plug-ins run over one block of `input` between the queued
    // commands and the block callbacks; returns what the last plug-in left as the input set.
    Block ProcessBlock(tz::audio::core::VoiceGraphRef* voice, const Block& input, float rateFactor = 1.0f);
    void SetSampleRate(float rate) { mSampleRate = rate; }
    // The instance built for a plug-in, or null.
    tz::audio::core::PluginInstance* Instance(tz::audio::core::PluginRef* plugin) const;
    size_t BlockCallbackCount() const { return mCallbacks.size(); }
    void SetMixTime(double seconds) { mMixTime = seconds; }
    const std::vector<std::string>& Calls() const { return mCalls; }
    size_t QueuedCommands() const { return mQueue.size(); }
    int LockDepth() const { return mLockDepth; }
    // Parameter slot values as the last command set them (before publication: -1 unknown).
    float Slot(tz::audio::core::PluginRef* plugin, uint32_t index) const;
    // The controls a plug-in received: {command, record}.
    std::vector<std::pair<uint32_t, const void*>> Controls(tz::audio::core::PluginRef* plugin) const;
    size_t LiveVoices() const { return mVoices.size(); }
    tz::audio::core::PluginRef* MasterSubmix() const { return mMaster; }
    // Command 2 (query) with a record on a plug-in without an instance writes this word into
    // the record's first word: a player's end flag.
    void SetEndFlag(tz::audio::core::PluginRef* plugin, uint32_t flag);
    // What GetVoiceState answers for the voice (0 until set).
    void SetVoiceState(tz::audio::core::VoiceGraphRef* voice, int32_t state) { mVoiceStates[voice] = state; }

    // ---- the interface
    void LockCore() override;
    void UnlockCore() override;
    double MixTime() const override { return mMixTime; }
    float SampleRate() const override { return mSampleRate; }
    uint64_t FrameCounter() const override { return mFrames; }
    uint64_t ExecutedCommands() const override { return mExecuted; }
    // Parameter settings, plug-in controls, queued functions and voice destructions are
    // commands; MixBlock executes them.
    uint64_t IssuedCommands() const override
    {
        return mExecuted + mPendingControls + mQueue.size() + mQueuedFunctions.size() + mPendingDestroy.size();
    }
    bool IsCoreFrameDone(uint64_t tick) const override { return tick < mFrames; }
    const tz::audio::core::PluginDescriptor* RegisterPluginType(const tz::audio::core::PluginDescriptor& descriptor) override;
    const tz::audio::core::PluginDescriptor* FindPluginType(uint32_t tag) const override;
    void RegisterBuiltInTypes() override { Log("RegisterBuiltInTypes"); }
    void CompleteRegistration() override { Log("CompleteRegistration"); }
    tz::audio::core::VoiceGraphRef* CreateVoiceGraph(uint8_t userValue, uint32_t count,
                                                     const tz::audio::core::VoiceGraphEntry* entries,
                                                     tz::audio::core::PluginRef** outPlugins) override;
    void DestroyVoiceGraph(tz::audio::core::VoiceGraphRef* voice) override;
    double GetVoiceTailSeconds(tz::audio::core::VoiceGraphRef* voice) const override;
    int32_t GetVoiceState(tz::audio::core::VoiceGraphRef* voice) const override
    {
        const auto at = mVoiceStates.find(voice);
        return at == mVoiceStates.end() ? 0 : at->second;
    }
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
    // A fixed address that stands for the output bus; never dereferenced.
    tz::audio::core::PluginRef* GetOutputBus() override { return reinterpret_cast<tz::audio::core::PluginRef*>(&mOutputBus); }

private:
    struct Plugin;
    struct Voice;
    struct Command
    {
        Plugin* mPlugin;
        uint32_t mIndex;
        float mValue;
    };

    void Log(const std::string& call) { mCalls.push_back(call); }
    bool Fails(const std::string& operation);
    Plugin* Find(tz::audio::core::PluginRef* plugin) const;
    void RunQueue();
    void DestroyPending();
    static void DestroyInstances(Voice& voice);

    std::vector<std::string> mCalls;
    std::set<std::string> mFailures;
    std::map<uint32_t, tz::audio::core::PluginDescriptor> mTypes;
    std::map<tz::audio::core::VoiceGraphRef*, std::unique_ptr<Voice>> mVoices;
    std::vector<Command> mQueue;
    std::vector<std::pair<void (*)(void*), void*>> mQueuedFunctions;
    std::vector<tz::audio::core::VoiceGraphRef*> mPendingDestroy;
    std::vector<tz::audio::core::BlockCallback> mCallbacks;
    std::set<tz::audio::core::StreamPoolRef*> mPools;
    tz::audio::core::PluginRef* mMaster = nullptr;
    std::map<tz::audio::core::VoiceGraphRef*, int32_t> mVoiceStates;
    double mMixTime = 0.0;
    float mSampleRate = 44100.0f;
    uint64_t mFrames = 0;
    uint64_t mExecuted = 0;
    uint64_t mPendingControls = 0;
    int mLockDepth = 0;
    char mOutputBus = 0;
};

} // namespace Audio::Testing

namespace Audio
{
class AudioSystem;
}

namespace Audio::Testing
{

// Lets the system's start-up make its core: a stand-in with the middleware's types, made with
// the size asked for (kept in the calls as "Create <size>") and deleted at the release.
void UseFakeCore(AudioSystem& system);
// The calls of the cores made that way, in order, with "Release" last for each released one.
std::vector<std::string>& FakeCoreLog();

} // namespace Audio::Testing
