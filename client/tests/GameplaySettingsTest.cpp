// Gameplay and camera settings read from their property lists, the float reader's type rule,
// the camera sensitivities handed to the HUD and the menu and chat hot keys.
#include "client/game/GameplaySettings.h"
#include "client/input/HotKeys.h"
#include "client/tests/support/InputFixture.h"
#include "client/tests/support/RecordingUI.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/shell/DefaultData.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

namespace {

// Lower-case FNV-1 ids, worked out apart from the program.
constexpr uint32_t kWigglesSpringStrength = 0xDA2FAF75;
constexpr uint32_t kTarnZoomWheelSensitivity = 0x872BE403;
// The trailing 2 selects the second alternate preset; the first alternate keeps its own value.
constexpr uint32_t kTarnAlternateZoomedScreenOffsetX2 = 0xDDDD94A3;
constexpr uint32_t kEnableJump = 0x73E9DF3C;
constexpr uint32_t kTarnDefaultZoomedPitch = 0x458AD9B5;

// The settings records and the current property manager are global. The fixture puts its own
// manager in place for each test and restores both the records and the previous manager
// afterwards.
class GameplaySettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGameplaySettings();
        // The current manager has to be saved before it is replaced, or TearDown could not put it
        // back.
        mPrevious = GetPropertyManager();
        SetPropertyManager(&mManager);
    }
    void TearDown() override
    {
        // mManager is a member and dies with the fixture, so the global pointer must stop
        // referring to it here.
        SetPropertyManager(mPrevious);
        ResetGameplaySettings();
    }
    // Asking for the list is what makes it exist in the test's manager. Tests about missing lists
    // must therefore not call this before they load.
    cPropertyList& Gameplay() { return mManager.List(kGameplaySettingsInstance, kGameplaySettingsGroup); }
    // Both lists share one group and differ in their instance id.
    cPropertyList& Camera() { return mManager.List(kCameraSettingsInstance, kGameplaySettingsGroup); }

    cTestPropertyManager mManager;
    IPropertyManager* mPrevious = nullptr;
};

TEST_F(GameplaySettings, DefaultsAreTheBuiltInValues)
{
    // An empty list of each kind: every value read falls back to its default.
    Gameplay();
    Camera();
    LoadGameplaySettings();
    const cCameraSettings& camera = GetCameraSettings();
    const cCameraPreset& normal = camera.mPresets[cCameraSettings::kPresetDefault];
    const cCameraPreset& alternate2 = camera.mPresets[cCameraSettings::kPresetAlternate2];
    EXPECT_FLOAT_EQ(normal.mZoomedPitch, 1000.0f);
    // Defaults depend on the preset: the same zoomed offset is 0 for the default preset and 1000
    // for the second alternate.
    EXPECT_FLOAT_EQ(normal.mZoomedScreenOffsetX, 0.0f);
    EXPECT_FLOAT_EQ(alternate2.mZoomedScreenOffsetX, 1000.0f);
    EXPECT_FLOAT_EQ(alternate2.mZoomedNearClip, 5.0f);
    EXPECT_FLOAT_EQ(alternate2.mZoomedStartDistance, 45.0f);
    EXPECT_FLOAT_EQ(camera.mTarnZoomWheelSensitivity, 0.01f);
    EXPECT_FLOAT_EQ(camera.mVistaShotTransitionTime, 1.0f);
    EXPECT_FLOAT_EQ(GetGameplaySettings().mWigglesSpringStrength, 200.0f);
    EXPECT_FLOAT_EQ(GetGameplaySettings().mWigglesHitRootStartTime, 0.01f);
    EXPECT_FALSE(GetGameplaySettings().mEnableJump);
}

