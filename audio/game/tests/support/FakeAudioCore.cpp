#include "audio/game/tests/support/FakeAudioCore.h"

#include <algorithm>

namespace Audio::Testing
{

using namespace tz::audio::core;

struct cFakeAudioCore::Plugin
{
    const PluginDescriptor* mDescriptor = nullptr;
    float mSlots[kParameterSlots] = {};
    float mPublished[kParameterSlots] = {};
    std::vector<std::pair<uint32_t, const void*>> mControls;
};

struct cFakeAudioCore::Voice
{
    uint8_t mUserValue = 0;
    std::vector<std::unique_ptr<Plugin>> mPlugins;
};

cFakeAudioCore::cFakeAudioCore() = default;
cFakeAudioCore::~cFakeAudioCore()
{
    for (StreamPoolRef* pool : mPools)
        delete reinterpret_cast<char*>(pool);
}

bool cFakeAudioCore::Fails(const std::string& operation)
{
    return mFailures.erase(operation) != 0;
}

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
    if (Fails("CreateVoiceGraph") || count == 0 || entries == nullptr)
        return nullptr;
    auto voice = std::make_unique<Voice>();
    voice->mUserValue = userValue;
    for (uint32_t i = 0; i < count; ++i)
    {
        auto plugin = std::make_unique<Plugin>();
        plugin->mDescriptor = entries[i].mDescriptor;
        if (const PluginDescriptor* d = entries[i].mDescriptor; d && d->mParameters)
            for (uint32_t p = 0; p < std::min<uint32_t>(d->mParameterCount, kParameterSlots); ++p)
                plugin->mSlots[p] = plugin->mPublished[p] = float(d->mParameters[p].mDefault);
        if (outPlugins)
            outPlugins[i] = reinterpret_cast<PluginRef*>(plugin.get());
        voice->mPlugins.push_back(std::move(plugin));
    }
    VoiceGraphRef* handle = reinterpret_cast<VoiceGraphRef*>(voice.get());
    mVoices.emplace(handle, std::move(voice));
    return handle;
}

void cFakeAudioCore::DestroyVoiceGraph(VoiceGraphRef* voice)
{
    Log("DestroyVoiceGraph");
    if (mVoices.count(voice))
        mPendingDestroy.push_back(voice);
}

double cFakeAudioCore::GetVoiceTailSeconds(VoiceGraphRef*) const { return 0.0; }

void cFakeAudioCore::SetPluginParameter(PluginRef* ref, uint32_t index, float value)
{
    Log("SetPluginParameter " + std::to_string(index));
    Plugin* plugin = Find(ref);
    if (plugin && index < kParameterSlots)
        mQueue.push_back({plugin, index, value});
}

bool cFakeAudioCore::GetPluginParameter(PluginRef* ref, uint32_t index, float& out) const
{
    const Plugin* plugin = Find(ref);
    if (plugin == nullptr || index >= kParameterSlots)
        return false;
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
    if (plugin == nullptr || Fails("PluginControl"))
        return -1;
    plugin->mControls.emplace_back(command, record);
    return 0;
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
    if (mPools.erase(pool))
        delete reinterpret_cast<char*>(pool);
}

int32_t cFakeAudioCore::AddBlockCallback(const BlockCallback& callback)
{
    Log("AddBlockCallback " + std::string(callback.mName ? callback.mName : ""));
    if (Fails("AddBlockCallback"))
        return -1;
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
    for (uint32_t f = 0; f < frames; ++f)
    {
        float sum = 0.0f;
        for (uint32_t c = 0; c < inputCount; ++c)
            sum += inputs[c][f];
        left[f] = right[f] = sum;
    }
}

void cFakeAudioCore::SetMasterSubmix(PluginRef* submix)
{
    Log("SetMasterSubmix");
    mMaster = submix;
}

void cFakeAudioCore::MixBlock()
{
    for (const Command& command : mQueue)
    {
        command.mPlugin->mSlots[command.mIndex] = command.mValue;
        command.mPlugin->mPublished[command.mIndex] = command.mValue;
        ++mExecuted;
    }
    mQueue.clear();
    for (VoiceGraphRef* voice : mPendingDestroy)
        mVoices.erase(voice);
    mPendingDestroy.clear();
    for (const BlockCallback& callback : mCallbacks)
        callback.mFunction(callback.mUser);
    mFrames += kBlockFrames;
    mMixTime += double(kBlockFrames) / double(mSampleRate);
}

} // namespace Audio::Testing
