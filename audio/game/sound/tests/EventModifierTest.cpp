// The event modifier: footsteps, surfaces, voice fall-backs and aliases rewrite the sound name
// of start-sound events; names that would not fit leave the event as it was.
#include "audio/game/sound/EventModifier.h"

#include "audio/game/SoundSystem.h"
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/ResourceConfiguration.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Sound;
namespace Ids = Sound::EventModifierIds;

namespace
{

// Runs a cEventModifier over start-sound events and compares the sound id it leaves with a hash
// worked out here. cModifierAudio supplies configurations, known sounds and the default-voice
// setting from plain containers. The fixture fills those and calls Init; Modify then writes one
// event, steps onto it, lets the modifier rewrite it and hands back the view. Further tests
// install primitives of their own in the slots and check that sending a footstep event asks for
// the surface at its position. Configuration added after Init is announced with LoadTable or
// OnResourceChanged where a test needs it re-read.
constexpr uint32_t kMassToGain = 0x61E3EE74;
constexpr int32_t kClaw = 77;

// FNV-1 of the lower-cased text, written out here so that expected ids do not come from the
// code under test.
uint32_t Fnv(const std::string& text)
{
    // FNV-1 multiplies before it xors; swapping the two lines of the loop would give FNV-1a and
    // different ids for the same text. Folding to lower case makes "FOOT_STOMP" and "foot_stomp"
    // one id.
    uint32_t h = 0x811C9DC5u;
    for (char c : text)
    {
        h *= 16777619u;
        h ^= uint8_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return h;
}

// An audio system whose configurations, known sounds and default-voice setting the test gives.
class cModifierAudio final : public Audio::AudioSystem
{
public:
    ~cModifierAudio() override
    {
        // The map holds one reference to each list, taken in List, and gives it back here.
        for (auto& [key, list] : mLists)
            list->Release();
    }
    // Makes the list on first use, so that a test can fill a configuration by naming it. The
    // reference to the map's slot is what stores the new pointer. The caller gets no reference of
    // its own and must not release the result.
    Audio::ResourceConfiguration* List(uint32_t instance, uint32_t group = kAudioGroup)
    {
        Audio::ResourceConfiguration*& list = mLists[{instance, group}];
        if (list == nullptr)
        {
            list = new Audio::ResourceConfiguration;
            list->AddRef();
        }
        return list;
    }
    // Looks up without creating, unlike List: a configuration the test never named has to be
    // reported as missing. The reference added here belongs to the caller.
    bool GetPropertyList(uint32_t instance, uint32_t group, Audio::IPropertyList*& out) override
    {
        auto it = mLists.find({instance, group});
        if (it == mLists.end())
            return false;
        it->second->AddRef();
        out = it->second;
        return true;
    }
    // The answer lies in the return value; out is 1 for unknown ids too.
    bool FindResourceIndexEntry(uint32_t id, uint32_t& out) override
    {
        out = 1;
        return mKnown.count(id) != 0;
    }
    bool QueryFloat(uint32_t id, float& out) override
    {
        if (id != cEventModifier::kDefaultVoice)
            return false;
        out = mDefaultVoice;
        return true;
    }
    // Lets the surface query run as part of sending, so a test only has to send an event to
    // exercise it. mQuery may still be null here, as in the tests that set no query.
    void OnEventSent(const Audio::EventView& event) override { cEventModifier::QuerySurface(*this, event, mQuery); }

    std::map<std::pair<uint32_t, uint32_t>, Audio::ResourceConfiguration*> mLists;
    std::set<uint32_t> mKnown;
    float mDefaultVoice = 0.0f;
    ISurfaceQuery* mQuery = nullptr;
};

// Stores the texts as one array value. The element size is that of std::string, since the array
// holds string objects and not characters. The vector dies on return, so the value must not go on
// pointing into it; hence the copy flag.
void SetTexts(Audio::ResourceConfiguration* list, uint32_t id, std::vector<std::string> texts)
{
    ZoVariant value;
    value.Assign(kVariantTypeString8, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, texts.data(),
                 uint32_t(sizeof(std::string)), uint32_t(texts.size()));
    list->SetValue(id, value);
}

void SetText(Audio::ResourceConfiguration* list, uint32_t id, const std::string& text)
{
    ZoVariant value;
    value.SetString8(&text);
    list->SetValue(id, value);
}

// What a case puts into its event besides the sound name: integer and float records by id. The
// maps write them in ascending id order, not in the order a case lists them.
struct EventFields
{
    std::string name;
    std::map<uint32_t, int32_t> ints;
    std::map<uint32_t, float> floats;
};

class EventModifier : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The footstep table: foot_stomp takes the foot type, the epic foot type and the surface.
        SetTexts(mAudio.List(cEventModifier::kTableInstance), Fnv("foot_stomp"),
                 {"foottype", "EpicFootType", "surfacetype", "unknown"});
        // Gives foot type 77 a name to append. Type 99 in the cases below stays unregistered and
        // comes out as "bare".
        mAudio.RegisterName(uint32_t(kClaw), "claw");
        // Points of the curve as x, y pairs in one flat array: (0, 0) and (100, 1), so four floats
        // make two points.
        const std::vector<float> massToGain = {0.0f, 0.0f, 100.0f, 1.0f};
        ZoVariant curve;
        curve.Assign(kVariantTypeFloat, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, massToGain.data(),
                     4, uint32_t(massToGain.size()));
        mAudio.List(Fnv("footsteps"))->SetValue(kMassToGain, curve);
        SetText(mAudio.List(Fnv("alias")), Fnv("door_slam"), "door_bang");
        // Comes last, after the table, the curve and the alias are in place. Tests that change the
        // table or the alias later have to announce it themselves.
        mModifier.Init();
    }

