/*
 * Tests script file sets and the folder watcher under them with real files in a scratch directory.
 * The watcher reports changes from its own thread. With a message server installed, a set reruns
 * its scripts when the queue is processed; without one, a change only marks a reload as pending.
 * Tests that need a server install their own as the global one and put the previous one back at
 * the end. Since a report can arrive at any moment, they poll with WaitFor.
 */
#include "app/script/linescript/FileSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/script/linescript/DirectoryWatcher.h"
#include "app/script/linescript/Parser.h"

namespace {

using LineScript::DirectoryWatcher;
using LineScript::FileSet;

// Written on the watcher's thread and read on the test's, so both take mMutex before touching
// mEvents.
struct Seen
{
    std::mutex mMutex;
    std::vector<std::pair<std::string, uint32_t>> mEvents;
};

// Runs on the watcher's thread; user must be the Seen given to SetCallback. The name is stored as
// a converted copy, so the event does not depend on the caller's buffer afterwards.
void Record(DirectoryWatcher*, const char16_t*, const char16_t* name, uint32_t kind, void* user)
{
    Seen* seen = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> lock(seen->mMutex);
    seen->mEvents.emplace_back(ConvertToString8(name), kind);
}

// Looks until the watcher's thread has made the condition true; the limit only keeps a fault
// from hanging the run, the wait ends with the event.
template <class TCondition>
bool WaitFor(TCondition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, in case the condition came true during the final sleep.
    return condition();
}

TEST(DirectoryWatcher, SeesAChangedFile)
{
    Zo::Test::ScratchDirectory directory;
    directory.WriteFile("a.txt", "one");
    // Declared before the watcher and so destroyed after it, because the callback keeps a raw
    // pointer to it.
    Seen seen;
    DirectoryWatcher watcher;
    EXPECT_TRUE(watcher.Begin());
    EXPECT_FALSE(watcher.Start()); // no path, no mask
    EXPECT_TRUE(watcher.SetPathUtf8(directory.Path().c_str()));
    watcher.SetCallback(&Record, &seen);
    EXPECT_TRUE(watcher.SetEventMask(DirectoryWatcher::kEventLastWrite));
    ASSERT_TRUE(watcher.Start());
    EXPECT_FALSE(watcher.SetEventMask(DirectoryWatcher::kEventNames)); // refused while running
    EXPECT_FALSE(watcher.Start());

    directory.WriteFile("a.txt", "two");
    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(seen.mMutex);
        // Searches the whole list, since one save may be reported several times or along with
        // other events.
        for (const auto& event : seen.mEvents)
        {
            if (event.first == "a.txt" && event.second == DirectoryWatcher::kKindModified)
                return true;
        }
        return false;
    }));
    // One Start is matched by one successful Stop; the second finds nothing running and returns
    // false.
    EXPECT_TRUE(watcher.Stop());
    EXPECT_FALSE(watcher.Stop());
    EXPECT_TRUE(watcher.End());
}

TEST(DirectoryWatcher, MissingFolderDoesNotStart)
{
    DirectoryWatcher watcher;
    watcher.Begin();
    watcher.SetPathUtf8("/nonexistent/folder/for/the/watcher");
    watcher.SetEventMask(DirectoryWatcher::kEventLastWrite);
    // Path and mask have both been given, so the missing folder is what makes Start fail.
    EXPECT_FALSE(watcher.Start());
}

// Collects mbFailed from each run message in order of arrival, so false stands for a run that
// succeeded. The id and the pointer are checked before the cast.
struct RunRecorder final : Zo::Messaging::IHandler
{
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        if (id == FileSet::kMsgScriptFilesRun && message)
            mResults.push_back(static_cast<LineScript::ScriptFilesRunMessage*>(message)->mbFailed);
        return true;
    }
    std::vector<bool> mResults;
};

TEST(FileSet, RunAllReportsOnlyRequiredFailures)
{
    Zo::Test::ScratchDirectory directory;
    directory.WriteFile("good.txt", "set a 1\n");
    directory.WriteFile("bad.txt", "bogus\n");
    Zo::Messaging::MessageServer server;
    server.Init();
    RunRecorder recorder;
    server.AddHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), FileSet::kMsgScriptFilesRun);
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    FileSet* set = LineScript::CreateWatcher();
    set->AddRef();
    set->Initialize();
    LineScript::Parser* parser = set->GetParser();
    ASSERT_NE(parser, nullptr);
    set->AddFile((directory / "good.txt").c_str(), FileSet::kFileRequired);
    // Added without kFileRequired, so the script's failure leaves the result of RunAll at true.
    set->AddFile((directory / "bad.txt").c_str(), FileSet::kFileReserved);
    EXPECT_TRUE(set->IsReloadPending());
    EXPECT_TRUE(set->RunAll());
    EXPECT_FALSE(set->IsReloadPending());
    EXPECT_STREQ(parser->GetVariable("a"), "1");
    // The same path again, now required: its failure makes RunAll return false.
    set->AddFile((directory / "bad.txt").c_str(), FileSet::kFileRequired);
    EXPECT_FALSE(set->RunAll());
    // mbFailed is the reverse of RunAll's result, so true then false is recorded as false then
    // true.
    EXPECT_EQ(recorder.mResults, (std::vector<bool>{false, true}));
    // The set goes first, while its server is still installed and running. The recorder lives on
    // the stack, so it must be unregistered before it goes out of scope.
    set->Shutdown();
    set->Release();
    server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), FileSet::kMsgScriptFilesRun,
                         Zo::Messaging::kPriorityAny);
    Zo::Messaging::SetMessageServer(previous);
    server.Shutdown();
}

