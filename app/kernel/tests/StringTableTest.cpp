#include "app/kernel/AppAlert.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/StringDetokenizer.h"
#include "app/kernel/StringTable.h"
#include "app/kernel/StringTableFactory.h"
#include "app/kernel/ValueText.h"
#include "app/resources/ResourceManager.h"

#include "FakePropertyManager.h"

#include "Core/AxlKernel/trace/AssertDialog.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<uint32_t, std::u16string>>;

cStringTable* NewTable() { return new cStringTable; } // one reference

// An id that is not in the table reads as empty text, so this cannot tell a missing id from an
// empty one; the tests check the count where that matters.
Entries Contents(const cStringTable& table, std::initializer_list<uint32_t> ids)
{
    Entries out;
    for (uint32_t id : ids)
        out.emplace_back(id, table.GetString(id));
    return out;
}

struct ParseCase
{
    const char* name;
    std::string file;
    bool ok;
    size_t count;
    // May list ids the table must not hold, with empty text as the expected answer.
    Entries expected;
};

// In the first case the id 0x10 stands alone and takes the next line, whose trailing space is
// kept; "Next" has no id and gets 0x10 + 1 = 0x11. With nine digits, eight make the id and the "9"
// left over becomes its text. The zero-byte case passes its length of 15, or the string would end
// at the zero before the parser saw what follows.
TEST(StringTable, ParsesTheTextForm)
{
    const ParseCase cases[] = {
        {"id then text on the next line, then a line without id",
         "0x00000010\r\nHello there \r\nNext\r\n", true, 2, {{0x10, u"Hello there "}, {0x11, u"Next"}}},
        {"first line without id takes 0", "zero\none\n", true, 2, {{0, u"zero"}, {1, u"one"}}},
        {"id and text on one line, upper-case X", "0X1f text\n", true, 1, {{0x1F, u"text"}}},
        {"at most eight digits are read", "0x123456789\n", true, 1, {{0x12345678, u"9"}}},
        {"comments and blank lines are skipped", "# note\r\n\r\n  0x2\r\n\t two\r\n# more\r\n", true, 1,
         {{2, u"two"}}},
        {"later text of an id wins", "0x5 a\n0x5 b\n", true, 1, {{5, u"b"}}},
        {"an id at the end of the file is dropped", "0x1 a\n0x2  \r\n", true, 1, {{1, u"a"}, {2, u""}}},
        {"byte-order mark", "\xEF\xBB\xBFx\n", true, 1, {{0, u"x"}}},
        {"only the mark", "\xEF\xBB\xBF", true, 0, {}},
        {"empty", "", true, 0, {}},
        {"a zero byte ends the file", std::string("0x1 ab\0 0x2 cd\n", 15), true, 1, {{1, u"ab"}, {2, u""}}},
        {"UTF-8 text", "0x1 gr\xC3\xBC\xC3\x9F\n", true, 1, {{1, u"gr\u00FC\u00DF"}}},
        {"backslash n stays as two characters", "0x1 a\\nb\n", true, 1, {{1, u"a\\nb"}}},
        {"0 without x fails the whole file", "0x1 fine\n0 apples\n", false, 0, {{1, u""}}},
        {"0 at the end fails", "0x1 fine\n0", false, 0, {{1, u""}}},
        {"bad byte-order mark", "\xEF\xBB\x00x\n", false, 0, {}},
        {"short byte-order mark", "\xEF", false, 0, {}},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        cStringTable* table = NewTable();
        // An entry from before the parse. It must be gone even when parsing fails, since a failure
        // leaves the table empty and also drops the lines read before the bad one.
        table->SetString(99, u"old");
        EXPECT_EQ(table->Parse(c.file.data(), c.file.size()), c.ok);
        EXPECT_EQ(table->GetCount(), c.count);
        for (const auto& [id, text] : c.expected)
            EXPECT_EQ(std::u16string(table->GetString(id)), text) << id;
        EXPECT_EQ(std::u16string(table->GetString(99)), u""); // replaced, never merged
        table->Release();
    }
}