TEST_F(GameplaySettings, ListsSetTheValuesByTheirNameHashes)
{
    // Each value is stored in the type its setting expects, bool or float. Another type would not
    // be converted.
    Gameplay().SetProperty(kEnableJump, ZoVariant(true));
    Gameplay().SetProperty(kWigglesSpringStrength, ZoVariant(150.0f));
    Camera().SetProperty(kTarnZoomWheelSensitivity, ZoVariant(0.25f));
    Camera().SetProperty(kTarnAlternateZoomedScreenOffsetX2, ZoVariant(-3.0f));
    Camera().SetProperty(kTarnDefaultZoomedPitch, ZoVariant(60.0f));
    LoadGameplaySettings();
    EXPECT_TRUE(GetGameplaySettings().mEnableJump);
    EXPECT_FLOAT_EQ(GetGameplaySettings().mWigglesSpringStrength, 150.0f);
    const cCameraSettings& camera = GetCameraSettings();
    EXPECT_FLOAT_EQ(camera.mTarnZoomWheelSensitivity, 0.25f);
    EXPECT_FLOAT_EQ(camera.mPresets[cCameraSettings::kPresetAlternate2].mZoomedScreenOffsetX, -3.0f);
    // The first alternate's offset was not in the list, so it reads its default of 1000 although
    // the second alternate now has -3.
    EXPECT_FLOAT_EQ(camera.mPresets[cCameraSettings::kPresetAlternate].mZoomedScreenOffsetX, 1000.0f);
    EXPECT_FLOAT_EQ(camera.mPresets[cCameraSettings::kPresetDefault].mZoomedPitch, 60.0f);
}

TEST_F(GameplaySettings, MissingListsLeaveTheValuesAsTheyWere)
{
    // None of these is what a load from an empty list would give; the spring strength, for one,
    // would become 200. If they survive, the loader did not write defaults.
    GetGameplaySettings().mWigglesSpringStrength = 7.0f;
    GetGameplaySettings().mEnableWASD = true;
    GetCameraSettings().mTarnZoomSensitivity = 9.0f;
    // The first load has a manager without lists, and the second has no manager at all. Both must
    // leave the records untouched.
    LoadGameplaySettings();
    SetPropertyManager(nullptr);
    LoadGameplaySettings();
    EXPECT_FLOAT_EQ(GetGameplaySettings().mWigglesSpringStrength, 7.0f);
    EXPECT_TRUE(GetGameplaySettings().mEnableWASD);
    EXPECT_FLOAT_EQ(GetCameraSettings().mTarnZoomSensitivity, 9.0f);

    // Only the camera list: the gameplay record keeps its values.
    SetPropertyManager(&mManager);
    // The two lists load independently: this one brings the wheel sensitivity to 0.5 while the
    // spring strength stays at 7.
    Camera().SetProperty(kTarnZoomWheelSensitivity, ZoVariant(0.5f));
    LoadGameplaySettings();
    EXPECT_FLOAT_EQ(GetGameplaySettings().mWigglesSpringStrength, 7.0f);
    EXPECT_FLOAT_EQ(GetCameraSettings().mTarnZoomWheelSensitivity, 0.5f);
}

TEST_F(GameplaySettings, FloatReaderTakesFloatAndVoidAndReadsZeroForOtherTypes)
{
    cPropertyList& list = Gameplay();
    // The variant below refers to this variable instead of holding a copy, so the variable must
    // live as long as the variant is read.
    float external = 2.5f;
    ZoVariant byReference;
    ASSERT_TRUE(byReference.Assign(kVariantTypeFloat, kVariantFlagReference, &external, sizeof external, 1));
    ZoVariant asVoid;
    const float voidValue = 4.0f;
    // A void variant carries raw bytes without a number type. The reader takes these four bytes as
    // a float and gets 4.
    ASSERT_TRUE(asVoid.Assign(kVariantTypeVoid, 0, &voidValue, sizeof voidValue, 1));
    struct Case
    {
        const char* mName;
        ZoVariant mValue;
        float mExpected;
    };
    // The integers and the double hold 3, so a converting reader would give 3. The expected 0 also
    // differs from the fallback 77, which shows that a wrong type does not count as a missing
    // property.
    const Case cases[] = {
        {"float", ZoVariant(1.5f), 1.5f},
        {"float stored elsewhere", byReference, 2.5f},
        {"void", asVoid, 4.0f},
        {"int32", ZoVariant(int32_t(3)), 0.0f},
        {"uint32", ZoVariant(uint32_t(3)), 0.0f},
        {"double", ZoVariant(3.0), 0.0f},
        {"bool", ZoVariant(true), 0.0f},
    };
    for (const Case& c : cases)
    {
        // Every case reuses one id, so each value replaces the one before it.
        list.SetProperty(0x1234, c.mValue);
        EXPECT_FLOAT_EQ(GetFloatProperty(&list, 0x1234, 77.0f), c.mExpected) << c.mName;
    }
    EXPECT_FLOAT_EQ(GetFloatProperty(&list, 0x9999, 77.0f), 77.0f) << "no such property";
    EXPECT_FLOAT_EQ(GetFloatProperty(nullptr, 0x1234, 77.0f), 77.0f) << "no list";

    // Through the loader: a float setting stored as an integer reads 0, not its default.
    Gameplay().SetProperty(kWigglesSpringStrength, ZoVariant(int32_t(150)));
    // The bool rule differs from the float rule: a wrong type leaves the setting as it was, here
    // false after the reset, where a float setting is overwritten with 0.
    Gameplay().SetProperty(kEnableJump, ZoVariant(int32_t(1)));
    LoadGameplaySettings();
    EXPECT_FLOAT_EQ(GetGameplaySettings().mWigglesSpringStrength, 0.0f);
    EXPECT_FALSE(GetGameplaySettings().mEnableJump) << "a bool of another type keeps its value";
}

