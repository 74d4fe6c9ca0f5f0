// The default data's credits list, option-change confirmation and audio defaults, read from the
// package as the program reads them, and the settings pages' texts in the settings string table.

#include "ui/windows/settings/ControlsHelpPanel.h"
#include "ui/windows/settings/CreditsPanel.h"
#include "ui/windows/settings/GameSettingsUI.h"
#include "ui/windows/settings/GeneralSettingsPanel.h"

#include "app/kernel/PropertyList.h"
#include "app/resources/tests/DefaultStringTables.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace OV::UI;

constexpr uint32_t kPropertyListType = 0x00B1B104;

cPropertyList* ReadList(uint32_t instance, uint32_t group)
{
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AppProperties.package";
    package->SetPath(ConvertToString16FromString8(path).c_str());
    cPropertyList* list = nullptr;
    IDatabaseRecord* record = nullptr;
    if (package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false) &&
        package->OpenRecord({instance, kPropertyListType, group}, &record, Zo::IO::kAccessFlagRead,
                            Zo::IO::kDispositionDefault, true, nullptr)) {
        list = new cPropertyList;
        list->AddRef();
        if (!list->Read(record->GetStream())) {
            list->Release();
            list = nullptr;
        }
        record->Close();
        record->Release();
        package->Close();
    }
    package->Release();
    return list;
}

TEST(SettingsSampleData, TheCreditsListHoldsWholeRows)
{
    cPropertyList* list = ReadList(cCreditsList::kInstance, cCreditsList::kGroup);
    ASSERT_NE(list, nullptr);
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayKey(list, cCreditsList::kEntries, count, keys));
    ASSERT_EQ(count, 10u);
    const uint32_t credits = Zo::StdC::FNV1HashString8NoCase("credits");
    // The title row spans the width (table 1 on the right), then two two-column rows.
    EXPECT_EQ(keys[0].mGroup, credits);
    EXPECT_EQ(keys[0].mInstance, 1u);
    EXPECT_EQ(keys[1].mGroup, 1u);
    EXPECT_EQ(keys[2].mGroup, credits);
    EXPECT_EQ(keys[5].mInstance, 5u);
    EXPECT_EQ(keys[6].mGroup, 0u);
    list->Release();
}

// What the Flash settings screen applies for "defaults" on its audio page.
TEST(SettingsSampleData, TheAudioDefaultsHoldTheSpeakerModeAndTheFiveVolumes)
{
    cPropertyList* list = ReadList(0x4483E856, 0);
    ASSERT_NE(list, nullptr);
    uint32_t speakerMode = 99;
    EXPECT_TRUE(cPropertyList::GetUInt32(list, 0x49D4C74D, speakerMode));
    EXPECT_EQ(speakerMode, 0u);
    // master, sfx, music, ambience, voice
    const uint32_t ids[5] = {0xADED51D5, 0x3AF239C4, 0x8BDD39EC, 0x47CAE967, 0x09A0474A};
    const float expected[5] = {0.8f, 0.8f, 0.6f, 0.7f, 0.9f};
    for (int i = 0; i < 5; ++i) {
        float volume = -1.0f;
        EXPECT_TRUE(cPropertyList::GetFloat(list, ids[i], volume)) << i;
        EXPECT_EQ(volume, expected[i]) << i;
    }
    list->Release();
}

TEST(SettingsSampleData, TheConfirmationOffersApplyAndKeep)
{
    cPropertyList* list = ReadList(cGameSettingsUI::kConfirmInstance, cGameSettingsUI::kConfirmGroup);
    ASSERT_NE(list, nullptr);
    for (uint32_t id : {0x6B8241C9u, 0x4629EDB4u, 0x05107B17u, uint32_t(cGameSettingsUI::kAnswerRefuse)})
        EXPECT_TRUE(list->HasProperty(id)) << std::hex << id;
    list->Release();
}

// The interface page's movie folder lines and the controls-help page's area descriptions, as a
// cLocalizedAssetString finds them in the built string tables; the expected texts are those of
// the table's source (data/default/Locale/en-us/0xAD7B2086.txt). The folder line keeps the token
// the page's folder goes into.
TEST(SettingsSampleData, TheSettingsPagesTextsAreInTheSettingsTable)
{
    static_assert(cInterfaceSettingsPanel::kStringTable == 0xAD7B2086u);
    static_assert(cControlsHelpPanel::kStringTable == 0xAD7B2086u);
    static_assert(cInterfaceSettingsPanel::kFolderString == 0x0631825Fu);
    static_assert(cInterfaceSettingsPanel::kFolderStringAlternate == 0x06318D68u);
    const cDefaultStringTables tables;
    const std::pair<uint32_t, const char16_t*> kTexts[] = {
        {0x0631825Fu, u"Captured movies are saved in ~generic0~"},
        {0x06318D68u, u"Captured movies are kept with your other videos."},
        {0x090A50A1u, u"With the option on, the left mouse button both moves and selects."},
        {0x090A50A2u, u"W or the up arrow: move forward."},
        {0x090A50A3u, u"Move the mouse to look around."},
        {0x090A50A4u, u"Space: jump."},
        {0x090A50A5u, u"With the option on, the same key moves and jumps."},
        {0x090A50A6u, u"Right mouse button: turn the camera."},
        {0x090A50A7u, u"Ctrl+F1: show or hide the help."},
        {0x090A50A8u, u"Left mouse button: select what is under the pointer."},
        {0x090A50AAu, u"Left mouse button: move to the place you click."},
        {0x090A50ABu, u"Show or hide the help with the help key."},
        {0x090A50ACu, u"Escape: open the game menu."},
    };
    for (const auto& [id, text] : kTexts)
        EXPECT_EQ(cDefaultStringTables::Text(0xAD7B2086u, id), text) << std::hex << id;
    // The description no area names is not in the table.
    EXPECT_EQ(cDefaultStringTables::Text(0xAD7B2086u, 0x090A50A9u), cLocalizedAssetString::kPlaceholder);
}

} // namespace
