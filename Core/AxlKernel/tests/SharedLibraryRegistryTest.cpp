#include "Core/AxlKernel/system/AppPluginServices.h"
#include "Core/AxlKernel/system/SharedLibraryRegistry.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Axl;

namespace {

// The plug-in folder of the build, and the folder beside it.
std::u16string PluginDir() { return ConvertToString16FromString8(QmTest::TestPath("QM_TEST_PLUGIN_DIR")); }
std::u16string OutsideDir() { return ConvertToString16FromString8(QmTest::TestPath("QM_TEST_PLUGIN_OUTSIDE_DIR")); }

struct HostLog
{
    int mLoaded = 0;
    int mUnloaded = 0;
};
HostLog gHost;

bool HostQuery(const char* name, void* context, void* result, uint32_t a, uint32_t b, uint32_t c)
{
    if (std::strcmp(name, "TestPluginLoaded") == 0)
        return ++gHost.mLoaded, true;
    if (std::strcmp(name, "TestPluginUnloaded") == 0)
        return ++gHost.mUnloaded, true;
    return AppPluginServicesQuery(name, context, result, a, b, c);
}

class SharedLibraryRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHost = HostLog{};
        SetPluginDirectory(PluginDir().c_str());
        mPrevious = SetSharedLibraryRegistry(&mRegistry);
        mRegistry.Init(&HostQuery, nullptr);
    }
    void TearDown() override
    {
        mRegistry.Shutdown();
        SetSharedLibraryRegistry(mPrevious);
        SetPluginDirectory(nullptr);
    }

    static std::u16string Plugin(const char* mode)
    {
        std::u16string path = PluginDir() + u"/test_plugin_";
        for (const char* p = mode; *p; ++p)
            path += char16_t(*p);
        return path + u".so";
    }

    SharedLibraryRegistry mRegistry;
    SharedLibraryRegistry* mPrevious = nullptr;
};

TEST_F(SharedLibraryRegistryTest, LoadQueryUnload)
{
    SharedLibrary* library = mRegistry.LoadLibrary(Plugin("good").c_str(), true);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->IsLoaded());
    EXPECT_NE(library->GetModule(), nullptr);
    EXPECT_EQ(gHost.mLoaded, 1); // the plug-in reached the host through the dispatcher

    uintptr_t sum = 0;
    EXPECT_TRUE(library->CallFunctions("TestPluginAdd", &sum, 20, 22, 0));
    EXPECT_EQ(sum, 42u);
    EXPECT_EQ(mRegistry.CallFunctions("TestPluginAdd", &sum, 1, 2, 0), 1u);
    EXPECT_STREQ(library->GetVersion()->mName, "TestPlugin");

    // The same path again gives the same object.
    EXPECT_EQ(mRegistry.LoadLibrary(Plugin("good").c_str(), true), library);

    zostl::intrusive_ptr<SharedLibrary> libraries[4];
    EXPECT_EQ(mRegistry.GetLibraries(libraries, 4), 2u);
    EXPECT_EQ(libraries[1].get(), library);

    EXPECT_TRUE(library->Unload(false)); // the plug-in says it can go
    EXPECT_FALSE(library->IsLoaded());
    EXPECT_EQ(gHost.mUnloaded, 1);
    EXPECT_TRUE(library->Load());
    EXPECT_EQ(gHost.mLoaded, 2);
    EXPECT_TRUE(mRegistry.RemoveLibrary(library, true));
    EXPECT_EQ(gHost.mUnloaded, 2);
    EXPECT_EQ(mRegistry.GetLibraries(nullptr, 0), 1u);
}

int gModuleListChanges = 0;

TEST_F(SharedLibraryRegistryTest, ModuleListHookOnLoadAndUnload)
{
    gModuleListChanges = 0;
    SetModuleListHook([] { ++gModuleListChanges; });
    EXPECT_EQ(mRegistry.LoadLibrary(Plugin("refuse").c_str(), true), nullptr);
    EXPECT_EQ(gModuleListChanges, 0) << "a refused plug-in never joins the module list";
    SharedLibrary* library = mRegistry.LoadLibrary(Plugin("good").c_str(), true);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(gModuleListChanges, 1);
    EXPECT_TRUE(library->Unload(false));
    EXPECT_EQ(gModuleListChanges, 2);
    SetModuleListHook(nullptr);
    EXPECT_TRUE(library->Load());
    EXPECT_EQ(gModuleListChanges, 2);
    EXPECT_TRUE(mRegistry.RemoveLibrary(library, true));
}

