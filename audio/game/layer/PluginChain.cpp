/*
 * Turns a described list of plug-ins into a voice and routes property ids to plug-in parameters.
 * Entries, instance ids and, once instantiated, plug-in pointers are parallel arrays: the same
 * index means the same plug-in in each, and tags and ids are resolved that way. Instantiate gives
 * the bindings their plug-in pointers and Release takes them back, so parameters can be set and
 * read only in between. Sends are connected in a separate step after Instantiate, since they need
 * those pointers too.
 */
#include "audio/game/layer/PluginChain.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/CoreLock.h"
#include "audio/game/layer/Submix.h"

namespace Audio
{

using tz::audio::core::IAudioCore;
using tz::audio::core::MakeTag;
using tz::audio::core::PluginRef;

namespace
{

struct DefaultRow
{
    uint32_t mTag;
    uint32_t mInstanceId;
};

// The default voice chain, in processing order; rows from the panner on process the output
// channels.
constexpr DefaultRow kDefaultChain[] = {
    {MakeTag("SnP1"), 0x2BF65CDB}, {MakeTag("Rch0"), 0x9CC798AC}, {MakeTag("Rsp0"), 0x949EE9A4},
    {MakeTag("Pau0"), 0x5AFA7EC3}, {MakeTag("TSt0"), 0xA9006126}, {MakeTag("Rmd0"), 0x84D67D6E},
    {MakeTag("Chr0"), 0xE7C7EF62}, {MakeTag("Dly0"), 0x85EB927A}, {MakeTag("LI20"), 0xCC204D66},
    {MakeTag("HI20"), 0x06A55A02}, {MakeTag("Pn21"), 0x29E46BB0}, {PluginChain::kSendTag, 0xF711328B},
    {PluginChain::kSendTag, 0x2FE09CD7},
};

struct DefaultName
{
    const char* mName;
    uint32_t mInstanceId;
    uint32_t mTag;
    uint32_t mParameter;
};

// An instance id here has to match a row of kDefaultChain, because bindings find their plug-in by
// it. The wetlevel name belongs to the first send row, which feeds the reverb; the second send has
// no name.
constexpr DefaultName kDefaultNames[] = {
    {"pan", 0x29E46BB0, MakeTag("Pn21"), 0},
    {"pandistance", 0x29E46BB0, MakeTag("Pn21"), 1},
    {"pansize", 0x29E46BB0, MakeTag("Pn21"), 2},
    {"pantwist", 0x29E46BB0, MakeTag("Pn21"), 3},
    {"panlfe", 0x29E46BB0, MakeTag("Pn21"), 6},
    {"lowpass", 0xCC204D66, MakeTag("LI20"), 0},
    {"hipass", 0x06A55A02, MakeTag("HI20"), 0},
    {"wetlevel", 0xF711328B, PluginChain::kSendTag, 0},
    {"ringmodfreq", 0x84D67D6E, MakeTag("Rmd0"), 0},
    {"ringmodwetmix", 0x84D67D6E, MakeTag("Rmd0"), 1},
    {"delaywetdrymix", 0x85EB927A, MakeTag("Dly0"), 0},
    {"channel1delay", 0x85EB927A, MakeTag("Dly0"), 1},
    {"channel1feedback", 0x85EB927A, MakeTag("Dly0"), 2},
    {"channel2delay", 0x85EB927A, MakeTag("Dly0"), 3},
    {"channel2feedback", 0x85EB927A, MakeTag("Dly0"), 4},
    {"chr1mix", 0xE7C7EF62, MakeTag("Chr0"), 0},
    {"chr1delay", 0xE7C7EF62, MakeTag("Chr0"), 1},
    {"chr1feedback", 0xE7C7EF62, MakeTag("Chr0"), 2},
    {"chr1lfofreq", 0xE7C7EF62, MakeTag("Chr0"), 3},
    {"chr1lfodepth", 0xE7C7EF62, MakeTag("Chr0"), 4},
    {"chr2mix", 0xE7C7EF62, MakeTag("Chr0"), 5},
    {"chr2delay", 0xE7C7EF62, MakeTag("Chr0"), 6},
    {"chr2feedback", 0xE7C7EF62, MakeTag("Chr0"), 7},
    {"chr2lfofreq", 0xE7C7EF62, MakeTag("Chr0"), 8},
    {"chr2lfodepth", 0xE7C7EF62, MakeTag("Chr0"), 9},
};

} // namespace

PluginChain::PluginChain(AudioSystem& system) : mSystem(system)
{
    // These capacities save reallocations and are no limits; the default chain takes 13 entries
    // and 25 bindings.
    mEntries.reserve(30);
    mInstanceIds.reserve(30);
    mSendTargets.reserve(5);
    mBindings.reserve(50);
}

PluginChain::~PluginChain() { Release(); }

IAudioCore* PluginChain::Core() const { return mSystem.GetCore(); }

void PluginChain::Clear()
{
    mEntries.clear();
    mInstanceIds.clear();
    mSendTargets.clear();
    mBindings.clear();
}

void PluginChain::AddPlugin(const tz::audio::core::PluginDescriptor* descriptor, uint32_t instanceId,
                            uint8_t channels)
{
    // Both arrays grow together: FindPluginById uses an index in mInstanceIds as an index in
    // mPlugins, which follows mEntries.
    mEntries.push_back({nullptr, descriptor, channels});
    mInstanceIds.push_back(instanceId);
}

void PluginChain::SetFirstName(const char* name)
{
    // Only the pointer is kept, so the text has to stay valid for every later Instantiate.
    if (!mEntries.empty())
        mEntries.front().mName = name;
}

PluginChain::Binding* PluginChain::FindBinding(uint32_t propertyId)
{
    for (Binding& binding : mBindings)
        if (binding.mPropertyId == propertyId)
            return &binding;
    return nullptr;
}

const PluginChain::Binding* PluginChain::FindBinding(uint32_t propertyId) const
{
    return const_cast<PluginChain*>(this)->FindBinding(propertyId);
}

bool PluginChain::AddBinding(uint32_t propertyId, uint32_t instanceId, uint32_t tag, uint32_t parameter,
                             const float* value)
{
    if (FindBinding(propertyId) != nullptr)
        return false;
    Binding binding;
    binding.mPropertyId = propertyId;
    binding.mInstanceId = instanceId;
    binding.mTag = tag;
    binding.mParameter = parameter;
    if (value != nullptr)
    {
        binding.mFlags = kHasValue;
        binding.mStored = *value;
    }
    // The value sent here does not count as the first set: mFirstSetPending stays 1, so the next
    // SetParameter sends whatever it is given.
    if (mInstantiated)
    {
        binding.mPlugin = FindPluginById(instanceId);
        if (binding.mPlugin != nullptr && value != nullptr && Core() != nullptr)
            Core()->SetPluginParameter(binding.mPlugin, parameter, *value);
    }
    mBindings.push_back(binding);
    return true;
}

bool PluginChain::SetParameter(uint32_t propertyId, float value)
{
    Binding* binding = FindBinding(propertyId);
    IAudioCore* core = Core();
    if (binding == nullptr || binding->mPlugin == nullptr || (binding->mFlags & kFixed) || core == nullptr)
        return false;
    // mLast starts at 0, so without the pending flag a first value of 0 would look unchanged and
    // never reach the plug-in. Later repeats of a value succeed without taking the lock.
    if (binding->mFirstSetPending)
        binding->mFirstSetPending = 0;
    else if (value == binding->mLast)
        return true;
    binding->mLast = value;
    CoreLock lock(core);
    core->SetPluginParameter(binding->mPlugin, binding->mParameter, value);
    return true;
}

bool PluginChain::GetParameter(uint32_t propertyId, float& out)
{
    const Binding* binding = FindBinding(propertyId);
    IAudioCore* core = Core();
    if (binding == nullptr || binding->mPlugin == nullptr || core == nullptr)
        return false;
    // Once a value has been set, the answer comes from mLast without the lock or a call to the
    // core.
    if (!binding->mFirstSetPending)
    {
        out = binding->mLast;
        return true;
    }
    CoreLock lock(core);
    return core->GetPluginParameter(binding->mPlugin, binding->mParameter, out);
}

void PluginChain::SetFixedParameters(const uint32_t* propertyIds, uint32_t count)
{
    // The ids given replace the whole fixed set, so a count of 0 or a null array just unfixes
    // every binding.
    for (Binding& binding : mBindings)
        binding.mFlags &= ~kFixed;
    IAudioCore* core = Core();
    for (uint32_t i = 0; i < count && propertyIds != nullptr; ++i)
    {
        Binding* binding = FindBinding(propertyIds[i]);
        if (binding == nullptr)
            continue;
        // The flag is set even when there is no stored value or no plug-in yet; SetParameter is
        // refused all the same.
        binding->mFlags |= kFixed;
        if ((binding->mFlags & kHasValue) && binding->mPlugin != nullptr && core != nullptr)
        {
            CoreLock lock(core);
            core->SetPluginParameter(binding->mPlugin, binding->mParameter, binding->mStored);
        }
    }
}

void PluginChain::PushAllParameters()
{
    IAudioCore* core = Core();
    if (core == nullptr)
        return;
    CoreLock lock(core);
    for (const Binding& binding : mBindings)
    {
        if (binding.mPlugin == nullptr)
            continue;
        // A value set earlier wins over the stored one unless the binding is fixed. With 0.5
        // stored and 0.8 set, 0.8 is sent; once fixed, 0.5. A binding with neither value is
        // skipped.
        if (!binding.mFirstSetPending && !(binding.mFlags & kFixed))
            core->SetPluginParameter(binding.mPlugin, binding.mParameter, binding.mLast);
        else if (binding.mFlags & kHasValue)
            core->SetPluginParameter(binding.mPlugin, binding.mParameter, binding.mStored);
    }
}

PluginRef* PluginChain::FindPluginByTag(uint32_t tag) const
{
    if (!mInstantiated)
        return nullptr;
    // The first match wins: in the default chain, kSendTag gives the reverb send and not the
    // master one.
    for (size_t i = 0; i < mEntries.size() && i < mPlugins.size(); ++i)
        if (mEntries[i].mDescriptor != nullptr && mEntries[i].mDescriptor->mTag == tag)
            return mPlugins[i];
    return nullptr;
}

PluginRef* PluginChain::FindPluginById(uint32_t instanceId) const
{
    // Tests mVoice and not mInstantiated, because Instantiate calls this while mInstantiated is
    // still false.
    if (mVoice == nullptr)
        return nullptr;
    for (size_t i = 0; i < mInstanceIds.size() && i < mPlugins.size(); ++i)
        if (mInstanceIds[i] == instanceId)
            return mPlugins[i];
    return nullptr;
}

bool PluginChain::Instantiate(uint8_t userValue)
{
    mSendsConnected = false;
    IAudioCore* core = Core();
    if (core == nullptr || mEntries.empty())
        return false;
    std::vector<tz::audio::core::VoiceGraphEntry> entries;
    entries.reserve(mEntries.size());
    for (const Entry& entry : mEntries)
        entries.push_back({entry.mName, entry.mDescriptor, entry.mChannels});
    // The core fills one plug-in per entry, in entry order. The results stay local until the voice
    // exists, so a failed creation leaves mVoice, mPlugins and the bindings as they were.
    std::vector<PluginRef*> plugins(mEntries.size(), nullptr);
    tz::audio::core::VoiceGraphRef* voice = nullptr;
    {
        CoreLock lock(core);
        voice = core->CreateVoiceGraph(userValue, uint32_t(entries.size()), entries.data(), plugins.data());
    }
    if (voice == nullptr)
        return false;
    mVoice = voice;
    mPlugins = std::move(plugins);
    // mVoice and mPlugins have to be set before this loop, as FindPluginById reads both. A binding
    // whose id is not in the chain gets null, and setting it fails. No values are sent here;
    // PushAllParameters does that.
    for (Binding& binding : mBindings)
        binding.mPlugin = FindPluginById(binding.mInstanceId);
    mInstantiated = true;
    return true;
}

void PluginChain::Release()
{
    // The plug-ins go with the voice, so no binding may keep a pointer to one. Entries, targets
    // and the bindings' values stay, which lets the chain be instantiated again; a second Release
    // finds nothing to destroy.
    for (Binding& binding : mBindings)
        binding.mPlugin = nullptr;
    if (mVoice != nullptr)
    {
        if (IAudioCore* core = Core())
        {
            CoreLock lock(core);
            core->DestroyVoiceGraph(mVoice);
        }
        mVoice = nullptr;
    }
    mPlugins.clear();
    mInstantiated = false;
}

void PluginChain::SetSendTarget(uint32_t submixId)
{
    if (mSendTargets.empty())
        mSendTargets.push_back(submixId);
    else
        mSendTargets.back() = submixId;
}

PluginRef* PluginChain::ResolveSend(PluginRef* send) const
{
    if (send != nullptr)
        return send;
    // The size test fails until Instantiate has filled mPlugins, so a chain without a voice has no
    // send to fall back on.
    if (mEntries.empty() || mEntries.back().mDescriptor == nullptr || mEntries.back().mDescriptor->mTag != kSendTag ||
        mPlugins.size() < mEntries.size())
        return nullptr;
    return mPlugins[mEntries.size() - 1];
}

int32_t PluginChain::ConnectSend(uint32_t targetId, PluginRef* send)
{
    send = ResolveSend(send);
    if (send == nullptr)
        return 0;
    // A target of 0 stands for the master submix. When no submix has the id, the send goes
    // straight to the core's output bus, where PluginControl's 0 means success and becomes 1.
    Submix* submix = mSystem.FindSubmix(targetId == 0 ? kMasterId : targetId);
    IAudioCore* core = Core();
    if (submix == nullptr)
    {
        if (core == nullptr)
            return 0;
        CoreLock lock(core);
        return core->PluginControl(send, 0, core->GetOutputBus()) == 0 ? 1 : 0;
    }
    if (!submix->HasSubmixInput())
        return 0;
    submix->AddSend(send);
    mSendsConnected = true;
    return 1;
}

int32_t PluginChain::DisconnectSend(uint32_t targetId, PluginRef* send)
{
    mSendsConnected = false;
    send = ResolveSend(send);
    if (send == nullptr)
        return 0;
    Submix* submix = mSystem.FindSubmix(targetId == 0 ? kMasterId : targetId);
    // Mirrors the output bus case of ConnectSend with a null bus. Once a send is resolved the
    // answer is 1, even without a core.
    if (submix == nullptr)
    {
        if (IAudioCore* core = Core())
        {
            CoreLock lock(core);
            core->PluginControl(send, 0, nullptr);
        }
    }
    else
    {
        submix->RemoveSend(send);
    }
    return 1;
}

bool PluginChain::ConnectSends()
{
    const bool all = ForEachSend(&PluginChain::ConnectSend);
    // ConnectSend sets the flag only for a submix, not for the output bus. Setting it here, even
    // after a partial failure, lets DisconnectSends undo the sends that did connect.
    mSendsConnected = true;
    return all;
}

bool PluginChain::DisconnectSends()
{
    if (!mSendsConnected)
        return true;
    const bool all = ForEachSend(&PluginChain::DisconnectSend);
    mSendsConnected = false;
    return all;
}

bool PluginChain::ForEachSend(int32_t (PluginChain::*operation)(uint32_t, tz::audio::core::PluginRef*))
{
    bool all = true;
    uint32_t k = 0;
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        if (mEntries[i].mDescriptor == nullptr || mEntries[i].mDescriptor->mTag != kSendTag)
            continue;
        // k counts sends, not entries: in the default chain entries 11 and 12 take targets 0 and
        // 1. A send beyond the target list gets 0, which means the master.
        const uint32_t target = k < mSendTargets.size() ? mSendTargets[k] : 0;
        tz::audio::core::PluginRef* send = i < mPlugins.size() ? mPlugins[i] : nullptr;
        // The operation stands left of the && so that it still runs for the remaining sends after
        // one has failed.
        all = (this->*operation)(target, send) == 1 && all;
        ++k;
    }
    return all;
}