TEST(StringTable, WritesIdsInOrderWithCrLfAndEscapedLineFeeds)
{
    cStringTable* table = NewTable();
    // Set in the order 0xAB, 1, 2 to show that writing sorts by id.
    table->SetString(0xAB, u"two\nlines");
    table->SetString(1, u"\u00E9t\u00E9 ");
    table->SetString(2, u""); // would swallow the next id line
    const std::string expected = "\xEF\xBB\xBF"
                                 "0x00000001\r\n\xC3\xA9t\xC3\xA9 \r\n"
                                 "0x000000AB\r\ntwo\\nlines\r\n";
    EXPECT_EQ(table->Write(), expected);

    cStringTable* back = NewTable();
    ASSERT_TRUE(back->Parse(expected.data(), expected.size()));
    // The escape works one way: the line feed was written as a backslash and an "n", and parsing
    // keeps those two characters.
    EXPECT_EQ(Contents(*back, {1, 0xAB}), (Entries{{1, u"\u00E9t\u00E9 "}, {0xAB, u"two\\nlines"}}));
    back->Release();
    table->Release();
}

TEST(StringTable, FindsIdsByTextAndAnswersItsInterfaces)
{
    cStringTable* table = NewTable();
    table->SetString(9, u"same");
    table->SetString(3, u"same");
    table->SetString(4, u"other");
    // Two ids have this text, and 3 is the answer although 9 was set first.
    EXPECT_EQ(table->FindIdByText(u"same"), 3u);
    // The whole text has to match; the beginning of one is not enough.
    EXPECT_EQ(table->FindIdByText(u"sam"), cStringTable::kNotFound);
    EXPECT_EQ(table->FindIdByText(nullptr), cStringTable::kNotFound);
    for (uint32_t id : {0x02269ED1u, 0x030410FCu, 0x0355D6F5u, 0xEE3F516Eu})
        EXPECT_EQ(table->QueryInterface(id), table);
    EXPECT_EQ(table->QueryInterface(0x12345678u), nullptr);
    table->Release();
}

TEST(StringTableFactory, RefusesOtherTypes)
{
    cStringTableFactory factory;
    uint32_t types[2] = {0, 0};
    EXPECT_EQ(factory.GetTypeIds(types, 2), 1u);
    EXPECT_EQ(types[0], 0x02FAC0B6u);
    IResourceObject* object = nullptr;
    EXPECT_FALSE(factory.CreateResource(nullptr, &object, nullptr, 0x1234u));
    cStringTable* table = NewTable();
    // The type is the accepted one here, so it is the null arguments that make the read fail.
    EXPECT_FALSE(factory.ReadResource(nullptr, table, nullptr, 0x02FAC0B6u));
    EXPECT_FALSE(factory.WriteResource(table, nullptr, nullptr, 0x1234u));
    table->Release();
}

// Serves string tables by instance id and counts the loads.
class TableManager : public ResourceManager
{
public:
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        // Counted before the search, so failed loads count too.
        ++mLoads;
        mLastKey = key;
        // Matches by instance alone. Type and group are not compared, but stay in mLastKey for a
        // test to check.
        for (cStringTable* table : mTables)
            if (table->GetResourceKey().mInstance == key.mInstance)
            {
                // The caller gets a reference of its own; the one in mTables stays until the
                // manager is destroyed.
                table->AddRef();
                *object = table;
                return true;
            }
        return false;
    }
    void Add(uint32_t instance, const char* file)
    {
        cStringTable* table = NewTable();
        table->Parse(file, std::string(file).size());
        table->SetResourceKey({instance, cStringTable::kTypeId, cStringTable::kGroupId});
        mTables.push_back(table);
    }
    ~TableManager() override
    {
        for (cStringTable* table : mTables)
            table->Release();
    }
    std::vector<cStringTable*> mTables;
    int mLoads = 0;
    Zo::ResourceKey mLastKey;
};

