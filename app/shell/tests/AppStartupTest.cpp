/*
 * Starts the whole App, headless, against a scratch folder and checks through the log, the
 * published service getters and the exit code what comes up, in what order, and what is gone after
 * Shutdown. The fixture writes a small Data folder, points the user's data into the scratch folder
 * and captures the log; a test on it then builds a command line, calls Init, may tick, and shuts
 * down. Replacements such as a failing framework, a recording console, a sound system factory or a
 * manual clock go in before Init, which picks them up. The sign-in tests add a redirector and an
 * RPC server on the loopback address. The log, the property list and the service tables belong to
 * the process, so what one run leaves in them can be seen by the next.
 */
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/shell/App.h"
#include "graphics/objects/IEffectsModel.h"
#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsRendererServices.h"
#include "graphics/world/Viewer.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/GlobalEffectSettings.h"
#include "effects/components/SampleCollection.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/VisualEffect.h"
#include "app/shell/AppFramework.h"
#include "app/shell/GraphicsServices.h"
#include "app/kernel/AppLog.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "web/telemetry/TelemetrySystem.h"
#include "app/shell/AppMessages.h"
#include "app/shell/DefaultData.h"
#include "app/shell/ModelDataFactoryStartup.h"
#include "app/resources/ResourceManager.h"
#include "editor/model/EditorSingletons.h"
#include "graphics/core/materials/DefaultMaterials.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ShaderGenerator.h"
#include "testing/paths/TestPaths.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "Core/AxlKernel/trace/AssertDialog.h"
#include "app/shell/IShellConsole.h"
#include "app/shell/Splash.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "audio/game/SoundSystem.h"

#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "app/script/console/PropertyConsoleCommands.h"
#include "app/kernel/PropertyManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/script/console/CheatManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/states/AppStateManager.h"
#include "AxlNetwork/AxlInternet/NetworkService.h"
#include "AxlNetwork/Axlssl/source/SSLManager.h"
#include "AxlNetwork/HTTPServer/AppHTTPServer.h"
#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/tests/support/KeldTestPki.h"
#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "Core/VardaSDK/include/VardaSDK/VardaConnection.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"
#include "Core/VardaSDK/tests/support/HubTestSupport.h"
#include "Core/VardaSDK/tests/support/RedirectorTestServer.h"
#include "Core/VardaSDK/tests/support/RpcTestServer.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/ResourceCache.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/tests/support/ArenaImages.h"
#include "compat/win32/Win32Layer.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include "Core/AxlKernel/system/SharedLibraryRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A framework that fails the named step.
class FailingFramework : public cAppFramework
{
public:
    // The step is given as the name of one of the methods below, such as "CreateDevice". A name
    // that matches none of them would let the whole start-up run.
    explicit FailingFramework(std::string step) : mStep(std::move(step)) {}
    bool StartCore(CommandLine& commandLine) override
    {
        // The name is compared first and && stops there: the named step returns false without
        // running its base version, so nothing of that step exists afterwards. The steps before it
        // do their real work, which is what the shutdown then has to undo.
        return mStep != "StartCore" && cAppFramework::StartCore(commandLine);
    }
    bool StartServices(CommandLine& commandLine) override
    {
        return mStep != "StartServices" && cAppFramework::StartServices(commandLine);
    }
    bool CreateDevice(CommandLine& commandLine) override
    {
        return mStep != "CreateDevice" && cAppFramework::CreateDevice(commandLine);
    }
    bool StartGraphics(CommandLine& commandLine) override
    {
        return mStep != "StartGraphics" && cAppFramework::StartGraphics(commandLine);
    }
    bool StartCheatManager() override { return mStep != "StartCheatManager" && cAppFramework::StartCheatManager(); }

private:
    std::string mStep;
};

// A framework whose console input is the given descriptor (a pipe, as when the program's
// input is piped to it).
class TypedLinesFramework : public cAppFramework
{
public:
    // Set in the constructor so that it stands before Init looks at the console input. The
    // descriptor stays the test's own: the tests close it after Shutdown.
    explicit TypedLinesFramework(int input) { mConsoleInput = input; }
};

// A console that records its lines and runs "quit N" through the registered command.
class RecordingConsole : public IShellConsole
{
public:
    // Notes the line without running it and reports success. The start-up's request to include
    // localCheats.txt is therefore seen here, but nothing in such a file could act on the run.
    bool ExecuteLine(const char* line) override
    {
        mLines.emplace_back(line);
        return true;
    }
    // Keeps one command, the latest registered. The test then calls the handler with its context
    // itself, as a real console would after splitting the typed line into name and arguments.
    bool RegisterCommand(const char* name, const char*, CommandHandler handler, void* context) override
    {
        mName = name;
        mHandler = handler;
        mContext = context;
        return true;
    }
    // Drops the handler when the name is the one kept, so that after Shutdown a null handler
    // proves the App took its command back. Another name changes nothing.
    void UnregisterCommand(const char* name) override
    {
        if (mName == name)
            mHandler = nullptr;
    }
    void Update(float, float) override {}

    std::vector<std::string> mLines;
    std::string mName;
    CommandHandler mHandler = nullptr;
    void* mContext = nullptr;
};

