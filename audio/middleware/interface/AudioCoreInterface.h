// The operations of the audio middleware core that the game audio layer reaches, behind one
// abstract interface: the core's lock, its clocks, the plug-in registry, voice graphs, plug-in
// parameters and commands, stream pools, block callbacks, down-mix and the master submix.
//
// Plug-ins, voice graphs and stream pools are opaque to the caller. Parameter settings are
// queued and take effect on the mixing thread before its next block of 256 frames; reads give
// the value a plug-in last published. Every plug-in access is made with the core's lock held;
// the same thread may take the lock again.
#pragma once

#include <cstdint>

namespace tz::audio::core
{

class PluginRef;     // a plug-in inside a voice graph
class VoiceGraphRef; // a chain of plug-ins playing as one voice
class StreamPoolRef; // buffers of streamed samples

// Four ASCII characters, the first in the most significant byte ("Chr0").
constexpr uint32_t MakeTag(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kBlockFrames = 256;

// One row of a plug-in type's parameter table. Direction 0 is an input parameter, 1 a value
// the plug-in publishes; value type 1 a number, 4 a pointer, 5 user data.
struct PluginParameterRow
{
    uint32_t mReserved = 0; // the direction
    uint32_t mFlag = 0;     // the value type
    double mMinimum = 0.0;
    double mMaximum = 0.0;
    double mDefault = 0.0;
};
static_assert(sizeof(PluginParameterRow) == 32);

// One row of a plug-in type's attribute table (texts for tools; two numbers).
struct PluginAttributeRow
{
    const char* mName = nullptr;
    const char* mDisplayName = nullptr;
    const char* mHelp = nullptr;
    const char* mUnit = nullptr;
    double mFirst = 0.0;
    double mSecond = 0.0;
};

struct BlockContext;
struct PluginDescriptor;
class IAudioCore;

// A parameter of an instance: an 8-byte slot whose first 4 bytes hold the value (aligned as
// the middleware's attribute slots, which it is on the real middleware).
struct alignas(8) PluginParameterSlot
{
    float mValue = 0.0f;
    uint32_t mUnused = 0;
};
static_assert(sizeof(PluginParameterSlot) == 8);

// What the middleware keeps for the plug-ins of one voice: its core and the voice's tail (the
// samples it still sounds after its input ends), which the plug-ins adjust by differences.
struct PluginNode
{
    IAudioCore* mCore = nullptr;
    float mTailSamples = 0.0f;
};

// What the middleware hands to a type's initialise: where the instance lives and its channels.
struct PluginHeader
{
    PluginNode* mNode = nullptr;
    const PluginDescriptor* mDescriptor = nullptr;
    uint8_t mInputChannels = 0;
    uint8_t mOutputChannels = 0;
};

// The start of every plug-in instance: its operations, its node, its parameter block and two
// channel counts set by the middleware.
class PluginInstance
{
public:
    virtual void Shutdown() {}
    // A command of the plug-in with its argument block; 0 on success.
    virtual int32_t Command(uint32_t, const void*) { return 0; }
    virtual int32_t Query() { return 0; }
    virtual ~PluginInstance() = default;

    PluginNode* mNode = nullptr;
    PluginParameterSlot* mParameters = nullptr;
    uint8_t mInputChannels = 0;
    uint8_t mOutputChannels = 0;
};

// A plug-in type as the audio layer describes it to the registry. Initialise always builds the
// instance in the memory given (of the instance size) and stores it in *instance; false on
// failure, and the middleware then destroys what was built.
struct PluginDescriptor
{
    const char* mName = nullptr;
    uint32_t (*mInstanceSize)(const PluginDescriptor& descriptor, uint32_t channels) = nullptr;
    bool (*mInitialize)(void* memory, const PluginHeader& header, PluginInstance** instance) = nullptr;
    void* mUnused = nullptr;
    // One block; returns 1.
    int32_t (*mProcess)(PluginInstance* instance, BlockContext& block) = nullptr;
    const PluginParameterRow* mParameters = nullptr;
    const PluginAttributeRow* mAttributes = nullptr;
    uint32_t mTag = 0;
    uint16_t mVersion = 4;
    uint8_t mParameterCount = 0;
    uint8_t mAttributeCount = 0;
};

// What a process function receives for one block.
struct BlockContext
{
    struct Channels
    {
        float* mData[8] = {};
        uint32_t mStride[8] = {};
        uint32_t mCount = 0;
    };
    Channels* mInput = nullptr;
    Channels* mOutput = nullptr; // a plug-in that writes the output exchanges the two sets
    uint32_t mFrames = kBlockFrames;
    float mSampleRate = 44100.0f;
    float mRateFactor = 1.0f;
    IAudioCore* mCore = nullptr;
};

// One entry of a voice graph: an optional instance name, the type and its channel count.
struct VoiceGraphEntry
{
    const char* mName = nullptr;
    const PluginDescriptor* mDescriptor = nullptr;
    uint32_t mChannels = 0;
};

struct BlockCallback
{
    void (*mFunction)(void* user) = nullptr;
    void* mUser = nullptr;
    const char* mName = nullptr;
    int32_t mPriority = 0;
};

class IAudioCore
{
public:
    virtual ~IAudioCore() = default;

    // The core's lock, recursive.
    virtual void LockCore() = 0;
    virtual void UnlockCore() = 0;

    // Mix time in seconds, the output sample rate, the mixed frames and executed commands.
    virtual double MixTime() const = 0;
    virtual float SampleRate() const = 0;
    virtual uint64_t FrameCounter() const = 0;
    virtual uint64_t ExecutedCommands() const = 0;
    // The stamp of the last command queued so far (commands are numbered from 1); a command
    // has run once ExecutedCommands has reached its stamp.
    virtual uint64_t IssuedCommands() const = 0;
    // True once the mixing thread has passed the given frame count.
    virtual bool IsCoreFrameDone(uint64_t tick) const = 0;

    // The descriptor already registered under the tag, or the new one; null on failure.
    virtual const PluginDescriptor* RegisterPluginType(const PluginDescriptor& descriptor) = 0;
    virtual const PluginDescriptor* FindPluginType(uint32_t tag) const = 0;
    // Registers the core's own types (done first) and completes the second registry (last).
    virtual void RegisterBuiltInTypes() = 0;
    virtual void CompleteRegistration() = 0;

    // A voice of `count` plug-ins; `outPlugins` receives them in chain order. Null on failure.
    virtual VoiceGraphRef* CreateVoiceGraph(uint8_t userValue, uint32_t count, const VoiceGraphEntry* entries,
                                            PluginRef** outPlugins) = 0;
    // Queued: the mixing thread frees the voice.
    virtual void DestroyVoiceGraph(VoiceGraphRef* voice) = 0;
    virtual double GetVoiceTailSeconds(VoiceGraphRef* voice) const = 0;
    // The voice's play state: 0 idle, 1 playing, 2 ended (its source has nothing more to give).
    virtual int32_t GetVoiceState(VoiceGraphRef* voice) const = 0;

    // Queued until the next block.
    virtual void SetPluginParameter(PluginRef* plugin, uint32_t index, float value) = 0;
    // The value the plug-in last published; false for an unknown plug-in or index.
    virtual bool GetPluginParameter(PluginRef* plugin, uint32_t index, float& out) const = 0;
    // A command or parameter index with its record (or null); 0 on success.
    virtual int32_t PluginControl(PluginRef* plugin, uint32_t command, const void* record) = 0;

    virtual StreamPoolRef* CreateStreamPool(uint32_t nameId, uint32_t streams, uint32_t bufferSize,
                                            uint32_t requests) = 0;
    virtual void ReleaseStreamPool(StreamPoolRef* pool) = 0;

    // 0 on success.
    virtual int32_t AddBlockCallback(const BlockCallback& callback) = 0;
    virtual void RemoveBlockCallback(const BlockCallback& callback) = 0;

    // Runs function (data) on the mixing thread before its next block.
    virtual void QueueCommand(void (*function)(void* data), void* data) = 0;
    // Mixes `inputs` channels of one block into two outputs.
    virtual void DownMix(float* left, float* right, const float* const* inputs, uint32_t inputCount,
                         uint32_t frames) = 0;
    virtual void SetMasterSubmix(PluginRef* submix) = 0;
    // The bus a send feeds when no submix takes it.
    virtual PluginRef* GetOutputBus() = 0;
};

} // namespace tz::audio::core
