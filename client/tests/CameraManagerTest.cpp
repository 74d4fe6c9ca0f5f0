/*
 * Checks the camera manager against controllers and a viewer that write down the calls they get,
 * so most tests compare the order of calls in a log. Property lists of the camera group become
 * controllers through factories registered by type, and the list's instance number becomes the
 * controller's id. A controller is then selected by index, id, name or console command, and the
 * update passes edited list settings to the viewer and time to the current controller. Index 0
 * holds a null controller from Init on. The console, resource and message services have to exist
 * before Init and outlive the manager.
 */
#include "client/cameras/CameraManager.h"
#include "client/cameras/CameraMessages.h"
#include "client/cameras/NullCamera.h"
#include "client/tests/support/CameraDoubles.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/script/console/CheatManager.h"
#include "app/script/tests/support/ConsoleTestSupport.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Two different types, so that a test can tell which factory a list was given to.
constexpr uint32_t kTypeA = 0x0A0A0A0A;
constexpr uint32_t kTypeB = 0x0B0B0B0B;

// A property manager that also lists the instances of a group.
class cListingPropertyManager final : public KernelTest::FakePropertyManager
{
public:
    // Lists instances in the order they were added, which fixes the order in which controllers are
    // loaded and logged. A group without lists still gives true with an empty result.
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        instances.clear();
        for (const Zo::ResourceKey& key : mKeys)
            if (key.mGroup == group)
                instances.push_back(key.mInstance);
        return true;
    }
    // A new camera list of the instance (type property only when type is not 0), held by the
    // manager; returned for further edits.
    cPropertyList* AddCamera(uint32_t instance, uint32_t type)
    {
        auto* list = new cPropertyList;
        // The key is set before the list is handed over, and is read back below for the listing.
        list->SetResourceKey({instance, kPropertyListTypeId, kCameraPropertyGroup});
        if (type)
            list->SetProperty(kCameraPropType, ZoVariant(type));
        Add(list);
        mKeys.push_back(list->GetResourceKey());
        return list;
    }

private:
    std::vector<Zo::ResourceKey> mKeys;
};

// One value of four floats. The type passed in decides whether it is read as a colour or as a
// vector.
ZoVariant Floats4(uint16_t type, float a, float b, float c, float d)
{
    const float data[4] = {a, b, c, d};
    ZoVariant value;
    value.Assign(type, 0, data, sizeof data, 1);
    return value;
}

ZoVariant Text8(const std::string& text)
{
    ZoVariant value;
    value.SetString8(&text);
    return value;
}

ZoVariant Text16(const std::u16string& text)
{
    ZoVariant value;
    value.SetString16(&text);
    return value;
}

// Factories are plain functions that receive only a property list, so they reach the running
// test's log through this pointer. It is valid between SetUp and TearDown.
Log* gFactoryLog = nullptr;

// Names the controller after the factory and the instance in decimal: a list with instance 0x10
// logs as "A16", one with 0x20 as "A32".
ICameraController* MakeA(cPropertyList* list)
{
    return new cLoggingController(*gFactoryLog, "A" + std::to_string(list->GetResourceKey().mInstance), list);
}

ICameraController* MakeB(cPropertyList* list)
{
    return new cLoggingController(*gFactoryLog, "B" + std::to_string(list->GetResourceKey().mInstance), list);
}

