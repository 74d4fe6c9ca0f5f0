// Plug-in chains, submixes and the submix list on the stand-in core. Middleware plug-ins that
// the core provides ("Sub0", "Dac0", "Sen0", the voice chain's player, panner and filters) are
// plain descriptors here: the core keeps their parameters and records their commands.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/Submix.h"
#include "audio/game/layer/SubmixList.h"
#include "audio/game/layer/VoiceTemplateText.h"
#include "audio/game/layer/plugins/SignalTap.h"

#include "audio/game/tests/support/FakeAudioCore.h"
#include "audio/game/tests/support/MiddlewareTypes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceKeyOrder.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace Audio;
using Audio::Testing::cFakeAudioCore;
using Audio::Testing::MiddlewareTypes;
using tz::audio::core::MakeTag;
using tz::audio::core::PluginDescriptor;
using tz::audio::core::PluginRef;

namespace
{

// The default chain's two send targets: the wet send goes to the reverb, and the dry send goes to
// the master until SetSendTarget names another submix.
constexpr uint32_t kReverb = 0x14CCC315;
constexpr uint32_t kMaster = 0xF1CC1687;

const MiddlewareTypes kTypes;

// An audio system on the stand-in core with every type registered and no resource manager.
struct Fixture
{
    // The global resource manager is cleared before any test code runs, so CreateSubmixes finds no
    // submix resources and makes the built-in pair. A test that wants resources sets its own
    // manager after this constructor.
    Fixture()
    {
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
        kTypes.Register(core);
        system.SetCore(&core);
    }
    // Submixes go first, while the core that holds their voices is still set. Only then is the
    // core detached and the earlier manager put back for the next test.
    ~Fixture()
    {
        system.ReleaseSubmixes();
        system.SetCore(nullptr);
        SetResourceManager(mPrevious);
    }
    // Compares whole strings, so "SetPluginParameter 3" counts the sends to parameter index 3 on
    // any plug-in, and not those to another index.
    size_t Count(const std::string& call) const { return size_t(std::count(core.Calls().begin(), core.Calls().end(), call)); }

    ResourceManager* mPrevious = nullptr;
    // Declared before the system, so it is destroyed after it.
    cFakeAudioCore core;
    AudioSystem system;
};

} // namespace

// Builds the chain for a mono source. Entries 0 to 9 carry the one source channel, and from entry
// 10, the panner "pn21", the signal is two channels wide, which gives 10 mono and 3 stereo
// entries.
TEST(PluginChain, DefaultChainHasItsPluginsNamesAndSends)
{
    Fixture f;
    PluginChain chain(f.system);
    ASSERT_TRUE(chain.BuildDefaultChain(1));
    ASSERT_EQ(chain.Entries().size(), 13u);
    for (size_t i = 0; i < 13; ++i)
        EXPECT_EQ(chain.Entries()[i].mChannels, i < 10 ? 1u : 2u) << i;
    EXPECT_EQ(chain.InstanceIds()[0], f.system.HashName("snp1"));
    EXPECT_EQ(chain.InstanceIds()[10], f.system.HashName("pn21"));
    EXPECT_EQ(chain.SendTargets(), (std::vector<uint32_t>{kReverb, kMaster}));
    EXPECT_EQ(chain.Bindings().size(), 25u);
    struct Name
    {
        uint32_t id, instance, parameter;
    };
    // Spot checks of the binding table: each row ties a property id to the plug-in instance that
    // takes it and to the parameter index there.
    for (const Name n : {Name{0x4A77693A, 0x29E46BB0, 0}, Name{0xB73EE5C5, 0x29E46BB0, 6},
                         Name{0x49EB68DB, 0xF711328B, 0}, Name{0x4F4D12DC, 0xE7C7EF62, 9},
                         Name{0xF32E9C29, 0x85EB927A, 4}})
    {
        const auto at = std::find_if(chain.Bindings().begin(), chain.Bindings().end(),
                                     [&](const PluginChain::Binding& b) { return b.mPropertyId == n.id; });
        ASSERT_NE(at, chain.Bindings().end()) << std::hex << n.id;
        EXPECT_EQ(at->mInstanceId, n.instance);
        EXPECT_EQ(at->mParameter, n.parameter);
    }

    cFakeAudioCore bare; // the effects of this layer are not registered
    kTypes.Register(bare, false);
    f.system.SetCore(&bare);
    // The build starts afresh and stops at the first type the core can't find. The chain held 13
    // entries and now holds 5, not 18, so a failed build leaves a partial chain that must not be
    // taken for a whole one.
    EXPECT_FALSE(chain.BuildDefaultChain(2));
    EXPECT_EQ(chain.Entries().size(), 5u) << "the rows before the missing type stay";
    // The bare core is destroyed before the fixture, whose destructor still works through the
    // system's core, so the first core has to be back by then.
    f.system.SetCore(&f.core);
}