TEST_F(SharedLibraryRegistryTest, RefusedLoadIsNotKept)
{
    EXPECT_EQ(mRegistry.LoadLibrary(Plugin("refuse").c_str(), true), nullptr);
    EXPECT_EQ(gHost.mLoaded, 1);
    EXPECT_EQ(mRegistry.GetLibraries(nullptr, 0), 1u);
}

TEST_F(SharedLibraryRegistryTest, PluginWithoutUnloadHandlerNeedsForce)
{
    SharedLibrary* library = mRegistry.LoadLibrary(Plugin("pinned").c_str(), true);
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->CanUnload());
    EXPECT_FALSE(library->Unload(false));
    EXPECT_TRUE(library->IsLoaded());
    EXPECT_FALSE(library->SetPath(Plugin("good").c_str(), false)); // cannot unload now
    EXPECT_TRUE(library->Unload(true));
    EXPECT_FALSE(library->IsLoaded());
}

TEST_F(SharedLibraryRegistryTest, PathsOutsideThePluginFolderAreRefused)
{
    const std::u16string outside = OutsideDir() + u"/test_plugin_good.so";
    SharedLibrary library;
    library.AddRef();
    EXPECT_FALSE(library.SetPath(outside.c_str(), false));
    EXPECT_EQ(gHost.mLoaded, 0);
    // A path that climbs out of the folder is caught by the real path.
    const std::u16string climbing = PluginDir() + u"/../outside/test_plugin_good.so";
    EXPECT_FALSE(library.SetPath(climbing.c_str(), false));
    EXPECT_EQ(mRegistry.LoadLibrary(outside.c_str(), false), nullptr);
    EXPECT_EQ(mRegistry.GetLibraries(nullptr, 0), 1u);

    // Missing files and libraries without the start-up export are refused too.
    EXPECT_FALSE(library.SetPath(Plugin("missing").c_str(), false));
    EXPECT_FALSE(library.SetPath(Plugin("noexport").c_str(), false));
    EXPECT_TRUE(library.GetPath().empty());

    // A name relative to the folder, with the ".dll" of the data, is the ".so" inside.
    EXPECT_TRUE(library.SetPath(u"test_plugin_good.dll", true));
    EXPECT_TRUE(library.IsLoaded());
    library.Unload(true);
}

TEST_F(SharedLibraryRegistryTest, MainLibraryAndVersions)
{
    SharedLibrary* main = mRegistry.GetMainLibrary();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsLoaded());
    EXPECT_FALSE(mRegistry.RemoveLibrary(main, true));
    EXPECT_STREQ(main->GetVersion()->mName, GetAppVersion().mName);

    void* services[kAppPluginServiceCount] = {};
    int service = 0;
    SetAppPluginService(3, &service);
    EXPECT_TRUE(main->CallFunctions("GetAppPluginServices", services, 0, 0, 0));
    EXPECT_EQ(services[3], &service);
    SetAppPluginService(3, nullptr);

    // A library whose functions do not answer: the plain record.
    SharedLibrary plain;
    plain.AddRef();
    const SharedLibraryVersion* version = nullptr;
    EXPECT_TRUE(plain.CallFunctions("GetSharedLibraryVersion", &version, 0, 0, 0));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version->mName, "ZoSharedLibrary");
    EXPECT_EQ(version->mVersion, 0u);
    EXPECT_EQ(version->mInterface, 8u);
    EXPECT_FALSE(plain.CallFunctions("Unknown", nullptr, 0, 0, 0));
}

TEST_F(SharedLibraryRegistryTest, FunctionList)
{
    SharedLibrary library;
    library.AddRef();
    EXPECT_FALSE(library.AddFunction(nullptr, nullptr));
    EXPECT_TRUE(library.AddFunction(&HostQuery, nullptr));
    EXPECT_TRUE(library.AddFunction(&HostQuery, nullptr)); // already there: success
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_TRUE(library.RemoveFunction(&HostQuery));
    EXPECT_FALSE(library.RemoveFunction(&HostQuery));
    EXPECT_FALSE(library.IsLoaded());
}