// Builds a manager with its null controller and a recording viewer for each test, and takes the
// global services down again afterwards.
struct CameraManagerTest : ::testing::Test
{
    void SetUp() override
    {
        gFactoryLog = &log;
        cheats = new CheatManager;
        cheats->Init();
        cheats->AddListener(&listener);
        // The console must be in place before the manager's Init, which adds the camera command to
        // it.
        SetCheatManager(cheats);
        SetResourceManager(&resources);
        manager = new cCameraManager;
        // This reference belongs to the fixture and is given back in TearDown, so the manager
        // stays usable in a test that shuts it down.
        manager->AddRef();
        ASSERT_TRUE(manager->Init("camera"));
        manager->SetViewer(&viewer);
    }
    void TearDown() override
    {
        // The manager goes first, while the console, the resources and the message server it was
        // set up with still exist.
        manager->Release();
        SetResourceManager(nullptr);
        SetCheatManager(nullptr);
        cheats->Release();
        gFactoryLog = nullptr;
    }
    // Adds a logging controller under id with its own list (or none), returns it.
    cLoggingController* Add(uint32_t id, const char* name, cPropertyList* list = nullptr)
    {
        // The manager takes over the controller and releases it on replacement or removal; the
        // returned pointer is good only until then.
        auto* controller = new cLoggingController(log, name, list);
        manager->AddController(id, controller, nullptr);
        return controller;
    }
    void SendListChanged(uint32_t group, uint32_t instance, uint32_t slots = 5)
    {
        auto* message = new OV::MessageBasicRC(cCameraManager::kPropertyListChangedMessage, slots);
        message->AddRef();
        // Slots 0 to 2 carry the type, group and instance of the changed list.
        message->SetUInt32(0, kPropertyListTypeId);
        message->SetUInt32(1, group);
        message->SetUInt32(2, instance);
        // The manager claims this message in every case, even when the list is of no interest to
        // it.
        EXPECT_TRUE(manager->HandleMessage(cCameraManager::kPropertyListChangedMessage, message));
        message->Release();
    }

    testsupport::ScopedMessageServer messages;
    cListingPropertyManager properties;
    ResourceManager resources;
    testsupport::RecordingListener listener;
    CheatManager* cheats = nullptr;
    cCameraManager* manager = nullptr;
    cRecordingViewer viewer;
    Log log;
};

