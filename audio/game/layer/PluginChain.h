// Audio::PluginChain: one middleware voice described as an ordered list of plug-ins, the ids
// that name them in the chain, the submixes its send plug-ins ('Sen0') feed, and bindings from
// the audio layer's property ids to plug-in parameters. A chain is described, instantiated as
// a voice, driven through its bindings, connected to and disconnected from submixes and
// released; it may be instantiated again.
//
// A binding sends its first value whatever it is, then only changes; a fixed binding holds its
// stored value and refuses SetParameter. Every call that reaches a plug-in is made under the
// middleware core's lock; without a core everything fails and changes nothing.
#pragma once

#include "audio/middleware/interface/AudioCoreInterface.h"

#include <cstdint>
#include <vector>

namespace Audio
{

class AudioSystem;

class PluginChain
{
public:
    static constexpr uint32_t kSendTag = tz::audio::core::MakeTag("Sen0");
    static constexpr uint32_t kSubmixTag = tz::audio::core::MakeTag("Sub0");
    static constexpr uint32_t kMasterId = 0xF1CC1687; // "master"
    static constexpr uint32_t kReverbId = 0x14CCC315; // "reverb"
    static constexpr uint32_t kHasValue = 0x1;
    static constexpr uint32_t kFixed = 0x2;

    struct Entry
    {
        const char* mName = nullptr; // names the middleware voice (the first entry of a submix)
        const tz::audio::core::PluginDescriptor* mDescriptor = nullptr;
        uint8_t mChannels = 0;
    };
    struct Binding
    {
        uint32_t mPropertyId = 0;
        uint32_t mInstanceId = 0;
        uint32_t mTag = 0;
        uint32_t mParameter = 0;
        float mStored = 0.0f;
        tz::audio::core::PluginRef* mPlugin = nullptr;
        uint8_t mFirstSetPending = 1;
        float mLast = 0.0f;
        uint32_t mFlags = 0;
    };

    explicit PluginChain(AudioSystem& system);
    ~PluginChain();
    PluginChain(const PluginChain&) = delete;
    PluginChain& operator=(const PluginChain&) = delete;

    // Empties the entries, ids, send targets and bindings (an instantiated voice stays).
    void Clear();
    void AddPlugin(const tz::audio::core::PluginDescriptor* descriptor, uint32_t instanceId, uint8_t channels);
    void SetFirstName(const char* name);
    // False when the property id is bound already. On an instantiated chain a value is sent at
    // once (without taking the lock: add bindings before instantiating).
    bool AddBinding(uint32_t propertyId, uint32_t instanceId, uint32_t tag, uint32_t parameter,
                    const float* value = nullptr);
    bool HasBinding(uint32_t propertyId) const { return FindBinding(propertyId) != nullptr; }
    bool SetParameter(uint32_t propertyId, float value);
    // The last value sent, or before any, the value the plug-in published.
    bool GetParameter(uint32_t propertyId, float& out);
    void SetFixedParameters(const uint32_t* propertyIds, uint32_t count);
    void PushAllParameters();
    tz::audio::core::PluginRef* FindPluginByTag(uint32_t tag) const;
    tz::audio::core::PluginRef* FindPluginById(uint32_t instanceId) const;
    bool Instantiate(uint8_t userValue);
    void Release();
    // Replaces the last send target; with none, appends it.
    void SetSendTarget(uint32_t submixId);
    void AddSendTarget(uint32_t submixId) { mSendTargets.push_back(submixId); }
    // 1 on success, 0 on failure; a null send means the last entry's send.
    int32_t ConnectSend(uint32_t targetId, tz::audio::core::PluginRef* send);
    int32_t DisconnectSend(uint32_t targetId, tz::audio::core::PluginRef* send);
    bool ConnectSends();
    bool DisconnectSends();
    bool ReconnectSends();
    // The default voice chain of a sample of `channels` channels, its parameter names and its
    // two sends ("reverb" and "master"); false without a core or for a type not registered.
    bool BuildDefaultChain(uint32_t channels);

    bool IsInstantiated() const { return mInstantiated; }
    bool SendsConnected() const { return mSendsConnected; }
    const std::vector<Entry>& Entries() const { return mEntries; }
    const std::vector<uint32_t>& InstanceIds() const { return mInstanceIds; }
    const std::vector<uint32_t>& SendTargets() const { return mSendTargets; }
    const std::vector<Binding>& Bindings() const { return mBindings; }
    tz::audio::core::VoiceGraphRef* Voice() const { return mVoice; }
    void SetQualityValues(const uint32_t* values, uint32_t count) { mQuality.assign(values, values + count); }

private:
    // Runs operation on each send plug-in of the chain with its target, in order; true when every
    // one answered 1.
    bool ForEachSend(int32_t (PluginChain::*operation)(uint32_t, tz::audio::core::PluginRef*));
    tz::audio::core::IAudioCore* Core() const;
    Binding* FindBinding(uint32_t propertyId);
    const Binding* FindBinding(uint32_t propertyId) const;
    // The send of the call: the one given, or the last entry's when it is a send.
    tz::audio::core::PluginRef* ResolveSend(tz::audio::core::PluginRef* send) const;

    AudioSystem& mSystem;
    tz::audio::core::VoiceGraphRef* mVoice = nullptr;
    std::vector<tz::audio::core::PluginRef*> mPlugins;
    std::vector<Entry> mEntries;
    std::vector<uint32_t> mInstanceIds;
    std::vector<uint32_t> mSendTargets;
    bool mInstantiated = false;
    bool mSendsConnected = false;
    std::vector<Binding> mBindings;
    std::vector<uint32_t> mQuality;
};

} // namespace Audio
