// The window keys through the main window's key handler: the display request on Alt+Enter,
// screenshots named by the local time (read back by pngcheck and ImageMagick, from the
// pixel order B, G, R, A), the switch that turns them off, and the quit query of Alt+F4.
#include "ui/windows/root/MainWin.h"
#include "ui/windows/root/WindowKeys.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IAppFramework.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/script/modes/AppModeManager.h"
#include "ui/controls/framework/testing/VirtualTime.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using UIWindowsTesting::cRecordingInputHandler;

// Stands in for the application framework: RequestFullScreenToggle leaves its count in mToggles
// for the tests to read, and the other overrides do nothing or give fixed answers.
class cFakeFramework final : public IAppFramework
{
public:
    void OpenURL(const char*) override {}
    const std::u16string& DataFolder() const override { return mFolder; }
    bool IsBusy() const override { return false; }
    void RequestFullScreenToggle() override { ++mToggles; }
    std::u16string mFolder;
    int mToggles = 0;
};

// The context object of the message handler. Take is static, so it gets this object back through
// the void pointer and appends each id in order of arrival, which lets a test compare whole
// sequences.
struct Received
{
    std::vector<uint32_t> mIds;
    bool mKeepRunning = false;
    static bool Take(uint32_t id, Zo::Messaging::IMessageRC* message, void* context)
    {
        auto* self = static_cast<Received*>(context);
        self->mIds.push_back(id);
        // With mKeepRunning set, value 0 of the quit query is overwritten with 0, the handler's
        // way of saying no. The AltF4 test then expects no kMsgQuit after the query.
        if (id == WindowKeys::kMsgQuitQuery && self->mKeepRunning)
            if (auto* query = dynamic_cast<OV::MessageBasicRC*>(message))
                query->SetInt32(0, 0);
        return false;
    }
};

// A 4 x 2 back buffer: the pixels a grab returns, B, G, R, A with the alpha left at 0.
const uint8_t kScreen[4 * 2 * 4] = {0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0, 0xFF, 0x00, 0x00, 0, 0x10, 0x20, 0x30, 0,
                                    0xFF, 0xFF, 0xFF, 0, 0x01, 0x02, 0x03, 0, 0x80, 0x80, 0x80, 0, 0x00, 0x00, 0x00, 0};
// The clock function given to SetSource reads this at each call, so a test can move the time.
// SetUp resets gGrabs but not this value, so a test that changes it has to put it back.
WindowKeys::Clock gNow{2026, 3, 4, 5, 6, 7};
int gGrabs = 0;

class WindowKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mScratch.Path();
        ASSERT_FALSE(mFolder.empty());
        mPictures = new DatabaseDirectoryFiles(fs::path(mFolder).u16string().c_str());
        ASSERT_TRUE(mPictures->Init());
        ASSERT_TRUE(mPictures->Open(3, 4, false));
        RegisterAppDatabase(kAppDatabasePictures, mPictures, nullptr);
        // The size, pixel and clock functions replace the real screen and time. The size has to
        // match kScreen: 4 x 2 pixels of 4 bytes make the 32 bytes that the copy reads.
        WindowKeys::SetSource({[](uint32_t& w, uint32_t& h) { return w = 4, h = 2, true; },
                               [](uint8_t* pixels, uint32_t w, uint32_t h) {
                                   ++gGrabs;
                                   std::copy(kScreen, kScreen + w * h * 4, pixels);
                                   return true;
                               },
                               [] { return gNow; }});
        gGrabs = 0;
        SetMessageManager(&mServer);
        SetAppFramework(static_cast<IAppFramework*>(&mFramework));
        // The three ids share one handler and one context, so mIds shows the order between them as
        // well.
        for (uint32_t id : {WindowKeys::kMsgDisplayRequested, WindowKeys::kMsgQuitQuery, WindowKeys::kMsgQuit})
            mServer.AddHandlerFunction(&Received::Take, &mReceived, id, false, 0);
        mModes = new AppModeManager;
        mModes->SetDefaultInputHandler(&mDefault);
        mRoot = MainWin::Create();
        mRoot->AddRef();
        mRoot->SetScreenSize(640, 480);
        mRoot->Initialize();
        mRoot->SetModeManager(mModes);
    }
    void TearDown() override
    {
        // The window goes first, while the services it was set up with are still installed. The
        // global pointers are cleared next, because mServer and mFramework die with the fixture.
        mRoot->Shutdown();
        mRoot->Release();
        mModes->Release();
        SetAppFramework(nullptr);
        SetMessageManager(nullptr);
        WindowKeys::SetSource({});
        // The property list outlives the fixture, so the switch is taken out here or later tests
        // would find screenshots turned off.
        AppPropertyList().RemoveProperty(WindowKeys::kPropNoScreenshots);
        // The database is taken out of the global table before it is closed and released, so that
        // no lookup can return it afterwards.
        RegisterAppDatabase(kAppDatabasePictures, nullptr, nullptr);
        mPictures->Close();
        mPictures->Release();
    }
    // Names come in directory order, which the standard leaves open. Tests compare the list itself
    // only when at most one file is expected.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mFolder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    Zo::Test::ScratchDirectory mScratch; // the pictures' folder, removed with the fixture
    std::string mFolder;
    DatabaseDirectoryFiles* mPictures = nullptr;
    Zo::AxlWin::Testing::VirtualTime mTime;
    Zo::Messaging::MessageServer mServer;
    cFakeFramework mFramework;
    Received mReceived;
    AppModeManager* mModes = nullptr;
    cRecordingInputHandler mDefault{"default"};
    MainWin* mRoot = nullptr;
};