// A second Init succeeds without effect: there is still one controller, and the manager keeps its
// first name.
TEST_F(CameraManagerTest, InitOnceAddsTheNullController)
{
    EXPECT_TRUE(manager->Init("again"));
    EXPECT_EQ(manager->GetControllerCount(), 1);
    EXPECT_EQ(manager->GetCurrentIndex(), 0);
    EXPECT_EQ(manager->GetCurrentId(), 0u);
    EXPECT_EQ(manager->GetName(), "camera");
    // 0 is the id of the null controller and also the answer for a name that isn't found, so this
    // result alone doesn't prove a match.
    EXPECT_EQ(manager->FindIdByName("null"), 0u);
    ICameraController* null = manager->GetCurrentController();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->Cast(kCameraControllerInterfaceId), null);
    EXPECT_EQ(null->Cast(kRefCountInterfaceId), nullptr);
    EXPECT_EQ(null->Cast(0x06DE3415), nullptr);
    EXPECT_EQ(null->GetPropertyList(), nullptr);
    // Starts from other values, so the zeros must have been written by the call.
    float p[3] = {1, 2, 3};
    null->GetViewPoint(p);
    EXPECT_EQ(p[0] + p[1] + p[2], 0.0f);
    float focus[3] = {1, 2, 3};
    EXPECT_TRUE(manager->GetFocusPoint(focus)) << "the null camera looks at the zero point";
    EXPECT_EQ(std::vector<float>(focus, focus + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_NE(cheats->FindCommand("camera"), nullptr);

    // Before Init there is no current camera at all, which is index -1 and not index 0.
    auto* fresh = new cCameraManager;
    fresh->AddRef();
    EXPECT_EQ(fresh->GetCurrentIndex(), -1);
    EXPECT_EQ(fresh->GetCurrentController(), nullptr);
    // A marker value: on failure the caller's buffer must stay as it was.
    focus[0] = 7;
    EXPECT_FALSE(fresh->GetFocusPoint(focus)) << "no current camera, no focus";
    EXPECT_EQ(focus[0], 7.0f);
    fresh->Release();
}

// The manager has no matrices of its own and passes on the viewer's. It fails both when the viewer
// has no camera yet and when there is no viewer.
TEST_F(CameraManagerTest, TheViewMatricesAreTheViewersOnceItHasACamera)
{
    Matrix4 view, projection;
    EXPECT_FALSE(manager->GetViewMatrices(view, projection)) << "the viewer has no camera yet";
    viewer.mHasCamera = true;
    // Different elements are set in the two matrices, so mixing them up would be noticed.
    viewer.mView.m[12] = -5.0f;
    viewer.mProjection.m[14] = 2.0f;
    ASSERT_TRUE(manager->GetViewMatrices(view, projection));
    EXPECT_EQ(view.m[12], -5.0f);
    EXPECT_EQ(projection.m[14], 2.0f);
    manager->SetViewer(nullptr);
    EXPECT_FALSE(manager->GetViewMatrices(view, projection));
}

// Two controllers exist, so 2 is the first index past the end. A lookup or selection that fails
// must leave the current controller running, without even a deactivation.
TEST_F(CameraManagerTest, UnknownIdsAndIndicesAreIgnored)
{
    Add(5, "five");
    EXPECT_FALSE(manager->SelectById(77));
    EXPECT_EQ(manager->GetControllerById(77), nullptr);
    EXPECT_EQ(manager->GetControllerAt(2), nullptr);
    EXPECT_EQ(manager->GetControllerAt(-1), nullptr);
    EXPECT_EQ(manager->GetIdAt(9), 0u);
    EXPECT_EQ(manager->FindIdByName("nobody"), 0u);
    log.clear();
    manager->SelectByIndex(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager->GetCurrentIndex(), 0);
}

// The cast is passed to whichever controller is current, so the answer changes with the selection.
// It is null for a type the controller doesn't answer.
TEST_F(CameraManagerTest, TheActiveCameraAnswersThroughItsOwnCast)
{
    cLoggingController* first = Add(7, "first");
    cLoggingController* second = Add(8, "second");
    ASSERT_TRUE(manager->SelectCameraByHash(8));
    EXPECT_EQ(manager->CastActiveCamera(kCameraControllerInterfaceId), static_cast<void*>(second));
    // A type the controller does not answer.
    EXPECT_EQ(manager->CastActiveCamera(0x00FCC521u), nullptr);
    ASSERT_TRUE(manager->SelectCameraByHash(7));
    EXPECT_EQ(manager->CastActiveCamera(kCameraControllerInterfaceId), static_cast<void*>(first));
    // A manager without cameras has no active one.
    auto* fresh = new cCameraManager;
    fresh->AddRef();
    EXPECT_EQ(fresh->CastActiveCamera(kCameraControllerInterfaceId), nullptr);
    fresh->Release();
}

// A name is looked up by the hash of its lower-case form or read as eight hexadecimal digits, with
// or without 0x: "0000002A" is 42. A null or empty name selects id 0.
TEST_F(CameraManagerTest, ActiveCameraByName)
{
    // Ids: FNV-1 over the lower-cased name, worked out by a script.
    constexpr uint32_t kOrbit = 0xB084DD2B, kNull = 0x2EBCD6A6;
    Add(kOrbit, "orbit");
    Add(42, "forty-two");

    // The rows run in order on one manager. A name that isn't found leaves the last selection in
    // place, which is why the failing rows expect 42 from the row before them.
    struct Case
    {
        const char16_t* name;
        bool selected;
        uint32_t activeId;
    };
    const Case cases[] = {
        {u"ORBIT", true, kOrbit},      {u"orbit", true, kOrbit},   {nullptr, true, 0},
        {u"0000002A", true, 42},       {u"", true, 0},             {u"0x0000002A", true, 42},
        {u"Orbit", true, kOrbit},      {u"0000002a", true, 42},    {u"null", false, 42},
        {u"unknown", false, 42},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(manager->SetActiveCameraByName(c.name), c.selected) << (c.name ? "named" : "null");
        EXPECT_EQ(manager->GetActiveCameraId(), c.activeId);
    }
    // The built-in null controller has id 0, not the hash of its name, so "null" failed above.
    // With a controller under that hash it is found like any other name.
    Add(kNull, "named null");
    EXPECT_TRUE(manager->SetActiveCameraByName(u"null"));
    EXPECT_EQ(manager->GetActiveCameraId(), kNull);

    auto* fresh = new cCameraManager;
    fresh->AddRef();
    // An empty name stands for id 0, and without Init there is no controller under that id either.
    EXPECT_FALSE(fresh->SetActiveCameraByName(nullptr));
    EXPECT_FALSE(fresh->SetActiveCameraByName(u""));
    EXPECT_EQ(fresh->GetActiveCameraId(), 0u);
    fresh->Release();
}

// Selecting the current index isn't skipped: the controller is deactivated and activated again,
// and the viewer gets its settings anew.
TEST_F(CameraManagerTest, SelectingTheCurrentIndexAgainRestartsIt)
{
    cPropertyList* list = properties.AddCamera(5, kTypeA);
    list->SetProperty(kCameraPropClearColor, Floats4(kVariantTypeColorRGBA, 0.25f, 0.5f, 0.75f, 1.0f));
    Add(5, "five", list);
    ASSERT_TRUE(manager->SelectById(5));
    log.clear();
    viewer.mLog.clear();
    manager->SelectByIndex(1);
    EXPECT_EQ(log, (Log{"five deactivate", "five activate"}));
    EXPECT_EQ(viewer.mLog, (Log{"clear colour", "view distances"}));
    EXPECT_EQ(viewer.mClearColor[1], 0.5f);
    // The list has no view distances, so the viewer receives default ones, the last of which is
    // 10000.
    EXPECT_EQ(viewer.mViewDistances[3], 10000.0f);
}

// An edited list is applied once. The current camera's edits go out with the next update, while
// those of another camera wait until it is selected.
TEST_F(CameraManagerTest, EditedListsReachTheViewer)
{
    cPropertyList* first = properties.AddCamera(5, kTypeA);
    cPropertyList* second = properties.AddCamera(6, kTypeA);
    Add(5, "five", first);
    Add(6, "six", second);
    manager->SelectById(5);
    // Uses up whatever the selection left to apply, so the second update shows the quiet case.
    manager->Update(10);
    viewer.mLog.clear();
    manager->Update(10);
    EXPECT_EQ(viewer.mLog, Log{}) << "nothing changed";

    first->SetProperty(kCameraPropViewDistances, Floats4(kVariantTypeVector4, 1, 2, 3, 4));
    log.clear();
    manager->Update(16);
    EXPECT_EQ(viewer.mLog, Log{"view distances"});
    EXPECT_EQ(viewer.mViewDistances[2], 3.0f);
    EXPECT_EQ(log, Log{"five update 16"});

    // Edited while another is current: applied when it is selected.
    second->SetProperty(kCameraPropViewDistances, Floats4(kVariantTypeVector4, 5, 6, 7, 8));
    viewer.mLog.clear();
    manager->Update(16);
    EXPECT_EQ(viewer.mLog, Log{});
    manager->SelectById(6);
    EXPECT_EQ(viewer.mViewDistances[0], 5.0f);
    viewer.mLog.clear();
    manager->Update(16);
    EXPECT_EQ(viewer.mLog, Log{}) << "already applied";
}

// Without a viewer the whole update is skipped, and the controller doesn't see the time pass
// either.
TEST_F(CameraManagerTest, UpdateNeedsAViewer)
{
    Add(5, "five");
    manager->SelectById(5);
    manager->SetViewer(nullptr);
    log.clear();
    manager->Update(10);
    EXPECT_TRUE(log.empty());
}

// The current controller is run on the other viewer with an elapsed time of 0, so a second view
// can be set up without moving the camera ahead. A null viewer is ignored.
TEST_F(CameraManagerTest, TheCurrentCameraSetsUpAnotherViewerWithoutTimePassing)
{
    Add(5, "five");
    manager->SelectById(5);
    log.clear();
    cRecordingViewer other;
    manager->SetUpViewer(&other);
    EXPECT_EQ(log, std::vector<std::string>{"five update 0"});
    log.clear();
    manager->SetUpViewer(nullptr);
    EXPECT_TRUE(log.empty());
}

// Records the last listener position and counts the calls. The position starts at -1, so a zero
// point that was really set differs from one never written.
class cListenerSound final : public ISoundSystem
{
public:
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float position[3]) override
    {
        for (int i = 0; i < 3; ++i)
            mPosition[i] = position[i];
        ++mCalls;
    }
    float mPosition[3] = {-1, -1, -1};
    int mCalls = 0;
};