// Bindings are made on the plain list of entries, but values can only be set once Instantiate has
// created the plug-ins. The calls follow that order: plug-ins, bindings, Instantiate, then
// parameters.
TEST(PluginChain, BindingsSendTheirFirstValueThenChangesAndFixedOnesHold)
{
    Fixture f;
    PluginChain chain(f.system);
    const float stored = 0.25f;
    const uint32_t pan = f.system.HashName("pan");
    const uint32_t lowpass = f.system.HashName("lowpass");
    // The 7 and 8 are instance ids. AddBinding uses them to say which plug-in a property drives,
    // and FindPluginById looks them up later.
    chain.AddPlugin(f.core.FindPluginType(MakeTag("Pn21")), 7, 2);
    chain.AddPlugin(f.core.FindPluginType(MakeTag("LI20")), 8, 2);
    ASSERT_TRUE(chain.AddBinding(pan, 7, MakeTag("Pn21"), 3));
    // This binding is given the value 0.25 up front, while the pan binding has none and so reads
    // the plug-in's own value until it is set.
    ASSERT_TRUE(chain.AddBinding(lowpass, 8, MakeTag("LI20"), 0, &stored));
    EXPECT_FALSE(chain.AddBinding(pan, 8, MakeTag("LI20"), 1)) << "one binding per property";
    EXPECT_FALSE(chain.SetParameter(pan, 1.0f)) << "not instantiated";
    ASSERT_TRUE(chain.Instantiate(0));
    PluginRef* panner = chain.FindPluginById(7);
    ASSERT_NE(panner, nullptr);
    EXPECT_EQ(chain.FindPluginByTag(MakeTag("LI20")), chain.FindPluginById(8));

    float value = 0.0f;
    EXPECT_TRUE(chain.GetParameter(pan, value));
    EXPECT_EQ(value, 13.0f) << "before any set: the plug-in's own value";
    // A binding must tell "nothing sent yet" from "0 sent". If it simply compared with a zeroed
    // last value, this first 0 would be dropped and the plug-in would stay at 13.
    EXPECT_TRUE(chain.SetParameter(pan, 0.0f));
    EXPECT_TRUE(chain.SetParameter(pan, 0.0f));
    EXPECT_EQ(f.Count("SetPluginParameter 3"), 1u) << "the first 0 is sent, the repeat is not";
    EXPECT_TRUE(chain.GetParameter(pan, value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(chain.SetParameter(0x1234, 1.0f));

    // Fixing a binding locks it at its stored value. A mixed block has to pass before Slot is
    // read, since that is when the sent value reaches the plug-in.
    chain.SetFixedParameters(&lowpass, 1);
    f.core.MixBlock();
    EXPECT_EQ(f.core.Slot(chain.FindPluginById(8), 0), 0.25f) << "fixing sends the stored value";
    const size_t sent = f.Count("SetPluginParameter 0");
    EXPECT_FALSE(chain.SetParameter(lowpass, 0.75f));
    EXPECT_EQ(f.Count("SetPluginParameter 0"), sent) << "a fixed binding sends nothing";
    // Pushing ignores both the "unchanged" and the "fixed" rule: parameter 3 goes from 1 send to 2
    // although pan is still 0, and the fixed lowpass is sent again with 0.25, not with the refused
    // 0.75.
    chain.PushAllParameters();
    EXPECT_EQ(f.Count("SetPluginParameter 0"), sent + 1);
    EXPECT_EQ(f.Count("SetPluginParameter 3"), 2u);
    f.core.MixBlock();
    EXPECT_EQ(f.core.Slot(chain.FindPluginById(8), 0), 0.25f);

    // After the release neither the properties nor the instance ids lead to a plug-in any more.
    chain.Release();
    EXPECT_FALSE(chain.GetParameter(pan, value));
    EXPECT_EQ(chain.FindPluginById(7), nullptr);
}

// Follows the default chain's two sends, wet to the reverb and dry to a chosen submix, through
// connecting, disconnecting and a target that does not exist.
TEST(PluginChain, SendsFeedTheirSubmixesOrTheOutput)
{
    Fixture f;
    ASSERT_TRUE(f.system.CreateSubmixes());
    Submix* music = new Submix(f.system);
    music->AddRef();
    const Submix::ChainElement input[] = {{0, f.core.FindPluginType(MakeTag("Sub0")), 2},
                                          {0, f.core.FindPluginType(MakeTag("Sen0")), 2}};
    ASSERT_TRUE(music->BuildGraphFromChain("Music", nullptr, 255, input, 2));
    // The list keeps its own reference. That is why the test can drop its reference on the next
    // line and go on using the pointer until the fixture releases the submixes.
    f.system.Submixes().Add(music);
    music->Release();

    PluginChain chain(f.system);
    ASSERT_TRUE(chain.BuildDefaultChain(2));
    ASSERT_TRUE(chain.Instantiate(0));
    const size_t calls = f.core.Calls().size();
    EXPECT_TRUE(chain.DisconnectSends());
    EXPECT_EQ(f.core.Calls().size(), calls) << "never connected: nothing to do";

    // Replaces only the dry target: the list goes from reverb and master to reverb and Music. It
    // must be set before ConnectSends, which resolves the ids to submixes.
    chain.SetSendTarget(music->GetId());
    EXPECT_EQ(chain.SendTargets(), (std::vector<uint32_t>{kReverb, music->GetId()}));
    ASSERT_TRUE(chain.ConnectSends());
    Submix* reverb = f.system.FindSubmix(kReverb);
    Submix* master = f.system.FindSubmix(0);
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->SenderCount(), 1u) << "the wet send still feeds reverb";
    EXPECT_EQ(music->SenderCount(), 1u) << "the dry send feeds the named submix";
    // 0x2FE09CD7 is the instance id of the dry send. Its last control carries the plug-in it
    // feeds, which has to be the first one in the target submix's chain.
    const auto controls = f.core.Controls(chain.FindPluginById(0x2FE09CD7));
    ASSERT_FALSE(controls.empty());
    EXPECT_EQ(controls.back().second, music->FirstPlugin());
    EXPECT_TRUE(chain.DisconnectSends());
    EXPECT_EQ(music->SenderCount(), 0u);
    EXPECT_EQ(reverb->SenderCount(), 0u);
    // Master never had a sender here, because the dry send was moved to Music before connecting.
    EXPECT_EQ(master->SenderCount(), 0u);

    PluginRef* dry = chain.FindPluginById(0x2FE09CD7);
    // An unknown target is not an error that silences the voice: the send is pointed at the core's
    // output bus and the call returns 1.
    EXPECT_EQ(chain.ConnectSend(0x12345678, dry), 1) << "no such submix: the default output";
    EXPECT_EQ(f.core.Controls(dry).back().second, static_cast<const void*>(f.core.GetOutputBus()));
}

// With no resource manager the system makes exactly two submixes itself. The master answers to id
// 0 as well as to its own id.
TEST(Submix, WithoutResourcesTheBuiltInMasterAndReverbAreMade)
{
    Fixture f;
    ASSERT_TRUE(f.system.CreateSubmixes());
    ASSERT_EQ(f.system.Submixes().Submixes().size(), 2u);
    Submix* master = f.system.FindSubmix(0);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(f.system.FindSubmix(kMaster), master);
    EXPECT_EQ(master->Name(), "Master");
    Submix* reverb = f.system.FindSubmix(kReverb);
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->TargetId(), kMaster);
    EXPECT_TRUE(f.system.HasTarget(kReverb)) << "registered for property events";

    float value = 0.0f;
    f.core.MixBlock(); // the defaults reach the plug-ins
    ASSERT_TRUE(reverb->QueryFloat(f.system.HashName("reverbtime"), value));
    EXPECT_EQ(value, 2.5f);
    ASSERT_TRUE(reverb->QueryFloat(f.system.HashName("reverbsize"), value));
    EXPECT_EQ(value, 30.0f);
    // The reverb submix sets a time of 2.5 and a size of 30 but leaves brightness alone, so the
    // query shows the plug-in's own 12.
    ASSERT_TRUE(reverb->QueryFloat(f.system.HashName("reverbbrightness"), value));
    EXPECT_EQ(value, 12.0f) << "no default";
    ASSERT_TRUE(reverb->QueryFloat(Submix::kGain, value));
    EXPECT_EQ(value, 1.0f);

    // The infinite value is refused and the earlier 4 stays. No block is mixed between setting and
    // querying, so the query must not depend on the mixer having run.
    reverb->SetFloat(f.system.HashName("reverbtime"), 4.0f, 1);
    reverb->SetFloat(f.system.HashName("reverbtime"), std::numeric_limits<float>::infinity(), 1);
    ASSERT_TRUE(reverb->QueryFloat(f.system.HashName("reverbtime"), value));
    EXPECT_EQ(value, 4.0f);

    // Creating the submixes does not join them. This separate step resolves each target id, once
    // the submixes it may name exist.
    EXPECT_TRUE(f.system.ConnectSubmixSends());
    EXPECT_EQ(master->SenderCount(), 1u) << "reverb sends into master";
    f.system.ReleaseSubmixes();
    EXPECT_EQ(f.system.FindSubmix(0), nullptr);
    // Releasing also takes the submix off the property event targets, so no later event can reach
    // a deleted object.
    EXPECT_FALSE(f.system.HasTarget(kReverb));
}