    // Writes the event, lets the modifier rewrite it and gives the view of the result.
    Audio::EventView& Modify(const EventFields& fields, bool withSoundId = false)
    {
        // Starts from an empty buffer, which also means that the view from an earlier call no
        // longer shows that call's event.
        mBuffer.Reset(4096);
        mBuffer.BeginEvent(Audio::EventIds::kStartSound);
        if (withSoundId)
            mBuffer.AddInt(Audio::RecordIds::kSoundId, 0);
        mBuffer.AddString(Audio::RecordIds::kSoundName, fields.name.c_str());
        for (const auto& [id, value] : fields.ints)
            mBuffer.AddInt(id, value);
        for (const auto& [id, value] : fields.floats)
            mBuffer.AddFloat(id, value);
        mBuffer.AddInt(0x0347ABCD, 42); // a record after them, which must stay readable
        mBuffer.EndEvent();
        // Steps onto the event just written; View has no event to show before this.
        EXPECT_TRUE(mBuffer.NextEvent());
        mModifier.ModifyEvent(mBuffer.View());
        // Replacing the name by an id changes records in the middle of the event. Reading the last
        // record back shows that the walk over the records still arrives where it should.
        int32_t after = 0;
        EXPECT_TRUE(mBuffer.View().GetInt(0x0347ABCD, after));
        EXPECT_EQ(after, 42);
        return mBuffer.View();
    }
    // Gives 0 both for a missing record and for a record holding 0, so a test that expects 0 must
    // know which of the two it wrote.
    static uint32_t SoundId(const Audio::EventView& view)
    {
        int32_t id = 0;
        return view.GetInt(Audio::RecordIds::kSoundId, id) ? uint32_t(id) : 0;
    }

    // Declared before mModifier, which is built with a reference to it; members are destroyed in
    // reverse order, so the audio system outlives the modifier.
    cModifierAudio mAudio;
    cEventModifier mModifier{mAudio};
    Audio::EventBuffer mBuffer;
};

// The mask has one bit per slot: 2, 4 and 16 are slots 1, 2 and 4, for the three known names in
// the foot_stomp row. The lookup is by hash, so the upper-case spelling finds the same row.
// door_slam has no row and gets 0, although it has an alias.
TEST_F(EventModifier, BuiltInPrimitivesTakeTheirSlotsAndNames)
{
    EXPECT_EQ(mModifier.Primitive(0), nullptr);
    for (uint32_t i = 1; i < cEventModifier::kSlots; ++i)
        EXPECT_NE(mModifier.Primitive(i), nullptr) << i;
    EXPECT_EQ(mModifier.MaskOf(Fnv("FOOT_STOMP")), uint32_t(2 | 4 | 16)); // the unknown name adds nothing
    EXPECT_EQ(mModifier.MaskOf(Fnv("door_slam")), 0u);
}