class LocalizedString : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.Add(7, "0x1 Hello\n0x2 Dear ~generic0~\n0x3 ~br~\n");
        SetResourceManager(&mManager);
    }
    void TearDown() override
    {
        // mManager is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture goes.
        SetResourceManager(nullptr);
        cLocalizedAssetString::SetDetokenizer(nullptr);
        cLocalizedAssetString::SetLocalizedTextColorize(false);
    }
    TableManager mManager;
};

TEST_F(LocalizedString, ShowsTableTextsOrThePlaceholder)
{
    cLocalizedAssetString text;
    EXPECT_EQ(std::u16string(text.GetText()), u"***");
    EXPECT_TRUE(text.Set(7, 1));
    EXPECT_EQ(std::u16string(text.GetText()), u"Hello");
    EXPECT_EQ(mManager.mLastKey, (Zo::ResourceKey{7, 0x02FAC0B6u, 0x02FABF01u}));
    // The return value says whether the text was found; on false the string shows the placeholder
    // and not the text it had before.
    EXPECT_FALSE(text.Set(7, 99)); // missing id
    EXPECT_EQ(std::u16string(text.GetText()), u"***");
    EXPECT_EQ(mManager.mLoads, 1); // the table held is not loaded again
    // Asking for another table lets go of table 7 even though the new one can't be loaded.
    EXPECT_FALSE(text.Set(8, 1)); // no such table
    EXPECT_EQ(std::u16string(text.GetText()), u"***");
    EXPECT_EQ(text.GetTable(), nullptr);

    const int loads = mManager.mLoads;
    cLocalizedAssetString empty;
    // This id stands for text that is meant to be empty: it succeeds, shows nothing instead of
    // "***", and loads no table.
    EXPECT_TRUE(empty.Set(7, cLocalizedAssetString::kEmptyTextId));
    EXPECT_EQ(std::u16string(empty.GetText()), u"");
    EXPECT_EQ(mManager.mLoads, loads);
}

// The front end's texts read the same tables: a missing id or table is a missing text, which
// the texts made for showing show as the tables' placeholder.
TEST_F(LocalizedString, FrontEndTextsOfMissingIdsAndTablesAreMissing)
{
    std::u16string text;
    EXPECT_TRUE(LoadFrontEndText(7, 1, text));
    EXPECT_EQ(text, u"Hello");
    EXPECT_EQ(FrontEndText(7, 1), u"Hello");
    const struct
    {
        uint32_t mTable;
        uint32_t mId;
    } kMissing[] = {{7, 99}, {8, 1}};
    for (const auto& missing : kMissing)
    {
        // A failed load must leave the caller's string alone, so it starts with text that can be
        // recognised.
        text = u"kept";
        EXPECT_FALSE(LoadFrontEndText(missing.mTable, missing.mId, text)) << missing.mTable << " " << missing.mId;
        EXPECT_EQ(text, u"kept");
        EXPECT_EQ(FrontEndText(missing.mTable, missing.mId), u"***");
        EXPECT_EQ(FrontEndTextWithTokens(missing.mTable, missing.mId, {{"playerName", u"Ann"}}), u"***");
    }
}

TEST_F(LocalizedString, PooledTextsAreCopiedPerString)
{
    cLocalizedAssetString a;
    {
        std::u16string literal = u"literal";
        a.SetText(literal.c_str(), true);
        literal = u"changed";
    }
    EXPECT_NE(a.GetPoolId(), 0u);
    cLocalizedAssetString b(a);
    // The copy has its own pool entry; with a shared one, the change to the first string below
    // would show in the second.
    EXPECT_NE(b.GetPoolId(), a.GetPoolId());
    a.SetText(u"other", true);
    EXPECT_EQ(std::u16string(b.GetText()), u"literal");
    EXPECT_EQ(std::u16string(a.GetText()), u"other");
}

TEST_F(LocalizedString, SetByTextAnswersTheId)
{
    cLocalizedAssetString text;
    EXPECT_EQ(text.SetByText(7, u"Hello"), 1u);
    EXPECT_EQ(std::u16string(text.GetText()), u"Hello");
    // 0xFFFFFFFF answers both for a text the table lacks and for a table that can't be loaded.
    EXPECT_EQ(text.SetByText(7, u"nope"), 0xFFFFFFFFu);
    EXPECT_EQ(text.SetByText(8, u"Hello"), 0xFFFFFFFFu);
}