// A mono panner has no use on a stereo source, so the template builder leaves out its row and also
// the binding that drives it.
TEST(Submix, TemplatesSkipTheMonoPannerForAStereoSource)
{
    Fixture f;
    VoiceTemplate voice;
    const uint32_t mono = MakeTag("Pn20"), volume = MakeTag("Vol0");
    // Each row gives a type tag, an instance id and, for the send, a target id. The parameter rows
    // below refer to the plug-ins through instance ids 2 and 3.
    voice.mPlugins = {{MakeTag("Sub0"), 1, 0}, {mono, 2, 0}, {volume, 3, 0}, {MakeTag("Sen0"), 4, 0x77}};
    voice.mParameters = {{11, 0, 0.0f, 2, mono, 0}, {12, 1, 0.5f, 3, volume, VoiceTemplate::Parameter::kHasDefault}};
    struct Case
    {
        uint32_t channels;
        size_t entries;
        uint8_t volumeChannels;
        size_t bindings;
    };
    // For two channels the chain is Sub0, Vol0, Sen0 with only the volume binding. For one channel
    // the panner stays, which makes 4 entries and 2 bindings, and it widens the signal, so the
    // volume after it has 2 channels in both cases.
    for (const Case c : {Case{2, 3, 2, 1}, Case{1, 4, 2, 2}})
    {
        PluginChain chain(f.system);
        ASSERT_TRUE(BuildGraphFromTemplate(f.system, voice, c.channels, chain));
        ASSERT_EQ(chain.Entries().size(), c.entries) << c.channels;
        // The volume is second from the end in both chains: index 1 of 3 entries, or index 2 of 4.
        EXPECT_EQ(chain.Entries()[c.entries - 2].mChannels, c.volumeChannels);
        EXPECT_EQ(chain.Bindings().size(), c.bindings);
        EXPECT_EQ(chain.SendTargets(), (std::vector<uint32_t>{0x77}));
    }
    voice.mPlugins.push_back({MakeTag("Zzz0"), 5, 0});
    PluginChain chain(f.system);
    EXPECT_FALSE(BuildGraphFromTemplate(f.system, voice, 2, chain)) << "a type the middleware lacks";
}

