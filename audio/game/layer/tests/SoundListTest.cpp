/*
 * Runs the sound list and the AudioSystem operations built on it against scripted sounds, checking
 * order, polyphony, stealing, pausing, searching and muting. Fixture stores the sounds and links
 * their addresses into the system's list; a test then sets plain fields, calls the system, and
 * reads back the pauses, finish reasons and references each sound recorded. Fields must be set
 * before the call that reads them, since the list sees a sound only through its interface. The
 * mute test also attaches a fake core and a master submix, so that the controls sent to its
 * plugins can be inspected.
 */
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PlayRequest.h"
#include "audio/game/layer/SoundList.h"
#include "audio/game/layer/Submix.h"

#include "audio/game/tests/support/FakeAudioCore.h"
#include "audio/game/tests/support/MiddlewareTypes.h"


#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace Audio;
using tz::audio::core::MakeTag;

namespace
{

// A sound with scripted values that records what the list asks of it.
class cListedSound final : public IListedSound, public IPropertyTarget
{
public:
    cListedSound(const char* name, uint32_t id) : mName(name), mId(id) {}
    // Only counts: the Fixture's vector owns the object, so reaching zero destroys nothing, and a
    // test can read mRefs to see which references the system took.
    void AddRef() override { ++mRefs; }
    void Release() override { --mRefs; }
    uint32_t GetHandle() const override { return mHandle; }
    uint32_t GetSoundId() const override { return mId; }
    IPropertyTarget* GetPropertyTarget() override { return this; }
    ISound* GetParentSound() const override { return nullptr; }
    int32_t GetPolyphony() const override { return mPolyphony; }
    void UnlinkFromSoundList() override {}
    void SetFloat(uint32_t, float, uint32_t) override {}
    // Answers for the attenuated gain alone and leaves out untouched for other ids, so a caller
    // has to check the result before using the value.
    bool QueryFloat(uint32_t id, float& out) override
    {
        if (id != kAttenuatedGain)
            return false;
        out = mGain;
        return true;
    }

    float GetPriority() const override { return mPriority; }
    bool IsPositional() const override { return mPositional; }
    bool IsLooped() const override { return mLooped; }
    float GetElapsed() const override { return mElapsed; }
    int32_t GetSampleKind() const override { return mKind; }
    float AttenuatedGain() override { return mGain; }
    float GetDistance() const override { return mDistance; }
    double GetStartTime() const override { return mStart; }
    bool IsUnordered() const override { return mUnordered; }
    // A negative context asks whether any context is paused. Otherwise the context's own bit is
    // tested: with mPausedContexts = 1 << 4, contexts 4 and -1 give true and context 3 gives
    // false.
    bool IsPaused(int32_t context, bool) const override
    {
        return context < 0 ? mPausedContexts != 0 : (mPausedContexts >> context & 1) != 0;
    }
    // Logs the call and also updates the bit, so that later passes see the sound as paused. There
    // is one bit per context, so a single resume undoes repeated pauses. The log grows even when
    // the bit doesn't change, which is how a redundant call shows up in a test.
    bool PauseContext(bool pause, int32_t context, float fade, bool) override
    {
        mPauses.push_back({pause, context, fade});
        mPausedContexts = pause ? mPausedContexts | 1u << context : mPausedContexts & ~(1u << context);
        return true;
    }
    void Finish(uint32_t reason, bool) override { mFinished.push_back(reason); }
    // The sound being asked decides, by the other's id. With the default mJoinId of 0 it accepts
    // only a sound whose id is 0.
    bool CanJoin(IListedSound* other) override { return other->GetSoundId() == mJoinId; }
    bool PausesWhenMuted() const override { return mMuteFlag; }

    struct Pause
    {
        bool mPause;
        int32_t mContext;
        float mFade;
        // Lets EXPECT_EQ compare whole pause logs. The fade is compared exactly, so expected
        // values must be the very floats passed in.
        bool operator==(const Pause&) const = default;
    };
    std::string mName;
    uint32_t mId;
    uint32_t mHandle = 0;
    int32_t mRefs = 0;
    int32_t mPolyphony = 2;
    float mPriority = 1.0f;
    bool mPositional = false;
    bool mLooped = false;
    float mElapsed = 0.0f;
    int32_t mKind = 0;
    float mGain = 1.0f;
    float mDistance = 0.0f;
    double mStart = 0.0;
    bool mUnordered = false;
    uint32_t mPausedContexts = 0;
    uint32_t mJoinId = 0;
    bool mMuteFlag = false;
    std::vector<Pause> mPauses;
    std::vector<uint32_t> mFinished;
};

// Follows the next links from the head, so it shows the list's order rather than the order of
// creation. The downcast holds because the tests link only cListedSound objects.
std::vector<std::string> Names(const SoundList& list)
{
    std::vector<std::string> names;
    for (IListedSound* s = list.Head(); s; s = s->mSoundListLink.mNext)
        names.push_back(static_cast<cListedSound*>(s)->mName);
    return names;
}

struct Fixture
{
    // The list keeps the sounds' addresses and the tests keep references, so the vector must not
    // reallocate. A test adding more than 16 sounds has to raise this number.
    Fixture() { mSounds.reserve(16); }
    cListedSound& Add(const char* name, uint32_t id = 1)
    {
        cListedSound& sound = mSounds.emplace_back(name, id);
        // The size already includes the new sound, so the handles run 1001, 1002 and so on, all
        // different and none 0.
        sound.mHandle = 1000 + uint32_t(mSounds.size());
        system.Sounds().PushBack(&sound);
        return sound;
    }
    AudioSystem system;
    std::vector<cListedSound> mSounds;
};

} // namespace