TEST_F(GameplaySettings, SampleCameraListIsPackedAtTheDefaults)
{
    // The default data folder's build step, then the list read back from the package.
    Zo::Test::ScratchDirectory scratch;
    // The text files come from the source tree, while the package is written to the scratch
    // directory.
    const std::string source = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Properties/";
    std::string error;
    // Besides the two standard property files, the builder takes a list of further files, each
    // with the instance and group it is stored under. The record is opened below with the same two
    // ids.
    ASSERT_TRUE(BuildAppPropertiesPackage(source + "AppProperties.txt", source + "Preferences.txt",
                                          scratch / "Settings.package", error,
                                          {{source + "CameraSettings.txt", kCameraSettingsInstance,
                                            kGameplaySettingsGroup}}))
        << error;
    // The package is reference counted. The reference taken here is given back by Release after
    // the package has been closed.
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(ConvertToString16FromString8(scratch / "Settings.package").c_str());
    ASSERT_TRUE(package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false));
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord({kCameraSettingsInstance, kPropertyListType, kGameplaySettingsGroup}, &record,
                                    Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr));
    // The list is read into the fixture's own manager, where LoadGameplaySettings will look for
    // it. The record stays open until the read is done because its stream supplies the data.
    ASSERT_TRUE(Camera().Read(record->GetStream()));
    record->Close();
    record->Release();
    package->Close();
    package->Release();
    // Three presets of 15 values and 9 settings outside the presets make 54. The count matters
    // because the loader fills a missing property with its default, which could hide a gap in the
    // list.
    EXPECT_EQ(Camera().GetEntryCount(), 3u * 15u + 9u);

    // Every camera value comes from the list: start from other values.
    cCameraSettings& camera = GetCameraSettings();
    for (cCameraPreset& preset : camera.mPresets)
        preset = cCameraPreset{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f,
                               -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    camera.mTarnZoomWheelSensitivity = -1.0f;
    camera.mMayaTranslateSensitivity = -1.0f;
    LoadGameplaySettings();
    const cCameraPreset& alternate = camera.mPresets[cCameraSettings::kPresetAlternate];
    // The numbers follow the order of the array below, mostly as a normal value and then its
    // zoomed one. The index printed on failure points to the same place in both.
    const float expected[15] = {45, 1000, 45, 1000, 20, 1000, 45, 1000, 0, 1000, 0, 1000, 5, 5, 45};
    const float got[15] = {alternate.mPitch, alternate.mZoomedPitch, alternate.mYaw, alternate.mZoomedYaw,
                           alternate.mDistance, alternate.mZoomedDistance, alternate.mFOV, alternate.mZoomedFOV,
                           alternate.mScreenOffsetX, alternate.mZoomedScreenOffsetX, alternate.mScreenOffsetY,
                           alternate.mZoomedScreenOffsetY, alternate.mNearClip, alternate.mZoomedNearClip,
                           alternate.mZoomedStartDistance};
    for (int i = 0; i < 15; ++i)
        EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(camera.mPresets[cCameraSettings::kPresetDefault].mZoomedScreenOffsetY, 0.0f);
    EXPECT_FLOAT_EQ(camera.mPresets[cCameraSettings::kPresetAlternate2].mZoomedScreenOffsetY, 1000.0f);
    EXPECT_FLOAT_EQ(camera.mPresets[cCameraSettings::kPresetAlternate2].mZoomedStartDistance, 45.0f);
    EXPECT_FLOAT_EQ(camera.mTarnZoomWheelSensitivity, 0.01f);
    EXPECT_FLOAT_EQ(camera.mMayaTranslateSensitivity, 1.0f);
}