// Runs once with the file writer "AiW0" in the chain and once without it, since connecting and
// disconnecting must also work when there is no writer to control.
TEST(Submix, CaptureFileIsNamedAfterTheSubmix)
{
    Fixture f;
    ASSERT_TRUE(f.system.CreateSubmixes());
    Submix* master = f.system.FindSubmix(0);
    for (const bool writer : {true, false})
    {
        Submix* submix = new Submix(f.system);
        submix->AddRef();
        std::vector<Submix::ChainElement> chain = {{0, f.core.FindPluginType(MakeTag("Sub0")), 2}};
        // The writer sits between the source and the send, so it sees the submix's signal on the
        // way out.
        if (writer)
            chain.push_back({0, f.core.FindPluginType(MakeTag("AiW0")), 2});
        chain.push_back({0, f.core.FindPluginType(MakeTag("Sen0")), 2});
        ASSERT_TRUE(submix->BuildGraphFromChain(writer ? "Music" : "Voices", nullptr, 255, chain.data(),
                                                uint32_t(chain.size())));
        ASSERT_TRUE(submix->ConnectToTarget(*master));
        PluginRef* aiff = submix->Chain().FindPluginByTag(MakeTag("AiW0"));
        if (writer)
        {
            // Connecting sends the writer one control, code 0 with the file name, made of the
            // submix name and ".aiff". Disconnecting sends code 1.
            const auto controls = f.core.Controls(aiff);
            ASSERT_EQ(controls.size(), 1u);
            EXPECT_EQ(controls[0].first, 0u);
            EXPECT_STREQ(static_cast<const char*>(controls[0].second), "Music.aiff");
            submix->Disconnect();
            EXPECT_EQ(f.core.Controls(aiff).back().first, 1u) << "disconnecting stops the capture";
        }
        else
        {
            EXPECT_EQ(aiff, nullptr);
            submix->Disconnect();
        }
        submix->ReleaseResources();
        submix->Release();
    }
    EXPECT_EQ(master->SenderCount(), 0u);
}

