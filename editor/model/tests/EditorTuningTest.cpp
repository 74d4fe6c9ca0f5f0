/*
 * Checks how a cEditorTuning is filled from a property list and how readers reach the shared one.
 * ReadProperties looks up fixed ids; a field whose id is absent, or whose value has another type,
 * keeps its default. The fixture gives each test a fresh list, and its helpers store values under
 * the variant type the reader accepts.
 */
#include "editor/model/EditorTuning.h"

#include "editor/model/EditorSingletons.h"

#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

namespace {

class EditorTuningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mList = new cPropertyList;
        // The fixture's own reference, given back by Release in TearDown.
        mList->AddRef();
    }
    void TearDown() override { mList->Release(); }
    void SetFloat(uint32_t id, float value) { mList->SetProperty(id, ZoVariant(value)); }
    void SetKey(uint32_t id, uint32_t instance)
    {
        ZoVariant key;
        // The second and third parts are the same for each key, so only the instance tells keys
        // apart.
        key.SetKey(ZoVariant::Key{{instance, 0x100u, 0x200u}});
        mList->SetProperty(id, key);
    }
    void SetColor(uint32_t id, float r, float g, float b, float a)
    {
        const float rgba[4] = {r, g, b, a};
        ZoVariant color;
        color.Assign(kVariantTypeColorRGBA, 0, rgba, sizeof rgba, 1);
        mList->SetProperty(id, color);
    }
    // Compares exactly, since defaults must be untouched rather than recomputed. Colours are not
    // covered here.
    static void ExpectDefaults(const cEditorTuning& tuning)
    {
        EXPECT_EQ(tuning.mSpareScale1, 1.0f);
        EXPECT_EQ(tuning.mSpareScale2, 1.0f);
        EXPECT_EQ(tuning.mSpareFraction, 0.25f);
        EXPECT_EQ(tuning.mEndHandleDistance, 1.0f);
        EXPECT_EQ(tuning.mHighlightFadeTime, 0.2f);
        for (const Zo::ResourceKey* key : {&tuning.mEndHandleModelKey, &tuning.mHandleModelKey,
                                           &tuning.mHandleModelKeyAlt, &tuning.mHandleModelKey2,
                                           &tuning.mHandleModelKey3, &tuning.mHandleModelKey4})
            EXPECT_EQ(*key, Zo::ResourceKey{});
    }

    cPropertyList* mList = nullptr;
};

TEST_F(EditorTuningTest, AListWithNoneOfTheIdsKeepsTheDefaults)
{
    // An unrelated id makes the list non-empty, so the false result comes from the missing ids.
    SetFloat(0x12345678u, 9.0f);
    cEditorTuning tuning;
    EXPECT_FALSE(tuning.ReadProperties(mList));
    ExpectDefaults(tuning);
    EXPECT_FALSE(tuning.ReadProperties(nullptr));
    ExpectDefaults(tuning);
}

TEST_F(EditorTuningTest, EachFieldComesFromItsId)
{
    SetFloat(0x04DC44CCu, 2.0f);
    SetFloat(0x04DC44CDu, 3.0f);
    SetFloat(0x04DC44CEu, 0.5f);
    SetFloat(0x04DC44CFu, 1.75f);
    // Zero differs from the default 0.2, so a stored zero must not be taken for a missing value.
    SetFloat(0x04FE1607u, 0.0f);
    SetColor(0x04FE1603u, 0.1f, 0.2f, 0.3f, 0.4f);
    SetColor(0x04FE1606u, 0.5f, 0.6f, 0.7f, 0.8f);
    // Six different instances, so two swapped ids would fail the checks below.
    SetKey(0x050FC283u, 1);
    SetKey(0x050FC284u, 2);
    SetKey(0x050FC285u, 3);
    SetKey(0x050FC286u, 4);
    SetKey(0x050FC287u, 5);
    SetKey(0xB8E88BECu, 6);
    const float rgb[3] = {0.25f, 0.5f, 0.75f};
    ZoVariant spare;
    spare.Assign(kVariantTypeColorRGB, 0, rgb, sizeof rgb, 1);
    mList->SetProperty(0x04DC44CBu, spare);

    cEditorTuning tuning;
    EXPECT_TRUE(tuning.ReadProperties(mList));
    EXPECT_EQ(tuning.mSpareScale1, 2.0f);
    EXPECT_EQ(tuning.mSpareScale2, 3.0f);
    EXPECT_EQ(tuning.mSpareFraction, 0.5f);
    EXPECT_EQ(tuning.mEndHandleDistance, 1.75f);
    EXPECT_EQ(tuning.mHighlightFadeTime, 0.0f);
    EXPECT_EQ(tuning.mSpareColor[2], 0.75f);
    EXPECT_EQ(tuning.mHighlightColorFlagB[3], 0.4f);
    EXPECT_EQ(tuning.mHighlightColorIdle[0], 0.5f);
    EXPECT_EQ(tuning.mHighlightColorFlagA[0], 1.0f); // not in the list
    EXPECT_EQ(tuning.mEndHandleModelKey.mInstance, 1u);
    EXPECT_EQ(tuning.mHandleModelKey2.mInstance, 2u);
    EXPECT_EQ(tuning.mHandleModelKey3.mInstance, 3u);
    EXPECT_EQ(tuning.mHandleModelKey4.mInstance, 4u);
    EXPECT_EQ(tuning.mHandleModelKey.mInstance, 5u);
    // Compares the whole key, which also proves that the two parts after the instance arrive in
    // order.
    EXPECT_EQ(tuning.mHandleModelKeyAlt, (Zo::ResourceKey{6, 0x100u, 0x200u}));
}

TEST_F(EditorTuningTest, AFloatStoredAsAnIntegerIsIgnored)
{
    // Each number differs from its field's default: a converting reader would give 3 instead of 1,
    // 0 instead of 0.2 and 2 instead of 1.
    mList->SetProperty(0x04DC44CFu, ZoVariant(int32_t(3)));
    mList->SetProperty(0x04FE1607u, ZoVariant(uint32_t(0)));
    mList->SetProperty(0x04DC44CCu, ZoVariant(2.0)); // a double is no float either
    cEditorTuning tuning;
    tuning.ReadProperties(mList);
    ExpectDefaults(tuning);
}

TEST_F(EditorTuningTest, TheAnswerIsThatOfTheLastKey)
{
    // This key is present, yet the result is false: a false return does not mean that nothing was
    // read.
    SetKey(0x050FC287u, 5); // read before the last key
    cEditorTuning tuning;
    EXPECT_FALSE(tuning.ReadProperties(mList));
    SetKey(0xB8E88BECu, 6);
    EXPECT_TRUE(tuning.ReadProperties(mList));
}

TEST_F(EditorTuningTest, ReadersGetDefaultsUntilTheSlotIsFilled)
{
    // Needs an empty slot at the start, so a test that fills it has to clear it again.
    ASSERT_EQ(GetEditorTuning(), nullptr);
    ExpectDefaults(GetEditorTuningOrDefaults());
    cEditorTuning tuning;
    tuning.mEndHandleDistance = 4.0f;
    SetEditorTuning(&tuning);
    EXPECT_EQ(&GetEditorTuningOrDefaults(), &tuning);
    // The slot holds the address of a local, so it must be emptied before tuning goes out of
    // scope.
    SetEditorTuning(nullptr);
    EXPECT_EQ(GetEditorTuningOrDefaults().mEndHandleDistance, 1.0f);
}

} // namespace