bool PluginChain::ReconnectSends()
{
    if (!mSendsConnected)
        return true;
    // Both steps read the present mSendTargets. To move a send off its old submix, change the
    // target between DisconnectSends and ConnectSends, not before this call.
    DisconnectSends();
    return ConnectSends();
}

bool PluginChain::BuildDefaultChain(uint32_t channels)
{
    IAudioCore* core = Core();
    if (core == nullptr)
        return false;
    Clear();
    CoreLock lock(core);
    uint32_t current = channels;
    for (const DefaultRow& row : kDefaultChain)
    {
        // From the panner on, entries carry the output's channel count. A mono sample on a
        // 6-channel output gives ten entries with 1, then the panner and both sends with 6.
        if (row.mTag == MakeTag("Pn21") || row.mTag == MakeTag("Pn20"))
            current = mSystem.GetOutputChannels();
        const tz::audio::core::PluginDescriptor* descriptor = core->FindPluginType(row.mTag);
        // The entries added so far stay, without bindings or send targets, so a chain that failed
        // here must not be instantiated.
        if (descriptor == nullptr)
            return false;
        AddPlugin(descriptor, row.mInstanceId, uint8_t(current));
    }
    for (const DefaultName& name : kDefaultNames)
        AddBinding(mSystem.HashName(name.mName), name.mInstanceId, name.mTag, name.mParameter);
    // The order has to follow the two send rows of kDefaultChain, since ForEachSend pairs them by
    // position.
    mSendTargets.push_back(kReverbId);
    mSendTargets.push_back(kMasterId);
    return true;
}

} // namespace Audio
