/*
 * Fills the list from resource property lists or from two fixed plug-in chains, and passes each
 * submix that built to Add, the one place here that appends. Creating and connecting are separate
 * steps: ConnectSubmixSends looks targets up by id, so it has to run after CreateSubmixes, when a
 * submix may name a target created later than itself. The builders hold a reference of their own
 * during construction and drop it at the end, so a submix that failed to build is left without the
 * list's reference. Tear-down runs in the opposite direction: connections first, then resources,
 * then the references.
 */
#include "audio/game/layer/SubmixList.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/CoreLock.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/SampleCache.h"
#include "audio/game/layer/Submix.h"

#include "audio/game/layer/IAudioResources.h"
#include "app/resources/IDatabase.h"
#include "app/resources/IResourceFactory.h"

namespace Audio
{

using tz::audio::core::IAudioCore;
using tz::audio::core::MakeTag;

namespace
{

class SubmixFilter final : public IDatabaseKeyFilter
{
public:
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        // Group and instance play no part, so submix resources of any group are taken.
        return key.mType == SubmixList::kSubmixResourceType;
    }
};

} // namespace

SubmixList::~SubmixList() { ReleaseSubmixes(); }

void SubmixList::Add(Submix* submix)
{
    // This reference belongs to the list and is given back in the last loop of ReleaseSubmixes.
    submix->AddRef();
    mSubmixes.push_back(submix);
    mSystem.RegisterTarget(submix);
}

Submix* SubmixList::FindSubmix(uint32_t id) const
{
    if (id == 0)
        id = kMasterId;
    for (Submix* submix : mSubmixes)
        if (submix->GetId() == id)
            return submix;
    return nullptr;
}

bool SubmixList::BuildBuiltIn(bool master)
{
    // The chains below need the core to look up their plug-in types, so without one nothing is
    // allocated.
    IAudioCore* core = mSystem.GetCore();
    if (core == nullptr)
        return false;
    Submix* submix = new Submix(mSystem);
    // Holds the submix through Add and the bindings that follow it; the Release at the end
    // balances it whether or not the build succeeded.
    submix->AddRef();
    bool built = false;
    if (master)
    {
        const Submix::ChainElement chain[] = {{0, core->FindPluginType(MakeTag("Sub0")), 6},
                                              {0, core->FindPluginType(MakeTag("Dac0")), 0}};
        // The last argument is the number of chain elements and has to follow any change to the
        // array.
        built = submix->BuildGraphFromChain("Master", nullptr, 255, chain, 2);
        if (built)
            Add(submix);
    }
    else
    {
        const Submix::ChainElement chain[] = {{0, core->FindPluginType(MakeTag("Sub0")), 1},
                                              {0, core->FindPluginType(MakeTag("RM10")), 1},
                                              {0, core->FindPluginType(MakeTag("Sen0")), 1}};
        built = submix->BuildGraphFromChain("Reverb", "master", 255, chain, 3);
        if (built)
        {
            Add(submix);
            PluginChain& graph = submix->Chain();
            const uint32_t reverb = 0x59D6399D; // "rm10"
            const uint32_t send = 0x2FE09CD7;   // "sen0"
            const float time = 2.5f, size = 30.0f;
            graph.AddBinding(mSystem.HashName("gain"), send, MakeTag("Sen0"), 0);
            // Time and size hand over a value, 2.5 and 30, while gain and brightness are bound
            // without one.
            graph.AddBinding(mSystem.HashName("reverbtime"), reverb, MakeTag("RM10"), 0, &time);
            graph.AddBinding(mSystem.HashName("reverbsize"), reverb, MakeTag("RM10"), 1, &size);
            graph.AddBinding(mSystem.HashName("reverbbrightness"), reverb, MakeTag("RM10"), 2);
            submix->SetFloat(Submix::kGain, 1.0f, 1);
        }
    }
    submix->Release();
    return built;
}

bool SubmixList::CreateSubmixes()
{
    if (IAudioResources* resources = GetAudioResources())
    {
        std::vector<Zo::ResourceKey> keys;
        SubmixFilter filter;
        resources->GetUniqueKeys(&keys, &filter, nullptr);
        for (const Zo::ResourceKey& key : keys)
        {
            IResourceObject* object = nullptr;
            // A resource that cannot be had is skipped and the loop goes on with the next key.
            if (!resources->GetResource(key, &object) || object == nullptr)
                continue;
            if (IPropertyList* list = SampleCache::PropertyListOf(object))
            {
                Submix* submix = new Submix(mSystem);
                submix->AddRef();
                if (submix->BuildFromResource(*list))
                    Add(submix);
                submix->Release();
            }
            object->Release();
        }
        // Submixes read so far stay in the list even when no master is among them. The built-in
        // pair is then appended behind them, and as FindSubmix returns the first match, a resource
        // submix with the same id as a built-in one is the one found.
        if (FindSubmix(kMasterId) != nullptr)
            return true;
    }
    BuildBuiltIn(true);
    BuildBuiltIn(false);
    return true;
}

bool SubmixList::ConnectSubmixSends()
{
    Submix* master = FindSubmix(kMasterId);
    bool ok = true;
    for (Submix* submix : mSubmixes)
    {
        // An empty target name means the master, so a master without a target name resolves to
        // itself here and is kept from feeding itself by the check below.
        const uint32_t targetId = submix->TargetName().empty() ? kMasterId : submix->TargetId();
        Submix* target = FindSubmix(targetId);
        // A submix whose target is missing keeps the connection it had; the others are still
        // connected, and the result turns false.
        if (target == nullptr)
        {
            ok = false;
            continue;
        }
        if (submix == master)
            continue;
        // Cutting the old connection first lets this method run again on submixes that are already
        // connected.
        submix->Disconnect();
        if (!submix->ConnectToTarget(*target))
            ok = false;
    }
    return ok;
}

bool SubmixList::SendSubmixData(uint32_t id, const void* values, uint32_t count,
                                void (*fallback)(uint32_t value, void* user), void* user)
{
    if (values == nullptr || count == 0)
        return false;
    Submix* submix = FindSubmix(id);
    if (submix != nullptr && submix->SendTapData(values, count))
        return true;
    if (fallback != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            fallback(static_cast<const uint32_t*>(values)[i], user);
    return false;
}

bool SubmixList::StartSubmixTap(uint32_t id, uint32_t a, uint32_t b, void* callback, void* user)
{
    // Without a callback the lookup is skipped and the result is false.
    Submix* submix = callback != nullptr ? FindSubmix(id) : nullptr;
    return submix != nullptr && submix->StartTap(a, b, callback, user);
}

void SubmixList::StopSubmixTap(uint32_t id)
{
    if (Submix* submix = FindSubmix(id))
        submix->StopTap();
}

void SubmixList::ReleaseSubmixes()
{
    // Makes a second call, such as the destructor's after an explicit release, return before the
    // core is asked for.
    if (mSubmixes.empty())
        return;
    CoreLock lock(mSystem.GetCore());
    // All connections are cut before any resources go, because one submix can be the target of
    // another that comes earlier or later in the list.
    for (Submix* submix : mSubmixes)
    {
        submix->AddRef();
        submix->Disconnect();
        mSystem.UnregisterTarget(submix);
        submix->Release();
    }
    for (Submix* submix : mSubmixes)
        submix->ReleaseResources();
    std::vector<Submix*> submixes;
    // The member is emptied before the last references go, so code reached from a Release finds no
    // half-released submix in it.
    submixes.swap(mSubmixes);
    for (Submix* submix : submixes)
        submix->Release();
}

} // namespace Audio
