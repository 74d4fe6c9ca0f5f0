/*
 * Builds a mixing bus and keeps its plug-in chain, senders and properties in step. Both build
 * paths fill mChain and end in FinishBuild, which instantiates it and enters the submix in the
 * system's update list. SetFloat hands plain properties straight to the chain, while those with an
 * aggregation rule wait in mParameters and mBindings until Update. mSenders records the bus each
 * send feeds, so SetQuality can redirect them all when the submix goes off or on. Control calls to
 * the core are made under a CoreLock, and ReleaseResources takes the whole state down.
 */
#include "audio/game/layer/Submix.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/CoreLock.h"
#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/ValueCombiner.h"
#include "audio/game/layer/VoiceTemplateText.h"
#include "audio/game/layer/plugins/SignalTap.h"

#include <cmath>
#include <vector>

namespace Audio
{

using tz::audio::core::IAudioCore;
using tz::audio::core::MakeTag;
using tz::audio::core::PluginRef;

namespace
{

constexpr uint32_t kTapTag = MakeTag("Stp0");
constexpr uint32_t kWriterTag = MakeTag("AiW0");
constexpr uint32_t kDacTag = MakeTag("Dac0");
constexpr uint32_t kMonoPanTag = MakeTag("Pn20");
constexpr uint32_t kPanTag = MakeTag("Pn21");

constexpr uint32_t kVoiceTemplateKey = 0x544E850B; // "VoiceTemplate"
constexpr uint32_t kNameKey = 0x2F8B3BF4;          // "name"
constexpr uint32_t kChannelsKey = 0xED4C265F;      // "numChannels"
constexpr uint32_t kMinimumQualityKey = 0xB2550953;
constexpr uint32_t kRerouteKey = 0x6B16AE3D;
constexpr uint32_t kSendKey = 0x2FE09C83; // "send"
constexpr uint32_t kGraphByteKey = 0x8A69BEEE;


// The id of a plug-in type: the hash of its four letters, lower-cased.
uint32_t TypeInstanceId(AudioSystem& system, uint32_t tag)
{
    // The highest byte is the first letter: 0x53747030 gives "Stp0".
    const char text[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    return system.HashName(text);
}

} // namespace

Submix::Submix(AudioSystem& system) : mSystem(system), mChain(system) {}

// ReleaseResources may have run before; the cleared list flag, null tap and empty maps then leave
// nothing to release twice.
Submix::~Submix() { ReleaseResources(); }

void Submix::Release()
{
    // The count starts at 0, so a creator must call AddRef first; a Release on a fresh submix
    // deletes it.
    if (--mRefCount <= 0)
        delete this;
}

void Submix::SetTarget(const char* name)
{
    // Null and empty names both give target id 0, which stands for no target throughout this
    // class.
    mTargetName = name != nullptr ? name : "";
    mTargetId = mTargetName.empty() ? 0 : mSystem.HashName(mTargetName.c_str());
}

// Last step of both builds; the chain, names and graph byte must be set by now.
void Submix::FinishBuild()
{
    const uint32_t* values = nullptr;
    uint32_t count = 0;
    mSystem.GetQualityValues(nullptr, &values, &count);
    // Set ahead of Instantiate so the chain already has the quality values when it is
    // instantiated.
    mChain.SetQualityValues(values, count);
    mChain.Instantiate(uint8_t(mGraphByte));
    // The flag keeps a second build from entering the submix in the list twice.
    if (!mInUpdateList)
    {
        mSystem.AddUpdatable(this);
        mInUpdateList = true;
    }
    mBuilt = true;
}

// Returns true only if the chain was really instantiated. A null type in the middle ends the build
// with the earlier elements still in the chain, but before FinishBuild, so the submix is not put
// in the update list.
bool Submix::BuildGraphFromChain(const char* name, const char* target, uint32_t graphByte, const ChainElement* chain,
                                 uint32_t count)
{
    IAudioCore* core = mSystem.GetCore();
    if (core == nullptr)
        return false;
    mChain.Clear();
    {
        CoreLock lock(core);
        mName = name != nullptr ? name : "";
        mId = mSystem.HashName(mName.c_str());
        mGraphByte = graphByte;
        SetTarget(target);
        // A submix without a target gets no send target at all.
        if (mTargetId != 0)
            mChain.AddSendTarget(mTargetId);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (chain[i].mType == nullptr)
                return false;
            mChain.AddPlugin(chain[i].mType, TypeInstanceId(mSystem, chain[i].mType->mTag), chain[i].mChannels);
        }
        mChain.SetFirstName(mName.c_str());
    }
    // An empty chain is refused before FinishBuild can list the submix for updates.
    if (mChain.Entries().empty())
        return false;
    FinishBuild();
    return mChain.IsInstantiated();
}

// Walks the plug-ins in template order and carries a channel count along, which a pan plug-in
// changes to the output's. With a mono source and six output channels, plug-ins before the pan get
// 1 channel, the pan and those after it 6. On false the chain may be partly filled, so a caller
// must not instantiate it.
bool BuildGraphFromTemplate(AudioSystem& system, const VoiceTemplate& voiceTemplate, uint32_t channels,
                            PluginChain& chain)
{
    IAudioCore* core = system.GetCore();
    if (core == nullptr)
        return false;
    chain.Clear();
    CoreLock lock(core);
    uint32_t current = channels;
    for (const VoiceTemplate::Plugin& plugin : voiceTemplate.mPlugins)
    {
        // Only records the target; the send plug-in itself is added below like the others.
        if (plugin.mTypeCode == PluginChain::kSendTag)
            chain.AddSendTarget(plugin.mSendTarget);
        if (plugin.mTypeCode == kMonoPanTag)
        {
            // The mono pan is left out for other sources, and the count stays as it was.
            if (channels != 1)
                continue;
            current = system.GetOutputChannels();
        }
        if (plugin.mTypeCode == kPanTag)
            current = system.GetOutputChannels();
        const tz::audio::core::PluginDescriptor* type = core->FindPluginType(plugin.mTypeCode);
        if (type == nullptr)
            return false;
        // The output stage is added with 0 channels instead of the running count.
        chain.AddPlugin(type, plugin.mInstanceId, plugin.mTypeCode == kDacTag ? 0 : uint8_t(current));
    }
    for (const VoiceTemplate::Parameter& parameter : voiceTemplate.mParameters)
    {
        // Mirrors the skip above: the bindings of a mono pan that was left out would refer to a
        // plug-in the chain does not have.
        if (parameter.mTypeCode == kMonoPanTag && channels != 1)
            continue;
        const bool hasDefault = (parameter.mFlags & VoiceTemplate::Parameter::kHasDefault) != 0;
        // A null default tells the chain that the template gives none, which differs from a
        // default of 0.
        chain.AddBinding(parameter.mNameId, parameter.mInstanceId, parameter.mTypeCode, uint32_t(parameter.mIndex),
                         hasDefault ? &parameter.mDefault : nullptr);
    }
    return true;
}

// The template key and the name are required; other properties are optional and keep their
// defaults, such as the output's channel count, quality 0 and rerouting on. Name, id and target
// are already set when a later step fails.
bool Submix::BuildFromResource(const IPropertyList& resource)
{
    Zo::ResourceKey templateKey;
    std::string name;
    if (!resource.GetKey(kVoiceTemplateKey, templateKey) || !resource.GetString8(kNameKey, name))
        return false;
    int32_t channels = int32_t(mSystem.GetOutputChannels());
    resource.GetInt32(kChannelsKey, channels);
    resource.GetInt32(kMinimumQualityKey, mMinimumQuality);
    resource.GetBool(kRerouteKey, mReroute);
    mName = name;
    mId = mSystem.HashName(mName.c_str());
    std::string target;
    if (resource.GetString8(kSendKey, target))
        SetTarget(target.c_str());

    VoiceTemplate voiceTemplate;
    if (!LoadVoiceTemplate({templateKey.mInstance, kVoiceTemplateType, kAudioResourceGroup}, voiceTemplate, &mSystem))
        return false;
    if (!BuildGraphFromTemplate(mSystem, voiceTemplate, uint32_t(channels), mChain) || mChain.Entries().empty())
        return false;
    mChain.SetFirstName(mName.c_str());
    // Has to follow the template build, which clears the chain and would drop a target set
    // earlier.
    if (mTargetId != 0)
        mChain.SetSendTarget(mTargetId);
    // Read before FinishBuild, which passes its low eight bits to Instantiate.
    resource.GetUInt32(kGraphByteKey, mGraphByte);
    FinishBuild();
    return mChain.IsInstantiated();
}

bool Submix::ConnectToTarget(Submix& target)
{
    IAudioCore* core = mSystem.GetCore();
    if (core == nullptr)
        return false;
    CoreLock lock(core);
    if (PluginRef* writer = mChain.FindPluginByTag(kWriterTag))
    {
        // A submix named "Reverb" records to "Reverb.aiff". The text is kept in a member so that
        // the pointer handed to the core stays valid after this call.
        mCaptureName = mName + ".aiff";
        core->PluginControl(writer, 0, mCaptureName.c_str());
    }
    // Only a result of exactly 1 counts as connected.
    return mChain.ConnectSend(target.GetId(), nullptr) == 1;
}

bool Submix::Disconnect()
{
    IAudioCore* core = mSystem.GetCore();
    CoreLock lock(core);
    if (PluginRef* writer = mChain.FindPluginByTag(kWriterTag); writer != nullptr && core != nullptr)
        core->PluginControl(writer, 1, nullptr);
    mChain.DisconnectSends();
    return true;
}

bool Submix::HasSubmixInput() const
{
    // Looks at the chain's description, so it does not depend on the chain being instantiated.
    const auto& entries = mChain.Entries();
    return !entries.empty() && entries.front().mDescriptor != nullptr &&
           entries.front().mDescriptor->mTag == PluginChain::kSubmixTag;
}

PluginRef* Submix::FirstPlugin() const
{
    return mChain.InstanceIds().empty() ? nullptr : mChain.FindPluginById(mChain.InstanceIds().front());
}

// The bus a send should feed right now: this submix's first plug-in, or the target's while this
// one is off with rerouting. Null when there is no target or it cannot be found.
PluginRef* Submix::BusForSends() const
{
    if (!(mOff && mReroute))
        return FirstPlugin();
    Submix* target = mTargetId != 0 ? mSystem.FindSubmix(mTargetId) : nullptr;
    return target != nullptr ? target->FirstPlugin() : nullptr;
}

// Each registered send holds one reference to the submix, which RemoveSend gives back. A send
// already registered is refused, so the references match the entries in mSenders.
bool Submix::AddSend(PluginRef* send)
{
    IAudioCore* core = mSystem.GetCore();
    if (send == nullptr || core == nullptr || mSenders.count(send) != 0)
        return false;
    // Only sends feed a submix: the core knows each plug-in's type by its descriptor.
    PluginRef* bus = BusForSends();
    // The bus may be null; the send is registered all the same, so a later PointSendersAt can
    // still connect it.
    mSenders.emplace(send, bus);
    AddRef();
    CoreLock lock(core);
    core->PluginControl(send, 0, bus);
    return true;
}

bool Submix::RemoveSend(PluginRef* send)
{
    const auto at = mSenders.find(send);
    if (send == nullptr || at == mSenders.end())
        return false;
    PluginRef* bus = at->second;
    // The bus was copied first because erasing the entry ends the iterator.
    mSenders.erase(at);
    IAudioCore* core = mSystem.GetCore();
    if (core != nullptr)
    {
        CoreLock lock(core);
        // Taken while the send is still connected; 0 when it fed no bus or the chain has no voice.
        mTailSeconds = bus != nullptr && mChain.Voice() != nullptr ? core->GetVoiceTailSeconds(mChain.Voice()) : 0.0;
        core->PluginControl(send, 0, nullptr);
    }
    Release(); // the send's reference; the caller keeps the submix alive
    return true;
}

void Submix::PointSendersAt(PluginRef* bus)
{
    IAudioCore* core = mSystem.GetCore();
    if (core == nullptr)
        return;
    CoreLock lock(core);
    for (auto& [send, current] : mSenders)
    {
        // The map is changed together with the core, since RemoveSend reads the bus from it.
        current = bus;
        core->PluginControl(send, 0, bus);
    }
}

void Submix::SetFloat(uint32_t propertyId, float value, uint32_t)
{
    if (!std::isfinite(value))
        return;
    // Without an aggregation rule the value goes to the chain at once. With one it is kept in a
    // FloatParameter, so it can be combined with linked sources, and reaches the chain in a later
    // Update.
    if (mSystem.FindAggregation(propertyId) == 0)
    {
        mChain.SetParameter(propertyId, value);
        return;
    }
    const auto at = mParameters.find(propertyId);
    if (at != mParameters.end())
    {
        FloatParameter::SetValue(at->second, value);
        return;
    }
    FloatParameter* parameter = FloatParameter::Create(this);
    if (parameter == nullptr)
        return;
    // This reference belongs to mParameters; LinkParameter takes another for mBindings, and
    // ReleaseResources gives back both.
    parameter->AddRef();
    parameter->SetId(propertyId);
    FloatParameter::SetValue(parameter, value);
    mParameters.emplace(propertyId, parameter);
    LinkParameter(propertyId, parameter);
}

// The first source of a property is bound directly, whether or not there is an aggregation rule. A
// second one needs a rule: it joins the combiner of this submix, or a new combiner takes in both.
// Without a rule it is refused and the first stays bound.
bool Submix::LinkParameter(uint32_t propertyId, IFloatSource* source)
{
    if (source == nullptr)
        return false;
    const auto at = mBindings.find(propertyId);
    if (at == mBindings.end())
    {
        source->AddRef();
        mBindings.emplace(propertyId, source);
        return true;
    }
    const uint32_t mode = mSystem.FindAggregation(propertyId);
    if (mode == 0)
        return false;
    auto* existing = static_cast<ValueCombiner*>(at->second->QueryInterface(ValueCombiner::kObjectInterface));
    // A combiner owned by something else is only a source here; it is wrapped in a new one and not
    // changed.
    if (existing != nullptr && existing->GetOwner() == this)
    {
        existing->AddSource(source);
        existing->Recompute();
        return true;
    }
    ValueCombiner* combiner = ValueCombiner::Create(this);
    if (combiner == nullptr)
        return false;
    combiner->AddRef();
    combiner->SetId(propertyId);
    combiner->SetMode(mode);
    combiner->AddSource(at->second);
    combiner->AddSource(source);
    combiner->Recompute();
    // The map's reference to the former source is dropped only after the combiner has been given
    // that source and has computed its value.
    at->second->Release();
    at->second = combiner;
    return true;
}

void Submix::UnlinkParameter(uint32_t propertyId, IFloatSource* source)
{
    const auto at = mBindings.find(propertyId);
    if (at == mBindings.end())
        return;
    if (at->second == source)
    {
        // Kept aside because the iterator is no longer valid after the erase; the entry goes
        // first, so the map never holds a released source.
        IFloatSource* held = at->second;
        mBindings.erase(at);
        held->Release();
        return;
    }
    // The source may instead be one of several inside a combiner, which stays bound after the
    // removal.
    if (auto* combiner = static_cast<ValueCombiner*>(at->second->QueryInterface(ValueCombiner::kObjectInterface)))
    {
        combiner->RemoveSource(source);
        combiner->Recompute();
    }
}

// Acts only when the minimum is crossed: with a minimum of 2, level 1 turns the submix off,
// another 1 changes nothing, and 2 turns it on again.
void Submix::SetQuality(int32_t level, const uint32_t* values, uint32_t count)
{
    mChain.SetQualityValues(values, count);
    IAudioCore* core = mSystem.GetCore();
    if (level < mMinimumQuality && !mOff)
    {
        // Set before BusForSends, which picks the target's plug-in only while this flag is true.
        // The senders are moved before the chain is released, so rerouted sends do not feed a
        // voice that is going away.
        mOff = true;
        if (mReroute)
            PointSendersAt(BusForSends());
        mChain.Release();
        // Remembers the core's frame, so that Update can tell when the core has finished with it;
        // without a core there is nothing to wait for.
        mReleasePending = core != nullptr;
        mReleaseTick = core != nullptr ? core->FrameCounter() : 0;
    }
    else if (level >= mMinimumQuality && mOff)
    {
        // Instantiated first, so the senders are led back to a plug-in that exists.
        mChain.Instantiate(uint8_t(mGraphByte));
        mOff = false;
        if (mReroute)
            PointSendersAt(FirstPlugin());
    }
}

void Submix::Update(float, float)
{
    if (mReleasePending)
        if (IAudioCore* core = mSystem.GetCore(); core == nullptr || core->IsCoreFrameDone(mReleaseTick))
            mReleasePending = false;
    // Only changed sources are handed on, so an unchanged property costs no chain call.
    for (auto& [id, source] : mBindings)
    {
        if (!source->IsChanged(true))
            continue;
        mChain.SetParameter(id, source->GetValue());
        source->Acknowledge(source->Acknowledge(0));
    }
}

bool Submix::StartTap(uint32_t a, uint32_t b, void* callback, void* user)
{
    // A running tap is left as it is: the new rate, buffer size and callback are ignored, yet the
    // result is true.
    if (mTap != nullptr)
        return true;
    IAudioCore* core = mSystem.GetCore();
    PluginRef* tap = mChain.FindPluginByTag(kTapTag);
    if (core == nullptr || tap == nullptr)
        return false;
    mTap = tap;
    Plugins::SignalTapStart start;
    start.mBufferBytes = b;
    start.mCallback = reinterpret_cast<Plugins::SignalTapCallback>(callback);
    start.mUser = user;
    start.mTargetRate = a;
    CoreLock lock(core);
    core->PluginControl(tap, Plugins::SignalTap::kStart, &start);
    return true;
}

bool Submix::SendTapData(const void* values, uint32_t count)
{
    IAudioCore* core = mSystem.GetCore();
    PluginRef* tap = mChain.FindPluginByTag(kTapTag);
    if (core == nullptr || tap == nullptr)
        return false;
    // `values` is read as an array of `count` buffer pointers, not as sample data.
    const Plugins::SignalTapBuffers buffers{static_cast<void* const*>(values), count};
    CoreLock lock(core);
    core->PluginControl(tap, Plugins::SignalTap::kAddBuffers, &buffers);
    return true;
}

void Submix::StopTap()
{
    if (mTap == nullptr)
        return;
    if (IAudioCore* core = mSystem.GetCore())
    {
        CoreLock lock(core);
        core->PluginControl(mTap, Plugins::SignalTap::kStop, nullptr);
    }
    // Cleared even without a core, so that a later StartTap can start again.
    mTap = nullptr;
}

void Submix::ReleaseResources()
{
    if (mInUpdateList)
    {
        // Cleared first, so a nested call would not remove the entry again.
        mInUpdateList = false;
        AddRef(); // the update list's release must not end this submix here
        mSystem.RemoveUpdatable(this);
        // Lowered directly, because Release could delete the submix while its members are still
        // being taken down.
        --mRefCount;
    }
    // Must come before the chain is released, since mTap points at one of its plug-ins.
    StopTap();
    mChain.Release();
    mChain.Clear();
    mId = 0;
    for (auto& [id, source] : mBindings)
        source->Release();
    mBindings.clear();
    for (auto& [id, parameter] : mParameters)
    {
        // Detached before the release because another holder may keep the parameter alive after
        // this submix is gone.
        parameter->Detach();
        parameter->Release();
    }
    mParameters.clear();
}

} // namespace Audio
