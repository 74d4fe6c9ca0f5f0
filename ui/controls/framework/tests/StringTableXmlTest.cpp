/*
 * Parses string tables from XML text and checks which slots they fill, which documents are refused
 * and with which error codes. Most tests feed text through ReadText, which wraps it in a memory
 * stream, while the factory reports errors to a callback that collects them in a global list. The
 * last test goes the long way instead: a file on disk is found by its key through the resource
 * manager. That test and the string manager test replace global objects and must put the old ones
 * back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "testing/paths/TestPaths.h"
#include "ui/controls/framework/StringMan.h"
#include "ui/controls/framework/StringTableXml.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {
namespace {

std::string Fixture(const std::string& name)
{
    const char* folder = std::getenv("QM_TEST_DATA");
    const std::string data = folder ? std::string(folder)
                                    : QmTest::TestPath("QM_SOURCE_DIR") + "/ui/controls/framework/tests/data";
    // The file is read in binary mode so its bytes reach the parser unchanged. A file that cannot
    // be opened gives an empty string here, and the failure then shows up in the read.
    std::ifstream in(data + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint32_t> gReports;

void Record(uint32_t code, int32_t, int32_t, void*)
{
    // The callback is a plain function, so the codes go into a global list. It has to be cleared
    // before each read whose reports are compared.
    gReports.push_back(code);
}

// Reads the text into a fresh table; the table (one reference) or null when the read failed.
StringTableXml* ReadText(FactoryStringTableXml& factory, const std::string& text)
{
    auto* stream = new IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    // The stream starts with no memory, so it must be allowed to grow before the Write. Afterwards
    // it is set back to 0, or the factory would start reading at the end.
    stream->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
    stream->Write(text.data(), uint32_t(text.size()));
    stream->SetPosition(0);
    auto* table = NewAllocated<StringTableXml>("test", nullptr);
    table->AddRef();
    const bool ok = factory.Read(stream, *table);
    stream->Release();
    if (!ok)
    {
        table->Release();
        return nullptr;
    }
    return table;
}

class StringTableXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gReports.clear();
        mFactory.SetErrorCallback(&Record, nullptr);
    }
    FactoryStringTableXml mFactory;
};

TEST_F(StringTableXmlTest, SparseIndexesLeaveEmptySlots)
{
    StringTableXml* table = ReadText(mFactory, Fixture("strings.xml"));
    ASSERT_NE(table, nullptr) << (gReports.empty() ? 0u : gReports[0]);
    // 5, 2 and 011 (9).
    EXPECT_EQ(table->GetCount(), 10u);
    const char16_t* const want[10] = {nullptr, nullptr, u"Options", nullptr, nullptr,
                                      u"Play",  nullptr, nullptr,    nullptr, u"Quit & leave"};
    for (uint32_t i = 0; i < 10; ++i)
    {
        const char16_t* got = table->GetString(i);
        if (want[i])
            EXPECT_EQ(std::u16string(got ? got : u"(null)"), want[i]) << i;
        else
            EXPECT_EQ(got, nullptr) << i;
    }
    EXPECT_EQ(table->GetString(10), nullptr); // the index equal to the count
    EXPECT_EQ(std::u16string(table->GetName()), u"Menu");
    EXPECT_TRUE(gReports.empty());
    table->Release();
}

TEST_F(StringTableXmlTest, BadDocumentsFailWithTheirCodes)
{
    struct Case
    {
        const char* mText;
        std::vector<uint32_t> mReports;
    };
    // A String without an index uses the last index given, or 0 at the start, and does not count
    // upwards, so two plain ones collide. The highest index allowed is 1048575. At 4294967295 a
    // count of index + 1 would wrap to 0 in 32 bits.
    const Case cases[] = {
        {"<StringTable><String>a</String><String>b</String></StringTable>", {kStringTableDuplicateIndex}},
        {"<StringTable><Text>a</Text></StringTable>", {kStringTableUnexpectedElement}},
        {"<Strings><String>a</String></Strings>", {}}, // another root: no report
        {"<StringTable><String index=\"4294967295\">a</String></StringTable>", {kStringTableIndexTooLarge}},
        {"<StringTable><String index=\"1048576\">a</String></StringTable>", {kStringTableIndexTooLarge}},
        {"<StringTable><String index=\"0xFFFFFFFF\">a</String></StringTable>", {kStringTableIndexTooLarge}},
    };
    for (const Case& c : cases)
    {
        gReports.clear();
        EXPECT_EQ(ReadText(mFactory, c.mText), nullptr) << c.mText;
        EXPECT_EQ(gReports, c.mReports) << c.mText;
    }
    gReports.clear();
    EXPECT_EQ(ReadText(mFactory, "<StringTable><String>a</String>"), nullptr); // cut short
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_NE(gReports[0], 0u);
}

TEST_F(StringTableXmlTest, AnEmptyStringStoresNothing)
{
    StringTableXml* table = ReadText(
        mFactory, "<StringTable><String index=\"3\"/><String></String><String>late</String>"
                  "<String index=\"4\">Load <b>saved</b> game</String>"
                  "<String index=\"1048575\">last</String></StringTable>");
    ASSERT_NE(table, nullptr) << (gReports.empty() ? 0u : gReports[0]);
    // The first element sets the index to 3 but is empty and stores nothing. The second is empty
    // as well and leaves the index alone, so the third still lands in slot 3 without being a
    // duplicate.
    EXPECT_EQ(std::u16string(table->GetString(3)), u"late");
    // The text after the inner element is dropped too, so " game" does not appear.
    EXPECT_EQ(std::u16string(table->GetString(4)), u"Load "); // markup inside is passed over
    EXPECT_EQ(table->GetCount(), 1048576u);
    EXPECT_EQ(table->GetName(), nullptr);
    table->Release();
}

TEST_F(StringTableXmlTest, TheStringManagerKeepsTablesUntilCleared)
{
    StringTableXml* table = ReadText(mFactory, "<StringTable><String>a</String></StringTable>");
    ASSERT_NE(table, nullptr);
    StringMan manager(nullptr);
    // The manager is a local object, so the previous one must be put back before this test
    // returns.
    StringMan* before = SetStringManager(&manager);
    EXPECT_EQ(GetStringManager(), &manager);
    manager.Keep(table);
    manager.Keep(table); // once
    EXPECT_EQ(table->GetRefCount(), 2);
    manager.Clear();
    EXPECT_EQ(table->GetRefCount(), 1);
    EXPECT_EQ(SetStringManager(before), &manager);
    table->Release();
}

TEST(StringTableXmlResources, TablesComeFromTheResourceManagerWithTheirKeys)
{
    const KeyTextParser parser = GetKeyTextParser();
    const KeyTextPrinter printer = GetKeyTextPrinter();
    // Both functions are global, and they are in place before the directory has to read a file
    // name as a key.
    SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
    ResourceManager resources;
    ResourceManager* before = ResourceManager::Set(&resources);
    Zo::Test::ScratchDirectory scratch;
    // The name spells the key as 7, then 0x40, with the type as its extension, while the
    // ResourceKey below lists the same parts as 0x40, type, 7.
    scratch.WriteFile("text/0x00000007!0x00000040.0xCF6C21B8", Fixture("strings.xml"));
    {
        DatabaseDirectoryFiles loose;
        // These checks are EXPECT and not ASSERT, because an ASSERT would leave the function at
        // once and skip the unregistering and the restoring of the globals below.
        EXPECT_TRUE(loose.SetPath(scratch.Wide("text").c_str()));
        EXPECT_TRUE(loose.Init());
        EXPECT_TRUE(loose.Open(1, 6, false));
        EXPECT_TRUE(resources.RegisterDatabase(true, &loose, 10));
        auto* factory = new FactoryStringTableXml;
        EXPECT_TRUE(resources.RegisterFactory(true, factory, 0));

        const ResourceKey key{0x40, kStringTableType, 7};
        IResourceObject* object = nullptr;
        EXPECT_TRUE(resources.GetResource(key, &object));
        auto* table = dynamic_cast<StringTableXml*>(object);
        EXPECT_NE(table, nullptr);
        if (table)
        {
            EXPECT_EQ(table->GetCount(), 10u);
            EXPECT_EQ(table->GetFirstKey(), (ResourceKey{0x40, kStringKeyType, 7}));
            // The strings get keys of their own, starting at the table's 0x40 and under a
            // different type. The end key is one past the last: 0x40 + 10 = 0x4A.
            EXPECT_EQ(table->GetEndKey(), (ResourceKey{0x40 + 10, kStringKeyType, 7}));
            EXPECT_EQ(table->AsInterface(kIID_ResourceObject), table->AsInterface(kIID_IStringTable));
        }
        if (object)
            object->Release();
        // The factory and the database are taken out while the manager still exists and before
        // loose is closed and goes out of scope.
        resources.RegisterFactory(false, factory, 0);
        resources.RegisterDatabase(false, &loose, 0);
        loose.Close();
    }
    ResourceManager::Set(before);
    SetKeyTextFunctions(parser, printer);
}

} // namespace
} // namespace Zo::AxlWin