TEST_F(LocalizedString, DetokenizesAndColorizes)
{
    cStringDetokenizer detokenizer;
    detokenizer.SetParameter(u"Ann", 0);
    // Set for all localized strings at once, not for one object.
    cLocalizedAssetString::SetDetokenizer(&detokenizer);
    cLocalizedAssetString text(7, 2);
    EXPECT_TRUE(text.HasTokens());
    EXPECT_EQ(std::u16string(text.GetText()), u"Dear Ann");

    cLocalizedAssetString::SetLocalizedTextColorize(true);
    // The mark U+FFFF goes in front of table texts, also for a string that was already shown
    // without it. The placeholder and pooled texts below stay unmarked.
    EXPECT_EQ(std::u16string(text.GetText()), u"\uFFFFDear Ann");
    cLocalizedAssetString missing(7, 99);
    EXPECT_EQ(std::u16string(missing.GetText()), u"***");
    cLocalizedAssetString pooled;
    pooled.SetText(u"mine", true);
    EXPECT_EQ(std::u16string(pooled.GetText()), u"mine");

    // The write-back makes the owned text final: later shows neither recompute nor colourise.
    const cStringDetokenizer::Override overrides[] = {{0x52194810u, u"Bob"}};
    // The id is that of "generic0", so the override wins over parameter 0 and "Bob" replaces
    // "Ann".
    EXPECT_TRUE(detokenizer.DetokenizeInto(&text, overrides, 1));
    EXPECT_EQ(std::u16string(text.GetText()), u"Dear Bob");
}

TEST_F(LocalizedString, PropertyTextValueFillsTheString)
{
    KernelTest::Held<cPropertyList> list;
    ZoVariant value;
    // The value names table 7 and id 1, and its text is looked up through the fixture's manager.
    SetTextValue(value, 7, 1);
    std::string shown;
    ValueToText(value, shown);
    EXPECT_EQ(shown, "Hello");
    list->SetProperty(5, value);
    list->SetProperty(6, ZoVariant(int32_t(1)));

    cLocalizedAssetString text;
    EXPECT_TRUE(cPropertyList::GetText(list.get(), 5, text));
    EXPECT_EQ(std::u16string(text.GetText()), u"Hello");
    // Property 6 holds a number, not a text. This failure and the null list below leave the string
    // as it was.
    EXPECT_FALSE(cPropertyList::GetText(list.get(), 6, text));
    EXPECT_FALSE(cPropertyList::GetText(nullptr, 5, text));
    EXPECT_EQ(std::u16string(text.GetText()), u"Hello");
}

Zo::Trace::AlertAnswer RecordAlert(const char* caption, const char* text, void* context)
{
    *static_cast<std::string*>(context) = std::string(caption) + "|" + text;
    return Zo::Trace::AlertAnswer::kRetry;
}

TEST_F(LocalizedString, AlertsTakeTheirTextsFromTheAlertTable)
{
    // 0x3EC is 1004; 0x2B059A81 is the FNV-1 id of "alert".
    mManager.Add(0xFB5E0D8Cu, "0x000003EC No data folder was found\n0x2B059A81 Quillmoor\n");
    std::string shown;
    Zo::Trace::SetAlertHandler(&RecordAlert, &shown);
    ShowAlert("missing data", 1004, kAlertError);
    // The caption comes from the entry with the id of "alert" and the text from entry 1004, with
    // the number added in brackets.
    EXPECT_EQ(shown, "Quillmoor|No data folder was found [1004]");
    ShowAlert("missing data", 1005, kAlertError); // not in the table: the message
    EXPECT_EQ(shown, "Quillmoor|missing data [1005]");
    // The handler holds the address of a local string, so it must be removed before the test
    // returns.
    Zo::Trace::SetAlertHandler(nullptr, nullptr);
}

} // namespace