TEST(FileSet, ExtensionFilter)
{
    FileSet set;
    // With no extension registered, even a name without a dot passes; once txt is added, the same
    // name is refused. Letter case is ignored.
    EXPECT_TRUE(set.MatchesExtension("noDot"));
    set.AddExtension("txt");
    EXPECT_TRUE(set.MatchesExtension("Config.TXT"));
    EXPECT_FALSE(set.MatchesExtension("Config.prop"));
    EXPECT_FALSE(set.MatchesExtension("noDot"));
}

TEST(FileSet, WatchCommandAndFoldersWatchedOnce)
{
    Zo::Test::ScratchDirectory directory;
    directory.MakeDirectory("Config/extra");
    directory.WriteFile("Config/main.txt", "watch extra\n");
    FileSet* set = LineScript::CreateFileSet();
    set->AddRef();
    set->GetParser();
    set->AddFile((directory / "Config/main.txt").c_str(), FileSet::kFileWatch);
    set->AddFile((directory / "Config/other.txt").c_str(), FileSet::kFileWatch);
    // The first file again, spelled with backslashes. All three entries lie in Config, which must
    // count as one folder, so they share a single watcher.
    set->AddFile((directory.Path() + "\\Config\\main.txt").c_str(), FileSet::kFileWatch);
    EXPECT_EQ(set->GetWatcherCount(), 1u);
    // Running main.txt executes its watch command, which adds Config/extra as the second watched
    // folder.
    set->RunAll();
    EXPECT_EQ(set->GetWatcherCount(), 2u);
    set->Clear();
    EXPECT_EQ(set->GetWatcherCount(), 0u);
    set->Release();
}

TEST(FileSet, SavingAWatchedScriptRerunsTheSetOnTheMainThread)
{
    Zo::Test::ScratchDirectory directory;
    directory.WriteFile("Config/opts.txt", "set v 1\n");
    Zo::Messaging::MessageServer server;
    server.Init();
    // The watcher's thread posts to this server while the test's thread processes the queue, so
    // the server needs its locking.
    server.SetOption(Zo::Messaging::MessageServer::kOptionThreadSafe, true);
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);

    FileSet* set = LineScript::CreateFileSet();
    set->AddRef();
    ASSERT_TRUE(set->Initialize());
    EXPECT_FALSE(set->Initialize());
    LineScript::Parser* parser = set->GetParser();
    set->AddExtension("txt");
    set->AddFile((directory / "Config/opts.txt").c_str(), FileSet::kFileWatch | FileSet::kFileRequired);
    set->SetAutoReload(true);
    EXPECT_TRUE(set->RunAll());
    EXPECT_STREQ(parser->GetVariable("v"), "1");

    // Does not match the txt filter; the wait below depends on opts.txt alone.
    directory.WriteFile("Config/ignored.log", "x");
    directory.WriteFile("Config/opts.txt", "set v 2\n");
    // The queue has to be processed inside the condition. The watcher's thread only posts the
    // change and the rerun happens here, so without this call v would stay at 1 until the time
    // limit.
    EXPECT_TRUE(WaitFor([&] {
        server.ProcessQueue();
        const char* value = parser->GetVariable("v");
        return value && std::string(value) == "2";
    }));
    set->Shutdown();
    set->Release();
    Zo::Messaging::SetMessageServer(previous);
    server.Shutdown();
}

TEST(FileSet, ChangeReportsStillQueuedDieWithTheSet)
{
    Zo::Test::ScratchDirectory directory;
    directory.WriteFile("s.txt", "set v 1\n");
    Zo::Messaging::MessageServer server;
    server.Init();
    server.SetOption(Zo::Messaging::MessageServer::kOptionThreadSafe, true);
    server.SetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting, false); // posts hold no reference
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    FileSet* set = LineScript::CreateFileSet();
    set->AddRef();
    set->Initialize();
    set->AddFile((directory / "s.txt").c_str(), FileSet::kFileWatch);
    directory.WriteFile("s.txt", "set v 2\n");
    // Waits until a report is queued but does not process it; otherwise the set could be gone
    // before there was anything to test. The queue is read under the server's lock because the
    // watcher's thread may be adding to it.
    EXPECT_TRUE(WaitFor([&] {
        server.Lock(true);
        const bool queued = !server.GetQueue().empty();
        server.Lock(false);
        return queued;
    }));
    // The queued report does not keep the set alive, so Shutdown has to detach it before Release.
    set->Shutdown();
    set->Release();
    server.ProcessQueue(); // must not reach the released set
    Zo::Messaging::SetMessageServer(previous);
    server.Shutdown();
}

TEST(FileSet, WithoutAMessageServerAChangeOnlyMarksAReload)
{
    Zo::Test::ScratchDirectory directory;
    directory.WriteFile("s.txt", "set v 1\n");
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(nullptr);
    FileSet* set = LineScript::CreateFileSet();
    set->AddRef();
    set->GetParser();
    set->AddFile((directory / "s.txt").c_str(), FileSet::kFileWatch);
    set->SetAutoReload(true);
    set->RunAll();
    // RunAll has cleared the mark left by AddFile, so a mark seen later comes from the change to
    // the file.
    EXPECT_FALSE(set->IsReloadPending());
    directory.WriteFile("s.txt", "set v 2\n");
    EXPECT_TRUE(WaitFor([&] { return set->IsReloadPending(); }));
    EXPECT_STREQ(set->GetParser()->GetVariable("v"), "1"); // not run on the watcher's thread
    set->Release();
    Zo::Messaging::SetMessageServer(previous);
}

} // namespace