// Gives a test a scratch folder laid out like an installation: Bin for the program's path, Data
// with the two packages the start-up reads, User and share for what it writes. A test about a
// missing package removes it after SetUp has made it, so the rest of the folder is known to be
// whole.
class AppStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears what an earlier test left in the window layer, such as a window creation told to
        // fail, before this test's App makes its window.
        Win32Layer::Reset();
        ClearAppDirectories();
        // The capture has to run before Init, since the tests judge the start-up by the lines it
        // logs.
        AppLogCapture(true);
        // The user's application data (preferences, caches) goes to the scratch folder.
        if (const char* home = std::getenv("XDG_DATA_HOME"))
            mDataHome = home;
        ::setenv("XDG_DATA_HOME", (mScratch.Path() / "share").c_str(), 1);
        fs::create_directories(mScratch.Path() / "Data/Config");
        fs::create_directories(mScratch.Path() / "Bin");
        // Property 44 with the value 25. A test reads it back from the App's property list to show
        // that the package built from this text was the one read.
        std::ofstream(mScratch.Path() / "app.txt") << "prop int32 44 25\n";
        // Property 0x04754439 holds the version of the preferences, here 5. Stored preferences
        // that carry another version are dropped in favour of this list.
        std::ofstream(mScratch.Path() / "prefs.txt") << "prop uint32 0x04754439 5\n";
        std::string error;
        // Both text lists go into one package, built before any App exists because Init reads it.
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against half a folder.
        ASSERT_TRUE(BuildAppPropertiesPackage((mScratch.Path() / "app.txt").string(),
                                              (mScratch.Path() / "prefs.txt").string(),
                                              (mScratch.Path() / "Data" / kAppPropertiesPackageName).string(), error))
            << error;
        // The last argument takes the shader fragments from the source tree's default data, so the
        // material tests run on the same fragment list as the program and not on one made up here.
        ASSERT_TRUE(Materials::BuildDefaultMaterialPackage(
            (mScratch.Path() / "Data" / Materials::kDefaultMaterialPackageName).string(), error,
            QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Materials/Fragments.txt"))
            << error;
    }
    // Runs after the test body, so an App that is a local of the body is already destroyed.
    // AppSignInTest keeps its App as a member and for that reason shuts it down before calling
    // this.
    void TearDown() override
    {
        SetShellConsole(nullptr);
        AppLogCapture(false);
        // The property list outlives the App. A 25 left in it would let a later test find the
        // expected value without its package having been read.
        AppPropertyList().SetInt32(44, 0);
        ClearAppDirectories();
        if (mDataHome)
            ::setenv("XDG_DATA_HOME", mDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    // The stored preferences file of the run (the preferences database is a folder).
    // The user data folder the command line names holds the application data too.
    fs::path PreferencesFolder() const { return mScratch.Path() / "User/Preferences"; }
    std::string StoredPreferences() const
    {
        std::error_code error;
        for (const auto& item : fs::directory_iterator(PreferencesFolder(), error)) {
            std::ifstream file(item.path(), std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        }
        return "<none>";
    }
    void StorePreferences(const std::string& text) const
    {
        fs::create_directories(PreferencesFolder());
        // The name must be the one under which the program looks for its stored preferences; a
        // file with another name would not be taken for them. An existing file is cut to nothing
        // first, so the text given here is the whole content.
        std::ofstream(PreferencesFolder() / "0x011ac192!0xd9bd3ca1.0x00b1b104", std::ios::binary) << text;
    }
    // A fresh command line for one App, with the user data and the data folder both named
    // outright, so neither is worked out from the program's path. Tests that need further switches
    // repeat the list with these two folders.
    CommandLine Arguments()
    {
        return MakeCommandLine({(mScratch.Path() / "Bin/quillmoor").string(), "-headless", "-noBackground",
                                "-userDataDir:" + mScratch.Str() + "/User", "-dataDir:" + mScratch.Str() + "/Data"});
    }
    // True when some captured line contains the text anywhere in it, so part of a line is enough.
    // It says nothing about order, for which LogIndex serves. A false answer speaks for the lines
    // since the capture was last started.
    bool Logged(const std::string& text) const
    {
        const auto& lines = AppLogLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    ScratchFolder mScratch{"startup"};
    // Empty when the variable was not set before the test. TearDown then unsets it instead of
    // leaving an empty string, which programs could read as a setting.
    std::optional<std::string> mDataHome;
};

TEST_F(AppStartupTest, AFullStartUpReadsTheAppPropertiesAndRunsLocalCheats)
{
    // Installed before Init, which then works with this console: it gets the include line and the
    // quit command. Being declared before the App, it is destroyed after it, so the App can still
    // take its command back.
    RecordingConsole console;
    SetShellConsole(&console);
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_TRUE(app.IsTicking());
    // The 25 that SetUp wrote as an int32, read here through the unsigned getter.
    EXPECT_EQ(AppPropertyList().GetUInt32(44), 25u);
    // The renderer's start-up registers the effect collection factory.
    EXPECT_TRUE(Logged("effect collections: factory registered for type 0xEA5118B0"));
    EXPECT_NE(GetMainWindow(), nullptr);
    EXPECT_NE(GetMessageManager(), nullptr);
    // The keyboard, mouse and controllers are published before the main window is made.
    EXPECT_NE(GetInputDeviceManager(), nullptr);
    EXPECT_TRUE(Logged("input devices: started"));
    // noBackground: the compressions keep to their stepping thread.
    EXPECT_TRUE(Logged("job manager: 0 job threads; DXT compression threads: 1"));
    // One line is expected: the request to include localCheats.txt from the data folder, with the
    // path in quotes. The quotes matter for folders with blanks in their names.
    ASSERT_EQ(console.mLines.size(), 1u);
    EXPECT_EQ(console.mLines[0], "sinclude \"" + mScratch.Str() + "/Data/Config/localCheats.txt\"");
    EXPECT_FALSE(Logged("HTTP server"));
    // The graphics device and the image-data reader and writers are the real ones.
    EXPECT_TRUE(Logged("image data: read and written in its stored form"));
    EXPECT_TRUE(Logged("graphics device: started, engine types registered, GPU event query ready"));
    // The class registry is the process's and the UI service table's from start-up on.
    EXPECT_TRUE(Logged("class registry: started"));
    ASSERT_NE(Zo::GetClassFactoryRegistry(), nullptr);
    // Two ways to the same registry, the process's own getter and the service table. Both must
    // lead to one object and, after Shutdown, both must give null.
    EXPECT_EQ(GetClassRegistry(), Zo::GetClassFactoryRegistry());

    // "quit 7" through the console command: dispatched by the next tick, the loop ends.
    ASSERT_NE(console.mHandler, nullptr);
    EXPECT_TRUE(console.mHandler("7", console.mContext));
    EXPECT_EQ(app.GetExitCode(), 7);
    EXPECT_FALSE(app.IsRunning());
    // Called when the run has already been ended by the quit, so it has to return by itself. A
    // loop that did not heed the quit would hang the test here.
    app.Run();
    app.Shutdown();
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(GetInputDeviceManager(), nullptr);
    EXPECT_TRUE(Logged("class registry: shut down"));
    EXPECT_EQ(Zo::GetClassFactoryRegistry(), nullptr);
    EXPECT_EQ(GetClassRegistry(), nullptr);
    EXPECT_EQ(GetMessageManager(), nullptr);
    EXPECT_EQ(console.mHandler, nullptr);
}

TEST_F(AppStartupTest, TheModelDataFactoryReadsTheSampleCreatureInBothForms)
{
    std::string error;
    // Made before Init and placed in Data, because the factory reads the sample creature during
    // the start-up. SetUp does not build this package, so the other tests run without it.
    ASSERT_TRUE(BuildEditorSamplePackage(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Editor/SampleCreature.crt",
                                         (mScratch.Path() / "Data" / "Editor.package").string(), error))
        << error;
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    const auto& lines = AppLogLines();
    // Finds the first line holding the text and returns its position, so two positions can be
    // compared for order. A text that is not found gives the end, which lies behind every line.
    auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // Asserted before the order is compared: if this line were missing, its position would be the
    // end, and the check that the other line comes earlier would pass for nothing.
    ASSERT_NE(at("model data factory: registered, 8 types"), lines.end());
    EXPECT_LT(at("editor host: absent, skipped"), at("model data factory: registered, 8 types"));
    EXPECT_TRUE(Logged("model data factory: sample creature read, 11 blocks as XML, 11 as binary"));
    ASSERT_NE(GetModelDataFactory(), nullptr);
    ASSERT_NE(ResourceManager::Get(), nullptr);
    // The factory the resource manager finds for this type must be the very object the getter
    // publishes. Both are turned into untyped pointers so that the addresses can be compared.
    EXPECT_EQ(static_cast<void*>(ResourceManager::Get()->FindFactory(0x2B978C46, 0x2B978C46)),
              static_cast<void*>(GetModelDataFactory()));
    app.Shutdown();
    EXPECT_EQ(GetModelDataFactory(), nullptr);
}

TEST_F(AppStartupTest, ShutdownSendsTheTelemetryGameExitThenEndsItsTransport)
{
    // Collects the first string of each telemetry message. The dynamic_cast gives null for a
    // message of another class, and such a message, like one without the string, adds no line.
    struct cLines final : Zo::Messaging::IHandler
    {
        std::vector<std::string> mLines;
        bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
        {
            auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
            if (basic && basic->GetStringParam(0))
                mLines.push_back(basic->GetStringParam(0));
            return true;
        }
    } lines;
    const uint32_t useLine = Zo::StdC::FNV1HashString8NoCase("TelemetryUseGVS");
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    // Switched on after Init and before telemetry starts. The property belongs to the process, so
    // it is switched off again below once the App is down.
    AppPropertyList().SetBool(useLine, true);
    ASSERT_NE(GetMessageManager(), nullptr);
    // Added before Start so that the lines sent from the first moment on are heard. The handler is
    // declared before the App and therefore outlives the message server that points to it.
    GetMessageManager()->AddHandler(&lines, kMsgTelemetryLine);
    cTelemetrySystem& telemetry = TheTelemetrySystem();
    telemetry.SetConfig(2, 100.0f);
    telemetry.Start();
    telemetry.SetAccountId(5);
    EXPECT_NE(telemetry.GetTransport(), nullptr);
    app.Shutdown();
    AppPropertyList().SetBool(useLine, false);
    // Asserted because back() on an empty list is undefined. The exit line must be the last one;
    // rfind with position 0 looks for the text at the very start, so whatever follows "tevt=" is
    // left open.
    ASSERT_FALSE(lines.mLines.empty());
    EXPECT_EQ(lines.mLines.back().rfind("1112493908~1162757203~1482184792~TARN_GAMEEXIT~tafk=0&tevt=", 0), 0u)
        << lines.mLines.back();
    EXPECT_FALSE(telemetry.IsEnabled());
    EXPECT_EQ(telemetry.GetTransport(), nullptr);
}

// At quit a save may still be on its way, and what waits for it (a bake's publishing, whose
// list is saved as published already) waits in the main thread's queue, which has no thread
// of its own: the quit waits for the save and runs it before the job threads stop. With no
// job threads the save itself waits in that queue.
TEST_F(AppStartupTest, WhatWaitsForASaveStillOnItsWayAtQuitRunsBeforeTheJobThreadsStop)
{
    // mJob is the save held back until the quit begins. mWritten is set by the job itself, so the
    // function that waits for the save can tell whether it runs before or after it.
    struct sSave
    {
        cJob* mJob = nullptr;
        bool mWritten = false;
    };
    // The save is let go as the quit begins.
    struct cOpener final : Zo::Messaging::IHandler
    {
        sSave* mSave = nullptr;
        bool HandleMessage(uint32_t code, Zo::Messaging::IMessageRC*) override
        {
            // The pointer is cleared before the job is let go, so a second shutdown message would
            // find nothing to submit. Release gives up the reference that came from CreateJob; the
            // job system has to keep the job alive from there.
            if (code == kMsgAppShutdown && mSave->mJob) {
                cJob* job = mSave->mJob;
                mSave->mJob = nullptr;
                job->Submit();
                job->Release();
            }
            return false;
        }
    };
    for (const char* threads : {"-jobThreads:2", "-jobThreads:0"}) {
        SCOPED_TRACE(threads);
        // Starts the log afresh, so that the closing line of the first pass cannot answer for the
        // second.
        AppLogCapture(true);
        CommandLine commandLine =
            MakeCommandLine({(mScratch.Path() / "Bin/quillmoor").string(), "-headless", "-noBackground", threads,
                             "-userDataDir:" + mScratch.Str() + "/User", "-dataDir:" + mScratch.Str() + "/Data"});
        App app;
        ASSERT_TRUE(app.Init(commandLine));
        IJobManager* jobs = GetJobManager();
        ASSERT_NE(jobs, nullptr);
        sSave save;
        // The lock covers both the making of the job and its entry among the saves. The outcome is
        // kept in a variable and asserted after Unlock, because an ASSERT in between would return
        // with the lock still held.
        jobs->Lock();
        const bool created = jobs->CreateJob(&save.mJob) && save.mJob;
        if (created) {
            save.mJob->mClassMask = kJobClassGeneral;
            save.mJob->mFunction = [](cJob*, void* data) {
                static_cast<sSave*>(data)->mWritten = true;
                return true;
            };
            save.mJob->mUserData = &save;
            // Enters the job among the running saves although it has not been submitted. That is
            // what makes the function given to AfterSaves wait: the count of 1 below shows it did
            // not run at once.
            Resource::ChainSaveJob(save.mJob);
        }
        jobs->Unlock();
        ASSERT_TRUE(created);
        std::vector<std::string> effects;
        // Captures the locals by reference, so it has to run before they go out of scope. It notes
        // which side of the save it ran on.
        Resource::AfterSaves([&] { effects.push_back(save.mWritten ? "after the save" : "before the save"); });
        EXPECT_EQ(Resource::GetWaitingAfterSavesCount(), 1u);
        cOpener opener;
        opener.mSave = &save;
        ASSERT_NE(GetMessageManager(), nullptr);
        GetMessageManager()->AddHandler(&opener, kMsgAppShutdown);
        // Called outright and not left to the App's destructor: save, effects and opener are
        // declared after the App, so they would be gone before it.
        app.Shutdown();
        // Null shows that the opener heard the shutdown message and let the save go. Had the quit
        // not waited, the list below would be empty or hold "before the save".
        EXPECT_EQ(save.mJob, nullptr);
        EXPECT_EQ(effects, std::vector<std::string>{"after the save"});
        EXPECT_EQ(Resource::GetWaitingAfterSavesCount(), 0u);
        EXPECT_TRUE(Logged("framework: the saves ended and what waited for them ran before the quit"));
    }
}

TEST_F(AppStartupTest, QuitInLocalCheatsEndsTheRunWithItsCode)
{
    struct Case
    {
        const char* cheats;
        bool quits;
        int32_t exitCode;
    };
    // Between them the rows cover a code, a quit without one (0), a comment line that is passed
    // over, the command in capitals with a negative code, and a file with no quit at all, which
    // leaves the run going.
    const Case cases[] = {
        {"quit 7\n", true, 7},
        {"# only a comment\nquit\n", true, 0},
        {"QUIT -3\n", true, -3},
        {"set unused 1\n", false, 0},
    };
    for (const Case& c : cases) {
        std::ofstream(mScratch.Path() / "Data/Config/localCheats.txt") << c.cheats;
        CommandLine commandLine = Arguments();
        App app;
        ASSERT_TRUE(app.Init(commandLine)) << c.cheats;
        EXPECT_NE(GetCheatManager(), nullptr);
        // No console was installed in this test, so the start-up made and published its own, and
        // that one runs the file.
        EXPECT_NE(GetShellConsole(), nullptr);
        // Init reports success even when the file asks to quit. The quit shows in IsRunning and in
        // the exit code, which are settled before the first tick.
        EXPECT_EQ(app.IsRunning(), !c.quits) << c.cheats;
        EXPECT_EQ(app.GetExitCode(), c.exitCode) << c.cheats;
        app.Shutdown();
        EXPECT_EQ(GetCheatManager(), nullptr);
        EXPECT_EQ(GetShellConsole(), nullptr);
    }
}

TEST_F(AppStartupTest, LinesTypedAtTheTerminalRunEachFrame)
{
    // The read end becomes the program's console input, and the test plays the person typing at
    // the write end.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    CommandLine commandLine = Arguments();
    App app;
    // The framework has to be handed over before Init, which runs the start-up steps on it.
    app.SetFramework(std::make_unique<TypedLinesFramework>(pipeEnds[0]));
    ASSERT_TRUE(app.Init(commandLine));
    // A tick with nothing in the pipe. It must come back without waiting for input, although the
    // write end is open and more could follow.
    app.Tick();
    EXPECT_TRUE(app.IsRunning());
    const char typed[] = "quit 5\n";
    // sizeof counts the closing zero byte of the array, so one is taken off: the array has 8
    // bytes, and 7 are written, including the newline that ends the line.
    ASSERT_EQ(::write(pipeEnds[1], typed, sizeof(typed) - 1), ssize_t(sizeof(typed) - 1));
    app.Tick();
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.GetExitCode(), 5);
    app.Shutdown();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST_F(AppStartupTest, TheEndOfPipedInputLeavesTheRunGoing)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const char typed[] = "prop nosuch\n";
    // The line is written and the write end closed before the program starts, so it meets one line
    // and then the end of the input. The pipe's own buffer holds these few bytes, so write does
    // not wait for a reader.
    ASSERT_EQ(::write(pipeEnds[1], typed, sizeof(typed) - 1), ssize_t(sizeof(typed) - 1));
    ::close(pipeEnds[1]);
    CommandLine commandLine = Arguments();
    App app;
    app.SetFramework(std::make_unique<TypedLinesFramework>(pipeEnds[0]));
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_TRUE(Logged("console lines are read from the standard input"));
    // Several frames, so that the line and the end of the input are behind the program and frames
    // still follow. An ended input must count neither as a quit nor as a failure.
    for (int frame = 0; frame < 3; ++frame)
        app.Tick();
    EXPECT_TRUE(app.IsRunning());
    EXPECT_EQ(app.GetExitCode(), 0);
    app.Shutdown();
    ::close(pipeEnds[0]);
}

TEST_F(AppStartupTest, ConsoleInputThatIsNoStreamIsNotRead)
{
    // The descriptor is valid and open for reading, so nothing but its kind can keep the framework
    // from using it: /dev/null is neither a pipe nor a terminal.
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    CommandLine commandLine = Arguments();
    App app;
    app.SetFramework(std::make_unique<TypedLinesFramework>(null));
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_FALSE(Logged("console lines are read"));
    app.Shutdown();
    ::close(null);
}

TEST_F(AppStartupTest, WithoutLocalCheatsTheRunGoesOn)
{
    CommandLine commandLine = Arguments();
    App app;
    // SetUp creates the Config folder but no localCheats.txt in it. The missing file is no failure
    // and leaves the exit code at 0.
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_TRUE(app.IsRunning());
    EXPECT_EQ(app.GetExitCode(), 0);
}

TEST_F(AppStartupTest, ThePropertyManagerReadsPropertiesTxtAndGivesTheConsoleItsCommands)
{
    // Name, identifier and type of one property. The check below asks for the identifier by the
    // name, which can succeed when this very file was read.
    std::ofstream(mScratch.Path() / "Data/Config/Properties.txt") << "property shellTestValue 0x7E570001 int32\n";
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    auto* properties = dynamic_cast<cPropertyManager*>(GetPropertyManager());
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(properties->IsInitialized());
    EXPECT_EQ(properties->GetPropertyID("shellTestValue"), 0x7E570001u);
    CheatManager* cheats = GetCheatManager();
    ASSERT_NE(cheats, nullptr);
    // The property commands are added to the same cheat manager that already holds quit, so all
    // three must be found there.
    EXPECT_NE(cheats->FindCommand(kPropCommandName), nullptr);
    EXPECT_NE(cheats->FindCommand(kListPropsCommandName), nullptr);
    EXPECT_NE(cheats->FindCommand("quit"), nullptr);
    app.Tick();
    app.Shutdown();
    EXPECT_EQ(GetPropertyManager(), nullptr);
}

TEST_F(AppStartupTest, ModesStatesAndConfigurationComeUpWhenTheirFilesExist)
{
    // A file with nothing but a comment is enough: that it exists decides whether the
    // configuration manager is made. The next test runs without both files to show the other side.
    std::ofstream(mScratch.Path() / "Data/Config/Options.txt") << "# no options\n";
    std::ofstream(mScratch.Path() / "Data/Config/OrvelAppStates.txt") << "# no states\n";
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    ASSERT_NE(GetModeManager(), nullptr);
    EXPECT_NE(GetAppStateManager(), nullptr);
    EXPECT_NE(GetConfigManager(), nullptr);
    EXPECT_TRUE(Logged("application states: read from " + mScratch.Str() + "/Data/Config/OrvelAppStates.txt"));
    ASSERT_NE(GetCheatManager(), nullptr);
    EXPECT_NE(GetCheatManager()->FindCommand(AppModeManager::kModeCommandName), nullptr);
    app.Tick();
    app.Shutdown();
    EXPECT_EQ(GetModeManager(), nullptr);
    EXPECT_EQ(GetAppStateManager(), nullptr);
    EXPECT_EQ(GetConfigManager(), nullptr);
}

TEST_F(AppStartupTest, WithoutTheirFilesStatesAndConfigurationAreSkipped)
{
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    // The two parts treat a missing file differently. The configuration manager is left out
    // altogether, while the state manager is still made and enters a state built into the program.
    EXPECT_EQ(GetConfigManager(), nullptr);
    EXPECT_TRUE(Logged("configuration manager: no ConfigManager.txt or Options.txt in the config folder, skipped"));
    EXPECT_TRUE(Logged("application states: " + mScratch.Str() +
                       "/Data/Config/OrvelAppStates.txt absent, entering the built-in state"));
    ASSERT_NE(GetAppStateManager(), nullptr);
    // The identifier of the built-in state, which the test with a faulty states file expects as
    // well.
    EXPECT_EQ(uint32_t(static_cast<AppStateManager*>(GetAppStateManager())->GetCurrentState()), 0xD6396913u);
}

TEST_F(AppStartupTest, AStatesFileThatFailsEntersTheBuiltInState)
{
    // An unknown command, and a block that never ends.
    for (const char* text : {"state Main 1\nnoSuchCommand 1 2 3\nend\n", "state Main 1\n"}) {
        SCOPED_TRACE(text);
        // Restarts the log, so that the message of the first text's run cannot stand in for the
        // second's.
        AppLogCapture(true);
        std::ofstream(mScratch.Path() / "Data/Config/OrvelAppStates.txt") << text;
        CommandLine commandLine = Arguments();
        App app;
        // A states file that cannot be run does not stop the start-up: Init succeeds, and the
        // state manager falls back as if there were no file.
        ASSERT_TRUE(app.Init(commandLine));
        EXPECT_TRUE(Logged("OrvelAppStates.txt could not be run, entering the built-in state"));
        ASSERT_NE(GetAppStateManager(), nullptr);
        EXPECT_EQ(uint32_t(static_cast<AppStateManager*>(GetAppStateManager())->GetCurrentState()), 0xD6396913u);
        app.Shutdown();
    }
}

TEST_F(AppStartupTest, NetworkAvailabilityAndTheSSLManagerLiveFromServicesToShutdown)
{
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    ASSERT_NE(GetNetworkService(), nullptr);
    // The published service must be the framework's own object and not a second one.
    EXPECT_EQ(GetNetworkService(), app.GetFramework()->GetNetworkService());
    EXPECT_NE(GetSSLManager(), nullptr);
    app.Shutdown();
    EXPECT_EQ(GetNetworkService(), nullptr);
    EXPECT_EQ(GetSSLManager(), nullptr);
}

TEST_F(AppStartupTest, TheDeploymentAuthorityIsReadFromTheDataFolderAtStartUp)
{
    ASSERT_TRUE(KeldTest::Pki().mReady) << KeldTest::Pki().mError;
    const std::vector<uint8_t>& der = KeldTest::Pki().mCa1Der;
    // The certificate is raw DER, so it is written with its length given: a zero byte inside it
    // does not end the data.
    std::ofstream(mScratch.Path() / "Data" / kKeldAuthorityFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(der.data()), std::streamsize(der.size()));
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_TRUE(Logged("network: deployment authority read from " + mScratch.Str() + "/Data/KeldAuthority.der"));
    const KeldCertAuthority* authority = KeldCertAuthorityAt(0);
    // The entry at 0 exists with or without an authority; its modulus length tells the two apart.
    // It is above 0 once a key has been read, and back at 0 after Shutdown, so a later run does
    // not inherit the authority.
    ASSERT_NE(authority, nullptr);
    EXPECT_GT(authority->mModulusLength, 0); // the SSL client can now verify against it
    app.Shutdown();
    EXPECT_EQ(KeldCertAuthorityAt(0)->mModulusLength, 0);
}

TEST_F(AppStartupTest, WithoutADeploymentAuthorityOneLineSaysSignInWillFail)
{
    // First the usual file in the data folder, then a path given by -keldAuthority. Neither file
    // exists, and the log line has to name the path that was tried.
    for (bool named : {false, true})
    {
        AppLogCapture(false);
        AppLogCapture(true);
        CommandLine commandLine = named ? MakeCommandLine({(mScratch.Path() / "Bin/quillmoor").string(), "-headless",
                                                           "-noBackground", "-userDataDir:" + mScratch.Str() + "/User",
                                                           "-dataDir:" + mScratch.Str() + "/Data",
                                                           "-keldAuthority:" + mScratch.Str() + "/elsewhere.der"})
                                        : Arguments();
        App app;
        // A missing authority is reported but does not stop the start-up; its effect shows when a
        // secure connection is tried.
        ASSERT_TRUE(app.Init(commandLine));
        const std::string file = named ? mScratch.Str() + "/elsewhere.der" : mScratch.Str() + "/Data/KeldAuthority.der";
        EXPECT_TRUE(Logged("network: no deployment authority at " + file + ": secure sign-in connections will fail"));
        EXPECT_EQ(KeldCertAuthorityAt(0)->mModulusLength, 0);
        app.Shutdown();
    }
}

TEST_F(AppStartupTest, AFailureAtEachStepShutsDownOnlyWhatExists)
{
    struct Case
    {
        const char* step;
        bool messageServer;
        bool mainWindow;
        bool cheatManager;
        bool propertyManager;
        bool network;
        bool modeManager;
        bool stateManager;
    };
    // A row tells which parts have to log a shutdown when the named step fails. A failing
    // StartCheatManager, for example, leaves the message server and the mode manager to be ended;
    // with StartServices the cheat manager joins them; from CreateDevice on, the window, the
    // properties, the network and the states are there too.
    const Case cases[] = {
        {"StartCore", false, false, false, false, false, false, false},
        {"StartCheatManager", true, false, false, false, false, true, false},
        {"StartServices", true, false, true, false, false, true, false},
        {"CreateDevice", true, true, true, true, true, true, true},
        {"StartGraphics", true, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        AppLogCapture(true);
        CommandLine commandLine = Arguments();
        App app;
        // The App takes the framework over, so a new one is made for each row.
        app.SetFramework(std::make_unique<FailingFramework>(c.step));
        EXPECT_FALSE(app.Init(commandLine)) << c.step;
        EXPECT_EQ(app.GetExitCode(), 1) << c.step << ": a failed start ends with status 1";
        // No Shutdown is called in this test. The lines checked below are there because the failed
        // Init has itself undone what it had started.
        EXPECT_FALSE(app.IsTicking());
        // Comparing two truth values checks both directions: the line must be present when the
        // part existed, and it must be missing when the part was not reached.
        EXPECT_EQ(Logged("message server: shut down"), c.messageServer) << c.step;
        EXPECT_EQ(Logged("main window: destroyed"), c.mainWindow) << c.step;
        EXPECT_EQ(Logged("cheat manager: shut down"), c.cheatManager) << c.step;
        EXPECT_EQ(Logged("property manager: shut down"), c.propertyManager) << c.step;
        EXPECT_EQ(Logged("network availability: shut down"), c.network) << c.step;
        // Shares the network column, as the SSL manager and the network service come up with the
        // same step.
        EXPECT_EQ(Logged("SSL manager: shut down"), c.network) << c.step;
        EXPECT_EQ(Logged("mode manager: shut down"), c.modeManager) << c.step;
        EXPECT_EQ(Logged("application-state manager: shut down"), c.stateManager) << c.step;
        // Whatever step failed, the getters have to give null: a pointer left behind would lead to
        // an object that is gone.
        EXPECT_EQ(GetNetworkService(), nullptr);
        EXPECT_EQ(GetSSLManager(), nullptr);
        EXPECT_EQ(GetModeManager(), nullptr);
        EXPECT_EQ(GetAppStateManager(), nullptr);
        EXPECT_EQ(GetConfigManager(), nullptr);
        EXPECT_EQ(GetCheatManager(), nullptr);
        EXPECT_EQ(GetPropertyManager(), nullptr);
        EXPECT_EQ(GetShellConsole(), nullptr);
        EXPECT_TRUE(Logged("shutdown done")) << c.step;
        EXPECT_EQ(GetMainWindow(), nullptr);
        EXPECT_EQ(GetMessageManager(), nullptr);
        EXPECT_EQ(GetAppFramework(), nullptr);
    }
}

TEST_F(AppStartupTest, AMainWindowThatCannotBeCreatedStopsTheStartUp)
{
    CommandLine commandLine = Arguments();
    // Scripted after SetUp has reset the window layer and right before Init, so the creation it
    // hits is that of the main window.
    Win32Layer::FailNextCreate();
    App app;
    EXPECT_FALSE(app.Init(commandLine));
    EXPECT_TRUE(Logged("main window: could not be created"));
}

TEST_F(AppStartupTest, AMissingPropertyPackageStopsWithTheAlert)
{
    // SetUp has just built the package. Taking away this one file leaves the rest as in a good
    // start, so the failure can be laid to it.
    fs::remove(mScratch.Path() / "Data" / kAppPropertiesPackageName);
    CommandLine commandLine = Arguments();
    App app;
    EXPECT_FALSE(app.Init(commandLine));
    EXPECT_TRUE(Logged("cannot be read"));
    EXPECT_EQ(app.GetExitCode(), 1);
}

// Alert boxes shown during a start-up, by text.
std::vector<std::string> gStartupAlerts;
// Answers kIgnore, so no box waits for a click and the program goes on to its own handling of the
// failure.
Zo::Trace::AlertAnswer RecordStartupAlert(const char*, const char* text, void*)
{
    gStartupAlerts.emplace_back(text);
    return Zo::Trace::AlertAnswer::kIgnore;
}

TEST_F(AppStartupTest, StartUpLoadsTheDefaultMaterialPackageWithoutAnAlert)
{
    gStartupAlerts.clear();
    Zo::Trace::SetAlertHandler(RecordStartupAlert, nullptr);
    CommandLine commandLine = Arguments();
    App app;
    const bool started = app.Init(commandLine);
    // Taken away before the first ASSERT, which would otherwise return and leave the handler in
    // place for the tests that follow.
    Zo::Trace::SetAlertHandler(nullptr, nullptr);
    ASSERT_TRUE(started);
    // The text after << is worked out when the check fails, that is, when the list has a first
    // element to read.
    EXPECT_TRUE(gStartupAlerts.empty()) << gStartupAlerts[0];
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    ASSERT_NE(materials, nullptr);
    // "generic2D": FNV-1 of the lower-case name, worked out in Python.
    EXPECT_TRUE(materials->IsMaterialLoaded(0x4FCC7432u));
    EXPECT_TRUE(Logged("material manager: materials of set 0 loaded"));
    // The default data's ten generated shaders (vertex fragments 1 to 20, pixel fragments 1
    // to 4 and 6 to 13), through the real fragment selector before any draw (no texture bound,
    // no bone palette, no part's paint, no colour kind): vertex lists 1 2 3, 1 3, 4 1 3, 4 1 5 3 and, for water, grass and the
    // point-light volume, 1 13, 14 1 and 1 15 (the decal's is the volume's again), and the grey
    // screen's 16 3 (the red-tinged screen's again); pixel lists 1, 3, the volume's 7 12, the
    // decal's 8, the grey screen's 4 10 and the red-tinged screen's 4 11 (the lit, water and
    // grass shaders' pixel list is 1 again).
    EXPECT_TRUE(Logged("shader generator: 20 vertex and 12 pixel fragments, 14 shaders generated for the 10 "
                       "generated shaders"));
    const Materials::cShaderGenerator& generator = materials->GetGenerator();
    // Six entries for ten shaders, as several of them use the same list of pixel fragments.
    // Asserted because the entries are read by index below.
    ASSERT_EQ(generator.mPixelCache.mEntries.size(), 6u);
    EXPECT_EQ(generator.mPixelCache.mEntries[0].mKey[0], 1u);
    EXPECT_EQ(generator.mPixelCache.mEntries[1].mKey[0], 3u);
    // A key is a list of fragment numbers closed by 0. Entry 1 is fragment 3 alone, so its second
    // number is 0, whereas the grey screen's key goes on with 10.
    EXPECT_EQ(generator.mPixelCache.mEntries[1].mKey[1], 0u);
    // The caches are kept in key order: the grey screen's 4 10 and the red-tinged screen's 4 11
    // stand after 3.
    EXPECT_EQ(generator.mPixelCache.mEntries[2].mKey[0], 4u);
    EXPECT_EQ(generator.mPixelCache.mEntries[2].mKey[1], 10u);
    EXPECT_EQ(generator.mPixelCache.mEntries[3].mKey[0], 4u);
    EXPECT_EQ(generator.mPixelCache.mEntries[3].mKey[1], 11u);
    EXPECT_EQ(generator.mPixelCache.mEntries[4].mKey[0], 7u);
    EXPECT_EQ(generator.mPixelCache.mEntries[4].mKey[1], 12u);
    EXPECT_EQ(generator.mPixelCache.mEntries[5].mKey[0], 8u);
    EXPECT_EQ(generator.mPixelCache.mEntries[5].mKey[1], 0u);
    // The eight different vertex lists: 1 2 3, 1 3, 4 1 3, 4 1 5 3, 1 13, 14 1, 1 15 and 16 3.
    // With the six pixel lists they make the 14 shaders of the log line.
    EXPECT_EQ(generator.mVertexCache.mEntries.size(), 8u);
    app.Shutdown();
    EXPECT_EQ(GetMaterialManager(), nullptr);
}

TEST_F(AppStartupTest, TheResourceCacheAndRequestsLiveFromStartUpToShutdownAndTheArenaHookHearsTheCache)
{
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    ASSERT_NE(GetResourceCache(), nullptr);
    EXPECT_NE(GetAsyncRequestManager(), nullptr);
    ASSERT_NE(GetTextureManager(), nullptr); // the texture manager's kernel interface

    const std::vector<uint8_t> image = EmptyArenaImage();
    auto* arena = new cObjectArenaResource;
    // The test's own reference. It keeps the arena alive after UnregisterKey, when the arena is
    // still asked for its textures.
    arena->AddRef();
    ASSERT_TRUE(arena->ReadImage(image.data(), image.size()));
    const Zo::ResourceKey key{0x11u, kObjectArenaType, 0x22u};
    ASSERT_TRUE(RegisterWithKey(key, arena));
    // The resource manager asks the cache first.
    IResourceObject* found = nullptr;
    ASSERT_NE(ResourceManager::Get(), nullptr);
    ASSERT_TRUE(ResourceManager::Get()->FindCachedResource(key, &found));
    EXPECT_EQ(found, arena);
    // Gives back the reference the lookup handed out; the cache and the test keep theirs.
    found->Release();
    // The graphics factory's hook: entering registers the arena with the texture manager,
    // leaving ends it.
    ASSERT_NE(arena->GetTextures(), nullptr);
    EXPECT_EQ(static_cast<void*>(arena->GetTextures()->GetKernelInterface()), GetTextureManager());
    // Taking the key out of the cache has to reach the arena at once, without waiting for its last
    // reference: the next check finds its textures gone while the test still holds it.
    ASSERT_TRUE(UnregisterKey(key));
    EXPECT_EQ(arena->GetTextures(), nullptr);
    arena->Release();

    app.Shutdown();
    EXPECT_EQ(GetResourceCache(), nullptr);
    EXPECT_EQ(GetAsyncRequestManager(), nullptr);
    EXPECT_TRUE(Logged("resource cache: shut down"));
}

TEST_F(AppStartupTest, ThePluginRegistryLivesFromStartUpToShutdownAndAnswersForTheProgram)
{
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    Axl::SharedLibraryRegistry* registry = Axl::GetSharedLibraryRegistry();
    ASSERT_NE(registry, nullptr);
    // The program's own query answers the services question; an unknown one nobody answers.
    void* services[16] = {};
    // The result counts the functions that answered. The program's own query gives 1, and a name
    // that nobody knows gives 0 without being an error.
    EXPECT_EQ(registry->CallFunctions("GetAppPluginServices", services, 0, 0, 0), 1u);
    EXPECT_EQ(registry->CallFunctions("NoSuchQuery", nullptr, 0, 0, 0), 0u);
    app.Shutdown();
    EXPECT_EQ(Axl::GetSharedLibraryRegistry(), nullptr);
    EXPECT_TRUE(Logged("plug-in registry: shut down"));
}

// An object that only the cache keeps once its maker lets go.
class RetainedObject : public cCachedObject
{
public:
    // The key is set while the object is made, since RegisterResource below is handed the object
    // alone and has to find the key in it.
    explicit RetainedObject(const Zo::ResourceKey& key) { SetResourceKey(key); }
};

TEST_F(AppStartupTest, TogglingTheOptionalFeatureFlushesTheRetainedObjects)
{
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    cGraphicsSystem* graphics = GetGraphicsSystem();
    ASSERT_NE(graphics, nullptr);
    // Remembered because the property belongs to the process; the old value is put back after the
    // toggle.
    const bool feature = AppPropertyList().GetBool(76);
    // One object on each retention list the toggle flushes (4, 5, 9, 10) and one on list 3.
    const int32_t kinds[] = {3, 4, 5, 9, 10};
    // Lists 9 and 10 get room for four objects, so that each can hold the one placed on it below.
    ASSERT_TRUE(SetRetentionCapacity(9, 4));
    ASSERT_TRUE(SetRetentionCapacity(10, 4));
    for (int32_t kind : kinds) {
        // The list's number is the first part of the key, so the five objects have different keys
        // and can be looked up by list afterwards.
        auto* object = new RetainedObject({uint32_t(kind), 0x77u, 0x5u});
        ASSERT_TRUE(RegisterResource(object));
        ASSERT_TRUE(SetCachePolicy(kind, object));
        object->Release(); // the kind's list keeps it
    }
    // An update with the feature unchanged. All five objects must survive it, which leaves the
    // toggle as the cause of what the second update drops.
    graphics->Update(0.0f, 0.0f);
    for (int32_t kind : kinds)
        EXPECT_TRUE(GetResourceCache()->FindResource({uint32_t(kind), 0x77u, 0x5u}, nullptr)) << kind;

    AppPropertyList().SetBool(76, !feature);
    graphics->Update(0.0f, 0.0f);
    AppPropertyList().SetBool(76, feature);
    // List 3 is the control: its object must still be found. The four others had no owner but
    // their lists, so once those are flushed the cache no longer finds them.
    for (int32_t kind : kinds)
        EXPECT_EQ(GetResourceCache()->FindResource({uint32_t(kind), 0x77u, 0x5u}, nullptr), kind == 3) << kind;
    app.Shutdown();
}

TEST_F(AppStartupTest, AMissingMaterialPackageStopsWithAlert1004)
{
    fs::remove(mScratch.Path() / "Data" / Materials::kDefaultMaterialPackageName);
    gStartupAlerts.clear();
    Zo::Trace::SetAlertHandler(RecordStartupAlert, nullptr);
    CommandLine commandLine = Arguments();
    App app;
    const bool started = app.Init(commandLine);
    Zo::Trace::SetAlertHandler(nullptr, nullptr);
    EXPECT_FALSE(started);
    EXPECT_EQ(app.GetExitCode(), 1);
    // Exactly one alert: the failed start must not set off further ones. Asserted because its text
    // is read next.
    ASSERT_EQ(gStartupAlerts.size(), 1u);
    EXPECT_NE(gStartupAlerts[0].find("[1004]"), std::string::npos) << gStartupAlerts[0];
    EXPECT_EQ(GetMaterialManager(), nullptr);
}

TEST_F(AppStartupTest, AMissingDataFolderEndsWithStatusOne)
{
    // Written out in full, since Arguments() names the data folder that SetUp made. The user data
    // folder is the usual one, so the missing data folder is the difference.
    CommandLine commandLine = MakeCommandLine({(mScratch.Path() / "Bin/quillmoor").string(), "-headless",
                                               "-noBackground", "-userDataDir:" + mScratch.Str() + "/User",
                                               "-dataDir:" + mScratch.Str() + "/nonexistent"});
    App app;
    EXPECT_FALSE(app.Init(commandLine));
    EXPECT_EQ(app.GetExitCode(), 1);
}

TEST_F(AppStartupTest, WithoutASplashStartUpDoesNotWait)
{
    // The scoped clock puts this one in place of the process's clock for the length of the test.
    // It moves when it is told to and when something waits on it, so waits show in its reading and
    // cost no real time.
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    uint64_t before = clock.Nanoseconds();
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    // Less than a second of virtual time, against the four seconds that a shown splash is kept up.
    EXPECT_LT(clock.Nanoseconds() - before, 1'000'000'000u);
    app.Shutdown();
}

TEST_F(AppStartupTest, WithASplashStartUpKeepsItUpForFourSeconds)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    // Shown after the manual clock is in place, so that the time the splash counts from is virtual
    // time too.
    ShowSplash(400, 402, 0);
    // 1500 ms of the 4000 pass before the start-up begins, so 2500 ms are left for Init to wait:
    // the 2'500'000'000 ns checked below.
    clock.AdvanceMilliseconds(1500);
    uint64_t before = clock.Nanoseconds();
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    // Start-up itself took no virtual time: the splash stays 2.5 s more, then goes.
    EXPECT_EQ(clock.Nanoseconds() - before, 2'500'000'000u);
    EXPECT_FALSE(GetSplashState().mShown);
    app.Shutdown();
}

TEST_F(AppStartupTest, ReplayAndVSyncSwitchesSetTheirAppProperties)
{
    // Both V-sync switches are given, the one that turns it off after the one that turns it on, to
    // see which value remains.
    CommandLine commandLine = MakeCommandLine({(mScratch.Path() / "Bin/quillmoor").string(), "-headless",
                                               "-noBackground", "-noReplay", "-noLocalReplay", "-vSync", "-noVSync",
                                               "-userDataDir:" + mScratch.Str() + "/User",
                                               "-dataDir:" + mScratch.Str() + "/Data"});
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    bool value = false;
    // The getter returns whether the property exists and writes its value into the last argument.
    // && reads the value after the call, so the line needs the property to be there and to be
    // true.
    EXPECT_TRUE(cPropertyList::GetBool(&AppPropertyList(), 0x0AFA4880, value) && value);
    EXPECT_TRUE(cPropertyList::GetBool(&AppPropertyList(), 0x0AFA4902, value) && value);
    // Here the two answers are checked apart: the property must exist, which the getter's result
    // tells, and hold false. Without the first check, an unset property could pass for one that is
    // switched off.
    EXPECT_TRUE(cPropertyList::GetBool(&AppPropertyList(), 0x00D77E97, value));
    EXPECT_FALSE(value);
    app.Shutdown();
    // Removed by hand, because the property list outlives the App and the switches would reach the
    // tests that follow.
    for (uint32_t id : {0x0AFA4880u, 0x0AFA4902u, 0x00D77E97u})
        AppPropertyList().RemoveProperty(id);
}

// Tells the nice value of the job thread that runs it.
bool NoteNice(cJob*, void* nice)
{
    // On Linux a nice value belongs to the thread, so the thread's own id is passed and not the
    // process's. The promise carries the answer back to the waiting test.
    static_cast<std::promise<int>*>(nice)->set_value(getpriority(PRIO_PROCESS, id_t(gettid())));
    return true;
}

TEST_F(AppStartupTest, TheJobPrioritySwitchReachesTheJobThreads)
{
    // -jobPriority:-2 is the lowest priority short of idle: nice 4 above the main thread's on
    // the job threads. The test waits on the job's own answer, not on the job: a thread waiting
    // for a job lends the job threads its priority meanwhile.
    CommandLine commandLine = MakeCommandLine({(mScratch.Path() / "Bin/quillmoor").string(), "-headless",
                                               "-jobThreads:2", "-jobPriority:-2",
                                               "-userDataDir:" + mScratch.Str() + "/User",
                                               "-dataDir:" + mScratch.Str() + "/Data"});
    // The job threads are measured against this value, as the test itself may have been started
    // with a nice value other than 0.
    const int mainNice = getpriority(PRIO_PROCESS, id_t(gettid()));
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    IJobManager* jobs = GetJobManager();
    ASSERT_NE(jobs, nullptr);
    for (int i = 0; i < 2; ++i) {
        // Lives in this pass of the loop, while the job holds a pointer to it. The Wait at the end
        // of the pass makes sure the job is done with it.
        std::promise<int> nice;
        cJob* job = nullptr;
        ASSERT_TRUE(jobs->CreateJob(&job));
        job->mFunction = &NoteNice;
        job->mUserData = &nice;
        job->mClassMask = kJobClassGeneral;
        job->Submit();
        // get() blocks on the promise until the job has answered with its own priority. Wait is
        // called after that, when the priority lent by a waiting thread can no longer change the
        // number.
        EXPECT_EQ(nice.get_future().get(), mainNice + 4);
        job->Wait();
        job->Release();
    }
    // The switch is meant for the job threads; the main thread must still have the value it began
    // with.
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), mainNice);
    app.Shutdown();
}

TEST_F(AppStartupTest, TheHTTPServerStartsOnlyWhenAsked)
{
    CommandLine commandLine = MakeCommandLine({(mScratch.Path() / "Bin/quillmoor").string(), "-headless",
                                               "-noBackground", "-httpServer", "-userDataDir:" + mScratch.Str() + "/User",
                                               "-dataDir:" + mScratch.Str() + "/Data"});
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    // The port may be taken on the machine that runs the tests, so a server that could not start
    // is accepted too. Its settings are checked in the case where it listens.
    EXPECT_TRUE(Logged("HTTP server: listening on 127.0.0.1:8088") || Logged("HTTP server: could not start"));
    // The core start also entered the image codecs.
    const Pixor::CodecDescriptor* firstCodec = Pixor::GetReaderRegistry();
    EXPECT_TRUE(firstCodec && firstCodec->mFormatId == Pixor::kFormatGIF);
    if (Logged("HTTP server: listening on 127.0.0.1:8088")) {
        auto* server = static_cast<AppHTTPServer*>(gAppServiceTable.mHTTPServer);
        ASSERT_NE(server, nullptr);
        const std::u16string root = server->GetDocumentRoot();
        // "Data/Server/" has 12 characters and "ServerLog/" has 10. Comparing the ends leaves open
        // which scratch folder stands in front.
        EXPECT_EQ(root.substr(root.size() - 12), u"Data/Server/");
        const std::u16string logs = server->GetLogDirectory();
        EXPECT_EQ(logs.substr(logs.size() - 10), u"ServerLog/");
        EXPECT_EQ(server->GetLogEnabled(), uint32_t(HTTPServer::kLogError));
        EXPECT_EQ(server->GetTimeout(), 300u);
    }
    app.Shutdown();
    EXPECT_EQ(gAppServiceTable.mHTTPServer, nullptr);
}

using namespace Varda;
using namespace VardaTest;

// The shipped start-up path of the online sign-in: the App starts its network services from
// the data folder, then the online SDK (created here as the online platform creates it) signs
// in through the redirector and RPC test servers over secure loopback connections.
class AppSignInTest : public AppStartupTest
{
protected:
    void SetUp() override
    {
        AppStartupTest::SetUp();
        ASSERT_TRUE(KeldTest::Pki().mReady) << KeldTest::Pki().mError;
        // Both test servers show this certificate and prove it with this key. Whether the program
        // accepts it depends on the authority in its data folder, which one test writes and the
        // other leaves out.
        mTls.mChain = {KeldTest::Pki().mLocal};
        mTls.mKey = KeldTest::Pki().mLeaf;
        mRedirectorPort = mRedirector.Start(mTls);
        ASSERT_NE(mRedirectorPort, 0);
    }
    void TearDown() override
    {
        // The hub is null when the test ended before it was made. Otherwise the listener has to
        // leave first, as it is a member of the fixture and the hub holds a pointer to it.
        if (mHub)
            mHub->getConnectionManager().removeListener(&mStates);
        // The order goes from the user to the used: the hub before the servers it talks to, then
        // the connection layer, then the App with its network services, and last the base fixture
        // with the folders and the log.
        VardaHub::destroy(&mHub);
        mRedirector.Stop();
        mServer.Stop();
        KeldConnShutdown(0);
        mApp.Shutdown();
        AppStartupTest::TearDown();
    }
    // The App's start-up, then the online SDK as the online platform starts it.
    void startUp()
    {
        CommandLine commandLine = Arguments();
        ASSERT_TRUE(mApp.Init(commandLine));
        ASSERT_EQ(KeldConnStartup("-noupnp"), 0);
        Util::PreAuthResponse preAuth;
        preAuth.mServerVersion.set("server 4.1");
        Util::PingResponse ping;
        ping.mServerTime = 1000;
        // The answers are scripted before the server starts, so a client cannot meet a server that
        // has none.
        mServer.Script(9, 7, {RpcAction::Reply(preAuth)});
        mServer.Script(9, 2, {RpcAction::Reply(ping)});
        // The server gives its port when it starts, and the redirector has to pass that port on to
        // the client. That is why it is started before the redirector gets its answer and before
        // the hub is made.
        const uint16_t port = mServer.StartSecure(mTls);
        ASSERT_NE(port, 0);
        mRedirector.AnswerServer("127.0.0.1", 0, port, true);
        ASSERT_EQ(VardaHub::initialize(&mHub, TestHubParameters(mRedirectorPort), nullptr, &AppSignInTest::Log, this),
                  0u);
        mHub->getConnectionManager().addListener(&mStates);
    }
    // Static because the hub takes a plain function; the fixture comes back through the user
    // pointer, for which startUp passes this.
    static void Log(const char* text, void* user) { static_cast<AppSignInTest*>(user)->mSdkLog.push_back(text); }
    // Idle passes until done; a guard against a hang, not a measured time.
    bool pumpUntil(const std::function<bool()>& done)
    {
        // done is asked before each pass and once more after the loop, so a condition met by the
        // last idle still counts. 10000 passes of at least 1 ms give the sign-in ten seconds or
        // more before the answer is false.
        for (int i = 0; i < 10000 && !done(); ++i) {
            mHub->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    bool connect()
    {
        ConnectionManager& manager = mHub->getConnectionManager();
        manager.connect({}, false);
        // INITIALIZED is also the state before the attempt, so by itself it does not mean failure.
        // It ends the waiting once more than one change has been noted: the attempt began and fell
        // back. The last comparison then tells success from failure.
        return pumpUntil([&] {
            return manager.getState() == CONNECTED || (manager.getState() == INITIALIZED && mStates.changes.size() > 1);
        }) && manager.getState() == CONNECTED;
    }
    // A member and not a local of the test, so that it is still running when TearDown ends the hub
    // that uses its network services.
    App mApp;
    KeldTest::tSsl3Script mTls;
    RedirectorTestServer mRedirector;
    RpcTestServer mServer;
    uint16_t mRedirectorPort = 0;
    VardaHub* mHub = nullptr;
    StateLog mStates;
    std::vector<std::string> mSdkLog;
};

TEST_F(AppSignInTest, SignsInWithTheAuthorityOfTheDataFolder)
{
    const std::vector<uint8_t>& der = KeldTest::Pki().mCa1Der;
    // Has to be written before startUp, since Init reads the authority from the data folder.
    std::ofstream(mScratch.Path() / "Data" / kKeldAuthorityFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(der.data()), std::streamsize(der.size()));
    Authentication::LoginResponse loginReply;
    Authentication::PersonaDetails* persona = loginReply.mPersonaDetailsList.pull();
    persona->mDisplayName.set("Knight");
    persona->mPersonaId = 5;
    Authentication::SessionInfo session;
    // The user number 77 and the persona "Knight" with number 5 return in the messages below; the
    // replies and the later notification describe one and the same user.
    session.mUserId = 77;
    session.mPersonaDetails.mDisplayName.set("Knight");
    session.mPersonaDetails.mPersonaId = 5;
    Util::PostAuthResponse postAuth;
    mServer.Script(1, 40, {RpcAction::Reply(loginReply)});
    mServer.Script(1, 110, {RpcAction::Reply(session)});
    mServer.Script(9, 8, {RpcAction::Reply(postAuth)});
    mServer.Script(0x7802, 20, {RpcAction::Raw({})});
    startUp();
    ASSERT_TRUE(Logged("network: deployment authority read from"));
    ASSERT_TRUE(connect());
    EXPECT_TRUE(mHub->getConnectionManager().getMainConnection().isSecure());

    LoginManager& login = *mHub->getLoginManager(0);
    login.startLogin();
    login.login("a@b.c", "a-password", nullptr, 0);
    // The login call returns before the server has answered. The persona can be chosen once the
    // login has reached this state, so the hub is run until then.
    ASSERT_TRUE(pumpUntil([&] { return login.getCurrentStateId() == LoginStatePersonaSelect; }));
    login.loginPersona("Knight");
    NotifyUserAdded added;
    added.mUserInfo.mBlazeId = 77;
    added.mUserInfo.mName.set("Knight");
    // Sent by the server of its own accord and not as the reply to a request. It announces user
    // 77, the one of the session, after which the test waits for the sign-in to be complete.
    mServer.PushNotification(0x7802, 2, Encode(added));
    ASSERT_TRUE(pumpUntil([&] { return login.getState() == AUTHENTICATED; }));
    EXPECT_EQ(mHub->getUserState(0)->getState(), AUTHENTICATED);
}

TEST_F(AppSignInTest, WithoutAnAuthorityTheSecureConnectionFailsWithItsError)
{
    startUp();
    EXPECT_TRUE(Logged("network: no deployment authority at "));
    EXPECT_FALSE(connect());
    // The last change must be the fall back to INITIALIZED, carrying the connection error and not
    // a plain end of the attempt.
    EXPECT_EQ(mStates.changes.back(), std::make_pair(uint32_t(INITIALIZED), uint32_t(SDK_ERR_CONN_FAILED)));
    EXPECT_TRUE(std::any_of(mSdkLog.begin(), mSdkLog.end(), [](const std::string& line) {
        return line.find("certificate is not signed by a trusted authority") != std::string::npos;
    }));
    // No request arrived at the redirector: the client broke off over the certificate, before it
    // sent anything through the connection.
    EXPECT_EQ(mRedirector.Rpc().RequestCount(), 0u);
}

} // namespace

TEST(DefaultData, TheGameplayTuningListIsPackedUnderItsInstanceAndGroup)
{
    ScratchFolder scratch{"tuning"};
    // The text behind # is a remark. The first line has to give 256 and must not be upset by the
    // 29 after it.
    std::ofstream(scratch.Path() / "tuning.txt") << "prop float 0x2676ed74 256.0 # 29\nprop int32 0x52356bef 30\n";
    const std::string path = (scratch.Path() / "GameplayTuning.package").string();
    std::string error;
    // One identifier is passed as both instance and group. The key used to open the record below
    // therefore holds it twice, with the property list type in between.
    ASSERT_TRUE(BuildPropertyListPackage((scratch.Path() / "tuning.txt").string(), kGameplayTuningList,
                                         kGameplayTuningList, path, error))
        << error;
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(ConvertToString16FromString8(path).c_str());
    ASSERT_TRUE(package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false));
    IDatabaseRecord* record = nullptr;
    const Zo::ResourceKey key{0x3B01D7F6u, kPropertyListType, 0x3B01D7F6u};
    ASSERT_TRUE(package->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr));
    // Made with new and let go through Release, since it is counted by references.
    auto* list = new cPropertyList();
    list->AddRef();
    EXPECT_TRUE(list->Read(record->GetStream()));
    // The list has taken its values out of the stream by now, so the record can be closed before
    // they are asked for.
    record->Close();
    record->Release();
    float worldHalfSize = 0.0f;
    int32_t eliteBonus = 0;
    EXPECT_TRUE(cPropertyList::GetFloat(list, 0x2676ed74u, worldHalfSize));
    // 256 can be held exactly by a float, so plain equality is enough here.
    EXPECT_EQ(worldHalfSize, 256.0f);
    EXPECT_TRUE(cPropertyList::GetInt32(list, 0x52356befu, eliteBonus));
    EXPECT_EQ(eliteBonus, 30);
    list->Release();
    package->Close();
    package->Release();
}

TEST_F(AppStartupTest, AFirstRunStoresThePreferencesAndASecondReadsThem)
{
    // The default preferences of the data folder hold the version 5 (and nothing else).
    {
        // The first run stands in a block of its own, so its App is destroyed before the second
        // one starts on the same folders.
        CommandLine commandLine = Arguments();
        App app;
        ASSERT_TRUE(app.Init(commandLine));
        EXPECT_TRUE(Logged("preferences: made from the defaults and saved"));
        ASSERT_NE(app.GetFramework()->GetPreferences(), nullptr);
        EXPECT_EQ(GetPreferences(), app.GetFramework()->GetPreferences());
        app.Shutdown();
    }
    EXPECT_EQ(GetPreferences(), nullptr);
    // The defaults were written with a plain newline, but the program stores its list with \r\n,
    // which is what a byte-for-byte reading shows.
    EXPECT_EQ(StoredPreferences(), "prop uint32 0x04754439 5\r\n");

    // The same version with one more property, which the defaults do not have. If 42 is found
    // later, it was read from this file.
    StorePreferences("prop uint32 0x04754439 5\r\nprop int32 0x00007777 42\r\n");
    AppLogCapture(true);
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_TRUE(Logged("preferences: read"));
    int32_t kept = 0;
    EXPECT_TRUE(cPropertyList::GetInt32(app.GetFramework()->GetPreferences(), 0x7777, kept));
    EXPECT_EQ(kept, 42);
}

TEST_F(AppStartupTest, StoredPreferencesOfAnotherVersionGiveWayToTheDefaults)
{
    // Version 4 against the 5 of the defaults. The stored list is given up as a whole: its other
    // property is not carried over.
    StorePreferences("prop uint32 0x04754439 4\r\nprop int32 0x00007777 42\r\n");
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    cPropertyList* preferences = app.GetFramework()->GetPreferences();
    ASSERT_NE(preferences, nullptr);
    EXPECT_FALSE(preferences->HasProperty(0x7777));
    uint32_t version = 0;
    EXPECT_TRUE(cPropertyList::GetUInt32(preferences, 0x04754439, version));
    EXPECT_EQ(version, 5u);
    app.Shutdown();
    // After Shutdown the file on disk holds the defaults as well, so the next start finds a
    // matching version.
    EXPECT_EQ(StoredPreferences(), "prop uint32 0x04754439 5\r\n");
}

TEST_F(AppStartupTest, ASafeStartReadsNoStoredPreferences)
{
    // The version fits, so an ordinary start would read the 42 from this file. That it is missing
    // below is the work of -safe.
    StorePreferences("prop uint32 0x04754439 5\r\nprop int32 0x00007777 42\r\n");
    CommandLine commandLine = MakeCommandLine({(mScratch.Path() / "Bin/quillmoor").string(), "-headless",
                                               "-noBackground", "-safe", "-userDataDir:" + mScratch.Str() + "/User",
                                               "-dataDir:" + mScratch.Str() + "/Data"});
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_TRUE(Logged("preferences: safe start"));
    ASSERT_NE(app.GetFramework()->GetPreferences(), nullptr);
    EXPECT_FALSE(app.GetFramework()->GetPreferences()->HasProperty(0x7777));
}

TEST_F(AppStartupTest, ClearingTheGraphicsCacheIsAskedOnce)
{
    // Puts one record into the running program's graphics cache; the keys it holds.
    const auto cacheSomething = [] {
        // An ASSERT inside a lambda ends the lambda and not the test. It is allowed because the
        // lambda returns nothing, and the counts that follow show whether a record was stored.
        IDatabase* graphics = GetAppDatabase(kAppDatabaseGraphicsCache);
        ASSERT_NE(graphics, nullptr);
        IDatabaseRecord* record = nullptr;
        ASSERT_TRUE(graphics->OpenRecord({1, 2, 3}, &record, Zo::IO::kAccessFlagReadWrite,
                                         Zo::IO::kDispositionCreateAlways, true, nullptr));
        record->GetStream()->Write("cached", 6);
        record->Close();
        record->Release();
    };
    const auto cachedKeys = [] {
        std::vector<Zo::ResourceKey> keys;
        // Without a cache database the count is 0, the same as for an empty one. The expected
        // counts of 1 show that the database is there.
        if (IDatabase* graphics = GetAppDatabase(kAppDatabaseGraphicsCache))
            graphics->GetKeys(&keys, nullptr);
        return keys.size();
    };
    {
        CommandLine commandLine = Arguments();
        App app;
        ASSERT_TRUE(app.Init(commandLine));
        cacheSomething();
        EXPECT_EQ(cachedKeys(), 1u);
        app.Shutdown();
    }
    // The stored list now also carries the request to clear the cache. The version has to match,
    // or the whole list would be dropped and the request with it.
    StorePreferences("prop uint32 0x04754439 5\r\nprop bool 0x043f2ae3 true\r\n");
    {
        AppLogCapture(true);
        CommandLine commandLine = Arguments();
        App app;
        ASSERT_TRUE(app.Init(commandLine));
        EXPECT_TRUE(Logged("the graphics cache was cleared as asked"));
        // The record of the first run is gone. Another is stored right after, so that the third
        // start has something to keep.
        EXPECT_EQ(cachedKeys(), 0u);
        cacheSomething();
        app.Shutdown();
    }
    EXPECT_EQ(StoredPreferences(), "prop uint32 0x04754439 5\r\n") << "the request is removed";

    // Asked once: the next start keeps what the cache holds.
    AppLogCapture(true);
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_FALSE(Logged("the graphics cache was cleared as asked"));
    EXPECT_EQ(cachedKeys(), 1u);
}

namespace {

// The position of the first log line holding text, or -1.
ptrdiff_t LogIndex(const std::string& text)
{
    const auto& lines = AppLogLines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return ptrdiff_t(i);
    // Comes before every real position, so a missing earlier line would satisfy a check that
    // another line follows it. The tests therefore assert first that the earlier line exists.
    return -1;
}

} // namespace

TEST_F(AppStartupTest, TheGraphicsSystemRunsBetweenTheDropTargetsRegistrationAndItsRevoking)
{
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_NE(GetGraphicsSystem(), nullptr);
    EXPECT_NE(GetRenderer(), nullptr);
    EXPECT_NE(GetRenderTargetManager(), nullptr);
    const ptrdiff_t window = LogIndex("main window: created");
    const ptrdiff_t registered = LogIndex("file drop target: registered");
    const ptrdiff_t renderer = LogIndex("renderer: started");
    ASSERT_GE(window, 0);
    // The drop target follows the window and the renderer follows both. At shutdown the order
    // turns round: the graphics system stops first, and the drop target is revoked after it.
    EXPECT_GT(registered, window);
    EXPECT_GT(renderer, registered);
    EXPECT_TRUE(Logged("render-target format: 21"));
    app.Shutdown();
    EXPECT_EQ(GetGraphicsSystem(), nullptr);
    EXPECT_EQ(GetRenderer(), nullptr);
    const ptrdiff_t stopped = LogIndex("graphics system: shut down");
    ASSERT_GE(stopped, 0);
    EXPECT_GT(LogIndex("file drop target: revoked"), stopped);
    // The device logs how many of its objects are still alive when it is released. 0 means that
    // the graphics services gave theirs back before it went.
    EXPECT_TRUE(Logged("graphics device: 0 objects left at release"));
}

TEST_F(AppStartupTest, TheModelManagerIsPublishedWhileTheGraphicsSystemRuns)
{
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_NE(GetModelManager(), nullptr);
    EXPECT_EQ(gAppServiceTable.mModelManager, GetModelManager());
    EXPECT_TRUE(Logged("model manager: started"));
    EXPECT_FALSE(Logged("model manager: absent, skipped"));
    // Its worlds load textures through the graphics system's texture manager.
    auto* models = static_cast<cModelWorldManager*>(GetModelManager());
    ASSERT_NE(models, nullptr);
    // Two null pointers would be equal as well, so the next line also asks for a texture manager
    // that exists.
    EXPECT_EQ(models->GetTextureManager(), GetGraphicsSystem()->GetTextureManager());
    EXPECT_NE(models->GetTextureManager(), nullptr);
    // The Plexa graphics host is published beside it.
    EXPECT_NE(GetPlexaGraphicsHost(), nullptr);
    app.Shutdown();
    EXPECT_EQ(GetModelManager(), nullptr);
    EXPECT_EQ(GetPlexaGraphicsHost(), nullptr);
}

TEST_F(AppStartupTest, TheEffectsRendererStartsWithItsStoreAndDrawsThroughTheModesViewer)
{
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_TRUE(Logged("effects renderer system: started"));
    EXPECT_TRUE(Logged("effects renderer: started"));
    EXPECT_FALSE(Logged("effects renderer system: absent, skipped"));
    EXPECT_FALSE(Logged("effects renderer: absent, skipped"));
    // Both lines are known to be there from the checks above, so the comparison speaks about
    // order: the system comes up first, then the renderer.
    EXPECT_LT(LogIndex("effects renderer system: started"), LogIndex("effects renderer: started"));
    EXPECT_TRUE(Logged("effects renderer: the main viewer is the mode's viewer"));
    auto* effects = static_cast<Plexa::IEffectsDraw*>(GetEffectsRenderer());
    ASSERT_NE(effects, nullptr);
    // The service table and the global getter are two ways to one renderer; with two objects,
    // drawing and set-up could act on different ones.
    EXPECT_EQ(effects, GetGlobalEffectsRenderer());
    EXPECT_EQ(GetGlobalEffectsRenderer()->GetViewer(), static_cast<cViewer*>(app.GetFramework()->GetGraphicsServices()->GetViewer()));
    // The graphics host's effect models are made by the renderer's model maker.
    EXPECT_NE(EffectsModelMakerSlot(), nullptr);
    app.Shutdown();
    EXPECT_EQ(GetEffectsRenderer(), nullptr);
    EXPECT_TRUE(Logged("effects renderer: shut down"));
}

TEST_F(AppStartupTest, TheEffectsRendererGivesTheEffectsManagerItsView)
{
    // The creator is static, so it has to be set before Init and holds for later Apps too, until
    // it is cleared at the end of the test.
    App::SetEffectsManagerCreator([]() -> Plexa::cEffectsManager* { return new Plexa::cEffectsManager(); });
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_TRUE(Logged("effects manager: the effects renderer is its view provider"));
    auto* manager = static_cast<Plexa::cEffectsManager*>(GetEffectsManager());
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->GetViewProvider(), nullptr);
    auto* viewer = static_cast<cViewer*>(app.GetFramework()->GetGraphicsServices()->GetViewer());
    ASSERT_NE(viewer, nullptr);
    // A frame of the manager fills its master view from the renderer's camera record: the
    // mode viewer's view-projection, its camera rows and position, no pointer ray.
    manager->Update(0.0f, 0.0f);
    const Plexa::GlobalEffectSettings& settings = *manager->GetSettings();
    const Matrix4& camera = viewer->GetCameraMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(settings.mView.mViewer.m[i], viewer->GetViewProjection().m[i]) << i;
    // The settings keep the camera's rows as nine numbers without gaps, while the camera matrix
    // has four numbers to a row. Row 1, column 2 is element 5 in the first and element 6 in the
    // second.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(settings.mView.mCameraRows.m[row * 3 + column], camera.m[row * 4 + column]);
    // Elements 12 to 14 of the matrix are its fourth row, the camera's position. The reference
    // point for the level of detail must be the same point.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(settings.mView.mCameraPosition[i], camera.m[12 + i]);
        EXPECT_EQ(settings.mView.mLodReference[i], camera.m[12 + i]);
    }
    EXPECT_EQ(settings.mPointer.mValid, 0);
    app.Shutdown();
    App::SetEffectsManagerCreator(nullptr);
    EXPECT_TRUE(Logged("effects manager: shut down"));
}

