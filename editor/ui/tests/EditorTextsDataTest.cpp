// The texts the editor shows from the default data, resolved as the program resolves them: the
// property lists of the built AppProperties.package (the editor screen's message boxes and the
// hints) and the string tables of the built Locale/en-us/Text.package. Every text the editor asks
// for is found, so none shows the placeholder. The expected texts are those of the data sources
// (data/default/Properties and data/default/Locale/en-us), copied here by hand.

#include "app/resources/tests/DefaultPropertyLists.h"
#include "app/resources/tests/DefaultStringTables.h"

#include "editor/parts/ModelValidation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

constexpr uint32_t kBoxGroup = 0x490F6945u;
constexpr uint32_t kHintGroup = 0x0522DE06u;
constexpr uint32_t kBoxTitle = 0x6B8241C9u;
constexpr uint32_t kBoxBody = 0x4629EDB4u;
constexpr uint32_t kFirstButton = 0x05107B17u;
constexpr uint32_t kEnterButton = 0x055A7C85u;
constexpr uint32_t kEscapeButton = 0x055A7C84u;
constexpr uint32_t kBoxLayout = 0x061594ABu;
constexpr uint32_t kHintText = 0x0522DE0Eu;
constexpr uint32_t kEditorTexts = 0x496BFB26u;

class EditorTextsData : public ::testing::Test
{
protected:
    void SetUp() override { LoadDefaultPropertyLists(mProperties, {kBoxGroup, kHintGroup}); }

    // The text of property id of the list (instance, group); "(no list)" or "(no text)" when
    // either is missing.
    std::u16string ListText(uint32_t instance, uint32_t group, uint32_t id)
    {
        cPropertyList* list = nullptr;
        if (!mProperties.GetPropertyList(instance, group, list) || !list)
            return u"(no list)";
        cLocalizedAssetString text;
        const bool found = cPropertyList::GetText(list, id, text);
        list->Release();
        if (!found)
            return u"(no text)";
        const char16_t* shown = text.GetText();
        return shown ? shown : u"";
    }

    KernelTest::FakePropertyManager mProperties;
    cDefaultStringTables mTables;
};

// The ten boxes the editor screen opens besides its save question and its saved box: title,
// text and the captions of the four buttons (null: the button is not shown), and the buttons
// Enter and Escape press (0 to 3).
TEST_F(EditorTextsData, TheEditorScreensBoxesHaveTheirTextsAndButtons)
{
    struct Box
    {
        uint32_t mId;
        const char16_t* mTitle;
        const char16_t* mBody;
        const char16_t* mButtons[4];
        int32_t mEnter;
        int32_t mEscape;
    };
    const Box kBoxes[] = {
        {0xD3FB10B5u, u"Reload the creature?",
         u"The creature is loaded again as it was shared; changes made since then are lost.",
         {u"Cancel", nullptr, nullptr, u"Reload"}, 3, 0},
        {0xC6BDFCCCu, u"Leave the editor?", u"What was not saved of the creation is lost.",
         {u"Stay", nullptr, nullptr, u"Leave"}, 3, 0},
        {0x8BF4D3F2u, u"Save before leaving?", u"The creation has changes that are not saved.",
         {u"Don't save", u"Stay", nullptr, u"Save"}, 3, 1},
        {0xB016B570u, u"Load this creation?", u"The creation you dropped takes the place of the one in the editor.",
         {u"Load", u"Cancel", nullptr, nullptr}, 0, 1},
        {0x48EE60F0u, u"Back to building?", u"The editor goes back to its build mode.",
         {u"Go back", u"Cancel", nullptr, nullptr}, 0, 1},
        {0x7C1EA6A4u, u"Go on?", u"The editor does what you asked for.", {u"Go on", u"Cancel", nullptr, nullptr}, 0, 1},
        {0xC2B30789u, u"Load this creation?", u"The creation in the editor has changes that are not saved.",
         {u"Load", u"Cancel", nullptr, u"Save first"}, 3, 1},
        {0xEB3BC709u, u"Back to building?", u"The creation has changes that are not saved.",
         {u"Go back", u"Cancel", nullptr, u"Save first"}, 3, 1},
        {0xEBDC80D5u, u"Go on?", u"The creation has changes that are not saved.",
         {u"Go on", u"Cancel", nullptr, u"Save first"}, 3, 1},
        {0x4EE2DEE1u, u"Over budget", u"This creature is over its budget and cannot be saved. Leave it unsaved?",
         {nullptr, nullptr, u"Keep editing", u"Leave unsaved"}, 3, 2},
    };
    for (const Box& box : kBoxes)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << box.mId);
        EXPECT_EQ(ListText(box.mId, kBoxGroup, kBoxTitle), box.mTitle);
        EXPECT_EQ(ListText(box.mId, kBoxGroup, kBoxBody), box.mBody);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(ListText(box.mId, kBoxGroup, kFirstButton + i), box.mButtons[i] ? box.mButtons[i] : u"(no text)")
                << "button " << i;
        cPropertyList* list = nullptr;
        ASSERT_TRUE(mProperties.GetPropertyList(box.mId, kBoxGroup, list));
        int32_t enter = -1;
        int32_t escape = -1;
        EXPECT_TRUE(cPropertyList::GetInt32(list, kEnterButton, enter));
        EXPECT_TRUE(cPropertyList::GetInt32(list, kEscapeButton, escape));
        EXPECT_EQ(enter, box.mEnter);
        EXPECT_EQ(escape, box.mEscape);
        // Both keys press a button the box shows.
        ASSERT_TRUE(enter >= 0 && enter < 4 && escape >= 0 && escape < 4);
        EXPECT_NE(box.mButtons[enter], nullptr);
        EXPECT_NE(box.mButtons[escape], nullptr);
        // The editor's own message box layout.
        Zo::ResourceKey layout{};
        EXPECT_TRUE(cPropertyList::GetKey(list, kBoxLayout, layout));
        EXPECT_EQ(layout.mInstance, 0xE83458B2u);
        EXPECT_EQ(layout.mGroup, 0x40464100u);
        list->Release();
    }
}

