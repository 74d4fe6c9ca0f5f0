/*
 * Reads property text into a list through a fixture of one parser, one fake manager, one list and
 * one reader, then checks the stored values by turning them back into text. The manager supplies
 * the names and types a text leaves out, so a case that relies on it sets it up before reading.
 * The save cases read a text, change the list and compare the merged result byte for byte with
 * what a careful edit by hand would give. The last case writes lines from bare values and reads
 * them back.
 */
#include "app/kernel/PropertyTextReader.h"

#include "app/kernel/PropertyText.h"
#include "app/kernel/ValueText.h"

#include "FakePropertyManager.h"
#include "StreamBytes.h"

#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// FNV-1 of "speed" from the offset basis (worked out with a script).
constexpr uint32_t kSpeedHash = 0x26341EDEu;

// GoogleTest builds a new fixture for each test, so names and values do not leak between tests.
// Inside one test the list keeps its values from one Read to the next.
class PropertyTextReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The raw pointer carries no ownership of its own: the reference taken after creation is
        // the one TearDown gives back.
        mParser = LineScript::CreateParser();
        mParser->AddRef();
    }
    void TearDown() override { mParser->Release(); }
    std::string Text(uint32_t id)
    {
        const ZoVariant* value = nullptr;
        if (!mList->GetProperty(id, value) || !value)
            return "<none>";
        std::string out;
        ValueToText(*value, out);
        return out;
    }
    // Adds to the list without clearing it, which is how a value from an earlier text can still be
    // there after a later one.
    void Read(const char* text) { mReader.ReadText(text, *mParser, *mList); }

    // Declared before the list and the reader, so it is destroyed after both of them.
    KernelTest::FakePropertyManager mManager;
    KernelTest::Held<cPropertyList> mList;
    cPropertyTextReader mReader;
    LineScript::Parser* mParser = nullptr;
};

TEST_F(PropertyTextReader, FileNamesLastForOneFile)
{
    Read("prop float speed 2.5\n# a comment\nspeed 3 # trailing comment\n");
    // The second line has no type. It borrows float from the `prop` line above it, and its 3
    // replaces the 2.5.
    EXPECT_EQ(Text(kSpeedHash), "3");
    EXPECT_STREQ(mReader.GetFileName(kSpeedHash), "speed");
    Read("speed 4\n"); // a new file: the name is unknown there
    EXPECT_EQ(Text(kSpeedHash), "3");
    // This form puts the id and then the type after the name. The explicit 0x10 is used instead of
    // a hash of the name, and `rate` finds `Rate` although the case differs.
    Read("property Rate 0x10 int 7\nrate 8\n");
    EXPECT_EQ(Text(0x10), "8");
}

TEST_F(PropertyTextReader, ArrayBlocksFollowTheDeclaredType)
{
    mManager.Name("speeds", 0x20);
    mManager.Declare(0x20, kArrayTypeBit | kVariantTypeFloat);
    // The block comment runs over a line break in the middle of the array, and neither of its
    // halves may be taken for an element.
    Read("array speeds\n  1\n  2 #<block\ncomment #>\nend\n");
    EXPECT_EQ(Text(0x20), "\n   1\n   2\nend");
    // The same name is now declared as a single float, so the type in force when the text is read
    // decides what the block may hold.
    mManager.Declare(0x20, kVariantTypeFloat);
    Read("array speeds\n1\n2\nend\n");
    EXPECT_EQ(Text(0x20), "0"); // two values do not fit one float
}

TEST_F(PropertyTextReader, TableColumnsBecomeArrays)
{
    mManager.Name("a", 0x31);
    mManager.Name("b", 0x32);
    mManager.Declare(0x31, kArrayTypeBit | kVariantTypeInt32);
    mManager.Declare(0x32, kArrayTypeBit | kVariantTypeInt32);
    // The text runs row by row but the values are stored by column: rows (1, 2) and (3, 4) give a
    // = {1, 3} and b = {2, 4}.
    Read("table a b\n1 2\n3 4\nend\n");
    EXPECT_EQ(Text(0x31), "\n   1\n   3\nend");
    EXPECT_EQ(Text(0x32), "\n   2\n   4\nend");
}

