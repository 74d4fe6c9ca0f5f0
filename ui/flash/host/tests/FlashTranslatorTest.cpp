#include "ui/flash/host/FlashTranslator.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/StringTable.h"
#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// FNV-1 of the lower-cased "hudtext", worked out by a script. Numbers in keys have eight
// hexadecimal digits.
constexpr uint32_t kHudText = 0x3F850929u;

// Serves the string tables by instance id.
class cTableManager : public ResourceManager
{
public:
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        for (cStringTable* table : mTables)
            if (table->GetResourceKey().mInstance == key.mInstance && key.mType == cStringTable::kTypeId)
            {
                table->AddRef();
                *object = table;
                return true;
            }
        return false;
    }
    void Add(uint32_t instance, const std::string& file)
    {
        auto* table = new cStringTable;
        table->Parse(file.c_str(), file.size());
        table->SetResourceKey({instance, cStringTable::kTypeId, cStringTable::kGroupId});
        mTables.push_back(table);
    }
    ~cTableManager() override
    {
        for (cStringTable* table : mTables)
            table->Release();
    }
    std::vector<cStringTable*> mTables;
};

class FlashTranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.Add(0x42, "0x1a Quit the game?\n");
        mManager.Add(kHudText, "0x2 Health\n");
        SetResourceManager(&mManager);
    }
    void TearDown() override { SetResourceManager(nullptr); }

    cTableManager mManager;
    cFlashTranslator mTranslator;
};

TEST_F(FlashTranslatorTest, CaretKeysBecomeTheirLocalizedStrings)
{
    const std::pair<const char16_t*, const char16_t*> kTranslated[] = {
        {u"^0x00000042!0x0000001a", u"Quit the game?"},
        {u"^HudText!0x00000002", u"Health"},
    };
    for (const auto& [text, expected] : kTranslated)
    {
        std::u16string result = u"unchanged";
        EXPECT_TRUE(mTranslator.Translate(text, result));
        EXPECT_EQ(result, expected);
    }
}

TEST_F(FlashTranslatorTest, OtherTextsStayAsTheyAre)
{
    const char16_t* kKept[] = {u"Quit",          u"0x00000042!0x0000001a", u" ^0x00000042!0x0000001a", u"^",
                               u"^0x00000042!0x00000099", u"^0x00000043!0x0000001a", u""};
    for (const char16_t* text : kKept)
    {
        std::u16string result = u"unchanged";
        EXPECT_FALSE(mTranslator.Translate(text, result));
        EXPECT_EQ(result, u"unchanged");
    }
    std::u16string result;
    EXPECT_FALSE(mTranslator.Translate(nullptr, result));
}

} // namespace