// A particle effect played in the manager's default world draws through the global effects
// renderer: the world hands its components the renderer the framework gave the manager.
TEST_F(AppStartupTest, ParticlesOfThePlayedEffectsHaveASetInTheEffectsRenderer)
{
    App::SetEffectsManagerCreator([]() -> Plexa::cEffectsManager* { return new Plexa::cEffectsManager(); });
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    auto* manager = static_cast<Plexa::cEffectsManager*>(GetEffectsManager());
    ASSERT_NE(manager, nullptr);
    // The manager must draw through the renderer the App published; otherwise the sets looked for
    // below would be made somewhere else.
    EXPECT_EQ(manager->GetEffectsDraw(), static_cast<Plexa::IEffectsDraw*>(GetEffectsRenderer()));
    // The console's effect commands work on this manager.
    ASSERT_NE(GetCheatManager(), nullptr);
    EXPECT_NE(GetCheatManager()->FindCommand("effect"), nullptr);
    ASSERT_NE(GetCheatManager()->FindCommand("effectsManager"), nullptr);
    // Sets flag 5 through the console and reads it from the manager, which shows that the command
    // works on this manager and not on another.
    EXPECT_TRUE(GetCheatManager()->ExecuteLine("effectsManager -appFlag 5 1"));
    EXPECT_TRUE(manager->GetAppFlag(5));
    auto* collection = new Plexa::cEffectCollection();
    collection->AddRef();
    Plexa::BuildSampleCollection(*collection);
    ASSERT_TRUE(manager->AddCollection(collection));
    // The scratch data folder has none of the sample textures: the renderer's stand-ins draw.
    GetGlobalEffectsRenderer()->SetUseDefaults(true);
    // Sets may exist already, so their number is noted. The effect has to add to it.
    const size_t before = GetGlobalEffectsRenderer()->GetTextureSets().size();
    Plexa::cVisualEffect* effect = nullptr;
    ASSERT_TRUE(manager->CreateEffect(Zo::StdC::FNV1HashString8NoCase("puddle_stomp"), 0, &effect));
    // Ten units in front of the mode's camera (camera rows: 1 forward, 3 the position).
    auto* viewer = static_cast<cViewer*>(app.GetFramework()->GetGraphicsServices()->GetViewer());
    ASSERT_NE(viewer, nullptr);
    const Matrix4& camera = viewer->GetCameraMatrix();
    // Camera position plus ten times its forward row, elements 4 to 6. With the camera at 0, 0, 0
    // and forward 0, 1, 0 this gives 0, 10, 0.
    float ahead[3];
    for (int i = 0; i < 3; ++i)
        ahead[i] = camera.m[12 + i] + 10.0f * camera.m[4 + i];
    Transform placed;
    placed.SetPosition(ahead);
    effect->SetParentTransform(placed);
    effect->Start(0);
    // The particles come with the first update after Start, so this step has to stand before the
    // sets are counted and before anything is drawn.
    manager->Update(0.05f, 0.05f);
    const auto& sets = GetGlobalEffectsRenderer()->GetTextureSets();
    ASSERT_GT(sets.size(), before) << "the splash particles made their set";
    EXPECT_NE(sets.back().mOwner, nullptr);

    // Drawn through the renderer, the splash writes its 24 injected particles as quads of the
    // textured format (position, colour, texture coordinates: 24 bytes) into the immediate
    // buffer, all within two units of where the effect stands.
    // (App property 3 switches effect drawing on; the default data sets it, this scratch data
    // folder has no App properties.)
    AppPropertyList().SetBool(3, true);
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    ASSERT_NE(draw, nullptr);
    constexpr uint32_t kTextured = 2;
    // The buffer may already hold vertices. The difference from this position counts what the next
    // draw writes, and the loop below starts its reading here.
    const uint32_t start = draw->WritePosition(kTextured);

    GetGlobalEffectsRenderer()->Draw(Plexa::kPassMain, 0, viewer);
    const uint32_t written = draw->WritePosition(kTextured) - start;
    // 24 particles with four corners each make 96 vertices. The position counts vertices and not
    // bytes.
    EXPECT_EQ(written, 24u * 4u);
    // Asserted because the loop steps through raw bytes by this size; with another stride it would
    // read positions from the wrong places.
    ASSERT_EQ(Materials::BufferDrawFormatStride(kTextured), 24u);
    tz::graphics::VertexBuffer* buffer = draw->Buffer(kTextured);
    ASSERT_NE(buffer, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(buffer->Lock(tz::graphics::kBufferRead, 0, 0));
    ASSERT_NE(bytes, nullptr);
    for (uint32_t v = start; v < start + written; ++v) {
        float position[3];
        // Copied with memcpy, as the bytes are not float objects that could be read through a cast
        // pointer. The position is the first 12 of a vertex's 24 bytes.
        std::memcpy(position, bytes + size_t(v) * 24, sizeof position);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(position[i], ahead[i], 2.0f) << "vertex " << v << " axis " << i;
    }
    buffer->Unlock();
    // The effect is stopped and let go first, then its collection leaves the manager, and the
    // test's own reference goes last. All of it happens before Shutdown, while the manager still
    // exists.
    effect->Stop(1);
    effect->Release();
    manager->RemoveCollection(collection);
    collection->Release();
    app.Shutdown();
    App::SetEffectsManagerCreator(nullptr);
}

TEST_F(AppStartupTest, TheLightingManagerIsPublishedWhileTheGraphicsSystemRuns)
{
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    auto* lighting = static_cast<cLightingManager*>(GetLightingManager());
    ASSERT_NE(lighting, nullptr);
    EXPECT_TRUE(Logged("lighting manager: started"));
    EXPECT_FALSE(Logged("lighting manager: absent, skipped"));
    // The scratch data folder has no lighting setups; the table is built all the same.
    EXPECT_TRUE(Logged("lighting: 0 setups read, sphere-light table built"));
    EXPECT_TRUE(lighting->IsTableBuilt());
    app.Shutdown();
    EXPECT_EQ(GetLightingManager(), nullptr);
}

namespace {

// A sound system that writes each call the App makes into the log it is given.
class RecordingSoundSystem final : public Sound::ISystem, public ISoundSystem
{
public:
    // The log is held by reference and has to outlive the system, which the App releases in
    // Shutdown. The global list below does.
    explicit RecordingSoundSystem(std::vector<std::string>& log, bool startFails) : mLog(log), mStartFails(startFails) {}
    bool PreInit(CommandLine&) override { return mLog.push_back("PreInit"), true; }
    // The comma operator writes the entry first and then gives the result, so a start that is told
    // to fail is still seen in the log.
    bool Init(CommandLine&) override { return mLog.push_back("Init"), !mStartFails; }
    bool Stop() override { return mLog.push_back("Stop"), true; }
    void RequestRestart() override {}
    int32_t AddRef() override { return ++mRefs; }
    // The entry is written before the count drops, because the last release deletes the object.
    // AddRef leaves no entry, so a release in the log does not by itself mean the end of the
    // system.
    int32_t Release() override
    {
        mLog.push_back("Release");
        if (--mRefs > 0)
            return mRefs;
        delete this;
        return 0;
    }
    // A negative time step is logged under another name, which would break the expected sequence.
    void Update(float seconds) override { mLog.push_back(seconds >= 0.0f ? "Update" : "Update?"); }
    Audio::AudioSystem* GetAudioSystem() override { return nullptr; }
    void SetFrameClient(Sound::IFrameClient*) override {}
    Sound::IFrameClient* GetFrameClient() override { return nullptr; }
    Sound::cMixModeTable* GetMixModeHandler() override { return nullptr; }
    void SetSurfaceQuery(Sound::ISurfaceQuery*) override {}
    Sound::ISurfaceQuery* GetSurfaceQuery() override { return nullptr; }
    bool SetEventModifierPrimitive(uint32_t, Sound::IEventModifierPrimitive*) override { return false; }
    bool RemoveEventModifierPrimitive(uint32_t) override { return false; }
    int32_t GetGameState() override { return 0; }
    Sound::cAudioPreferences* GetAudioPreferences() override { return nullptr; }
    void AddParameterCurve(uint32_t) override {}
    float GetParameterCurveValue(uint32_t) override { return 0.0f; }
    void SetListenerMode(uint32_t) override {}
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float*) override {}

private:
    std::vector<std::string>& mLog;
    bool mStartFails;
    int32_t mRefs = 0;
};

std::vector<std::string> gSoundLog;
bool gSoundStartFails = false;

Sound::ISystem* MakeRecordingSoundSystem()
{
    auto* system = new RecordingSoundSystem(gSoundLog, gSoundStartFails);
    // The App receives the system with one reference, so a single Release in the log also ends the
    // object.
    system->AddRef();
    gSoundLog.push_back("Create");
    return system;
}

} // namespace