// The suffixes come in a fixed order: foot type, side, surface. Sides 1 and 3 give "l", side 2 and
// a missing side give "r". Surface 3 is "grass", the unknown code 7 becomes "dirt", and an event
// with no surface record gets no surface suffix at all.
TEST_F(EventModifier, NamesAreRewritten)
{
    using F = std::map<uint32_t, int32_t>;
    struct Case
    {
        const char* what;
        EventFields fields;
        const char* expected;
    } cases[] = {
        {"non-epic walker", {"foot_stomp", F{{Ids::kFootType, kClaw}, {Ids::kFootSide, 1}, {Ids::kSurface, 3}}, {}},
         "foot_stomp_claw_l_grass"},
        {"epic walker",
         {"foot_stomp", F{{Ids::kFootType, kClaw}, {Ids::kFootSide, 3}, {Ids::kSurface, 3}, {Ids::kEpicWalker, 1}}, {}},
         "foot_stomp_epic_l_grass"},
        {"unregistered right foot", {"foot_stomp", F{{Ids::kFootType, 99}, {Ids::kFootSide, 2}, {Ids::kSurface, 3}}, {}},
         "foot_stomp_bare_r_grass"},
        {"no foot type, unknown surface", {"foot_stomp", F{{Ids::kSurface, 7}}, {}}, "foot_stomp_bare_r_dirt"},
        {"surface by name hash", {"foot_stomp", F{{Ids::kSurface, int32_t(0x2EF661D4)}}, {}}, "foot_stomp_bare_r_snow"},
        {"no surface record", {"foot_stomp", F{{Ids::kFootType, kClaw}}, {}}, "foot_stomp_claw_r"},
        {"alias of a name absent from the table", {"door_slam", {}, {}}, "door_bang"},
        {"nothing applies", {"door_creak", {}, {}}, "door_creak"},
    };
    for (const Case& c : cases)
    {
        // The view belongs to mBuffer, so both checks on it must come before the second Modify,
        // which writes over the buffer.
        const Audio::EventView& view = Modify(c.fields);
        EXPECT_EQ(SoundId(view), Fnv(c.expected)) << c.what;
        // A rewritten event carries the id in place of the text, so the name record has to be
        // gone.
        EXPECT_EQ(view.GetString(Audio::RecordIds::kSoundName), nullptr) << c.what;
        // The same with a sound id record of the event's own.
        EXPECT_EQ(SoundId(Modify(c.fields, true)), Fnv(c.expected)) << c.what;
    }
}

TEST_F(EventModifier, FootstepsSetGainPitchAndHighPassFromTheWalker)
{
    // mass 50 on the curve (0, 0)-(100, 1) gives 0.5; every other gain and pitch curve is missing
    // (constant 1) and so is every high-pass curve (constant 0).
    EventFields fields{"foot_stomp", {{Ids::kFootType, kClaw}, {Ids::kLegs, -1}},
                       {{Ids::kMass, 50.0f}, {Ids::kGain, 9.0f}, {Ids::kPitch, 9.0f}, {Ids::kHipass, 9.0f}}};
    const Audio::EventView& view = Modify(fields);
    // The start values differ from the expected 0.5, 1 and 0, and so do the 9s in the event; a
    // value that was neither read nor rewritten would show.
    float gain = 0, pitch = 0, hipass = 1;
    EXPECT_TRUE(view.GetFloat(Ids::kGain, gain) && view.GetFloat(Ids::kPitch, pitch) &&
                view.GetFloat(Ids::kHipass, hipass));
    EXPECT_FLOAT_EQ(gain, 0.5f);
    EXPECT_FLOAT_EQ(pitch, 1.0f);
    EXPECT_FLOAT_EQ(hipass, 0.0f);
}

