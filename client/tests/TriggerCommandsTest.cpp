// The command strings of triggers: each keyword's effect, letter case, unknown keywords, the
// owner's components, and values at and past the 256-byte limit.

#include "client/tests/support/FeedbackFixture.h"

#include "client/feedback/TriggerCommands.h"

#include <string>

namespace {

// Feeds command strings to RunTriggerCommands for one trigger object and compares the traces they
// leave in the fakes. SetUp links the trigger to an owner with the components that some commands
// act on, and Effects() gathers the traces into one list. The table cases each compare that whole
// list, so an extra effect fails a case just as a missing one does.
constexpr uint32_t kTrigger = 0x50;
constexpr uint32_t kOwner = 0x51;

class TriggerCommandsTest : public FeedbackFixture
{
public:
    // Builds the log line expected for a started sound. It is public and static because the case
    // table calls it from outside the fixture. The text is 58 characters long, so the 80-byte
    // buffer is large enough.
    static std::string StartLine(uint32_t sound, uint32_t voice)
    {
        char text[80];
        std::snprintf(text, sizeof text, "sound.command 03475365 03475381=%08x 03475385=%08x", sound, voice);
        return text;
    }

protected:
    void SetUp() override
    {
        FeedbackFixture::SetUp();
        mWorld.AddObject(kTrigger, 0).mOwner = kOwner;
        cFeedbackObject& owner = mWorld.AddObject(kOwner, 0);
        // The owner gets both components so that Anim and Chain have something to act on.
        owner.mHasGraphicsControl = true;
        owner.mHasSplineCamera = true;
        // The two spellings hash to different ids, which shows that mix names keep their letter
        // case while sound names are lower-cased before hashing.
        Sound().mKnownMixes = {0x128F57CE /* "MixA" */, 0xAD8A568E /* "mixa" */};
    }
    // The commands' traces: graphics and sound lines of the log, and the world's calls.
    std::vector<std::string> Effects()
    {
        // Log lines come first and world calls after them, so the order between the two groups is
        // lost. A case that mixes them must list its log lines first.
        std::vector<std::string> out;
        for (const std::string& line : mFakes.mLog.Lines())
            if (line.rfind("graphics.", 0) == 0 || line.rfind("sound.", 0) == 0 || line.rfind("movie.", 0) == 0)
                out.push_back(line);
        out.insert(out.end(), mWorld.mCalls.begin(), mWorld.mCalls.end());
        return out;
    }
};

struct CommandCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* mName;
    std::string mText;
    bool mWithOwner;
    // Matched in order and in full. The owner 0x51 appears in decimal in "visible 81" and "chain
    // 81", but in hex in "graphics.replayAnimations 51".
    std::vector<std::string> mEffects;
};

class TriggerCommandCasesTest : public TriggerCommandsTest, public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(TriggerCommandCasesTest, RunsWhatTheTextSays)
{
    const CommandCase& row = GetParam();
    if (!row.mWithOwner)
        mWorld.mObjects[kTrigger].mOwner = 0;
    // The result is true even for an empty text, an unknown keyword or a missing owner; it does
    // not tell whether every command ran.
    EXPECT_TRUE(RunTriggerCommands(kTrigger, row.mText.c_str(), false));
    EXPECT_EQ(Effects(), row.mEffects);
}

// Sound ids: lower-case FNV-1 of "amb_wind" 0x55c6bebc, of "" 0x811c9dc5, of 255 'x'
// 0xa30b916f; mixes "MixA" 0x128f57ce and "mixa" 0xad8a568e (worked out with a short script).
INSTANTIATE_TEST_SUITE_P(
    Texts, TriggerCommandCasesTest,
    ::testing::Values(
        CommandCase{"FadeThenAudio", "FadeOut=2.5;Audio=amb_wind", true,
                    {"graphics.fade 2 2.5", TriggerCommandsTest::StartLine(0x55C6BEBC, 1)}},
        CommandCase{"AnyCase", " fadein = 1 ;\tAUDIO=Amb_Wind", true,
                    {"graphics.fade 1 1.0", TriggerCommandsTest::StartLine(0x55C6BEBC, 1)}},
        CommandCase{"UnknownStops", "Audio=amb_wind;Bogus=1;FadeIn=1", true,
                    {TriggerCommandsTest::StartLine(0x55C6BEBC, 1)}},
        CommandCase{"VisibleTrue", "Visible=TRUE", true, {"visible 81 1"}},
        CommandCase{"VisibleOther", "Visible=yes;visible=true;Visible=", true,
                    {"visible 81 0", "visible 81 1", "visible 81 0"}},
        CommandCase{"WithoutOwnerVisibleEnds", "Visible=TRUE;FadeIn=1", false, {}},
        CommandCase{"WithoutOwnerAnimEnds", "FadeIn=1;Anim;FadeOut=1", false, {"graphics.fade 1 1.0"}},
        CommandCase{"WithoutOwnerChainEnds", "Chain", false, {}},
        CommandCase{"AnimAndChain", "Anim;Chain", true, {"graphics.replayAnimations 51", "chain 81"}},
        CommandCase{"MixesAsWritten", "StartMix=MixA;StopMix=mixa", true,
                    {"sound.mix on 128f57ce", "sound.mix off ad8a568e 0"}},
        CommandCase{"InvalidSeconds", "FadeOut=soon", true, {"graphics.fade 2 0.0"}},
        CommandCase{"LongValueIsEmpty", "Audio=" + std::string(256, 'x') + ";FadeIn=2", true,
                    {TriggerCommandsTest::StartLine(0x811C9DC5, 1), "graphics.fade 1 2.0"}},
        CommandCase{"LastValueCut", "Audio=" + std::string(300, 'x'), true,
                    {TriggerCommandsTest::StartLine(0xA30B916F, 1)}},
        CommandCase{"Empty", "", true, {}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.mName); });

TEST_F(TriggerCommandsTest, AValueJustUnderTheBufferIsKept)
{
    const std::string name(255, 'x');
    // The closing semicolon matters. A value that ends in one is kept at 255 characters and
    // becomes empty at 256, while a last value without one is cut to its first 255.
    RunTriggerCommands(kTrigger, ("Audio=" + name + ";").c_str(), false);
    EXPECT_EQ(Effects(), (std::vector<std::string>{StartLine(0xA30B916F, 1)}));
}

TEST_F(TriggerCommandsTest, MoviesStopThePlayingOneAndPlayUnlessSkipped)
{
    // With the last argument true the playing movie is still stopped, but no new one starts.
    RunTriggerCommands(kTrigger, "Movie=0x1!0x2.0x3", true);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"movie.stop"}));
    RunTriggerCommands(kTrigger, "Movie=0x1!0x2.0x3", false);
    // The log still holds the first run, so a count of 1 also shows that the skipped run played
    // nothing.
    EXPECT_EQ(mFakes.mLog.Count("movie.play"), 1u);
    ASSERT_EQ(mFakes.mMovies.mRequests.size(), 1u);
    EXPECT_EQ(mFakes.mMovies.mRequests[0].mFlags, 4u);
}

TEST_F(TriggerCommandsTest, AMissingTriggerRunsNothing)
{
    EXPECT_FALSE(RunTriggerCommands(0x99, "FadeIn=1", false));
    // Only the global pointer is cleared. The fixture's own world lives on, so Effects() can still
    // read it below.
    SetFeedbackWorld(nullptr);
    EXPECT_FALSE(RunTriggerCommands(kTrigger, "FadeIn=1", false));
    EXPECT_TRUE(Effects().empty());
}

} // namespace
