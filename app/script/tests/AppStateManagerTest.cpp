/*
 * Loads small state scripts into an AppStateManager and checks the resulting records, the current
 * and pending states, the history and the actions that run. Load writes the script to a file in a
 * scratch directory and has the manager read it, which also enters the start state. Actions and
 * announcements travel through the message server's queue, so tests that look at their effects
 * call Pump first. Console lines go through a cheat manager that is installed before the state
 * manager is initialised.
 */
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/FileSet.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/states/AppStateManager.h"
#include "app/script/tests/support/ConsoleTestSupport.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Records its first argument, or an empty string without one, so a test can see that a "cheat"
// action really ran a console line.
class CountCommand : public LineScript::Command
{
public:
    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        mSeen.push_back(count ? args[0] : "");
    }
    std::vector<std::string> mSeen;
};

// Ignores case, so "S1" and "s1" give the same value. A state without -id takes this hash as its
// id, read as a signed number.
uint32_t Hash(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

struct States : ::testing::Test
{
    void SetUp() override
    {
        // Switched on before anything is sent, because messages wait in the queue until the next
        // Pump.
        messages.Server().SetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting, true);
        dir = Zo::Test::ProcessScratchDirectory() / "qm_states";
        std::filesystem::create_directories(dir);
        cheats = new CheatManager;
        cheats->Init();
        cheats->AddListener(&listener);
        counter = new CountCommand;
        // The fixture keeps its own reference so that mSeen can be read whatever the cheat manager
        // does with the command.
        counter->AddRef();
        cheats->RegisterCommand("count", counter, false);
        SetCheatManager(cheats);
        states = new AppStateManager;
        ASSERT_TRUE(states->Initialize(nullptr));
    }
    void TearDown() override
    {
        // The state manager goes before the cheat manager and the message server it works with.
        states->Shutdown();
        states->Release();
        SetCheatManager(nullptr);
        counter->Release();
        cheats->Release();
        std::filesystem::remove_all(dir);
    }
    bool Load(const std::string& script, const char* arguments = nullptr)
    {
        const auto path = dir / "OrvelAppStates.txt";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before LoadFile opens it.
        std::ofstream(path) << script;
        CommandLine line;
        if (arguments)
        {
            // The first entry takes the place of the program name; the switch under test comes
            // second.
            const char* argv[] = {"quillmoor", arguments};
            line.SetArguments(2, argv);
        }
        return states->LoadFile(path.c_str(), &line, notify);
    }
    void Pump() { messages.Server().ProcessQueue(); }
    int32_t Id(const char* name) { return states->FindStateId(name); }

    testsupport::ScopedMessageServer messages;
    testsupport::RecordingListener listener;
    std::filesystem::path dir;
    CheatManager* cheats = nullptr;
    CountCommand* counter = nullptr;
    AppStateManager* states = nullptr;
    bool notify = false;
};

// Four consecutive states form one chain. Main has an explicit id and comes last, which shows that
// the start state is picked by name and not by position.
constexpr const char* kChain = R"(
state S1
  intProp 0x7101 1
end
state S2
end
state S3
end
state Main -id 7
  description "the main state"
end
)";

TEST_F(States, ChainedStatesAndConsoleNext)
{
    ASSERT_TRUE(Load(kChain));
    EXPECT_EQ(Id("main"), 7);
    EXPECT_EQ(states->GetCurrentState(), 7);
    EXPECT_EQ(states->FindRecord(Id("S1"))->mNext, Id("S2"));
    EXPECT_EQ(states->FindRecord(Id("S2"))->mNext, Id("S3"));
    EXPECT_EQ(states->FindRecord(Id("S3"))->mNext, 7);
    // The end of a chain has -1 as its next state.
    EXPECT_EQ(states->FindRecord(7)->mNext, -1);
    EXPECT_EQ(Id("S1"), int32_t(Hash("s1")));

    states->GotoState(Id("S1"));
    // Entering a state makes its successor pending, and "state -next" then goes there.
    EXPECT_EQ(states->GetPendingState(), Id("S2"));
    cheats->ExecuteLine("state -next");
    EXPECT_EQ(states->GetCurrentState(), Id("S2"));
    // Names are kept in lower case, so S2 is printed as 's2'.
    EXPECT_NE(listener.mText.find("Current state: 's2'\n"), std::string::npos);
    cheats->ExecuteLine("state s3");
    EXPECT_EQ(states->GetCurrentState(), Id("S3"));
    EXPECT_STREQ(states->GetCurrentStateName(), "s3");
    // A number is taken as a state id. An unknown name, as below, leaves the current state alone.
    cheats->ExecuteLine("state 7");
    EXPECT_EQ(states->GetCurrentState(), 7);
    cheats->ExecuteLine("state unknown");
    EXPECT_EQ(states->GetCurrentState(), 7);
}