TEST_F(CameraManagerTest, TheSoundListenerFollowsTheViewPoint)
{
    cListenerSound sound;
    // A global that points to a local object: it has to be cleared before the test returns.
    gNeighbourServices.mSoundSystem = &sound;
    manager->Update(16); // the null controller: the zero point
    EXPECT_EQ(sound.mCalls, 1);
    EXPECT_EQ(sound.mPosition[0], 0.0f);
    manager->SetViewer(nullptr);
    manager->Update(16);
    EXPECT_EQ(sound.mCalls, 1) << "no view without a viewer";
    gNeighbourServices.mSoundSystem = nullptr;
}

// The new controller takes the place of the old one under the same id and index. The old one is
// shut down and released before the new one is initialised, and deactivated first only if it was
// current.
TEST_F(CameraManagerTest, AddingAKnownIdReplacesTheController)
{
    Add(5, "old");
    manager->SelectById(5);
    log.clear();
    auto* replacement = new cLoggingController(log, "new");
    // A failed initialisation is reported by the return value, but the new controller stays
    // registered and the old one doesn't come back.
    replacement->mInitializeResult = false;
    EXPECT_FALSE(manager->AddController(5, replacement, u"renamed"));
    EXPECT_EQ(log, (Log{"old deactivate", "old shutdown", "old released", "new initialize"}));
    EXPECT_EQ(manager->GetControllerById(5), replacement);
    EXPECT_EQ(manager->GetControllerCount(), 2);
    EXPECT_EQ(manager->FindIdByName("renamed"), 5u);
    EXPECT_EQ(manager->GetCurrentIndex(), 1);

    // Not current: no deactivation.
    Add(6, "six");
    log.clear();
    EXPECT_TRUE(manager->AddController(6, new cLoggingController(log, "seven"), nullptr));
    EXPECT_EQ(log, (Log{"six shutdown", "six released", "seven initialize"}));
    EXPECT_FALSE(manager->AddController(8, nullptr, nullptr));
}

