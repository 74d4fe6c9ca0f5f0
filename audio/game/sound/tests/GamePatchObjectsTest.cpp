// The game's patch objects: "sendgame" notifications, "mixer" properties and parameters, the
// track store "trixie" and the preset store "pixie" on real documents (read by Expat).
#include "audio/game/sound/patchobjects/GamePatchObjects.h"
#include "audio/game/sound/patchobjects/DocumentStore.h"
#include "audio/game/sound/PatchAllocator.h"
#include "audio/game/sound/tests/BundleRecord.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/FloatParameter.h"

#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/System.h"
#include "audio/patches/VoiceHost.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "text/XmlReaderAdapter.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Sound;
using namespace ZoPd;

namespace
{

// Hashes worked out by hand (FNV-1 of the lower-cased text).
constexpr uint32_t kHashDoor = 0x6FEDAE4D, kHashOpen = 0xB71D2CB1, kHashFloat = 0x4EDCD7A9;
constexpr uint32_t kVolume = 0x8FFEBE43, kHashMusic = 0xEDF036D6, kPitch = 0x71BC3009;

// The record methods are plain functions without access to the fixture. SetUp points this at the
// fixture's vector and TearDown sets it back to null, so a recorder may receive messages only in
// between.
std::vector<std::string>* gRecorded = nullptr;

std::string Text(int argc, const t_atom* argv)
{
    std::string text;
    for (int i = 0; i < argc; ++i)
    {
        char number[32];
        if (argv[i].type == kAtomFloat)
            std::snprintf(number, sizeof number, "%g", double(argv[i].w.f));
        text += (i ? " " : "") + std::string(argv[i].type == kAtomFloat ? number : argv[i].w.s.text);
    }
    return text;
}

// "testrecord": appends what it receives to gRecorded.
t_class* gRecordClass = nullptr;
void* NewRecord(t_receiver*, const t_methodcall&) { return NewReceiver(gRecordClass); }
// Writes no prefix, so "loop fast" stands for a list whose first atom is the symbol loop.
void RecordList(t_receiver*, t_symbol, int argc, t_atom* argv) { gRecorded->push_back(Text(argc, argv)); }
// The prefix tells a lone float from a list: 2 sent as a float is recorded as "float 2".
void RecordFloat(t_receiver*, float f)
{
    t_atom a = FloatAtom(f);
    gRecorded->push_back("float " + Text(1, &a));
}
void RecordBang(t_receiver*) { gRecorded->push_back("bang"); }

// Records the symbol messages that reach voices and refuses to start any. Because ResolveControl
// gives the name's hash as the handle, an entry in log shows which name was addressed.
class cVoices final : public VoiceHost
{
public:
    double CurrentTime() override { return 0.0; }
    bool StartVoice(t_symbol, double, IVoiceParameterIterator&, const VoiceOwner&, uint32_t*) override { return false; }
    void StopVoice(uint32_t) override {}
    void PauseVoice(uint32_t, int32_t) override {}
    bool ResolveControl(uint32_t nameHash, const char*, uint32_t* handle) override
    {
        *handle = nameHash;
        return true;
    }
    bool SetVoiceSymbol(uint32_t handle, t_symbol parameter, t_symbol value) override
    {
        log.push_back(std::to_string(handle) + " " + parameter.text + " " + value.text);
        return true;
    }
    bool SetVoiceFloat(uint32_t, t_symbol, float) override { return true; }
    bool IsVoicePlaying(uint32_t) override { return false; }
    std::vector<std::string> log;
};

// A property target that records what reaches it.
class cTarget final : public Audio::IPropertyTarget
{
public:
    void AddRef() override {}
    void Release() override {}
    // The hash of "music", so a mixer made with that name finds this target.
    uint32_t GetHandle() const override { return kHashMusic; }
    void SetFloat(uint32_t propertyId, float value, uint32_t) override { set.push_back({propertyId, value}); }
    bool QueryFloat(uint32_t, float&) override { return false; }
    bool LinkParameter(uint32_t propertyId, Audio::IFloatSource* source) override
    {
        linked.push_back({propertyId, source});
        return true;
    }
    void UnlinkParameter(uint32_t propertyId, Audio::IFloatSource* source) override
    {
        unlinked.push_back({propertyId, source});
    }
    std::vector<std::pair<uint32_t, float>> set;
    std::vector<std::pair<uint32_t, Audio::IFloatSource*>> linked, unlinked;
};

// Makes volume the one aggregated property. A mixer therefore links a parameter for volume, while
// pitch, for which this gives 0, is set on the target directly.
class cObjectsAudio final : public Audio::AudioSystem
{
public:
    uint32_t FindAggregation(uint32_t id) override { return id == kVolume ? 1 : 0; }
};

// Builds a whole patch system over a scratch database, with the audio system, voices and target
// replaced by recording ones. Several things it sets are global: the key text functions, the
// resource manager, the patch singleton and the patch audio. SetUp remembers the first two and
// TearDown puts them back.
class GamePatchObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gRecorded = &recorded;
        // Remembered before they are replaced two lines on; the documents are stored and looked up
        // by keys parsed from their names.
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        mPreviousResources = GetResourceManager();
        mResources.Initialize();
        SetResourceManager(&mResources);
        mDatabase = new DatabaseDirectoryFiles;
        ASSERT_TRUE(mDatabase->SetPath(mScratch.Wide().c_str()));
        ASSERT_TRUE(mDatabase->Init());
        ASSERT_TRUE(mDatabase->Open(3, 6, false));
        // Has to come before a store object is made, since the objects find their documents
        // through the resource manager.
        ASSERT_TRUE(mResources.RegisterDatabase(true, mDatabase, 0));
        Store("tracks", SoundTesting::ReadData("tracks.xml"));
        Store("presets", SoundTesting::ReadData("presets.xml"));