// Quality levels below the submix's minimum turn it off. Its senders are moved to its target while
// it is off and moved back when it returns, so they are never left feeding a voice that is gone.
TEST(Submix, FallingBelowTheMinimumQualityTurnsItOffOnce)
{
    Fixture f;
    ASSERT_TRUE(f.system.CreateSubmixes());
    Submix* submix = f.system.FindSubmix(kReverb);
    ASSERT_NE(submix, nullptr);
    Submix* master = f.system.FindSubmix(0);
    // A lone send, connected to the reverb, stands for a playing voice. Its last control tells
    // where it feeds at each stage.
    PluginChain sender(f.system);
    sender.AddPlugin(f.core.FindPluginType(MakeTag("Sen0")), 1, 1);
    sender.AddSendTarget(kReverb);
    ASSERT_TRUE(sender.Instantiate(0));
    ASSERT_TRUE(sender.ConnectSends());

    // The built-in reverb has minimum quality 0: levels below it turn it off.
    const size_t destroyed = f.Count("DestroyVoiceGraph");
    // The first call crosses the minimum and destroys the voice. The second finds the submix
    // already off and must not destroy it again.
    submix->SetQuality(-1, nullptr, 0);
    submix->SetQuality(-2, nullptr, 0);
    EXPECT_TRUE(submix->IsOff());
    EXPECT_EQ(f.Count("DestroyVoiceGraph"), destroyed + 1) << "off once";
    EXPECT_EQ(f.core.Controls(sender.FindPluginById(1)).back().second, master->FirstPlugin())
        << "its senders feed its target meanwhile";
    // 0 is not below the minimum of 0, so the submix comes back here. Going on to 1 changes
    // nothing more.
    submix->SetQuality(0, nullptr, 0);
    submix->SetQuality(1, nullptr, 0);
    EXPECT_FALSE(submix->IsOff());
    EXPECT_EQ(f.Count("CreateVoiceGraph 3"), 2u) << "built, and on again once";
    EXPECT_EQ(f.core.Controls(sender.FindPluginById(1)).back().second, submix->FirstPlugin());
    // Takes the sender off the reverb's list before the chain goes out of scope.
    sender.DisconnectSends();
}