TEST_F(GameplaySettings, SensitivitiesGoToTheHudOnlyWhenApplied)
{
    cRecordingHud hud;
    // With false, nothing at all reaches the HUD, not even unchanged values.
    ApplyCameraSensitivities(false, hud);
    EXPECT_TRUE(hud.mLog.empty());
    ApplyCameraSensitivities(true, hud);
    // No list was loaded here, so these are the values left by the reset in SetUp. The second zoom
    // number matches the wheel sensitivity's default of 0.01.
    EXPECT_EQ(hud.mLog, (std::vector<std::string>{"rotate 0.05 0.003", "zoom 0.5 0.01", "translate 6 0"}));
}

// Adds nothing to the input fixture; it only gives these tests their own suite name.
class HotKeys : public InputFixture
{
};

TEST_F(HotKeys, EscapeWithFocusTogglesTheMenu)
{
    cRecordingHud hud;
    EXPECT_FALSE(HandleMenuKey(*mTriggers, hud)) << "nothing pressed";
    mTriggers->OnKeyDown(kKeyEscape, 0);
    EXPECT_TRUE(HandleMenuKey(*mTriggers, hud));
    // Update ends the frame, so the next Escape counts as a new press. The first press opens the
    // menu and the second closes it.
    mTriggers->Update();
    mTriggers->OnKeyDown(kKeyEscape, 0);
    EXPECT_TRUE(HandleMenuKey(*mTriggers, hud));
    EXPECT_EQ(hud.mLog, (std::vector<std::string>{"open 7", "close"}));

    mTriggers->Update();
    // Without focus on the root window, even a fresh Escape is refused.
    mWindows.mRootFocused = false;
    mTriggers->OnKeyDown(kKeyEscape, 0);
    EXPECT_FALSE(HandleMenuKey(*mTriggers, hud));
    mTriggers->OnKeyDown(kKeyEscape, 0x40);
    // Focus is back before the last check, so only the repeat flag 0x40 can be the reason for the
    // refusal.
    mWindows.mRootFocused = true;
    mTriggers->Update();
    mTriggers->OnKeyDown(kKeyEscape, 0x40);
    EXPECT_FALSE(HandleMenuKey(*mTriggers, hud)) << "an auto-repeat is no press";
    // The log still holds just "open 7" and "close", so the refused keys never reached the HUD.
    EXPECT_EQ(hud.mLog.size(), 2u);
}

TEST_F(HotKeys, OnlyTheFirstChatTriggerOfTheFrameGoesToTheChat)
{
    // Each key gets its own trigger id, so the ids in the chat's log tell which key won.
    const uint32_t set = mTriggers->CreateTriggerSet();
    mTriggers->AddBinding(set, 0x10000008, 'T');
    mTriggers->AddBinding(set, 0x10000022, 'R');
    mTriggers->AddBinding(set, 0x10000009, 'Y');
    cRecordingChat chat;
    EXPECT_EQ(HandleChatKeys(*mTriggers, chat), 0u);
    mTriggers->OnKeyDown('Y', 0);
    // R is pressed after Y and has the higher trigger id, yet it wins. Precedence therefore
    // follows neither the order of the presses nor the size of the ids.
    mTriggers->OnKeyDown('R', 0);
    EXPECT_EQ(HandleChatKeys(*mTriggers, chat), 0x10000022u);
    // A new frame clears the earlier presses; otherwise R would still be down as a trigger when T
    // and Y are tried.
    mTriggers->Update();
    mTriggers->OnKeyDown('Y', 0);
    mTriggers->OnKeyDown('T', 0);
    HandleChatKeys(*mTriggers, chat);
    // Four presses over two frames give two entries: the losing Y is dropped each time and not
    // kept for the next frame.
    EXPECT_EQ(chat.mTriggers, (std::vector<uint32_t>{0x10000022, 0x10000008}));
}

} // namespace