// Lists without a type, or with one that no factory is registered for, are passed over. Of the
// four lists two are loaded, which makes three controllers with the null one.
TEST_F(CameraManagerTest, LoadControllersUsesTheRegisteredFactories)
{
    properties.AddCamera(0x10, kTypeA)->SetProperty(kCameraPropName, Text16(u"Alpha"));
    properties.AddCamera(0x11, kTypeB);
    properties.AddCamera(0x12, 0x12345678); // unknown type
    properties.AddCamera(0x13, 0);          // no type
    // Registered with the wrong factory on purpose: the later registration for the same type must
    // win, which "B17" in the log shows.
    manager->RegisterFactory(kTypeB, &MakeA);
    manager->RegisterFactory(kTypeA, &MakeA);
    manager->RegisterFactory(kTypeB, &MakeB); // replaces
    manager->LoadControllers();
    EXPECT_EQ(log, (Log{"A16 initialize", "B17 initialize"}));
    EXPECT_EQ(manager->GetControllerCount(), 3);
    EXPECT_EQ(manager->FindIdByName("Alpha"), 0x10u);
    EXPECT_EQ(manager->GetIdAt(2), 0x11u);
    EXPECT_EQ(manager->GetCurrentIndex(), 0) << "nothing selected";
}

// A change to a known camera's list makes that controller read it again. For an instance not seen
// before, a controller is created and appended, and the current selection stays.
TEST_F(CameraManagerTest, ChangedCameraListsAreReadOrCreated)
{
    manager->RegisterFactory(kTypeA, &MakeA);
    properties.AddCamera(0x10, kTypeA);
    manager->LoadControllers();
    manager->SelectById(0x10);
    log.clear();

    SendListChanged(kCameraPropertyGroup, 0x10);
    EXPECT_EQ(log, Log{"A16 read"});
    log.clear();

    properties.AddCamera(0x20, kTypeA);
    SendListChanged(kCameraPropertyGroup, 0x20);
    EXPECT_EQ(log, Log{"A32 initialize"});
    EXPECT_EQ(manager->GetIdAt(2), 0x20u);
    EXPECT_EQ(manager->GetCurrentId(), 0x10u);
    log.clear();

    SendListChanged(0x12345, 0x30);                // another group
    SendListChanged(kCameraPropertyGroup, 0x31);   // no list
    SendListChanged(kCameraPropertyGroup, 0x10, 2); // too short to name a list
    EXPECT_TRUE(manager->HandleMessage(cCameraManager::kPropertyListChangedMessage, nullptr));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager->GetControllerCount(), 3);
}

// Messages that the manager doesn't handle itself go to the current controller, and its answer is
// returned unchanged.
TEST_F(CameraManagerTest, OtherMessagesGoToTheCurrentController)
{
    cLoggingController* five = Add(5, "five");
    EXPECT_FALSE(manager->HandleMessage(CameraMessages::kSetFocus, nullptr)) << "the null controller";
    manager->SelectById(5);
    log.clear();
    EXPECT_TRUE(manager->HandleMessage(CameraMessages::kSetFocus, nullptr));
    // The controller now declines. It is still called, as the second log entry shows, but the
    // result becomes false.
    five->mHandles = false;
    EXPECT_FALSE(manager->HandleMessage(CameraMessages::kSetFocus, nullptr));
    EXPECT_EQ(log, (Log{"five message 16889140", "five message 16889140"}));
}