// Each sound differs from a neighbour in one ranking rule. Non-positional sounds come before
// positional ones, even "polyphony-paused" at priority 0.5 before "important" at 2. Within a
// group, higher priority goes first, then higher gain (0.8 before 0.2), then longer elapsed time.
// Unordered sounds follow whatever their priority, and sounds paused outside polyphony come last.
TEST(SoundList, OrderOfImportance)
{
    Fixture f;
    cListedSound& quiet = f.Add("quiet");
    quiet.mPositional = true;
    quiet.mGain = 0.2f;
    cListedSound& held = f.Add("held");
    held.mPausedContexts = 1 << 4;
    cListedSound& loud = f.Add("loud");
    loud.mPositional = true;
    loud.mGain = 0.8f;
    cListedSound& old = f.Add("old");
    old.mPositional = true;
    old.mGain = 0.2f;
    old.mElapsed = 3.0f;
    cListedSound& twin = f.Add("twin"); // ties with "quiet" in everything: stays behind it
    twin.mPositional = true;
    twin.mGain = 0.2f;
    f.Add("flat");
    cListedSound& unordered = f.Add("unordered");
    unordered.mUnordered = true;
    unordered.mPriority = 9.0f;
    cListedSound& important = f.Add("important");
    important.mPositional = true;
    important.mPriority = 2.0f;
    cListedSound& polyphonyPaused = f.Add("polyphony-paused");
    // Context 3 is the one OrderSounds pauses for polyphony. It must not push a sound to the end
    // as context 4 does for "held", or a sound waiting for a free place could not compete for it.
    polyphonyPaused.mPausedContexts = 1 << 3;
    polyphonyPaused.mPriority = 0.5f;
    f.system.Sounds().Sort();
    EXPECT_EQ(Names(f.system.Sounds()), (std::vector<std::string>{"flat", "polyphony-paused", "important", "loud",
                                                                  "old", "quiet", "twin", "unordered", "held"}));
    EXPECT_EQ(f.system.Sounds().Tail(), &held);
    // Checks the backward links as well, since Names only walks forward and would miss a stale
    // previous pointer after sorting.
    EXPECT_EQ(held.mSoundListLink.mPrevious, &unordered);
    f.system.Sounds().Remove(&loud);
    EXPECT_EQ(f.system.Sounds().Count(), 8u);
    EXPECT_EQ(important.mSoundListLink.mNext, &old);
}

// Polyphony 1: the first loop plays, the second pauses for polyphony and the one-shot ends;
// once the first is gone, the second resumes.
TEST(SoundList, PolyphonyPausesLoopsAndEndsOneShots)
{
    Fixture f;
    cListedSound& first = f.Add("first", 5);
    cListedSound& second = f.Add("second", 5);
    cListedSound& oneShot = f.Add("one-shot", 5);
    for (cListedSound* s : {&first, &second, &oneShot})
        s->mPolyphony = 1;
    first.mLooped = second.mLooped = true;
    // Priority and gain are equal, so elapsed time settles the order: 2.0, 1.0, then 0 for the
    // one-shot. That leaves "first" holding the single place.
    first.mElapsed = 2.0f;
    second.mElapsed = 1.0f;
    f.system.OrderSounds();
    EXPECT_TRUE(first.mPauses.empty());
    EXPECT_EQ(second.mPauses, (std::vector<cListedSound::Pause>{{true, 3, 1.0f}}));
    EXPECT_EQ(oneShot.mFinished, (std::vector<uint32_t>{3}));
    // "second" is still over the limit but already paused in context 3, so the pass must not pause
    // it again.
    f.system.OrderSounds();
    EXPECT_EQ(second.mPauses.size(), 1u) << "paused once";

    f.system.Sounds().Remove(&first);
    // The scripted Finish only records its reason and leaves the sound linked, so the test has to
    // take the one-shot out itself.
    f.system.Sounds().Remove(&oneShot);
    f.system.OrderSounds();
    EXPECT_EQ(second.mPauses.back(), (cListedSound::Pause{false, 3, 1.0f}));
}

