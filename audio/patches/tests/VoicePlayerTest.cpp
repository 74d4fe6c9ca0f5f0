#include "support/SystemFixture.h"

#include "audio/patches/Binbuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

class VoicePlayerTest : public PdTest::SystemFixture
{
protected:
    // A patch whose player, made with args, takes the messages sent to "cmd" and prints its end
    // bang as "end: bang"; groups are defined by the extra lines.
    int32_t Player(const std::string& args, const std::string& groups = "")
    {
        const int32_t id = Instance("voice", Patch("#X obj 0 0 r cmd;\n#X obj 0 1 " + args + ";\n#X obj 0 2 print end;\n"
                                                   "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n" + groups));
        system->Update();
        return id;
    }
    // Evaluates message text such as "cmd start 250;".
    void Send(const std::string& text)
    {
        t_binbuf* b = NewBinbuf();
        ParseText(b, text.data(), text.size());
        Evaluate(b, nullptr, 0, nullptr);
        FreeBinbuf(b);
    }
    std::vector<std::string> Starts() const
    {
        std::vector<std::string> sounds;
        for (const std::string& line : host.log)
            if (line.rfind("start ", 0) == 0)
                sounds.push_back(line.substr(6, line.find(' ', 6) - 6));
        return sounds;
    }
};

TEST_F(VoicePlayerTest, StealStopsTheOldestAfterTheNewStarted)
{
    const int32_t id = Player("play snd 2 steal");
    host.time = 2.0;
    system->Update();
    Send("cmd start; cmd start 250; cmd start;");
    EXPECT_EQ(host.log, (std::vector<std::string>{"start snd @2 #1", "start snd @2.25 #2", "start snd @2 #3", "stop #1"}));
    EXPECT_EQ(host.lastOwner.instanceId, id);
    EXPECT_STREQ(host.lastOwner.patchName.text, "voice");
}

TEST_F(VoicePlayerTest, BlockRefusesAtTheLimitAndTheEndBangWaitsForEveryVoice)
{
    Player("play snd 2 block");
    Send("cmd start; cmd start; cmd start;");
    EXPECT_EQ(host.log, (std::vector<std::string>{"start snd @0 #1", "start snd @0 #2"}));
    system->Update();
    host.End(1);
    system->Update();
    EXPECT_TRUE(lines.empty());
    host.End(2);
    system->Update();
    EXPECT_EQ(lines, (std::vector<std::string>{"end: bang"}));
    lines.clear();
    host.refuseStarts = true; // a start that starts nothing is answered at the next update
    Send("cmd start;");
    system->Update();
    EXPECT_EQ(lines, (std::vector<std::string>{"end: bang"}));
}

TEST_F(VoicePlayerTest, GroupOrders)
{
    // Expected random picks: the generator seeded with 5 (state x 1103515245 + 12345, bits 16
    // to 47, scaled by n) gives 0 0 0 2 for three entries and, with the no-repeat rule, 0 2 0 1.
    struct Case
    {
        const char* args;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"play snd inorder", {"a", "b", "c", "a"}},
        {"play snd 1 steal setnext inorder", {"a", "a", "a", "c"}}, // "inorder" comes too late
        {"play snd random norepeat", {"a", "c", "a", "b"}},
        {"play snd 1 inorder random", {"a", "a", "a", "c"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args);
        const int32_t id = Player(c.args, "#X obj 0 3 group snd a b c;\n");
        system->SetRandomSeed(5);
        host.log.clear();
        Send("cmd start; cmd start; cmd start; cmd start;");
        EXPECT_EQ(Starts(), c.sounds);
        system->DestroyInstance(id);
    }
}

TEST_F(VoicePlayerTest, UseRestartsTheSequenceAndOnlyDplayTakesIt)
{
    Player("dplay inorder", "#X obj 0 3 group snd a b c;\n#X obj 0 4 group other x y;\n");
    Send("cmd start;"); // no name yet: plays the empty name
    Send("cmd use snd; cmd start; cmd start; cmd use other; cmd start; cmd use snd; cmd start;");
    EXPECT_EQ(Starts(), (std::vector<std::string>{"", "a", "b", "x", "a"}));

    host.log.clear();
    Send("cmd startselect 2; cmd startselect 3; cmd startselect -1; cmd start;");
    EXPECT_EQ(Starts(), (std::vector<std::string>{"c", "a"})); // in order after entry 2
}