// The hints of the data and those the editor activates by id show their texts.
TEST_F(EditorTextsData, TheHintsShowTheirTexts)
{
    struct Hint
    {
        uint32_t mId;
        const char16_t* mText;
    };
    const Hint kHints[] = {
        {0xB4300B0Fu, u"Drop the part on the body to attach it."},
        {0xAF9F69ABu, u"Pick a colour, then click a part to paint it."},
        {0xA8CBA50Cu, u"Click the <hinticon> tab to see more parts."},
        {0xFFC453C6u, u"This editor cannot load that creation."},
        {0x0F49E842u, u"Hands and feet go on the ends of limbs: add a limb first."},
        {0x7918A61Cu, u"Drop the hand on the end of the limb to attach it."},
        {0x25180EF4u, u"Drop the foot on the end of the limb to attach it."},
        {0x44F89E14u, u"This part is turned; its rotation ring turns it back."},
    };
    for (const Hint& hint : kHints)
        EXPECT_EQ(ListText(hint.mId, kHintGroup, kHintText), hint.mText) << std::hex << hint.mId;
}

// Each validation reason has a hint under its text id, whose text is the reason's text of the
// editor texts' table (as its source file gives it).
TEST_F(EditorTextsData, EveryValidationReasonHasAHintWithTheReasonsText)
{
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Locale/en-us/0x496BFB26.txt");
    ASSERT_TRUE(file);
    std::map<uint32_t, std::string> texts;
    for (std::string line; std::getline(file, line);)
        if (line.rfind("0x", 0) == 0)
            texts[uint32_t(std::stoul(line.substr(0, 10), nullptr, 16))] = line.substr(11);
    for (uint32_t bit = 0; bit < kValidationReasonCount; ++bit)
    {
        const uint32_t id = kValidationReasons[bit].mTextId;
        const auto found = texts.find(id);
        ASSERT_NE(found, texts.end()) << bit;
        EXPECT_EQ(ListText(id, kHintGroup, kHintText), ConvertToString16FromString8(found->second)) << bit;
    }
}

// The rollovers' and tooltips' texts of the editor screen: the budget meter's rollover, the
// sharing button's two tooltips and the reasons a palette item's rollover gives for a refusal.
TEST_F(EditorTextsData, TheRolloverAndTooltipTextsAreInTheirTables)
{
    struct Text
    {
        uint32_t mTable;
        uint32_t mString;
        const char16_t* mText;
    };
    const Text kTexts[] = {
        {0x7153BBB1u, 0x05F110B3u, u"Budget"},
        {0x7153BBB1u, 0x05F110B4u, u"The meter fills as the creation's parts spend its budget."},
        {0xC0152A6Du, 0x0612F6B6u, u"Show what is shared of this creation."},
        {0xC0152A6Du, 0x0615DD1Cu, u"Only a shared creation has this to show."},
        {kEditorTexts, 257, u"Over budget"},
        {kEditorTexts, 513, u"This part would take the creation over its budget."},
        {kEditorTexts, 259, u"None of these parts are left."},
        {kEditorTexts, 261, u"No more offense parts fit this creature."},
        {kEditorTexts, 262, u"No more defense parts fit this creature."},
        {kEditorTexts, 263, u"No more utility parts fit this creature."},
        {kEditorTexts, 264, u"No more flair fits this creature."},
        {kEditorTexts, 0x0B319CD7u, u"This part is kept out of the editor."},
    };
    for (const Text& text : kTexts)
        EXPECT_EQ(cDefaultStringTables::Text(text.mTable, text.mString), text.mText)
            << std::hex << text.mTable << "!" << text.mString;
    // A string the table lacks still shows the placeholder.
    EXPECT_EQ(cDefaultStringTables::Text(0x7153BBB1u, 0x05F110B5u), cLocalizedAssetString::kPlaceholder);
}

} // namespace