TEST_F(AppStartupTest, TheSoundSystemStartsRunsEachFrameAndStopsAtShutdown)
{
    gSoundLog.clear();
    gSoundStartFails = false;
    App::SetSoundSystemFactory(&MakeRecordingSoundSystem);
    {
        CommandLine commandLine = Arguments();
        App app;
        ASSERT_TRUE(app.Init(commandLine));
        EXPECT_NE(GetSoundSystem(), nullptr);
        // The sound system is published in two places, as it has two interfaces; both must be
        // filled while it runs and empty after Shutdown.
        EXPECT_NE(gNeighbourServices.mSoundSystem, nullptr);
        EXPECT_TRUE(Logged("sound system: started"));
        app.Tick();
        app.Tick();
        app.Shutdown();
        EXPECT_EQ(GetSoundSystem(), nullptr);
        EXPECT_EQ(gNeighbourServices.mSoundSystem, nullptr);
    }
    std::vector<std::string> expected = {"Create", "PreInit", "Init"};
    // The number of updates is left open beyond the two ticks. It is counted and put into the
    // expected list, so what is checked is the order: all updates lie between Init and Stop.
    const size_t updates = size_t(std::count(gSoundLog.begin(), gSoundLog.end(), "Update"));
    EXPECT_GE(updates, 2u);
    expected.insert(expected.end(), updates, "Update");
    expected.insert(expected.end(), {"Stop", "Release"});
    EXPECT_EQ(gSoundLog, expected);

    // A sound system that does not start is released at once and the game runs without it.
    gSoundLog.clear();
    gSoundStartFails = true;
    {
        CommandLine commandLine = Arguments();
        App app;
        ASSERT_TRUE(app.Init(commandLine));
        EXPECT_EQ(GetSoundSystem(), nullptr);
        app.Tick();
        app.Shutdown();
    }
    // A system whose Init failed gets a Release but no Stop, and the tick that ran afterwards did
    // not update it.
    EXPECT_EQ(gSoundLog, (std::vector<std::string>{"Create", "PreInit", "Init", "Release"}));
    App::SetSoundSystemFactory(nullptr);
}