TEST_F(SharedLibraryRegistryTest, ShutdownUnloadsEveryPlugin)
{
    ASSERT_NE(mRegistry.LoadLibrary(Plugin("good").c_str(), true), nullptr);
    ASSERT_NE(mRegistry.LoadLibrary(Plugin("pinned").c_str(), true), nullptr);
    mRegistry.UnloadAll(true);
    EXPECT_EQ(gHost.mUnloaded, 2);
    EXPECT_EQ(mRegistry.GetLibraries(nullptr, 0), 1u);
    mRegistry.Shutdown();
    EXPECT_EQ(mRegistry.GetMainLibrary(), nullptr);
}

class CommandTaker final : public ISharedLibraryHostCallback
{
public:
    CommandTaker(const char* takes, std::vector<std::string>& log) : mTakes(takes), mLog(log) {}
    bool HandleHostCommand(const char* command, void*) override
    {
        mLog.push_back(mTakes + ":" + command);
        return mTakes == command;
    }
    std::string mTakes;
    std::vector<std::string>& mLog;
};

TEST(SharedLibraryHostCallbacks, CallbacksAreAskedInOrderUntilOneHandlesTheCommand)
{
    SharedLibraryRegistry registry;
    std::vector<std::string> log;
    CommandTaker first("PlayAudio", log);
    CommandTaker second("EditorTest", log);
    EXPECT_TRUE(registry.AddHostCallback(&first));
    EXPECT_TRUE(registry.AddHostCallback(&second));
    EXPECT_FALSE(registry.AddHostCallback(&first));
    EXPECT_FALSE(registry.AddHostCallback(nullptr));
    EXPECT_EQ(registry.GetHostCallbackCount(), 2u);

    EXPECT_TRUE(registry.CallHostCallbacks("PlayAudio", nullptr));
    EXPECT_TRUE(registry.CallHostCallbacks("EditorTest", nullptr));
    EXPECT_FALSE(registry.CallHostCallbacks("GetDirectory", nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"PlayAudio:PlayAudio", "PlayAudio:EditorTest", "EditorTest:EditorTest",
                                             "PlayAudio:GetDirectory", "EditorTest:GetDirectory"}));

    EXPECT_TRUE(registry.RemoveHostCallback(&first));
    EXPECT_FALSE(registry.RemoveHostCallback(&first));
    EXPECT_FALSE(registry.CallHostCallbacks("PlayAudio", nullptr));
    EXPECT_EQ(registry.GetHostCallbackCount(), 1u);
}

} // namespace

TEST(SharedLibraryHostCallbacks, QueriesReachFullHandlersWithBothArgumentsAndPlainOnesWithTheFirst)
{
    struct Plain final : ISharedLibraryHostCallback
    {
        bool HandleHostCommand(const char* command, void* argument) override
        {
            mArgument = argument;
            return std::string(command) == "Plain";
        }
        void* mArgument = nullptr;
    } plain;
    struct Full final : ISharedLibraryHostCallback
    {
        bool HandleHostCommand(const char*, void*) override { return false; }
        bool HandleHostQuery(const char* command, uint32_t word, void* first, void* second) override
        {
            mWord = word;
            mFirst = first;
            mSecond = second;
            return std::string(command) == "Full";
        }
        uint32_t mWord = 0;
        void* mFirst = nullptr;
        void* mSecond = nullptr;
    } full;
    SharedLibraryRegistry registry;
    registry.AddHostCallback(&plain);
    registry.AddHostCallback(&full);
    int a = 0, b = 0;
    EXPECT_TRUE(registry.CallHostQueries("Plain", 7, &a, &b));
    EXPECT_EQ(plain.mArgument, &a);
    EXPECT_TRUE(registry.CallHostQueries("Full", 7, &a, &b));
    EXPECT_EQ(full.mWord, 7u);
    EXPECT_EQ(full.mFirst, &a);
    EXPECT_EQ(full.mSecond, &b);
    // The one-argument call reaches the full form with word 0 and no second argument.
    EXPECT_TRUE(registry.CallHostCallbacks("Full", &b));
    EXPECT_EQ(full.mWord, 0u);
    EXPECT_EQ(full.mFirst, &b);
    EXPECT_EQ(full.mSecond, nullptr);
    EXPECT_FALSE(registry.CallHostQueries("Neither", 0, nullptr, nullptr));
}
