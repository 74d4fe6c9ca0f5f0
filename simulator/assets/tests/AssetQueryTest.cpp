// Query texts over the catalog: terms, fields, match modes and the entries they list.

#include "simulator/assets/AssetQuery.h"

#include "data/descriptors/AssetRef.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetDataFile.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/assets/tests/TestFields.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV {
namespace {

using testing::Id;

// Checks asset queries in two stages: single tokens are parsed into terms, then whole query texts
// are run against a small catalog. The fixture registers three types, starts the catalog on a
// scratch folder and adds five entries. List turns each result into a string of short names, so
// that one comparison covers both the selection and its order. The last two tests look at the data
// file grouping and at the folder scan behind a query.
TEST(AssetQueryTermTest, Parsing)
{
    // Codes by column: op is 0 without a sign, 1 for +, 2 for -, and -1 for a token with no
    // pattern left; field is 0 for the name, 1 after a dot, 2 after #; match is 0 for exact, 1 for
    // contains, 2 for starts with, 3 for ends with. Only the first sign counts, so "++a" looks for
    // "+a".
    struct Case
    {
        const char* token;
        int32_t op;
        uint32_t field;
        uint32_t match;
        const char* pattern;
    } cases[] = {
        {"abc", 0, 0, 1, "abc"},           {"+abc", 1, 0, 1, "abc"},         {"-abc", 2, 0, 1, "abc"},
        {".Loot", 0, 1, 1, "Loot"},        {"#rare", 0, 2, 1, "rare"},       {"+.'Loot'", 1, 1, 0, "Loot"},
        {"'abc", 0, 0, 2, "abc"},          {"abc'", 0, 0, 3, "abc"},         {"-#'x", 2, 2, 2, "x"},
        {"+", -1, 0, 0, ""},               {"-", -1, 0, 0, ""},              {".", -1, 1, 1, ""},
        {"#", -1, 2, 1, ""},               {"''", -1, 0, 0, ""},             {"'", -1, 0, 2, ""},
        {"++a", 1, 0, 1, "+a"},
    };
    for (const Case& c : cases)
    {
        AssetQueryTerm term;
        term.Parse(c.token, std::strlen(c.token));
        EXPECT_EQ(term.mOperator, c.op) << c.token;
        if (c.op == -1)
            continue;
        EXPECT_EQ(term.mField, c.field) << c.token;
        EXPECT_EQ(term.mMatch, c.match) << c.token;
        EXPECT_STREQ(term.mPattern.c_str(), c.pattern) << c.token;
    }
    std::vector<AssetQueryTerm> terms;
    // The terms come back ordered by operator, not by position: -x, +y, z is returned as z, +y,
    // -x. The lone + at the end has no pattern and is dropped, which leaves three.
    AssetQuery::Parse(" \t-x +y  z\r\n+ ", terms);
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[0].mOperator, 0);
    EXPECT_EQ(terms[1].mOperator, 1);
    EXPECT_EQ(terms[2].mOperator, 2);
}

class AssetQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            mTypes.Register(mType[i], kTypeNames[i], Id(kTypeNames[i]), nullptr, 0, 4, &kSharedTypeHooks);
        mTypes.Init();
        TakePendingAssetRefs();
        AssetCatalog::Options options;
        options.mTypes = &mTypes;
        options.mRoot = mRoot.Wide();
        AssetCatalog::Init(options);
        struct Entry
        {
            const char* name;
            const char* file;
            std::vector<const char*> tags;
        } entries[] = {
            {"Gleaming.LootPrefix", "Affixes", {"rare"}},
            {"Shiny.lootprefix", "Affixes", {"Rare", "unique"}},
            {"Big.LootPrefixSet", "Sets", {}},
            {"Plain.Noun", "Plain.Noun", {"common"}},
            {"NoFile.LootPrefix", nullptr, {"rare"}},
        };
        for (const Entry& e : entries)
        {
            cAsset* asset = AssetCatalog::FindOrCreateAsset(e.name, kAssetCreatorFolderScan, 4, 1);
            ASSERT_NE(asset, nullptr) << e.name;
            for (const char* tag : e.tags)
                asset->mTags.emplace_back(tag);
            // The entry with a null file gets no data file, and no query below lists it, not even
            // the empty one.
            if (e.file)
                AddAssetToDataFile(GetAssetDataFile(e.file), asset);
        }
    }
    // The catalog was given a pointer to mTypes, so it is shut down before the fixture's members
    // are destroyed.
    void TearDown() override { AssetCatalog::Shutdown(); }

    // Joins the results with blanks, each name cut at its first dot: "Gleaming.LootPrefix" becomes
    // "Gleaming".
    std::string List(const char* query)
    {
        std::vector<AssetCatalog::AssetQueryResult> out;
        const uint32_t count = AssetCatalog::ListAssetsOfType(query, out);
        EXPECT_EQ(count, out.size());
        std::string names;
        for (const auto& r : out)
        {
            const std::string name = r.mAsset->mName.c_str();
            names += (names.empty() ? "" : " ") + name.substr(0, name.find('.'));
        }
        return names;
    }

    static constexpr const char* kTypeNames[3] = {"LootPrefix", "LootPrefixSet", "Noun"};
    testing::ScratchRoot mRoot;
    cTypeRegistry mTypes;
    TypeDescriptor mType[3];
};

TEST_F(AssetQueryTest, QueriesListMatchingEntriesWithSourceFilesInCatalogOrder)
{
    // Unsigned terms are alternatives, + terms must all match and - terms exclude, all without
    // regard to case. "+g +i" drops Shiny, which has no g, and Plain, which has none either. With
    // only - terms, or with no usable term at all, the selection starts from every entry that has
    // a source file.
    struct Case
    {
        const char* query;
        const char* names;
    } cases[] = {
        {".LootPrefix", "Gleaming Shiny Big"},
        {".'lootprefix'", "Gleaming Shiny"},
        {"+#rare -#unique", "Gleaming"},
        {"shi big", "Shiny Big"},
        {"+shi +big", ""},
        {"+g +i", "Gleaming Big"},
        {"", "Gleaming Shiny Big Plain"},
        {" \t\r\n", "Gleaming Shiny Big Plain"},
        {"+ - . # ''", "Gleaming Shiny Big Plain"},
        {"'gl", "Gleaming"},
        {"ING'", "Gleaming"},
        {"'shiny'", "Shiny"},
        {"'shin'", ""},
        {"-.Noun", "Gleaming Shiny Big"},
        {"#'rare'", "Gleaming Shiny"},
        {"#are'", "Gleaming Shiny"},
        {"Plain -#common", ""},
        {"'LootPrefixSetX'", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List(c.query), c.names) << "query \"" << c.query << "\"";
}

TEST_F(AssetQueryTest, EachResultNamesTheFirstEntryOfItsFileWhenThatIsAnother)
{
    std::vector<AssetCatalog::AssetQueryResult> out;
    ASSERT_EQ(AssetCatalog::ListAssetsOfType(".'LootPrefix'", out), 2u);
    // Gleaming is itself the first entry of "Affixes", so its field is null; Shiny was added
    // second and points to Gleaming.
    EXPECT_EQ(out[0].mFirstOfFile, nullptr);
    EXPECT_EQ(out[1].mFirstOfFile, out[0].mAsset);
}

TEST_F(AssetQueryTest, TheFirstQueryScansTheXmlFolderWithoutCompiling)
{
    mRoot.WriteXml("Found.Noun.xml", "<Noun></Noun>");
    mRoot.WriteXml("_Generated/Deep/Gen.Noun.xml", "<Noun></Noun>");
    // The files were written after SetUp had started the catalog, so the query itself must find
    // them. They follow Plain, which was created earlier.
    EXPECT_EQ(List(".Noun"), "Plain Found _Generated/Deep/Gen");
    EXPECT_FALSE(testing::ScratchRoot::Exists(mRoot.Bin("Found.Noun.bin")));
}

} // namespace
} // namespace OV