// Goes through the tap's life: refused starts, one real start, a repeated start, one queued
// buffer, the stop, and the release of the submix.
TEST(SubmixList, TapsAreStartedOnceFedAndStopped)
{
    Fixture f;
    Submix* music = new Submix(f.system);
    music->AddRef();
    // The tap is a plug-in of this layer, so its own descriptor is used instead of a lookup by
    // tag, and the core can hand back a live SignalTap instance to inspect.
    const Submix::ChainElement chain[] = {{0, f.core.FindPluginType(MakeTag("Sub0")), 2},
                                          {0, &Plugins::SignalTap::kDescriptor, 2}};
    ASSERT_TRUE(music->BuildGraphFromChain("Music", nullptr, 255, chain, 2));
    f.system.Submixes().Add(music);
    music->Release();
    const uint32_t id = music->GetId();

    std::vector<uint32_t> fallen;
    // Stands in for a caller that takes back what could not be delivered. It gets the values one
    // at a time, in order.
    auto fallback = [](uint32_t value, void* user) { static_cast<std::vector<uint32_t>*>(user)->push_back(value); };
    const uint32_t values[] = {5, 6};
    EXPECT_FALSE(f.system.SendSubmixData(id, values, 0, fallback, &fallen));
    EXPECT_TRUE(fallen.empty()) << "count 0: neither sent nor fallen back";
    EXPECT_FALSE(f.system.SendSubmixData(0x999, values, 2, fallback, &fallen));
    EXPECT_EQ(fallen, (std::vector<uint32_t>{5, 6}));

    // The lambda captures nothing, so the unary plus turns it into a plain function pointer, the
    // only form that can be passed on as a void pointer.
    auto done = [](void*, void*) {};
    EXPECT_FALSE(f.system.StartSubmixTap(id, 24000, 1024, nullptr, nullptr)) << "no callback";
    EXPECT_FALSE(f.system.StartSubmixTap(0x999, 24000, 1024, reinterpret_cast<void*>(+done), nullptr));
    EXPECT_TRUE(f.system.StartSubmixTap(id, 24000, 1024, reinterpret_cast<void*>(+done), nullptr));
    // Starting a running tap counts as success, yet the plug-in is not told again: one control in
    // all after two starts.
    EXPECT_TRUE(f.system.StartSubmixTap(id, 24000, 1024, reinterpret_cast<void*>(+done), nullptr));
    PluginRef* tap = music->Chain().FindPluginByTag(MakeTag("Stp0"));
    auto* instance = static_cast<Plugins::SignalTap*>(f.core.Instance(tap));
    ASSERT_EQ(f.core.Controls(tap).size(), 1u) << "the second start sends nothing";
    EXPECT_TRUE(instance->IsActive());

    std::vector<uint8_t> buffer(1024);
    void* const buffers[] = {buffer.data()};
    EXPECT_TRUE(f.system.SendSubmixData(id, buffers, 1, fallback, &fallen));
    EXPECT_EQ(instance->QueuedBuffers(), 1u);
    f.system.StopSubmixTap(id);
    EXPECT_FALSE(instance->IsActive());
    EXPECT_FALSE(music->TapStarted());

    f.system.ReleaseSubmixes();
    EXPECT_EQ(f.system.FindSubmix(id), nullptr);
}

namespace
{

// A resource manager that serves submix resources from memory and voice templates from a
// directory database.
class SubmixResources final : public ResourceManager
{
public:
    // The filter is not applied. That is harmless as long as every key held has the submix type,
    // which AddSubmix sees to.
    uint32_t GetUniqueKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter*, std::vector<IDatabase*>*) override
    {
        for (const auto& [key, list] : mLists)
            keys->push_back(key);
        return uint32_t(mLists.size());
    }
    // Adds a reference for the caller, who has to release it. When the key is unknown, the output
    // pointer is left as it was.
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        const auto at = mLists.find(key);
        if (at == mLists.end())
            return false;
        at->second->AddRef();
        *object = at->second;
        return true;
    }
    IDatabase* FindDatabase(const Zo::ResourceKey&) override { return mDatabase; }

    // Makes a resource with a name, the key of a voice template and, unless the argument is null,
    // a send target. A null send leaves the property out altogether.
    void AddSubmix(uint32_t instance, const std::string& name, const char* send)
    {
        auto* list = new ResourceConfiguration;
        // This reference belongs to the map, and the destructor gives it back.
        list->AddRef();
        ZoVariant text;
        text.SetString8(&name);
        list->SetValue(0x2F8B3BF4, text);
        ZoVariant key;
        // The same key under which the test writes its template record, so every submix made here
        // gets its chain from that one record.
        key.SetKey(ZoVariant::Key{{1, 0x029E333B, 0x021407EE}});
        list->SetValue(0x544E850B, key);
        if (send != nullptr)
        {
            const std::string target = send;
            ZoVariant sendText;
            sendText.SetString8(&target);
            list->SetValue(0x2FE09C83, sendText);
        }
        mLists[{instance, SubmixList::kSubmixResourceType, 0x021407EE}] = list;
    }
    ~SubmixResources() override
    {
        for (auto& [key, list] : mLists)
            list->Release();
    }

    std::map<Zo::ResourceKey, ResourceConfiguration*, ResourceKeyLess> mLists;
    IDatabase* mDatabase = nullptr;
};

} // namespace