// Bare "camera" prints the current controller, an id selects one with or without -set, and the
// other options list the controllers or change the viewer.
TEST_F(CameraManagerTest, ConsoleCommand)
{
    cPropertyList* a = properties.AddCamera(0x10, kTypeA);
    a->SetProperty(kCameraPropDescription, Text8("the game camera"));
    cPropertyList* b = properties.AddCamera(0x11, kTypeA);
    resources.SetKeyName(a->GetResourceKey(), u"GameCamera");
    resources.SetKeyName(b->GetResourceKey(), u"AVeryLongCameraNameThatGoesOnPastFortyCharacters");
    manager->RegisterFactory(kTypeA, &MakeA);
    manager->LoadControllers();

    listener.mText.clear();
    cheats->ExecuteLine("camera 0x00000010");
    EXPECT_EQ(manager->GetCurrentId(), 0x10u);
    cheats->ExecuteLine("camera");
    EXPECT_EQ(listener.mText, "Current controller: GameCamera\n");
    cheats->ExecuteLine("camera -set 0x00000011");
    EXPECT_EQ(manager->GetCurrentId(), 0x11u);

    listener.mText.clear();
    cheats->ExecuteLine("camera -list");
    // Names are cut at 40 characters so that the description column stays aligned, and the star
    // marks the current camera. A controller whose key has no name is shown by its id.
    EXPECT_EQ(listener.mText, "    0x00000000                                  ''\n"
                              "    GameCamera                                  'the game camera'\n"
                              " *  AVeryLongCameraNameThatGoesOnPastFortyCh    ''\n");

    // Three numbers are given; the fourth component is set to 1.
    cheats->ExecuteLine("camera -bg 0.5,0.25,1");
    EXPECT_EQ(viewer.mClearColor[0], 0.5f);
    EXPECT_EQ(viewer.mClearColor[1], 0.25f);
    EXPECT_EQ(viewer.mClearColor[3], 1.0f);
    cheats->ExecuteLine("camera -renderType 3");
    EXPECT_EQ(viewer.mRenderPass, 3);
    EXPECT_EQ(viewer.mRenderPassFlag, 0);
}

// Shutdown lets go of the controllers without deactivating the current one, and takes back the
// console command, the name and the message handler.
TEST_F(CameraManagerTest, ShutdownDropsEverything)
{
    Add(5, "five");
    manager->SelectById(5);
    log.clear();
    EXPECT_TRUE(manager->Shutdown());
    EXPECT_EQ(log, (Log{"five shutdown", "five released"}));
    EXPECT_EQ(cheats->FindCommand("camera"), nullptr);
    EXPECT_EQ(manager->GetControllerCount(), 0);
    EXPECT_EQ(manager->GetName(), "");

    // The handler is gone from the message server.
    log.clear();
    auto* message = new OV::MessageBasicRC(cCameraManager::kPropertyListChangedMessage);
    message->AddRef();
    message->SetUInt32(1, kCameraPropertyGroup);
    message->SetUInt32(2, 5);
    // Sent through the server and not straight to the manager, because this checks the
    // registration and not the handling.
    messages.Server().Send(cCameraManager::kPropertyListChangedMessage, message);
    message->Release();
    EXPECT_TRUE(log.empty());
}

// Unlike Shutdown, this leaves the manager in use: a null controller is again at index 0 and
// current. As there, the controller that was current gets no deactivation.
TEST_F(CameraManagerTest, RemoveAllLeavesAFreshNullController)
{
    Add(5, "five");
    manager->SelectById(5);
    ICameraController* oldNull = manager->GetControllerAt(0);
    log.clear();
    manager->RemoveAll();
    EXPECT_EQ(log, (Log{"five shutdown", "five released"}));
    EXPECT_EQ(manager->GetControllerCount(), 1);
    EXPECT_EQ(manager->GetCurrentIndex(), 0);
    EXPECT_EQ(manager->FindIdByName("null"), 0u);
    (void)oldNull;
}

} // namespace