namespace {

class SnapshotCompletions final : public Zo::Messaging::IHandler
{
public:
    // Registered below for one message code, so the count is the number of finished snapshots.
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override
    {
        ++mCount;
        return true;
    }
    int mCount = 0;
};

} // namespace

TEST_F(AppStartupTest, ASnapshotRequestOnTheMessageServerIsDrawnByTheProgramsSceneCapture)
{
    // The scene capture of the graphics services hears 0x1C7F3DB and its passes are drawn in
    // the next frame: the completion message (keep flag 0) follows the drawing.
    CommandLine commandLine = Arguments();
    App app;
    ASSERT_TRUE(app.Init(commandLine));
    EXPECT_TRUE(Logged("scene capture: started"));
    Zo::Messaging::MessageServer* server = app.GetFramework()->GetMessageServer();
    ASSERT_NE(server, nullptr);
    SnapshotCompletions completions;
    // A code picked by the test. It travels inside the request, and the capture sends it back as a
    // message when the snapshot is done.
    constexpr uint32_t kCompletion = 0x00C0FFEE;
    server->AddHandler(&completions, kCompletion);
    auto* request = new OV::MessageBasicRC(0x01C7F3DB);
    request->AddRef();
    request->SetStringParam(0, (mScratch.Path() / "snapshot").c_str());
    request->SetUInt32(1, 0);
    request->SetUInt32(2, kCompletion);
    // The request is taken up during Send: the switch is on right after it. The drawing itself
    // waits for the next tick, which is why no completion has been counted yet.
    server->Send(0x01C7F3DB, request);
    request->Release();
    EXPECT_TRUE(GetGraphicsSystem()->GetSwitch(1)) << "a snapshot in progress";
    EXPECT_EQ(completions.mCount, 0);
    app.Tick();
    EXPECT_EQ(completions.mCount, 1);
    EXPECT_FALSE(GetGraphicsSystem()->GetSwitch(1));
    // Taken off while the message server still exists and before the counter, a local of the test,
    // goes out of scope.
    server->RemoveHandler(&completions, kCompletion, Zo::Messaging::kPriorityAny);
    app.Shutdown();
    EXPECT_TRUE(Logged("scene capture: shut down"));
}
