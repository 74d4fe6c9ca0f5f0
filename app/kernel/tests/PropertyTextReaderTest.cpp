#include "app/kernel/PropertyTextReader.h"

#include "app/kernel/ValueText.h"

#include "FakePropertyManager.h"

#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// FNV-1 of "speed" from the offset basis (worked out with a script).
constexpr uint32_t kSpeedHash = 0x26341EDEu;

class PropertyTextReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    void Read(const char* text) { mReader.ReadText(text, *mParser, *mList); }

    KernelTest::FakePropertyManager mManager;
    KernelTest::Held<cPropertyList> mList;
    cPropertyTextReader mReader;
    LineScript::Parser* mParser = nullptr;
};

TEST_F(PropertyTextReader, FileNamesLastForOneFile)
{
    Read("prop float speed 2.5\n# a comment\nspeed 3 # trailing comment\n");
    EXPECT_EQ(Text(kSpeedHash), "3");
    EXPECT_STREQ(mReader.GetFileName(kSpeedHash), "speed");
    Read("speed 4\n"); // a new file: the name is unknown there
    EXPECT_EQ(Text(kSpeedHash), "3");
    Read("property Rate 0x10 int 7\nrate 8\n");
    EXPECT_EQ(Text(0x10), "8");
}

TEST_F(PropertyTextReader, ArrayBlocksFollowTheDeclaredType)
{
    mManager.Name("speeds", 0x20);
    mManager.Declare(0x20, kArrayTypeBit | kVariantTypeFloat);
    Read("array speeds\n  1\n  2 #<block\ncomment #>\nend\n");
    EXPECT_EQ(Text(0x20), "\n   1\n   2\nend");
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
    Read("table a b\n1 2\n3 4\nend\n");
    EXPECT_EQ(Text(0x31), "\n   1\n   3\nend");
    EXPECT_EQ(Text(0x32), "\n   2\n   4\nend");
}

TEST_F(PropertyTextReader, NumbersNamesAndLenientLines)
{
    mManager.Declare(0xABCD, kVariantTypeInt32);
    mManager.Name("flag", 0x40);
    mManager.Declare(0x40, kVariantTypeBool);
    Read("0x0000abcd 5\nflag\nnobody 3\n");
    EXPECT_EQ(Text(0xABCD), "5");
    EXPECT_EQ(Text(0x40), "<none>"); // a name alone sets nothing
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
    EXPECT_THROW(Read("prop floaty speed 1\n"), Zo::LineScript::cError);
}

} // namespace