TEST_F(States, PreviousTwiceWalksBackWithoutGrowingHistory)
{
    ASSERT_TRUE(Load(kChain));
    states->GotoState(Id("S1"));
    states->GotoState(Id("S2"));
    states->GotoState(Id("S3"));
    const auto grown = states->GetHistory().size();
    EXPECT_TRUE(states->IsInRecentHistory(Id("S2")));
    // Each step back shortens the history by one. Were the state just left recorded again, the
    // second step would return to S3 instead of S1.
    EXPECT_TRUE(states->GotoPreviousState());
    EXPECT_EQ(states->GetCurrentState(), Id("S2"));
    cheats->ExecuteLine("state -prev");
    EXPECT_EQ(states->GetCurrentState(), Id("S1"));
    EXPECT_EQ(states->GetHistory().size(), grown - 2);
}

TEST_F(States, SectionsDecideEntryOrExit)
{
    // A section line holds for the actions after it, and B starts with entry although A ended in
    // exit. A section set in a transition carries over, however: message 9 of C precedes any
    // section line and still lands in the exit list. The -onExit flag sends message 11 there too,
    // in spite of the entry section.
    ASSERT_TRUE(Load(R"(
state A
  exit
  message -id 5
end
state B
  message -id 6
end
transition A B
  exit
  message -id 8
end
state C
  message -id 9
  entry
  message -id 10
  message -id 11 -onExit
end
)"));
    const auto* a = states->FindRecord(Id("A"));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->mExit.size(), 1u);
    EXPECT_EQ(a->mExit[0].mpMessage->GetMessageId(), 5u);
    EXPECT_TRUE(a->mEntry.empty());
    const auto* b = states->FindRecord(Id("B"));
    ASSERT_EQ(b->mEntry.size(), 1u);
    const auto* c = states->FindRecord(Id("C"));
    ASSERT_EQ(c->mExit.size(), 2u);
    EXPECT_EQ(c->mExit[0].mpMessage->GetMessageId(), 9u);
    EXPECT_EQ(c->mExit[1].mpMessage->GetMessageId(), 11u);
    ASSERT_EQ(c->mEntry.size(), 1u);
    EXPECT_EQ(c->mEntry[0].mpMessage->GetMessageId(), 10u);
    // The exit section shows in the choice of list and adds no flag to the action.
    EXPECT_EQ(a->mExit[0].mFlags, AppStateManager::kFlagBroadcast);
}

TEST_F(States, ActionsRunWhenTheirMessagesArrive)
{
    // The recorder sees just the ids listened for, so the mode message and message 5 are the two
    // expected below.
    messages.Listen(AppStateManager::kMsgStateMode);
    messages.Listen(5);
    ASSERT_TRUE(Load(R"(
state Main
  intProp 0x7102 5
  floatProp 0x7103 2.5
  boolProp 0x7104 1
  mode Beta
  cheat "count hello"
  message -id 5 -data1 3 -string hi
  intProp 0x7105 9 -onExit
end
state Other
end
)"));
    Pump();
    int32_t value = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), 0x7102, value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(AppPropertyList().GetFloat(0x7103), 2.5f);
    EXPECT_TRUE(AppPropertyList().GetBool(0x7104));
    // The -onExit action must not have run yet; it follows once Other is entered.
    EXPECT_FALSE(AppPropertyList().HasProperty(0x7105));
    EXPECT_EQ(counter->mSeen, std::vector<std::string>{"hello"});
    auto& received = messages.Recorder().mMessages;
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].mStrings[0], "Beta");
    // -data1 fills the first number of the message, while -string arrives in string slot 4. The
    // mode name of the other message uses slot 0.
    EXPECT_EQ(received[1].mParams[0], 3u);
    EXPECT_EQ(received[1].mStrings[4], "hi");

    states->GotoState(Id("Other"));
    Pump();
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), 0x7105, value));
    EXPECT_EQ(value, 9);
    // The property list is shared beyond this fixture, so the test takes its entries out again.
    for (uint32_t id : {0x7102u, 0x7103u, 0x7104u, 0x7105u})
        AppPropertyList().RemoveProperty(id);
}

TEST_F(States, AnnouncementsWhenNotifying)
{
    notify = true;
    messages.Listen(AppStateManager::kMsgStateLeaving);
    messages.Listen(AppStateManager::kMsgStateEntered);
    messages.Listen(AppStateManager::kMsgStateDescription);
    ASSERT_TRUE(Load(kChain));
    Pump();
    auto& received = messages.Recorder().mMessages;
    // The order is leaving, description, entered. Leaving is announced even for the first state,
    // with -1 as the state left.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].mId, AppStateManager::kMsgStateLeaving);
    EXPECT_EQ(int32_t(received[0].mParams[0]), -1);
    EXPECT_EQ(received[0].mParams[1], 7u);
    EXPECT_EQ(received[1].mId, AppStateManager::kMsgStateDescription);
    EXPECT_EQ(received[1].mStrings[0], "the main state");
    EXPECT_EQ(received[2].mId, AppStateManager::kMsgStateEntered);
    EXPECT_EQ(received[2].mParams[2], uintptr_t(states));
}