TEST_F(WindowKeysTest, AltEnterMakesTheFirstDisplayRequest)
{
    struct Case
    {
        uint32_t mModifiers;
        bool mUsed;
        int mToggles;
    };
    // Modifier 4 makes the request, and 68 (64 + 4) shows that bit 64 changes nothing. With bit 1
    // added, 5 and 69 are still taken but request nothing. Without bit 4 the key is not used at
    // all.
    const Case cases[] = {{4, true, 1}, {68, true, 1}, {5, true, 0}, {69, true, 0}, {0, false, 0}, {2, false, 0}};
    for (const Case& c : cases) {
        mFramework.mToggles = 0;
        mReceived.mIds.clear();
        EXPECT_EQ(mRoot->OnKeyDown(WindowKeys::kKeyEnter, c.mModifiers), c.mUsed) << c.mModifiers;
        EXPECT_EQ(mFramework.mToggles, c.mToggles) << c.mModifiers;
        // The display message is checked after the queue has run. The quit messages of the Alt+F4
        // test are checked without this step, so those have to arrive within the key call itself.
        mServer.ProcessQueue();
        EXPECT_EQ(mReceived.mIds.size(), size_t(c.mToggles)) << c.mModifiers;
        if (c.mToggles) {
            EXPECT_EQ(mReceived.mIds[0], WindowKeys::kMsgDisplayRequested);
        }
    }
}

TEST_F(WindowKeysTest, TheScreenshotKeyWritesAPngNamedByTheLocalTime)
{
    EXPECT_TRUE(mRoot->OnKeyDown(WindowKeys::kKeyScreenshot, 19));
    ASSERT_EQ(Files(), std::vector<std::string>{"Lumox_2026-03-04_05-06-07.png"});
    const std::string file = mFolder + "/Lumox_2026-03-04_05-06-07.png";
    // Both pngcheck and convert have to be installed: a missing tool gives a non-zero status here
    // or too few bytes below, and the test fails rather than being skipped.
    ASSERT_EQ(std::system(("pngcheck -q '" + file + "' >/dev/null").c_str()), 0);
    // Read back by ImageMagick: 4 x 2, 32 bits, opaque, red first.
    FILE* pipe = popen(("convert '" + file + "' -depth 8 rgba:- 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    uint8_t rgba[4 * 2 * 4] = {};
    const size_t got = fread(rgba, 1, sizeof rgba, pipe);
    // The pipe is closed before the length check, because a failed ASSERT leaves the function at
    // once.
    pclose(pipe);
    ASSERT_EQ(got, sizeof rgba);
    // Blue and red change places and alpha becomes 0xFF: the fourth pixel is 10 20 30 00 in
    // kScreen and 30 20 10 FF here.
    const uint8_t expected[4 * 2 * 4] = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF,
                                         0x30, 0x20, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x02, 0x01, 0xFF,
                                         0x80, 0x80, 0x80, 0xFF, 0x00, 0x00, 0x00, 0xFF};
    EXPECT_TRUE(std::equal(rgba, rgba + sizeof rgba, expected));
    // 83 is the same key with the extra modifier bit; the same second gives the same name.
    EXPECT_TRUE(mRoot->OnKeyDown(WindowKeys::kKeyScreenshot, 83));
    EXPECT_EQ(Files(), std::vector<std::string>{"Lumox_2026-03-04_05-06-07.png"});
    // Two grabs but one file: the second picture was taken and written over the first.
    EXPECT_EQ(gGrabs, 2);
    // One second later the name differs and a second file appears. The second is then set back to
    // 7, since gNow is shared by the tests.
    gNow.mSecond = 8;
    EXPECT_TRUE(mRoot->OnKeyDown(WindowKeys::kKeyScreenshot, 19));
    gNow.mSecond = 7;
    EXPECT_EQ(Files().size(), 2u);
    EXPECT_FALSE(mRoot->OnKeyDown(WindowKeys::kKeyScreenshot, 2)) << "Ctrl+C is no screenshot";
}

TEST_F(WindowKeysTest, ScreenshotsTurnedOffStillTakeTheKey)
{
    AppPropertyList().SetBool(WindowKeys::kPropNoScreenshots, true);
    EXPECT_TRUE(mRoot->OnKeyDown(WindowKeys::kKeyScreenshot, 19));
    EXPECT_TRUE(Files().empty());
    // No grab at all shows that the switch is looked at before the pixels are read, not just
    // before the file is written.
    EXPECT_EQ(gGrabs, 0);
}

TEST_F(WindowKeysTest, AltF4QuitsUnlessAHandlerClearsTheQuery)
{
    // The key is reported as unused even though it quits; the effect shows in the messages, the
    // query first and the quit after it.
    EXPECT_FALSE(mRoot->OnKeyDown(WindowKeys::kKeyF4, 4));
    EXPECT_EQ(mReceived.mIds, (std::vector<uint32_t>{WindowKeys::kMsgQuitQuery, WindowKeys::kMsgQuit}));
    mReceived.mIds.clear();
    mReceived.mKeepRunning = true;
    EXPECT_FALSE(mRoot->OnKeyDown(WindowKeys::kKeyF4, 68));
    EXPECT_EQ(mReceived.mIds, std::vector<uint32_t>{WindowKeys::kMsgQuitQuery});
    mReceived.mIds.clear();
    // Without modifier 4 not even the query is sent.
    EXPECT_FALSE(mRoot->OnKeyDown(WindowKeys::kKeyF4, 0));
    EXPECT_TRUE(mReceived.mIds.empty());
}

TEST(WindowKeysNames, TheNameCarriesTheDateAndTime)
{
    // Single digits are padded, so second 9 becomes 09, and the month counts from 1.
    EXPECT_EQ(WindowKeys::ScreenshotName({2011, 12, 31, 23, 59, 9}), "Lumox_2011-12-31_23-59-09.png");
}

} // namespace
