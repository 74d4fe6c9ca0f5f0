// Audio::Submix: one mixing bus of the audio system, a named chain of middleware plug-ins that
// sends and voices feed and that sends on into one target submix ("Master" holds the output
// stage and sends nowhere). It is built from a chain given in code (the built-in Master and
// Reverb) or from a submix resource and the voice template it names. Properties reach its
// plug-in parameters by name; a property with a combining rule goes through a parameter or
// combiner of the submix. Below its minimum quality level the submix is off: its voice is let
// go and, with rerouting, its senders feed its own target instead.
//
// Reference counted, not atomically; it lives on the audio thread.
#pragma once

#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/RegisteredObjects.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace Audio
{

class FloatParameter;
class IFloatSource;
class IPropertyList;
struct VoiceTemplate;

class Submix final : public IPropertyTarget, public IUpdatable
{
public:
    static constexpr uint32_t kMasterId = PluginChain::kMasterId;
    static constexpr uint32_t kGain = 0x25DF0108; // "gain"

    // One plug-in of a chain given in code.
    struct ChainElement
    {
        uint32_t mInstanceId; // 0: the hash of the type's four letters
        const tz::audio::core::PluginDescriptor* mType;
        uint8_t mChannels;
    };

    explicit Submix(AudioSystem& system);

    void AddRef() override { ++mRefCount; }
    // The last release deletes the submix.
    void Release() override;
    uint32_t GetHandle() const override { return mId; }
    uint32_t GetId() const { return mId; }
    const std::string& Name() const { return mName; }
    const std::string& TargetName() const { return mTargetName; }
    uint32_t TargetId() const { return mTargetId; }
    void SetTarget(const char* name);
    PluginChain& Chain() { return mChain; }

    // ---- building
    bool BuildGraphFromChain(const char* name, const char* target, uint32_t graphByte, const ChainElement* chain,
                             uint32_t count);
    bool BuildFromResource(const IPropertyList& resource);
    // Names the capture file of an AIFF writer and connects the output to the target.
    bool ConnectToTarget(Submix& target);
    // Stops an AIFF writer and detaches the outputs; true.
    bool Disconnect();

    // ---- sends that feed this submix
    bool HasSubmixInput() const;
    tz::audio::core::PluginRef* FirstPlugin() const;
    bool AddSend(tz::audio::core::PluginRef* send);
    bool RemoveSend(tz::audio::core::PluginRef* send);
    size_t SenderCount() const { return mSenders.size(); }
    double TailSeconds() const { return mTailSeconds; }

    // ---- properties
    // SetFloat: a value that is not finite is ignored.
    void SetFloat(uint32_t propertyId, float value, uint32_t applyNow) override;
    bool QueryFloat(uint32_t propertyId, float& out) override { return mChain.GetParameter(propertyId, out); }
    bool HasFloat(uint32_t propertyId) override { return mChain.HasBinding(propertyId); }
    bool LinkParameter(uint32_t propertyId, IFloatSource* source) override;
    void UnlinkParameter(uint32_t propertyId, IFloatSource* source) override;
    void SetQuality(int32_t level, const uint32_t* values, uint32_t count);
    bool IsOff() const { return mOff; }

    // ---- the signal tap ("Stp0") of the chain
    bool StartTap(uint32_t a, uint32_t b, void* callback, void* user);
    bool SendTapData(const void* values, uint32_t count);
    void StopTap();
    bool TapStarted() const { return mTap != nullptr; }

    // IUpdatable: ends a pending release and hands changed sources to the chain.
    void Update(float time, float step) override;
    // Lets go of the chain, the bindings, the tap and the update-list entry; the id becomes 0.
    void ReleaseResources();

private:
    ~Submix() override;
    void FinishBuild();
    void PointSendersAt(tz::audio::core::PluginRef* bus);
    tz::audio::core::PluginRef* BusForSends() const;

    int32_t mRefCount = 0;
    AudioSystem& mSystem;
    PluginChain mChain;
    uint32_t mId = 0;
    uint32_t mTargetId = 0;
    std::string mTargetName;
    std::string mName;
    bool mBuilt = false;
    std::unordered_map<uint32_t, IFloatSource*> mBindings;     // with a reference each
    std::unordered_map<uint32_t, FloatParameter*> mParameters; // with a reference each
    tz::audio::core::PluginRef* mTap = nullptr;
    int32_t mMinimumQuality = 0;
    bool mReroute = true;
    bool mReleasePending = false;
    uint64_t mReleaseTick = 0;
    uint32_t mGraphByte = 255;
    std::map<tz::audio::core::PluginRef*, tz::audio::core::PluginRef*> mSenders; // send -> bus
    bool mOff = false;
    bool mInUpdateList = false;
    double mTailSeconds = 0.0;
    std::string mCaptureName;
};

// Appends the plug-ins and parameter bindings of a voice template to an emptied chain for a
// source of `channels` channels; false without a core or for a type the middleware lacks.
bool BuildGraphFromTemplate(AudioSystem& system, const VoiceTemplate& voiceTemplate, uint32_t channels,
                            PluginChain& chain);

} // namespace Audio