// Decoys make a wrong filter visible. The second loop and the paused sound have priority 0.1,
// below "low" at 0.5, so either would win if loops or paused sounds were eligible; "higher" at 3
// is above the request's 2.
TEST(SoundList, StealCandidates)
{
    struct Case
    {
        const char* mName;
        uint32_t mMode;
        uint32_t mPlaying;
        const char* mExpected; // null: none
    };
    // Request: id 7, priority 2, polyphony 2; category not full.
    const Case cases[] = {
        {"lowest priority wins", 0x1234, 0, "low"},
        {"at polyphony only the same id", 0x1234, 2, "same-old"},
        {"block leaves out the same id", 0xEE8347B0, 0, "low"},
        {"block at polyphony finds nothing", 0xEE8347B0, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Fixture f;
        f.Add("loop", 1).mLooped = true;
        f.Add("loop").mPriority = 0.1f;
        f.mSounds.back().mLooped = true;
        f.Add("paused", 1).mPausedContexts = 1;
        f.mSounds.back().mPriority = 0.1f;
        f.Add("higher", 1).mPriority = 3.0f;
        f.Add("same-young", 7).mElapsed = 1.0f;
        f.Add("same-old", 7).mElapsed = 4.0f;
        f.Add("low", 1).mPriority = 0.5f;
        PlayRequest request;
        request.mSoundId = 7;
        request.mPriority = 2.0f;
        request.mPolyphonyMode = c.mMode;
        request.mPlayingInstances = c.mPlaying;
        request.mPolyphony = 2;
        request.mCategoryLimit = 10;
        IListedSound* found = nullptr;
        EXPECT_EQ(f.system.FindStealCandidate(request, found), c.mExpected != nullptr);
        if (c.mExpected)
        {
            // Stops the test before the casts below would dereference a null result.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(static_cast<cListedSound*>(found)->mName, c.mExpected);
            // The candidate comes back with one reference added, which a caller has to release.
            EXPECT_EQ(static_cast<cListedSound*>(found)->mRefs, 1);
        }
    }
}

TEST(SoundList, GamePauseEndsOneShotsAndPausesLoops)
{
    Fixture f;
    cListedSound& loop = f.Add("loop");
    loop.mLooped = true;
    cListedSound& oneShot = f.Add("one-shot");
    EXPECT_TRUE(f.system.SetPaused(1, true));
    // Repeating the same state reports no change, and the exact one-entry log below shows that the
    // loop wasn't paused a second time.
    EXPECT_FALSE(f.system.SetPaused(1, true));
    EXPECT_EQ(loop.mPauses, (std::vector<cListedSound::Pause>{{true, 0, -1.0f}}));
    EXPECT_TRUE(loop.mFinished.empty());
    EXPECT_EQ(oneShot.mFinished, (std::vector<uint32_t>{3}));
    EXPECT_TRUE(f.system.SetPaused(1, false));
    EXPECT_EQ(loop.mPauses.back(), (cListedSound::Pause{false, 0, -1.0f}));
}

// Start times are 3, 1 and 2 and distances 2, 9 and 5 for a, b and c. Thus b is both oldest and
// farthest, and each filter that leaves it out should move the answer to c.
TEST(SoundList, SearchesByIdStartTimeAndDistance)
{
    Fixture f;
    cListedSound& a = f.Add("a", 4);
    a.mStart = 3.0;
    a.mDistance = 2.0f;
    cListedSound& b = f.Add("b", 4);
    b.mStart = 1.0;
    b.mDistance = 9.0f;
    b.mPausedContexts = 1;
    cListedSound& c = f.Add("c", 4);
    c.mStart = 2.0;
    c.mDistance = 5.0f;
    cListedSound& joiner = f.Add("joiner", 8);
    joiner.mJoinId = 4;
    IListedSound* out = nullptr;
    ASSERT_TRUE(f.system.FindOldestInstance(4, 0, false, out));
    EXPECT_EQ(out, &b);
    // The third argument skips paused sounds: b drops out and c, started at 2.0, is older than a
    // at 3.0.
    ASSERT_TRUE(f.system.FindOldestInstance(4, 0, true, out));
    EXPECT_EQ(out, &c);
    // Passing b's handle excludes it, leaving c at distance 5 ahead of a at 2.
    ASSERT_TRUE(f.system.FindFarthestInstance(4, b.mHandle, false, nullptr, out));
    EXPECT_EQ(out, &c);
    ASSERT_TRUE(f.system.FindFarthestInstance(4, 0, false, &c, out));
    EXPECT_EQ(out, &c);
    // The joiner must be the one asked: its CanJoin accepts id 4, whereas a would compare the
    // joiner's id 8 with its own mJoinId of 0 and refuse. The first match in list order is
    // returned.
    ASSERT_TRUE(f.system.FindJoinableSound(&joiner, out));
    EXPECT_EQ(out, &a);
    EXPECT_FALSE(f.system.FindOldestInstance(9, 0, false, out));
}

TEST(SoundList, MuteFadesTheMasterOrSwitchesItsOutput)
{
    Testing::MiddlewareTypes types;
    // Copies an existing descriptor and changes its name and tag, before the loop registers the
    // types with each pass's core.
    tz::audio::core::PluginDescriptor& fader = types.mDescriptors.emplace_back(types.mDescriptors.front());
    fader.mName = "GaF0";
    fader.mTag = MakeTag("GaF0");
    for (const bool withFader : {true, false})
    {
        SCOPED_TRACE(withFader ? "fader" : "output");
        Testing::cFakeAudioCore core;
        types.Register(core, false);
        Fixture f;
        cListedSound& marked = f.Add("marked");
        marked.mMuteFlag = true;
        cListedSound& other = f.Add("other");
        f.system.Settings().mMuteFadeTime = 5.0f;
        f.system.ApplyMute(true, false);
        EXPECT_EQ(marked.mPauses, (std::vector<cListedSound::Pause>{{true, 0, 0.0f}}));
        EXPECT_TRUE(other.mPauses.empty());
        // Flagged sounds pause at once, but the mute doesn't count as applied without a master.
        // The identical call further down therefore still has work to do.
        EXPECT_FALSE(f.system.Sounds().AppliedMute()) << "no master submix yet";

        f.system.SetCore(&core);
        auto* master = new Submix(f.system);
        master->AddRef();
        const Submix::ChainElement withGain[] = {{0, core.FindPluginType(MakeTag("Sub0")), 2},
                                                 {0, core.FindPluginType(MakeTag("GaF0")), 2},
                                                 {0, core.FindPluginType(MakeTag("Dac0")), 0}};
        const Submix::ChainElement plain[] = {{0, core.FindPluginType(MakeTag("Sub0")), 2},
                                              {0, core.FindPluginType(MakeTag("Dac0")), 0}};
        ASSERT_TRUE(withFader ? master->BuildGraphFromChain("Master", nullptr, 255, withGain, 3)
                              : master->BuildGraphFromChain("Master", nullptr, 255, plain, 2));
        f.system.Submixes().Add(master);
        // Gives up the test's own reference. From here the submix list keeps the master alive, and
        // the pointer is good only until ReleaseSubmixes.
        master->Release();

        // Used only in the fader pass, as the plain chain has no such plugin.
        tz::audio::core::PluginRef* gain = master->Chain().FindPluginByTag(MakeTag("GaF0"));
        tz::audio::core::PluginRef* output = master->Chain().FindPluginByTag(MakeTag("Dac0"));
        f.system.ApplyMute(true, false);
        EXPECT_TRUE(f.system.Sounds().AppliedMute());
        if (withFader)
        {
            ASSERT_EQ(core.Controls(gain).size(), 1u);
            // The control carries the address of the list's own fade record, not a temporary, so
            // the next mute change overwrites what this pointer shows.
            EXPECT_EQ(core.Controls(gain)[0].second, &f.system.Sounds().LastFade());
            EXPECT_EQ(f.system.Sounds().LastFade().mTarget, 0.0f);
            EXPECT_EQ(f.system.Sounds().LastFade().mTime, 5.0f);
        }
        // The second argument asks for an immediate change: the fade time becomes 0 instead of the
        // 5 s from the settings.
        f.system.ApplyMute(false, true);
        if (withFader)
        {
            const auto controls = core.Controls(gain);
            ASSERT_EQ(controls.size(), 2u);
            EXPECT_EQ(controls[0].first, 0u);
            EXPECT_TRUE(core.Controls(output).empty());
            EXPECT_EQ(f.system.Sounds().LastFade().mTarget, 1.0f);
            EXPECT_EQ(f.system.Sounds().LastFade().mTime, 0.0f);
        }
        else
        {
            // Without a fader the output itself is switched, by control 5 for the mute and control
            // 3 for the unmute.
            const auto controls = core.Controls(output);
            ASSERT_EQ(controls.size(), 2u);
            EXPECT_EQ(controls[0].first, 5u);
            EXPECT_EQ(controls[1].first, 3u);
        }
        // Releases the master while the system still has the core its graph was built with, then
        // detaches the core, which is local to this pass.
        f.system.ReleaseSubmixes();
        f.system.SetCore(nullptr);
    }
}