TEST_F(PropertyTextReader, NumbersNamesAndLenientLines)
{
    mManager.Declare(0xABCD, kVariantTypeInt32);
    mManager.Name("flag", 0x40);
    mManager.Declare(0x40, kVariantTypeBool);
    // The leading zeros do not matter to the id 0xABCD. `nobody` has no id, and its line is passed
    // over without an error.
    Read("0x0000abcd 5\nflag\nnobody 3\n");
    EXPECT_EQ(Text(0xABCD), "5");
    EXPECT_EQ(Text(0x40), "<none>"); // a name alone sets nothing
    // With true passed to the constructor, a name standing alone turns a bool on; the fixture's
    // reader was built without it.
    cPropertyTextReader lenient(true);
    lenient.ReadText("flag\n", *mParser, *mList);
    EXPECT_EQ(Text(0x40), "true");
    // The type of an undeclared id comes from the value the list holds.
    mList->SetProperty(0x50, ZoVariant(1.5f));
    Read("0x50 2.25\n");
    EXPECT_EQ(Text(0x50), "2.25");
}

TEST_F(PropertyTextReader, UnknownTypeNamesThrow)
{
    // An unknown type stops the read with an exception, unlike an unknown property name, which is
    // skipped.
    EXPECT_THROW(Read("prop floaty speed 1\n"), Zo::LineScript::cError);
}

} // namespace

#include "app/kernel/PropertyFileSave.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

TEST_F(PropertyTextReader, SaveRewritesOnlyTheChangedValue)
{
    mManager.Name("speed", 0x10);
    mManager.Declare(0x10, kVariantTypeFloat);
    mManager.Name("name", 0x11);
    mManager.Declare(0x11, kVariantTypeString8);
    mManager.Name("gone", 0x12);
    mManager.Declare(0x12, kVariantTypeInt32);
    mManager.Name("speeds", 0x13);
    mManager.Declare(0x13, kArrayTypeBit | kVariantTypeFloat);
    // Holds what a save must carry through untouched: CRLF line ends, a blank line, comments and a
    // name without an id. The rest are values that will be kept, changed, removed or lengthened.
    const std::string old = "# settings\r\n"
                            "speed 2.5 # how fast\r\n"
                            "\r\n"
                            "mystery 12 # a name nobody declared\r\n"
                            "name \"Ann\"\r\n"
                            "gone 4\r\n"
                            "array speeds\r\n"
                            "   1\r\n"
                            "end\r\n";
    Read(old.c_str());
    ASSERT_EQ(Text(0x10), "2.5");
    ASSERT_EQ(Text(0x12), "4");

    // Nothing changed: the same bytes come back.
    EXPECT_EQ(mReader.MergeText(old, *mParser, *mList), old);

    mList->SetProperty(0x10, ZoVariant(0.75f));
    mList->RemoveProperty(0x12);
    const float speeds[2] = {1, 2};
    ZoVariant array;
    // The last two arguments are the bytes of one element and the number of elements, so the array
    // grows from the one value in the text to two.
    array.Assign(kVariantTypeFloat, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, speeds, 4, 2);
    mList->SetProperty(0x13, array);
    mList->SetProperty(0x99, ZoVariant(int32_t(5)));
    // The changed speed keeps the comment behind it, and the removed `gone` leaves an empty line
    // where it stood. Id 0x99 is not in the old text and has no name, so it goes at the end with
    // its type and its number in eight hex digits.
    EXPECT_EQ(mReader.MergeText(old, *mParser, *mList), "# settings\r\n"
                                                         "speed 0.75 # how fast\r\n"
                                                         "\r\n"
                                                         "mystery 12 # a name nobody declared\r\n"
                                                         "name \"Ann\"\r\n"
                                                         "\r\n"
                                                         "array speeds\r\n"
                                                         "   1\r\n"
                                                         "   2\r\n"
                                                         "end\r\n"
                                                         "\r\n"
                                                         "prop int32 0x00000099 5\r\n");
}