// Works at the edge of the name buffer: 190 characters plus "_claw_" and a side letter make 197
// and fit, "_grass" would make 203 and does not. With four more characters the first suffix
// already reaches 201.
TEST_F(EventModifier, NamesThatWouldNotFitLeaveTheEventAsItWas)
{
    const std::string longName = "foot_" + std::string(185, 'x'); // 190 characters
    for (const std::string& name : {longName, longName + "xxxx"})
        SetTexts(mAudio.List(cEventModifier::kTableInstance), Fnv(name), {"foottype", "surfacetype"});
    // The two long names were added to the table after Init had read it.
    mModifier.LoadTable();
    SetText(mAudio.List(Fnv("alias")), Fnv("short"), std::string(200, 'a'));
    // The alias text changed after Init too; the key names the configuration by instance, type and
    // group.
    mModifier.OnResourceChanged({Fnv("alias"), cEventModifier::kConfigurationType, cEventModifier::kAudioGroup});
    struct Case
    {
        std::string name;
        std::map<uint32_t, int32_t> ints;
    } cases[] = {
        {longName, {{Ids::kFootType, kClaw}, {Ids::kSurface, 3}}}, // "_claw_l" fits, "_grass" does not
        {longName + "xxxx", {{Ids::kFootType, kClaw}}},             // "_claw_r" does not fit
        {std::string(200, 'f'), {}},                                // the name itself does not fit
        {"short", {}},                                              // an alias text of 200 characters
    };
    for (const Case& c : cases)
    {
        // The sound id record is written as 0 and the gain as 9. Mass 50 would turn the gain into
        // 0.5 if a footstep wrote its values before it knew that the name fits.
        const Audio::EventView& view = Modify({c.name, c.ints, {{Ids::kGain, 9.0f}, {Ids::kMass, 50.0f}}}, true);
        // Has to stop the test on null, because the next line builds a std::string from the
        // pointer.
        ASSERT_NE(view.GetString(Audio::RecordIds::kSoundName), nullptr) << c.name.size();
        EXPECT_EQ(std::string(view.GetString(Audio::RecordIds::kSoundName)), c.name);
        EXPECT_EQ(SoundId(view), 0u);
        float gain = 0;
        EXPECT_TRUE(view.GetFloat(Ids::kGain, gain));
        EXPECT_EQ(gain, 9.0f);
    }
}

TEST_F(EventModifier, VoiceLinesFallBack)
{
    using F = std::map<uint32_t, int32_t>;
    // The sounds that FindResourceIndexEntry reports as present. vo_howl_x is missing from them
    // and vo_hiss_x as well; the latter has the keep flag in its configuration instead, which is
    // what separates the two size-class 6 cases.
    mAudio.mKnown = {Fnv("vo_growl_x"), Fnv("vo_roar_big"), Fnv("vo_howl_x_orc")};
    // Property 12 of a list in the mouth group holds "orc", so voice id 12 turns "vo_roar" into
    // "vo_roar_orc".
    SetText(mAudio.List(5, cMouthTypePrimitive::kMouthGroup), 12, "orc");
    mModifier.OnResourceChanged({5, cEventModifier::kConfigurationType, cMouthTypePrimitive::kMouthGroup});
    mAudio.List(Fnv("vo_hiss_x"))->SetValue(cEventModifier::kKeepFallback, ZoVariant(true));
    struct Case
    {
        const char* what;
        EventFields fields;
        float defaultVoice;
        const char* expected;
    } cases[] = {
        {"variant letter to x", {"vo_growl_b", F{{Ids::kVoiceVariant, 2}}, {}}, 0.0f, "vo_growl_x"},
        {"a voice id stops the fall-back", {"vo_growl_b", F{{Ids::kVoiceVariant, 2}, {Ids::kVoiceId, 3}}, {}}, 0.0f,
         "vo_growl_b"},
        {"no variant", {"vo_growl_b", {}, {}}, 0.0f, "vo_growl_b"},
        {"mouth type appended", {"vo_roar", F{{Ids::kVoiceId, 12}}, {}}, 0.0f, "vo_roar_orc"},
        {"known name stays", {"vo_roar_big", F{{Ids::kVoiceVariant, 2}}, {}}, 0.0f, "vo_roar_big"},
        {"size class: fall-back not kept", {"vo_howl_c", F{{Ids::kVoiceVariant, 2}, {Ids::kSizeClass, 6}}, {}}, 1.0f,
         "vo_howl_c"},
        {"size class: fall-back kept", {"vo_hiss_a", F{{Ids::kVoiceVariant, 2}, {Ids::kSizeClass, 6}}, {}}, 1.0f,
         "vo_hiss_x"},
        {"small creature", {"vo_hiss_a", F{{Ids::kVoiceVariant, 2}, {Ids::kSizeClass, 4}}, {}}, 1.0f, "vo_hiss_x"},
    };
    for (const Case& c : cases)
    {
        // Set before Modify, because QueryFloat hands out whatever the member holds when it is
        // asked.
        mAudio.mDefaultVoice = c.defaultVoice;
        const Audio::EventView& view = Modify(c.fields);
        EXPECT_EQ(SoundId(view), Fnv(c.expected)) << c.what;
        int32_t variant = 0;
        // Ids the case did not put into the event are passed over, since GetInt would find no
        // record for them.
        for (uint32_t id : {Ids::kVoiceVariant, Ids::kSizeClass})
            if (c.fields.ints.count(id))
            {
                EXPECT_TRUE(view.GetInt(id, variant));
                EXPECT_EQ(variant, c.fields.ints.at(id)) << c.what; // restored
            }
    }
}

