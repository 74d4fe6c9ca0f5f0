/*
 * Simulates an audio core in memory, with no mixer thread: most changes wait until a test calls
 * MixBlock or ProcessBlock. Parameter writes, queued functions and voice destruction are collected
 * by the setters, then carried out by RunQueue followed by DestroyPending. That order matters,
 * because queued parameter commands hold raw pointers into voices that may be about to go. Handles
 * are the addresses of the objects themselves, looked up among the live voices before use. Many
 * calls are also logged, and some can be made to fail through mFailures.
 */
#include "audio/game/tests/support/FakeAudioCore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Audio::Testing
{

using namespace tz::audio::core;

// One plugin of a voice. Its own address is what callers hold as a PluginRef, so it must stay put
// for as long as the voice lives; hence the unique_ptr in Voice.
struct cFakeAudioCore::Plugin
{
    const PluginDescriptor* mDescriptor = nullptr;
    PluginInstance* mInstance = nullptr; // built in mMemory
    void* mMemory = nullptr;
    // Slot reads this array, while GetPluginParameter reads mPublished for plugins without an
    // instance. Both are filled from the descriptor's defaults and then written together by
    // RunQueue.
    float mSlots[kParameterSlots] = {};
    float mPublished[kParameterSlots] = {};
    std::vector<std::pair<uint32_t, const void*>> mControls;
    uint32_t mEndFlag = 0;
};

// Owns the plugins of one graph and the node they share. The plugin headers point at mNode, so a
// Voice is allocated on the heap and only its owning pointer moves.
struct cFakeAudioCore::Voice
{
    uint8_t mUserValue = 0;
    PluginNode mNode;
    std::vector<std::unique_ptr<Plugin>> mPlugins;
};

// Works in two passes, so that every instance of the voice has shut down before any of their
// memory is freed. Pointers are cleared on the way, which makes a second call harmless.
void cFakeAudioCore::DestroyInstances(Voice& voice)
{
    for (auto& plugin : voice.mPlugins)
        if (plugin->mInstance != nullptr)
        {
            plugin->mInstance->Shutdown();
            // The instance lives inside mMemory, so its destructor is called by hand and the block
            // is released separately below.
            plugin->mInstance->~PluginInstance();
            plugin->mInstance = nullptr;
        }
    for (auto& plugin : voice.mPlugins)
    {
        std::free(plugin->mMemory);
        plugin->mMemory = nullptr;
    }
}

cFakeAudioCore::cFakeAudioCore() = default;
cFakeAudioCore::~cFakeAudioCore()
{
    // Voices still waiting in mPendingDestroy are also covered here, since they stay in mVoices
    // until DestroyPending erases them.
    for (auto& [handle, voice] : mVoices)
        DestroyInstances(*voice);
    for (StreamPoolRef* pool : mPools)
        delete reinterpret_cast<char*>(pool);
}

bool cFakeAudioCore::Fails(const std::string& operation)
{
    // Erasing consumes the entry, so an armed failure hits one call and the next call of that
    // operation goes through again.
    return mFailures.erase(operation) != 0;
}

// Compares addresses only and never dereferences ref, so an unknown handle gives nullptr. A plugin
// can still be found after DestroyVoiceGraph, until the next block removes its voice.
cFakeAudioCore::Plugin* cFakeAudioCore::Find(PluginRef* ref) const
{
    Plugin* wanted = reinterpret_cast<Plugin*>(ref);
    for (const auto& [handle, voice] : mVoices)
        for (const auto& plugin : voice->mPlugins)
            if (plugin.get() == wanted)
                return plugin.get();
    return nullptr;
}

void cFakeAudioCore::LockCore()
{
    // Only a nesting count is kept; nothing blocks here.
    ++mLockDepth;
    Log("LockCore");
}

void cFakeAudioCore::UnlockCore()
{
    --mLockDepth;
    Log("UnlockCore");
}

const PluginDescriptor* cFakeAudioCore::RegisterPluginType(const PluginDescriptor& descriptor)
{
    Log("RegisterPluginType " + std::string(descriptor.mName ? descriptor.mName : ""));
    if (Fails("RegisterPluginType"))
        return nullptr;
    // The first descriptor registered for a tag wins. Registering the tag again leaves the stored
    // copy as it was and returns that one.
    return &mTypes.try_emplace(descriptor.mTag, descriptor).first->second;
}

const PluginDescriptor* cFakeAudioCore::FindPluginType(uint32_t tag) const
{
    const auto at = mTypes.find(tag);
    return at == mTypes.end() ? nullptr : &at->second;
}

VoiceGraphRef* cFakeAudioCore::CreateVoiceGraph(uint8_t userValue, uint32_t count, const VoiceGraphEntry* entries,
                                                PluginRef** outPlugins)
{
    Log("CreateVoiceGraph " + std::to_string(count));
    // Fails comes first, so an armed failure is used up even when the arguments would have been
    // refused anyway.
    if (Fails("CreateVoiceGraph") || count == 0 || entries == nullptr)
        return nullptr;
    auto voice = std::make_unique<Voice>();
    voice->mUserValue = userValue;
    for (uint32_t i = 0; i < count; ++i)
    {
        auto plugin = std::make_unique<Plugin>();
        plugin->mDescriptor = entries[i].mDescriptor;
        // Defaults beyond kParameterSlots are dropped, and slots beyond the descriptor's count
        // stay at zero.
        if (const PluginDescriptor* d = entries[i].mDescriptor; d && d->mParameters)
            for (uint32_t p = 0; p < std::min<uint32_t>(d->mParameterCount, kParameterSlots); ++p)
                plugin->mSlots[p] = plugin->mPublished[p] = float(d->mParameters[p].mDefault);
        // Without both functions the plugin gets no instance. It then lives on its slot arrays
        // alone, which the other methods handle as a separate case.
        if (const PluginDescriptor* d = entries[i].mDescriptor; d && d->mInitialize && d->mInstanceSize)
        {
            voice->mNode.mCore = this;
            // aligned_alloc wants a size that is a multiple of the alignment, so round up to 16: a
            // size of 40 becomes 55 / 16 * 16 = 48.
            const size_t size = (d->mInstanceSize(*d, entries[i].mChannels) + 15) / 16 * 16;
            plugin->mMemory = std::aligned_alloc(16, size);
            PluginHeader header;
            header.mNode = &voice->mNode;
            header.mDescriptor = d;
            header.mInputChannels = header.mOutputChannels = uint8_t(entries[i].mChannels);
            const bool ok = d->mInitialize(plugin->mMemory, header, &plugin->mInstance);
            // Hand the plugin to the voice before looking at ok, so that on failure
            // DestroyInstances also reaches this plugin's memory, along with the plugins built
            // earlier.
            voice->mPlugins.push_back(std::move(plugin));
            if (!ok)
            {
                DestroyInstances(*voice);
                return nullptr;
            }
        }
        else
        {
            voice->mPlugins.push_back(std::move(plugin));
        }
        if (outPlugins)
            outPlugins[i] = reinterpret_cast<PluginRef*>(voice->mPlugins.back().get());
    }
    VoiceGraphRef* handle = reinterpret_cast<VoiceGraphRef*>(voice.get());
    mVoices.emplace(handle, std::move(voice));
    return handle;
}

void cFakeAudioCore::DestroyVoiceGraph(VoiceGraphRef* voice)
{
    Log("DestroyVoiceGraph");
    // Only marks the voice; its plugins keep working until DestroyPending runs in the next block.
    // Unknown handles are logged and otherwise ignored.
    if (mVoices.count(voice))
        mPendingDestroy.push_back(voice);
}

double cFakeAudioCore::GetVoiceTailSeconds(VoiceGraphRef* voice) const
{
    const auto at = mVoices.find(voice);
    // The tail belongs to the node shared by the whole voice. For example, 24000 tail samples at a
    // rate of 48000 give 0.5 seconds.
    return at == mVoices.end() ? 0.0 : double(at->second->mNode.mTailSamples) / double(mSampleRate);
}

PluginInstance* cFakeAudioCore::Instance(PluginRef* ref) const
{
    const Plugin* plugin = Find(ref);
    return plugin ? plugin->mInstance : nullptr;
}

void cFakeAudioCore::QueueCommand(void (*function)(void*), void* data)
{
    Log("QueueCommand");
    mQueuedFunctions.emplace_back(function, data);
}

void cFakeAudioCore::SetPluginParameter(PluginRef* ref, uint32_t index, float value)
{
    Log("SetPluginParameter " + std::to_string(index));
    Plugin* plugin = Find(ref);
    // The value becomes visible only after the next RunQueue. An unknown plugin or an index out of
    // range is dropped without an error.
    if (plugin && index < kParameterSlots)
        mQueue.push_back({plugin, index, value});
}

bool cFakeAudioCore::GetPluginParameter(PluginRef* ref, uint32_t index, float& out) const
{
    const Plugin* plugin = Find(ref);
    if (plugin == nullptr || index >= kParameterSlots)
        return false;
    // A real instance answers from its own parameters, so changes it makes itself are seen too.
    // Its index limit is the descriptor's count, not kParameterSlots.
    if (plugin->mInstance != nullptr)
    {
        if (index >= plugin->mDescriptor->mParameterCount || plugin->mInstance->mParameters == nullptr)
            return false;
        out = plugin->mInstance->mParameters[index].mValue;
        return true;
    }
    out = plugin->mPublished[index];
    return true;
}

float cFakeAudioCore::Slot(PluginRef* ref, uint32_t index) const
{
    const Plugin* plugin = Find(ref);
    return plugin && index < kParameterSlots ? plugin->mSlots[index] : -1.0f;
}

int32_t cFakeAudioCore::PluginControl(PluginRef* ref, uint32_t command, const void* record)
{
    Log("PluginControl " + std::to_string(command));
    Plugin* plugin = Find(ref);
    // An unknown plugin returns before Fails is asked, so an armed failure stays armed for the
    // next valid call.
    if (plugin == nullptr || Fails("PluginControl"))
        return -1;
    // Only the pointer is stored, not the record behind it. A test that reads it back through
    // Controls must keep the record alive.
    plugin->mControls.emplace_back(command, record);
    // The command itself runs at once, but it is added to mExecuted only by the next MixBlock.
    ++mPendingControls;
    if (plugin->mInstance != nullptr)
        return plugin->mInstance->Command(command, record);
    // With no instance to answer, command 2 is served from the flag given to SetEndFlag. The
    // record is written despite its const type, so it must point to writable memory of at least
    // four bytes.
    if (command == 2 && record != nullptr)
        std::memcpy(const_cast<void*>(record), &plugin->mEndFlag, sizeof plugin->mEndFlag);
    return 0;
}

void cFakeAudioCore::SetEndFlag(PluginRef* ref, uint32_t flag)
{
    if (Plugin* plugin = Find(ref))
        plugin->mEndFlag = flag;
}

std::vector<std::pair<uint32_t, const void*>> cFakeAudioCore::Controls(PluginRef* ref) const
{
    const Plugin* plugin = Find(ref);
    return plugin ? plugin->mControls : std::vector<std::pair<uint32_t, const void*>>{};
}

StreamPoolRef* cFakeAudioCore::CreateStreamPool(uint32_t nameId, uint32_t streams, uint32_t bufferSize,
                                                uint32_t requests)
{
    Log("CreateStreamPool " + std::to_string(nameId) + " " + std::to_string(streams) + " " +
        std::to_string(bufferSize) + " " + std::to_string(requests));
    if (Fails("CreateStreamPool"))
        return nullptr;
    // A distinct, never dereferenced address per pool.
    StreamPoolRef* pool = reinterpret_cast<StreamPoolRef*>(new char);
    mPools.insert(pool);
    return pool;
}

void cFakeAudioCore::ReleaseStreamPool(StreamPoolRef* pool)
{
    Log("ReleaseStreamPool");
    // erase reports whether the pool was still held, so a pool released twice or never created
    // here is not deleted.
    if (mPools.erase(pool))
        delete reinterpret_cast<char*>(pool);
}

int32_t cFakeAudioCore::AddBlockCallback(const BlockCallback& callback)
{
    Log("AddBlockCallback " + std::string(callback.mName ? callback.mName : ""));
    if (Fails("AddBlockCallback"))
        return -1;
    // Duplicates are kept and called once per entry; RemoveBlockCallback drops all entries with
    // the same function and user, whatever their name.
    mCallbacks.push_back(callback);
    return 0;
}

void cFakeAudioCore::RemoveBlockCallback(const BlockCallback& callback)
{
    Log("RemoveBlockCallback");
    std::erase_if(mCallbacks, [&](const BlockCallback& c) {
        return c.mFunction == callback.mFunction && c.mUser == callback.mUser;
    });
}

void cFakeAudioCore::DownMix(float* left, float* right, const float* const* inputs, uint32_t inputCount, uint32_t frames)
{
    Log("DownMix");
    // Mono to both sides, stereo as it is, quad and 5.1 (FL C FR RL RR LFE) by the usual matrix.
    constexpr float kHalf = 0.70710678f;
    for (uint32_t f = 0; f < frames; ++f)
    {
        const auto in = [&](uint32_t c) { return c < inputCount ? inputs[c][f] : 0.0f; };
        switch (inputCount)
        {
        case 0:
            left[f] = right[f] = 0.0f;
            break;
        case 1:
            left[f] = right[f] = in(0);
            break;
        case 2:
        // The third input is ignored, as is the fifth in the quad case below.
        case 3:
            left[f] = in(0);
            right[f] = in(1);
            break;
        case 4:
        case 5:
            left[f] = in(0) + in(2);
            right[f] = in(1) + in(3);
            break;
        // Six or more inputs: LFE and anything after it are left out. Sums are not limited, so FL,
        // C and RL all at 1.0 give 2.707 on the left.
        default:
            left[f] = in(0) + kHalf * in(1) + in(3);
            right[f] = in(2) + kHalf * in(1) + in(4);
            break;
        }
    }
}

void cFakeAudioCore::SetMasterSubmix(PluginRef* submix)
{
    Log("SetMasterSubmix");
    mMaster = submix;
}

void cFakeAudioCore::RunQueue()
{
    // Parameters are applied before queued functions, whatever order the calls came in, so a
    // function sees the new values.
    for (const Command& command : mQueue)
    {
        command.mPlugin->mSlots[command.mIndex] = command.mValue;
        command.mPlugin->mPublished[command.mIndex] = command.mValue;
        PluginInstance* instance = command.mPlugin->mInstance;
        if (instance != nullptr && instance->mParameters != nullptr &&
            command.mIndex < command.mPlugin->mDescriptor->mParameterCount)
            instance->mParameters[command.mIndex].mValue = command.mValue;
        ++mExecuted;
    }
    mQueue.clear();
    // Take the list out first, so a function may queue another one while this loop runs; that one
    // waits for the next RunQueue.
    auto functions = std::move(mQueuedFunctions);
    mQueuedFunctions.clear();
    for (auto& [function, data] : functions)
    {
        function(data);
        ++mExecuted;
    }
}

void cFakeAudioCore::DestroyPending()
{
    // A voice queued twice is found only the first time, yet both requests count towards
    // mExecuted.
    for (VoiceGraphRef* voice : mPendingDestroy)
        if (const auto at = mVoices.find(voice); at != mVoices.end())
        {
            DestroyInstances(*at->second);
            mVoices.erase(at);
        }
    mExecuted += mPendingDestroy.size();
    mPendingDestroy.clear();
}

void cFakeAudioCore::MixBlock()
{
    mExecuted += mPendingControls;
    mPendingControls = 0;
    RunQueue();
    DestroyPending();
    // Iterate over a copy, because a callback may add or remove callbacks. One removed during the
    // loop still runs in this block.
    const auto callbacks = mCallbacks;
    for (const BlockCallback& callback : callbacks)
        callback.mFunction(callback.mUser);
    // The clock moves after the callbacks, so they still see the time at which the block starts.
    mFrames += kBlockFrames;
    mMixTime += double(kBlockFrames) / double(mSampleRate);
}

// Pushes one block of input through the voice's plugins in entry order and returns the result.
// Unlike MixBlock it leaves mPendingControls alone.
cFakeAudioCore::Block cFakeAudioCore::ProcessBlock(VoiceGraphRef* handle, const Block& input, float rateFactor)
{
    RunQueue();
    DestroyPending();
    // At most 8 channels are processed; further ones are missing from the result. Short channels
    // are padded with silence and long ones cut to kBlockFrames.
    const uint32_t channels = uint32_t(std::min<size_t>(input.size(), 8));
    Block a(channels, std::vector<float>(kBlockFrames, 0.0f));
    Block b(channels, std::vector<float>(kBlockFrames, 0.0f));
    for (uint32_t c = 0; c < channels; ++c)
        std::copy_n(input[c].begin(), std::min<size_t>(input[c].size(), kBlockFrames), a[c].begin());
    BlockContext::Channels first, second;
    for (uint32_t c = 0; c < channels; ++c)
    {
        first.mData[c] = a[c].data();
        second.mData[c] = b[c].data();
        first.mStride[c] = second.mStride[c] = 1;
    }
    first.mCount = second.mCount = channels;
    BlockContext block;
    block.mInput = &first;
    block.mOutput = &second;
    block.mSampleRate = mSampleRate;
    block.mRateFactor = rateFactor;
    block.mCore = this;
    if (const auto at = mVoices.find(handle); at != mVoices.end())
        for (auto& plugin : at->second->mPlugins)
            if (plugin->mInstance != nullptr && plugin->mDescriptor->mProcess != nullptr)
                plugin->mDescriptor->mProcess(plugin->mInstance, block);
    Block output(channels);
    // The result is read through mInput, and the loop above never swaps the buffers. What a plugin
    // writes to mOutput therefore reaches the next plugin and the result only if its mProcess
    // exchanges the two pointers. With an unknown voice or no instances, the input comes back as
    // it went in.
    for (uint32_t c = 0; c < channels; ++c)
        output[c].assign(block.mInput->mData[c], block.mInput->mData[c] + kBlockFrames);
    const auto callbacks = mCallbacks;
    for (const BlockCallback& callback : callbacks)
        callback.mFunction(callback.mUser);
    mFrames += kBlockFrames;
    mMixTime += double(kBlockFrames) / double(mSampleRate);
    return output;
}

} // namespace Audio::Testing