TEST_F(PropertyTextReader, SaveRewritesAChangedTable)
{
    mManager.Name("a", 0x31);
    mManager.Name("b", 0x32);
    mManager.Declare(0x31, kArrayTypeBit | kVariantTypeInt32);
    mManager.Declare(0x32, kArrayTypeBit | kVariantTypeInt32);
    const std::string old = "table a b\r\n1 2 # first\r\n3 4\r\nend\r\n";
    Read(old.c_str());
    // Merging before the change proves that the row comment and the single spaces survive as long
    // as no column differs.
    EXPECT_EQ(mReader.MergeText(old, *mParser, *mList), old);
    const int32_t b[2] = {5, 6};
    ZoVariant array;
    array.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, b, 4, 2);
    // Changing one column is enough to rewrite the whole block: column a keeps 1 and 3, but the
    // rows get the writer's spacing and "# first" is lost.
    mList->SetProperty(0x32, array);
    // The file declared no names of its own: the columns take the manager's.
    EXPECT_EQ(mReader.MergeText(old, *mParser, *mList), "table a b\r\n   1   5\r\n   3   6\r\nend\r\n");
}

TEST_F(PropertyTextReader, SaveReplacesTheFileThroughATemporaryOne)
{
    const Zo::Test::ScratchDirectory scratch; // removed with the file however the test ends
    const std::string& folder = scratch.Path();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/Props.txt";
    {
        std::ofstream file(path, std::ios::binary);
        file << "prop int level 3 # keep me\r\n";
    }
    // Fills the list from a text without the comment. The comment expected later can therefore
    // only come from the file on disk.
    Read("prop int level 3\n");
    mList->SetProperty(0x26341EDEu, ZoVariant(1.5f)); // "speed", new to the file
    // A `prop` line without an id uses this case-blind hash of the name, so the value set here
    // replaces the 3 that was read.
    mList->SetProperty(Zo::StdC::FNV1HashString8NoCase("level"), ZoVariant(int32_t(4)));
    ASSERT_TRUE(SavePropertyFile(path, *mParser, *mList));
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "prop int level 4 # keep me\r\n\r\nprop float 0x26341ede 1.5\r\n");
    // A nonzero result from access with F_OK means the path does not exist: the temporary file is
    // gone once the save has succeeded.
    EXPECT_NE(::access((path + ".saving").c_str(), F_OK), 0);
    EXPECT_FALSE(SavePropertyFile(folder + "/missing/Props.txt", *mParser, *mList));
    // A path that cannot be read to its end (a folder) is left alone.
    EXPECT_FALSE(SavePropertyFile(folder, *mParser, *mList));
    EXPECT_NE(::access((folder + ".saving").c_str(), F_OK), 0);
}

} // namespace

namespace {

TEST_F(PropertyTextReader, ValuesWithoutANameReadBackAsWritten)
{
    // A line written for an id nothing names says its type, so that a list that never held
    // the id reads it back with that type.
    Zo::IO::MemoryStream stream;
    KernelTest::Fill(stream, {});
    // With null as the third argument the line names the property by its number.
    ASSERT_TRUE(WritePropertyLine(ZoVariant(uint32_t(5)), 0x04754439u, nullptr, &stream));
    ASSERT_TRUE(WritePropertyLine(ZoVariant(true), 0x043F2AE3u, nullptr, &stream));
    ASSERT_TRUE(WritePropertyLine(ZoVariant(0.25f), 0x00000099u, nullptr, &stream));
    const auto bytes = KernelTest::Bytes(stream);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text, "prop uint32 0x04754439 5\r\nprop bool 0x043f2ae3 true\r\nprop float 0x00000099 0.25\r\n");
    Read(text.c_str());
    uint32_t version = 0;
    bool flag = false;
    float real = 0.0f;
    // The typed getters refuse a value of another type, so they prove more than the text would: a
    // 5 stored as int32 would look the same in print. These ids are not declared in the manager,
    // so the type has to come from the line.
    EXPECT_TRUE(cPropertyList::GetUInt32(mList.get(), 0x04754439u, version));
    EXPECT_EQ(version, 5u);
    EXPECT_TRUE(cPropertyList::GetBool(mList.get(), 0x043F2AE3u, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(cPropertyList::GetFloat(mList.get(), 0x00000099u, real));
    EXPECT_EQ(real, 0.25f);
}

} // namespace