// If one of the resources is a master, only the resources are used: Music and master make 2. If
// none is, the built-in master and reverb are added: Music and Voices make 4.
TEST(SubmixList, ResourcesWithAMasterReplaceTheBuiltInOnes)
{
    Zo::Test::ScratchDirectory scratch;
    // The key text functions are shared by the whole process, so they are saved here and put back
    // at the end.
    const KeyTextParser parser = GetKeyTextParser();
    const KeyTextPrinter printer = GetKeyTextPrinter();
    SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
    auto* database = new DatabaseDirectoryFiles;
    ASSERT_TRUE(database->SetPath(scratch.Wide().c_str()));
    ASSERT_TRUE(database->Init());
    ASSERT_TRUE(database->Open(3, 6, false));
    // A version line, the chain's plug-ins, then one parameter line that binds "volume" to the
    // send with 0.5. That single line is the one binding expected further down.
    const char text[] = "1\nSub0 Sen0\nvolume=Sen0:0,0.5\n";
    // The length leaves out the terminating zero of the literal.
    ASSERT_TRUE(WriteRecordData(database, {1, 0x029E333B, 0x021407EE}, text, uint32_t(sizeof text - 1)));

    struct Case
    {
        bool withMaster;
        size_t submixes;
    };
    for (const Case c : {Case{true, 2}, Case{false, 4}})
    {
        Fixture f;
        SubmixResources resources;
        resources.mDatabase = database;
        resources.AddSubmix(10, "Music", "");
        if (c.withMaster)
            resources.AddSubmix(11, "master", nullptr);
        else
            resources.AddSubmix(12, "Voices", nullptr);
        // Has to come after the fixture is made, as its constructor clears the manager.
        SetResourceManager(&resources);
        ASSERT_TRUE(f.system.CreateSubmixes());
        EXPECT_EQ(f.system.Submixes().Submixes().size(), c.submixes) << c.withMaster;
        EXPECT_EQ(f.system.FindSubmix(kReverb) != nullptr, !c.withMaster);
        // The resource is called "Music" and is found by the hash of "music", so names match
        // without regard to case.
        Submix* music = f.system.FindSubmix(f.system.HashName("music"));
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->Chain().Bindings().size(), 1u);
        EXPECT_TRUE(f.system.ConnectSubmixSends());
        EXPECT_GE(f.system.FindSubmix(0)->SenderCount(), 1u) << "an empty send goes to master";
        // The resources object is destroyed before the fixture, so the submixes and the global
        // pointer to the manager must both be gone before the scope ends.
        f.system.ReleaseSubmixes();
        SetResourceManager(nullptr);
    }
    database->Close();
    database->Release();
    SetKeyTextFunctions(parser, printer);
}

// A build can fail at two points: the core refuses the voice for a valid chain, or the chain has
// an element without a type. Either way the submix must stay fit to be released.
TEST(Submix, AVoiceTheCoreRefusesIsAFailedBuild)
{
    Fixture f;
    Submix* submix = new Submix(f.system);
    submix->AddRef();
    const Submix::ChainElement chain[] = {{0, f.core.FindPluginType(MakeTag("Sub0")), 2}};
    // Only the next call fails, so the second build below fails because of its null type and not
    // because of this.
    f.core.FailNext("CreateVoiceGraph");
    EXPECT_FALSE(submix->BuildGraphFromChain("Music", nullptr, 255, chain, 1));
    EXPECT_EQ(submix->FirstPlugin(), nullptr);
    const Submix::ChainElement none[] = {{0, nullptr, 2}};
    EXPECT_FALSE(submix->BuildGraphFromChain("Music", nullptr, 255, none, 1)) << "a type the middleware lacks";
    submix->ReleaseResources();
    submix->Release();
}