TEST_F(VoicePlayerTest, PlayWithoutASoundIsNotMade)
{
    Player("play 2 steal");
    Send("cmd start;");
    system->Update();
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(VoicePlayerTest, ParametersReachTheNewestVoiceAndEveryLaterOne)
{
    Player("play snd 2");
    Send("cmd volume 0.5; cmd start;");
    EXPECT_EQ(host.log, (std::vector<std::string>{"start snd @0 volume=0.5 #1"}));
    host.log.clear();
    Send("cmd volume 0.25; cmd volume 1 2; cmd surface gravel; cmd start;");
    ASSERT_EQ(host.log.size(), 3u);
    EXPECT_EQ(host.log[0], "float #1 volume 0.25");
    EXPECT_EQ(host.log[1], "symbol #1 surface gravel");
    EXPECT_NE(host.log[2].find("volume=0.25"), std::string::npos);
    EXPECT_NE(host.log[2].find("surface=gravel"), std::string::npos);

    // A value the host refuses is not stored either.
    host.log.clear();
    host.refuseSets = true;
    Send("cmd pitch 3; cmd start;");
    EXPECT_EQ(host.log[0], "float #2 pitch 3");
    EXPECT_EQ(host.log[1].find("pitch"), std::string::npos);
}

TEST_F(VoicePlayerTest, PauseAndStop)
{
    Player("play snd 3");
    Send("cmd start; cmd start;");
    host.End(1);
    host.log.clear();
    Send("cmd pause 1; cmd pause 1; cmd start; cmd pause 0; cmd stop;");
    EXPECT_EQ(host.log, (std::vector<std::string>{"pause #2 1", "start snd @0 #3", "pause #3 1", "pause #2 0",
                                                  "pause #3 0", "stop #2", "stop #3"}));
    system->Update();
    EXPECT_EQ(lines, (std::vector<std::string>{"end: bang"}));
}

TEST_F(VoicePlayerTest, DestroyingTheInstanceStopsItsVoices)
{
    const int32_t id = Player("play snd 2");
    Send("cmd start; cmd start;");
    host.End(2);
    host.log.clear();
    EXPECT_TRUE(system->DestroyInstance(id));
    EXPECT_EQ(host.log, (std::vector<std::string>{"stop #1"}));
}

// The host may let the player's own instance go from inside the start it asked for: destroyed
// (its sound ended meanwhile) or reloaded (the started sound brought in a new bundle of the same
// patch). The receive's fan-out is still walking the canvas: nothing of it is reached any more,
// and it is freed, stopping its voice, once the walk is over.
TEST_F(VoicePlayerTest, AnInstanceLetGoInsideAStartGoesWhenTheWalkEnds)
{
    for (bool reload : {false, true})
    {
        SCOPED_TRACE(reload ? "reload" : "destroy");
        const std::string text = Patch("#X obj 0 0 r cmd;\n#X obj 0 1 play snd 2;\n#X obj 0 2 print after;\n"
                                       "#X connect 0 0 1 0;\n#X connect 0 0 2 0;\n");
        const int32_t id = Instance("voice", text);
        system->Update();
        host.log.clear();
        host.nextHandle = 1;
        lines.clear();
        int starts = 0;
        host.onStart = [&](uint32_t) {
            if (starts++ > 0)
                return;
            if (reload)
            {
                bundles.push_back(PdTest::Form2Bundle({{"voice", text}}));
                uint32_t hash = 0;
                EXPECT_TRUE(system->LoadBundle(bundles.back().data(), bundles.back().size(), &hash));
            }
            else
                EXPECT_TRUE(system->DestroyInstance(id));
            // A message to the name within the walk reaches the new instance, if any, alone.
            Send("cmd start;");
        };
        Send("cmd start;");
        EXPECT_EQ(lines, reload ? std::vector<std::string>{"after: start"} : std::vector<std::string>{});
        std::vector<std::string> expected{"start snd @0 #1"};
        if (reload)
            expected.push_back("start snd @0 #2");
        expected.push_back("stop #1");
        EXPECT_EQ(host.log, expected);
        host.onStart = nullptr;
        EXPECT_EQ(system->DestroyInstance(id), reload);
        host.EndAll();
    }
}

} // namespace
} // namespace ZoPd