        mAudio.GetNotificationBuffer().Reset(4096);
        // The patch system must exist before classes are added to it, so the game's objects and
        // the recorder class are set up after this.
        ASSERT_TRUE(CreateSingleton(GameConfiguration(&mAllocator, &mVoices)));
        ASSERT_TRUE(SetupGamePatchObjects(&mAudio));
        gRecordClass = NewClass(InternSymbol("testrecord"), &NewRecord, nullptr, sizeof(t_object), 0);
        ASSERT_NE(gRecordClass, nullptr);
        // These three methods cover what the objects under test send: lists, single floats and
        // bangs.
        SetListMethod(gRecordClass, RecordList);
        SetFloatMethod(gRecordClass, RecordFloat);
        SetBangMethod(gRecordClass, RecordBang);
        ASSERT_TRUE(mAudio.RegisterTarget(&mTarget));
    }
    void TearDown() override
    {
        // The connections are undone first, while both ends still exist; then the objects go, and
        // then the system that holds their classes.
        for (const Connection& link : mLinks)
            Disconnect(AsPatchable(link.from), link.outlet, AsPatchable(link.to), link.inlet);
        for (t_receiver* object : mObjects)
            FreeReceiver(object);
        mAudio.UnregisterTarget(&mTarget);
        EXPECT_TRUE(DestroySingleton());
        SetGamePatchAudio(nullptr);
        // The manager has to let go of the database before it is closed and released.
        mResources.RegisterDatabase(false, mDatabase, 0);
        mDatabase->Close();
        mDatabase->Release();
        mResources.Shutdown();
        SetResourceManager(mPreviousResources);
        SetKeyTextFunctions(mParser, mPrinter);
        gRecorded = nullptr;
    }

    // Writes the bytes under the key made from the name, the same name that is later given to
    // trixie or pixie.
    void Store(const char* name, const std::vector<uint8_t>& bytes)
    {
        Zo::ResourceKey key;
        ASSERT_TRUE(ParseDocumentKey(name, key));
        // Catches a data file that could not be read, which would otherwise look like a store that
        // loads nothing.
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(WriteRecordData(mDatabase, key, bytes.data(), uint32_t(bytes.size())));
    }
    void Store(const char* name, const std::string& text)
    {
        // Takes the characters alone, without a closing zero, as the document is measured by its
        // length.
        Store(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // Makes an object from its class name and arguments, its outlets connected to a recorder.
    t_receiver* Make(const char* cls, std::vector<t_atom> args)
    {
        SendTypedMessage(GetObjectMaker(), InternSymbol(cls), int(args.size()), args.data());
        // Read straight after the message, because making the recorder below changes which object
        // is the newest.
        t_receiver* object = GetNewestObject();
        EXPECT_NE(object, nullptr) << cls;
        if (object == nullptr)
            return nullptr;
        mObjects.push_back(object);
        // An object without outlets gets no recorder; its effects are checked at the audio system
        // or the voices.
        const int outlets = CountOutlets(AsPatchable(object));
        if (outlets > 0)
        {
            SendTypedMessage(GetObjectMaker(), InternSymbol("testrecord"), 0, nullptr);
            t_receiver* recorder = GetNewestObject();
            mObjects.insert(mObjects.begin(), recorder); // freed after the object
            // All outlets lead into the one recorder, so the recorded order is the order of
            // sending across the outlets.
            for (int i = 0; i < outlets; ++i)
                Link(object, i, recorder, 0);
        }
        return object;
    }
    // Notes the connection for TearDown. If the connection fails, the assertion leaves before
    // anything is noted.
    void Link(t_receiver* from, int outlet, t_receiver* to, int inlet)
    {
        ASSERT_NE(Connect(AsPatchable(from), outlet, AsPatchable(to), inlet), nullptr);
        mLinks.push_back({from, outlet, to, inlet});
    }
    // Clears the records first, so the result holds what this one message caused. The vector is
    // returned by value and stays as it is when the next message is sent.
    std::vector<std::string> Send(t_receiver* object, const char* selector, std::vector<t_atom> args)
    {
        recorded.clear();
        SendTypedMessage(object, InternSymbol(selector), int(args.size()), args.data());
        return recorded;
    }
    static t_atom S(const char* text) { return SymbolAtom(InternSymbol(text)); }
    static t_atom F(float f) { return FloatAtom(f); }

    // The notifications written so far: each record as "i <hex>" or "f <value>".
    std::vector<std::vector<std::string>> Notifications()
    {
        std::vector<std::vector<std::string>> all;
        Audio::EventBuffer& buffer = mAudio.GetNotificationBuffer();
        // Reads from the start, so the result has every event since the buffer was last cleared,
        // not just the new ones.
        buffer.Rewind();
        while (buffer.NextEvent())
        {
            const Audio::EventView& view = buffer.View();
            EXPECT_EQ(view.mEventId, SendGameIds::kNotification);
            std::vector<std::string> records;
            uint32_t cursor = 0, id = 0, type = 0;
            // NextRecord moves the cursor on by itself and gives null after the last record.
            while (const uint8_t* data = view.NextRecord(cursor, &id, &type))
            {
                char text[64];
                // Whatever is not a float is printed as a 32-bit integer in hex, which suits the
                // hashes expected here.
                if (type == Audio::kRecordFloat)
                {
                    float f;
                    // Copied byte by byte, because a record in the buffer need not be aligned for
                    // a float.
                    std::memcpy(&f, data, 4);
                    std::snprintf(text, sizeof text, "%08X f %g", id, double(f));
                }
                else
                {
                    uint32_t i;
                    std::memcpy(&i, data, 4);
                    std::snprintf(text, sizeof text, "%08X i %08X", id, i);
                }
                records.push_back(text);
            }
            all.push_back(records);
        }
        return all;
    }

    Zo::Test::ScratchDirectory mScratch;
    ResourceManager mResources;
    ResourceManager* mPreviousResources = nullptr;
    DatabaseDirectoryFiles* mDatabase = nullptr;
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
    ZoText::cXmlReaderInstaller mReader;
    cObjectsAudio mAudio;
    cPatchAllocator mAllocator;
    cVoices mVoices;
    cTarget mTarget;
    // The objects TearDown still has to free. A test that frees one itself must take it out of
    // here.
    std::vector<t_receiver*> mObjects;
    struct Connection
    {
        t_receiver* from;
        int outlet;
        t_receiver* to;
        int inlet;
    };
    std::vector<Connection> mLinks;
    std::vector<std::string> recorded;
};

// With a destination the notification carries its hash first and the selector's hash under a
// second id. Without one, the selector's hash moves into the first place and the second record is
// left out. "list open 3" is treated like "open 3": the leading symbol becomes the selector.
TEST_F(GamePatchObjects, SendGameNotifiesTheGame)
{
    t_receiver* door = Make("sendgame", {S("door")});
    t_receiver* anyone = Make("sendgame", {});
    Send(door, "open", {F(1.0f)});
    Send(anyone, "float", {F(2.0f)});
    Send(door, "list", {S("open"), F(3.0f)});
    char hex[9];
    // The text is copied out of the shared array at once, so several calls in one expression do
    // not disturb each other. Nine characters hold eight digits and the closing zero.
    auto H = [&](uint32_t v) { return std::snprintf(hex, sizeof hex, "%08X", v), std::string(hex); };
    EXPECT_EQ(Notifications(),
              (std::vector<std::vector<std::string>>{
                  {"040FDFD9 i " + H(kHashDoor), "040FE010 i " + H(kHashOpen), "040FDFFB f 1"},
                  {"040FDFD9 i " + H(kHashFloat), "040FDFFB f 2"},
                  {"040FDFD9 i " + H(kHashDoor), "040FE010 i " + H(kHashOpen), "040FDFFB f 3"}}));

    // The right inlet names the destination; without an audio system nothing is written.
    mAudio.GetNotificationBuffer().Clear();
    SetGamePatchAudio(nullptr);
    // Sent while no audio system is set; the check after it needs the buffer to be empty, hence
    // the Clear above.
    Send(door, "open", {});
    EXPECT_TRUE(Notifications().empty());
    SetGamePatchAudio(&mAudio);
    t_receiver* name = Make("symbol", {});
    Link(name, 0, door, 1);
    // Changes the destination and sends nothing by itself: the expected result has one
    // notification, from the "open" that follows. That one has no float record, as "open" comes
    // without a number.
    Send(name, "symbol", {S("window")});
    Send(door, "open", {});
    EXPECT_EQ(Notifications(), (std::vector<std::vector<std::string>>{{"040FDFD9 i " + H(0x8AE7F465u),
                                                                        "040FE010 i " + H(kHashOpen)}}));
}

TEST_F(GamePatchObjects, MixerSetsPropertiesAndKeepsOneParameterPerAggregatedProperty)
{
    // The count covers every live parameter in the process, so the test compares against it and
    // not against zero.
    const uint32_t live = Audio::FloatParameter::LiveCount();
    t_receiver* mixer = Make("mixer", {S("music")});
    Send(mixer, "volume", {F(0.5f)});
    Send(mixer, "volume", {F(0.5f)});
    Send(mixer, "volume", {F(0.25f)});
    // Three volume messages leave one link. The parameter is made by the first message and then
    // changed in place, so the target sees 0.25 without being linked again.
    ASSERT_EQ(mTarget.linked.size(), 1u);
    EXPECT_EQ(mTarget.linked[0].first, kVolume);
    EXPECT_EQ(mTarget.linked[0].second->GetValue(), 0.25f);
    EXPECT_EQ(Audio::FloatParameter::LiveCount(), live + 1);

    // Each atom is handled on its own: 2 and 3 reach the target as floats in that order, and the
    // symbol between them goes to the voice host.
    Send(mixer, "pitch", {F(2.0f), S("bright"), F(3.0f)});
    EXPECT_EQ(mTarget.set, (std::vector<std::pair<uint32_t, float>>{{kPitch, 2.0f}, {kPitch, 3.0f}}));
    EXPECT_EQ(mVoices.log, (std::vector<std::string>{std::to_string(kHashMusic) + " pitch bright"}));

    // Freeing the mixer takes its parameter out of the target.
    Audio::IFloatSource* parameter = mTarget.linked[0].second;
    FreeReceiver(mixer);
    // Taken out so that TearDown does not free the mixer a second time.
    mObjects.erase(std::find(mObjects.begin(), mObjects.end(), mixer));
    // The pointer is compared and not followed, as the parameter behind it has gone with the
    // mixer.
    EXPECT_EQ(mTarget.unlinked, (std::vector<std::pair<uint32_t, Audio::IFloatSource*>>{{kVolume, parameter}}));
    EXPECT_EQ(Audio::FloatParameter::LiveCount(), live);
}

// A mixer made without a name has nowhere to send its values. The volume parameter is still made
// and kept, which accounts for the one extra live count; pitch is not aggregated and leaves
// nothing behind.
TEST_F(GamePatchObjects, MixerWithoutTargetKeepsItsParameters)
{
    const uint32_t live = Audio::FloatParameter::LiveCount();
    t_receiver* mixer = Make("mixer", {});
    Send(mixer, "volume", {F(0.5f)});
    Send(mixer, "pitch", {F(0.5f)});
    EXPECT_TRUE(mTarget.linked.empty());
    EXPECT_TRUE(mTarget.set.empty());
    EXPECT_EQ(Audio::FloatParameter::LiveCount(), live + 1);
}

// A track and a kind alone give the number of such entries as a float. With an index the entry's
// attributes follow as one list each, closed by a bang. An index past the end, an unknown kind, a
// missing kind or a number in place of the track name sends nothing, not even the bang.
TEST_F(GamePatchObjects, TrixieReadsTracks)
{
    t_receiver* trixie = Make("trixie", {S("tracks")});
    struct Case
    {
        std::vector<t_atom> args;
        std::vector<std::string> sent;
    } cases[] = {
        {{S("intro"), S("shuffler")}, {"float 2"}},
        {{S("intro"), S("shuffler"), F(0)}, {"loop fast", "tempo -12.5", "bang"}},
        {{S("intro"), S("rhythm"), F(0)}, {"beats 1 0 0 1", "tempo 120", "bang"}},
        {{S("intro"), S("rhythm"), F(1)}, {"beats 1 0 1 0", "gain 0.5", "loop low", "bang"}},
        {{S("battle"), S("rhythm")}, {"float 1"}},
        {{S("intro"), S("rhythm"), F(2)}, {}},
        {{S("intro"), S("rhythm"), S("first")}, {}}, // entries have no names
        {{S("intro"), S("drums")}, {}},
        {{S("intro")}, {}},
        {{F(1), S("shuffler")}, {}},
    };
    // The arguments are printed with a failure, as the cases have no names.
    for (const Case& c : cases)
        EXPECT_EQ(Send(trixie, "read", c.args), c.sent) << Text(int(c.args.size()), c.args.data());

    // "use" again appends a second copy; "read" finds the first.
    Send(trixie, "use", {S("tracks")});
    // Still 2 and not 4: the second copy of the track is not added to the first.
    EXPECT_EQ(Send(trixie, "read", {S("intro"), S("shuffler")}), (std::vector<std::string>{"float 2"}));
    EXPECT_EQ(Send(trixie, "read", {S("battle"), S("shuffler"), F(0)}),
              (std::vector<std::string>{"loop a", "bang"}));
}

TEST_F(GamePatchObjects, TrixieKeepsTheTracksBeforeAFault)
{
    // The unknown drum element ends the load. Track b keeps the one shuffler before it, the second
    // shuffler is not reached, and neither is track c.
    Store("broken", std::string("<tracks><track name=\"a\"><rhythm beats=\"x\"/></track>"
                                "<track name=\"b\"><shuffler n=\"1\"/><drum/><shuffler n=\"2\"/></track>"
                                "<track name=\"c\"/></tracks>"));
    Store("other", std::string("<songs><track name=\"a\"/></songs>"));
    // The document ends with its elements still open. What was read up to there stays, so track d
    // has its one rhythm.
    Store("cut", std::string("<tracks><track name=\"d\"><rhythm beats=\"x\"/>"));
    t_receiver* trixie = Make("trixie", {});
    // One object uses all the documents in turn, so a document that fails must leave the tracks of
    // the earlier ones in place.
    for (const char* name : {"broken", "other", "cut", "missing", ""})
        Send(trixie, "use", {S(name)});
    EXPECT_EQ(Send(trixie, "read", {S("a"), S("rhythm")}), (std::vector<std::string>{"float 1"}));
    EXPECT_EQ(Send(trixie, "read", {S("b"), S("shuffler")}), (std::vector<std::string>{"float 1"}));
    EXPECT_EQ(Send(trixie, "read", {S("c"), S("rhythm")}), (std::vector<std::string>{}));
    EXPECT_EQ(Send(trixie, "read", {S("d"), S("rhythm")}), (std::vector<std::string>{"float 1"}));
}

// A number between two slots blends them: 2.25 takes a quarter of the way from slot 2 to slot 3,
// so volume goes from 4 towards 8 and gives 5. Two presets and an amount do the same by name: from
// 1 to 8 by 0.5 gives 4.5. Where the upper slot is missing, the lower one is sent unchanged, as
// for 3.5. Two presets without a numeric amount send nothing.
TEST_F(GamePatchObjects, PixieRecallsAndBlendsPresets)
{
    t_receiver* pixie = Make("pixie", {S("presets")});
    struct Case
    {
        std::vector<t_atom> args;
        std::vector<std::string> sent;
    } cases[] = {
        {{F(2.25f)}, {"volume 5", "mode 2.5 1.25 -3", "bang"}},
        {{F(2)}, {"volume 4", "mode 2 1 -3", "bang"}},
        {{S("loud")}, {"volume 4", "mode 2 1 -3", "bang"}},
        {{S("quiet")}, {"volume 1", "mode 1 0.5 -3", "bang"}},
        {{S("quiet"), S("max"), F(1)}, {"volume 8", "mode 4 2 -3", "bang"}},
        {{S("quiet"), S("max"), F(0)}, {"volume 1", "mode 1 0.5 -3", "bang"}},
        {{S("quiet"), F(3), F(0.5f)}, {"volume 4.5", "mode 2.5 1.25 -3", "bang"}},
        {{F(3.5f)}, {"volume 8", "mode 4 2 -3", "bang"}},
        {{F(0.5f)}, {"bang"}}, // no slot 0, slot 1 exists
        {{S("quiet"), S("max")}, {}},
        {{S("none")}, {}},
        {{S("quiet"), S("max"), S("half")}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send(pixie, "read", c.args), c.sent) << Text(int(c.args.size()), c.args.data());
}

TEST_F(GamePatchObjects, PixieBlendsOnlyMatchingSlots)
{
    // Slots 1 and 2 differ in the type of y's first atom, slot 3 has one parameter fewer, and the
    // unknown element in slot 4 ends the load before slot 5.
    Store("odd", std::string("<pattrstorage>"
                             "<slot number=\"1\" name=\"a\"><pattr name=\"x\" value=\"0\"/><pattr name=\"y\" value=\"0 1\"/></slot>"
                             "<slot number=\"2\" name=\"b\"><pattr name=\"x\" value=\"10\"/><pattr name=\"y\" value=\"s 1\"/></slot>"
                             "<slot number=\"3\" name=\"c\"><pattr name=\"x\" value=\"10\"/></slot>"
                             "<slot number=\"4\" name=\"d\"><pattr name=\"x\" value=\"1\"/><other/></slot>"
                             "<slot number=\"5\" name=\"e\"/></pattrstorage>"));
    t_receiver* pixie = Make("pixie", {S("odd")});
    // x is halfway between 0 and 10. The mismatch in y then ends the reading, so the closing bang
    // is missing as well.
    EXPECT_EQ(Send(pixie, "read", {F(1.5f)}), (std::vector<std::string>{"x 5"})); // y: float against symbol
    EXPECT_EQ(Send(pixie, "read", {F(2.5f)}), (std::vector<std::string>{}));      // two parameters against one
    // The slot in which the load stopped is kept with the parameter read before the unknown
    // element.
    EXPECT_EQ(Send(pixie, "read", {S("d")}), (std::vector<std::string>{"x 1", "bang"}));
    EXPECT_EQ(Send(pixie, "read", {S("e")}), (std::vector<std::string>{})); // not read: the load stopped at d
}

// The reader is taken away just while the objects are made, since the document named in the
// arguments is loaded at that point. The messages come after it is back, so the empty answers show
// that nothing was loaded and that reading does not load later.
TEST_F(GamePatchObjects, StoresLoadNothingWithoutAnXmlReader)
{
    ZoText::XmlReaderFactory previous = ZoText::SetXmlReaderFactory(nullptr);
    t_receiver* trixie = Make("trixie", {S("tracks")});
    t_receiver* pixie = Make("pixie", {S("presets")});
    ZoText::SetXmlReaderFactory(previous);
    EXPECT_TRUE(Send(trixie, "read", {S("intro"), S("shuffler")}).empty());
    EXPECT_TRUE(Send(pixie, "read", {F(1)}).empty());
}

} // namespace