TEST_F(States, StartStateFromTheSwitchAndPreload)
{
    // endChain keeps S2 from becoming the successor of Preload. The switch starts directly in S2,
    // and a start state adds nothing to the history.
    ASSERT_TRUE(Load("state Preload\nend\nendChain\nstate S2\nend\n", "-state:s2"));
    EXPECT_EQ(states->GetCurrentState(), Id("S2"));
    EXPECT_TRUE(states->GetHistory().empty());
    ASSERT_TRUE(Load("state Preload\nend\nendChain\nstate S2\nend\n", "-preload"));
    EXPECT_EQ(states->GetCurrentState(), Id("Preload"));
    EXPECT_FALSE(states->LoadFile((dir / "missing.txt").c_str(), nullptr, false));
}

TEST_F(States, StartUpLoadTakesTheConfigFolder)
{
    std::ofstream(dir / "OrvelAppStates.txt") << "state Main\nend\n";
    const std::u16string folder(dir.u16string());
    SetAppDirectory(kAppDirConfig, folder.c_str());
    EXPECT_TRUE(states->LoadStartUpStates(nullptr));
    EXPECT_EQ(states->GetCurrentState(), Id("Main"));
    // The directory setting is global, so it is cleared here, which also sets up the last check.
    ClearAppDirectories();
    // Without the folder the record is tried, and there is no resource manager here.
    EXPECT_FALSE(states->LoadStartUpStates(nullptr));
}

TEST_F(States, DuplicateStatesAndBadLinesAreErrors)
{
    // Names differ in case alone and still collide. The error text is checked instead of the
    // result of Load.
    Load("state A\nend\nstate a\nend\n");
    const std::string error = states->GetParser()->GetLastError();
    EXPECT_NE(error.find("State 'a' is already defined"), std::string::npos) << error;
    // intProp needs an id and a value, so one argument is too few.
    Load("state A\n  intProp 1\nend\n");
    EXPECT_NE(std::string(states->GetParser()->GetLastError()).find("Expecting"), std::string::npos);
    // An unknown state in a chain or transition resolves to -1 and is harmless.
    EXPECT_TRUE(Load("chain nothing\nstate A\nend\ntransition A nowhere\nend\n"));
    EXPECT_EQ(std::string(states->GetParser()->GetLastError()), "");
}

TEST_F(States, ReloadKeepsTheCurrentStateAndTakesItsNext)
{
    ASSERT_TRUE(Load("state Main\nend\n"));
    EXPECT_EQ(states->GetPendingState(), -1);
    // Rewrites the file without calling Load, so the new content can come in just through "state
    // -reload".
    std::ofstream(dir / "OrvelAppStates.txt") << "state Main\nend\nstate After\nend\n";
    cheats->ExecuteLine("state -reload");
    states->Update();
    EXPECT_EQ(states->GetCurrentState(), Id("Main"));
    // The current state is not left, but its successor now comes from the new text: -1 before,
    // After now.
    EXPECT_EQ(states->GetPendingState(), Id("After"));
    EXPECT_TRUE(states->GotoPendingState());
    EXPECT_EQ(states->GetCurrentState(), Id("After"));
}

TEST_F(States, ConsoleListAndHandledMessages)
{
    ASSERT_TRUE(Load("state Main -id 1\nend\nstate B -id 2\nend\n"));
    listener.mText.clear();
    cheats->ExecuteLine("state -list");
    // Sorted by name, not by id or script order: b with id 2 comes before main with id 1.
    EXPECT_EQ(listener.mText, "  b                                        [0x00000002]\n"
                              "  main                                     [0x00000001]\n"
                              "Current state: 'main'\n");
    auto* goTo = new OV::MessageBasicRC(AppStateManager::kMsgStateGotoName);
    goTo->AddRef();
    goTo->SetStringParam(0, "B");
    // Handed straight to the manager and not queued, so the state has changed on return, without a
    // Pump.
    EXPECT_TRUE(states->HandleMessage(AppStateManager::kMsgStateGotoName, goTo));
    goTo->Release();
    EXPECT_EQ(states->GetCurrentState(), 2);
    EXPECT_TRUE(states->HandleMessage(AppStateManager::kMsgStateEffect, nullptr));
    EXPECT_FALSE(states->HandleMessage(0x12345, nullptr));
    EXPECT_EQ(states->Cast(AppStateManager::kTypeId), states);
    EXPECT_EQ(states->Cast(1), nullptr);
    EXPECT_TRUE(states->LeaveState());
    // After LeaveState the current state is 0, not the -1 that stands for no successor.
    EXPECT_EQ(states->GetCurrentState(), 0);
}

} // namespace