// A primitive that counts its references and can turn one down: AddRef returns 0 and leaves the
// count alone when mRefuse is set. Release never deletes, as the objects live on the test's stack.
// Modify appends "mine", which gives "door_slam_mine" with the joining underscore.
class cRefusingPrimitive final : public IEventModifierPrimitive
{
public:
    bool Load() override { return true; }
    bool Modify(Audio::EventView&, uint32_t, char* name, uint32_t capacity) override
    {
        return AppendNameSuffix(name, capacity, "mine", true);
    }
    void OnResourceChanged(const Zo::ResourceKey&) override {}
    int32_t AddRef() override { return mRefuse ? 0 : ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool mRefuse = false;
    int32_t mRefs = 0;
};

// Refused are a null primitive, an index past the last slot, an occupied slot and a primitive
// whose AddRef gives 0.
TEST_F(EventModifier, PrimitivesAreInstalledOnlyInFreeSlots)
{
    cRefusingPrimitive mine, refusing;
    refusing.mRefuse = true;
    EXPECT_FALSE(mModifier.SetPrimitive(0, nullptr));
    EXPECT_FALSE(mModifier.SetPrimitive(6, &mine));
    EXPECT_FALSE(mModifier.SetPrimitive(5, &mine)); // the alias primitive holds it
    EXPECT_FALSE(mModifier.SetPrimitive(0, &refusing));
    EXPECT_TRUE(mModifier.SetPrimitive(0, &mine));
    // One reference after two failed attempts and one success: a refused installation must not
    // keep a reference.
    EXPECT_EQ(mine.mRefs, 1);
    EXPECT_FALSE(mModifier.RemovePrimitive(6));
    EXPECT_TRUE(mModifier.RemovePrimitive(5));
    EXPECT_FALSE(mModifier.RemovePrimitive(5));
    // The same object now sits in slots 0 and 5. The suffix still appears once, as door_slam has
    // no table row that would select slot 0.
    EXPECT_TRUE(mModifier.SetPrimitive(5, &mine)); // slot 5 is the alias bit, applied to every name
    EXPECT_EQ(SoundId(Modify({"door_slam", {}, {}})), Fnv("door_slam_mine"));
    // Releases both slots while mine still exists; the fixture's modifier is destroyed later than
    // this local object.
    mModifier.Shutdown();
    EXPECT_EQ(mine.mRefs, 0);
}

// Answers surface code 4 everywhere and notes the positions asked for. The reference counts are
// constants because the object is a local of the test.
class cSurfaces final : public ISurfaceQuery
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetSurfaceCode(float x, float y, float z) override
    {
        asked.push_back({x, y, z});
        return 4;
    }
    std::vector<std::vector<float>> asked;
};

TEST_F(EventModifier, FootstepsAskTheSurfaceWhenSent)
{
    cSurfaces surfaces;
    mAudio.mQuery = &surfaces;
    Audio::EventBuffer& out = mAudio.GetEventBuffer();
    out.Reset(4096);
    // Just the first name is a footstep. "fo" is shorter than the "foot" it would have to begin
    // with, so the test of the prefix must cope with a name that ends early.
    for (const char* name : {"foot_stomp", "door_slam", "fo"})
    {
        mAudio.BeginEvent(Audio::EventIds::kStartSound);
        mAudio.AddString(Audio::RecordIds::kSoundName, name);
        mAudio.AddFloat(Audio::RecordIds::kPositionX, 1.0f);
        mAudio.AddFloat(Audio::RecordIds::kPositionY, 2.0f);
        mAudio.AddFloat(Audio::RecordIds::kPositionZ, 3.0f);
        mAudio.SendEvent();
    }
    ASSERT_EQ(surfaces.asked, (std::vector<std::vector<float>>{{1.0f, 2.0f, 3.0f}}));
    std::vector<int32_t> codes;
    while (out.NextEvent())
    {
        // Stays -1 when the event has no surface record, which keeps "not asked" apart from a real
        // code.
        int32_t code = -1;
        out.View().GetInt(Ids::kSurface, code);
        codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{4, -1, -1}));
}

} // namespace
