/*
 * Checks that EditorHostQuery answers only to exact names and passes its untyped arguments on to
 * the sound player or the app directories. The fixture installs a recording player through
 * SetEditorHostSounds before each test and removes it afterwards, so a test reads what was played
 * from mStarted. Most tests call the query directly. One goes through a SharedLibraryRegistry, and
 * one removes the player so that the UI sound system has to play instead.
 */
#include "ui/windows/editor/EditorHostQuery.h"

#include "Core/AxlKernel/system/SharedLibraryRegistry.h"
#include "app/kernel/AppDirectories.h"
#include "audio/game/ISoundSystem.h"
#include "ui/flash/IUISounds.h"
#include "ui/windows/behaviours/GameWindowEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace OV::Editor;

namespace {

class cRecordingSounds final : public nAudio::IUISounds
{
public:
    void StartSound(uint32_t soundId, uint32_t value) override { mStarted.emplace_back(soundId, value); }
    // No test passes 0x77 as a voice, so a recorded 0x77 shows that the query asked for the
    // current one.
    uint32_t GetCurrentValue() override { return 0x77; }
    std::vector<std::pair<uint32_t, uint32_t>> mStarted;
};

class EditorHostQueryTest : public ::testing::Test
{
protected:
    void SetUp() override { SetEditorHostSounds(&mSounds); }
    void TearDown() override
    {
        // The setter was given the address of mSounds, which is destroyed after TearDown, so the
        // pointer has to be withdrawn first.
        SetEditorHostSounds(nullptr);
        ClearAppDirectories();
    }
    cRecordingSounds mSounds;
};

} // namespace

TEST_F(EditorHostQueryTest, NamesAreExact)
{
    struct Case
    {
        const char* name;
        bool answered;
    };
    // EditorTest is answered even with both arguments null. A change of case, a trailing space, an
    // empty name and a null name are each refused.
    const Case cases[] = {{"EditorTest", true}, {"editortest", false}, {"playaudio", false},
                          {"PlayAudio ", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(EditorHostQuery(c.name, 0, nullptr, nullptr), c.answered) << (c.name ? c.name : "(null)");
    EXPECT_TRUE(mSounds.mStarted.empty());
}

TEST_F(EditorHostQueryTest, PlayAudioUsesTheGivenOrTheCurrentVoice)
{
    uint32_t sound = 0xABCD0001u;
    uint32_t voice = 5;
    EXPECT_TRUE(EditorHostQuery("PlayAudio", 0, &sound, &voice));
    // A voice of 0 and a null voice pointer both mean the current voice, hence the two 0x77
    // entries below.
    voice = 0;
    EXPECT_TRUE(EditorHostQuery("PlayAudio", 0, &sound, &voice));
    EXPECT_TRUE(EditorHostQuery("PlayAudio", 0, &sound, nullptr));
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0xABCD0001u, 5}, {0xABCD0001u, 0x77}, {0xABCD0001u, 0x77}};
    EXPECT_EQ(mSounds.mStarted, expected);
}

TEST_F(EditorHostQueryTest, GetDirectoryCopiesTheAppDirectory)
{
    // Set without a trailing slash; the query hands the path back with one.
    SetAppDirectory(kAppDirData, u"/tmp/quill/data");
    uint32_t id = kAppDirData;
    std::u16string path = u"before";
    EXPECT_TRUE(EditorHostQuery("GetDirectory", 0, &id, &path));
    EXPECT_EQ(path, u"/tmp/quill/data/");

    id = 0x12345678u; // no directory has this id
    path = u"before";
    // An unknown id still counts as answered, so only the untouched path shows that nothing was
    // found.
    EXPECT_TRUE(EditorHostQuery("GetDirectory", 0, &id, &path));
    EXPECT_EQ(path, u"before");
}

TEST_F(EditorHostQueryTest, TheRegistryReachesTheQueriesWithOneOrTwoArguments)
{
    Axl::SharedLibraryRegistry registry;
    ASSERT_TRUE(registry.AddHostCallback(EditorHostQueries()));
    uint32_t sound = 0x5100u;
    uint32_t voice = 9;
    EXPECT_TRUE(registry.CallHostQueries("PlayAudio", 0, &sound, &voice));
    // The one-argument form has no voice: the current one.
    EXPECT_TRUE(registry.CallHostCallbacks("PlayAudio", &sound));
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0x5100u, 9}, {0x5100u, 0x77}};
    EXPECT_EQ(mSounds.mStarted, expected);
    uint32_t id = kAppDirData;
    EXPECT_TRUE(registry.CallHostCallbacks("GetDirectory", &id));
    EXPECT_FALSE(registry.CallHostQueries("playaudio", 0, &sound, &voice));
    // Succeeds only if the callback is still registered, so the calls above must not have removed
    // it.
    EXPECT_TRUE(registry.RemoveHostCallback(EditorHostQueries()));
}

TEST_F(EditorHostQueryTest, WithoutASoundPlayerTheUISoundSystemPlaysOnItsDefaultVoice)
{
    class cSoundSystem final : public ISoundSystem
    {
    public:
        void SelectListener(uint32_t) override {}
        void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
        void SetListenerPosition(const float*) override {}
        uint32_t GetDefaultVoice() override { return 0x31; }
        void StartSoundOnVoice(uint32_t soundId, uint32_t voice) override { mStarted.emplace_back(soundId, voice); }
        std::vector<std::pair<uint32_t, uint32_t>> mStarted;
    } system;
    // The fixture's player would otherwise take the sound; the UI sound system is used only once
    // it is gone.
    SetEditorHostSounds(nullptr);
    OV::UI::SetUISoundSystem(&system);
    uint32_t sound = 0x5200u;
    uint32_t voice = 0;
    EXPECT_TRUE(EditorHostQuery("PlayAudio", 0, &sound, &voice));
    voice = 4;
    EXPECT_TRUE(EditorHostQuery("PlayAudio", 0, &sound, &voice));
    // The sound system is a local of this test, so the pointer to it is cleared before it goes out
    // of scope.
    OV::UI::SetUISoundSystem(nullptr);
    // Voice 0 is replaced by the default 0x31, while voice 4 is passed on as given.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0x5200u, 0x31}, {0x5200u, 4}};
    EXPECT_EQ(system.mStarted, expected);
}
