// The binary layout stream read into objects of registered test classes.

#include "ui/windows/layouts/LayoutStreamReader.h"

#include "ui/windows/testing/LayoutStreamBuilder.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/testing/LayoutFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace Zo::AxlWin;
using namespace Zo::AxlWin::Testing;
using UIWindowsTesting::cLayoutStreamBuilder;

// Feeds hand-built byte streams to ReadLayoutStream and checks the objects it leaves in a fake
// graph. A stream is a header with a version and counts, a table of images, textures, hit masks
// and object classes under one running index, the property records, and a trailer. Read() empties
// the graph before it runs the reader, and Root() picks a finished widget out of it. The last test
// goes through LayoutStreamDeserializer instead, which takes XML as well.
class LayoutStreamReading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry is a global setting: the one found here is kept so that TearDown can put it
        // back, and class ids in the streams resolve to the test classes meanwhile.
        mpBefore = Zo::SetClassFactoryRegistry(&mRegistry);
        RegisterTestClasses();
        cTestWidget::sDestroyed.clear();
    }
    void TearDown() override
    {
        // The objects go first, while the registry that made them is still installed.
        mGraph.Clear();
        Zo::SetClassFactoryRegistry(mpBefore);
    }
    bool Read(const std::vector<uint8_t>& bytes)
    {
        Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false);
        // The stream lives on the stack. This reference is the test's own hold, so the reader's
        // balanced references cannot bring the count to zero.
        stream.AddRef();
        mGraph.Clear();
        return ReadLayoutStream(&stream, &mGraph);
    }
    // The cast is unchecked: use it where the root is known to be a cTestWidget. A missing root
    // makes at() throw.
    cTestWidget* Root(size_t i) { return static_cast<cTestWidget*>(mGraph.mObjects.at(i)); }

    Zo::ClassFactoryRegistry mRegistry;
    Zo::ClassFactoryRegistry* mpBefore = nullptr;
    cFakeGraph mGraph;
};

TEST_F(LayoutStreamReading, SignCompatibleTypesArePairsOfOneSize)
{
    EXPECT_TRUE(AreSignCompatibleTypes(5, 9));
    EXPECT_TRUE(AreSignCompatibleTypes(10, 6));
    // The accepted pairs lie 4 apart and hold in either order. 7 and 11 are also 4 apart and are
    // refused, and so is a type paired with itself, so equal types need a test of their own.
    EXPECT_TRUE(AreSignCompatibleTypes(3, 7));
    EXPECT_FALSE(AreSignCompatibleTypes(4, 5));
    EXPECT_FALSE(AreSignCompatibleTypes(7, 11));
    EXPECT_FALSE(AreSignCompatibleTypes(5, 5));
}

// One inline hit mask and a widget with known, unknown, sign-swapped and mistyped values.
cLayoutStreamBuilder MainStream()
{
    cLayoutStreamBuilder b;
    // Version 3, then the counts of images, textures, hit masks and objects. The mask entry is
    // form byte 1, width 4, height 1 and two run ends, 1 and 3.
    b.Header(3, 0, 0, 1, 1).U8(1).U32(4).U32(1).U32(2).U16(1).U16(3).U32(kTestWidgetClassId);
    // The widget is index 1 because the mask took 0. Bit 0x8000 makes it a root, and the low bits
    // count six properties, skipped ones included.
    b.Record(1, 0x8000 | 6);
    b.Property(kPropInt, 5, 1).U32(7);
    b.Property(0x7777, 5, 1).U32(99);                  // unknown: skipped
    b.Property(kPropColour, 5, 1).U32(0xFFFFFFFEu);    // int32 for uint32
    b.Property(kPropShort, 5, 1).U32(12345);           // int32 for int16: skipped
    b.Property(kPropName, 18, 1).U16(2).U16('h').U16('i');
    b.Property(kPropChild, 19, 1).U16(0);              // the hit mask
    return b.Trailer();
}

TEST_F(LayoutStreamReading, ReadsValuesSkipsWhatDoesNotFitAndMakesAnInlineMask)
{
    ASSERT_TRUE(Read(MainStream().Bytes()));
    ASSERT_EQ(mGraph.mObjects.size(), 1u);
    const WidgetFields& f = Root(0)->mFields;
    EXPECT_EQ(f.mInt, 7);
    EXPECT_EQ(f.mColour, 0xFFFFFFFEu);
    // 12345 would fit an int16, but the types differ in size, so the field keeps its initial 0.
    EXPECT_EQ(f.mShort, 0);
    EXPECT_EQ(f.mName.View(), u"hi");
    HitMaskResource* mask = AsHitMask(f.mpChild);
    ASSERT_NE(mask, nullptr);
    // Runs {1, 3} over 4 x 1: inside at x = 1 and 2 only.
    const bool inside[4] = {false, true, true, false};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(mask->TestPixel(x, 0), inside[x]) << x;
    // Row 1 lies below a mask one pixel high and counts as outside.
    EXPECT_FALSE(mask->TestPixel(1, 1));
}

TEST_F(LayoutStreamReading, Version2ReadsHitMasksAsKeysWithoutAFormByte)
{
    cLayoutStreamBuilder b;
    // The key is the whole mask entry here; version 3 would expect a form byte at its start.
    b.Header(2, 0, 0, 1, 1).Key(1, 2, 3).U32(kTestWidgetClassId);
    b.Record(1, 0x8001).Property(kPropInt, 5, 1).U32(-4);
    ASSERT_TRUE(Read(b.Trailer().Bytes()));
    ASSERT_EQ(mGraph.mObjects.size(), 1u);
    EXPECT_EQ(Root(0)->mFields.mInt, -4);
}

TEST_F(LayoutStreamReading, Uint32IsAcceptedForInt32AndInt16IsSkipped)
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 2).U32(kTestWidgetClassId).U32(kTestWidgetClassId);
    // The bits are kept as they are, so 0x80000000 arrives as INT32_MIN.
    b.Record(0, 0x8001).Property(kPropInt, 9, 1).U32(0x80000000u);
    // The refused int16 takes two bytes of the stream. The reader has to step over exactly those,
    // or the base value after it would not come out as 8.
    b.Record(1, 0x8002).Property(kPropInt, 4, 1).U16(77).Property(kPropBaseValue, 5, 1).U32(8);
    ASSERT_TRUE(Read(b.Trailer().Bytes()));
    ASSERT_EQ(mGraph.mObjects.size(), 2u);
    EXPECT_EQ(Root(0)->mFields.mInt, INT32_MIN);
    EXPECT_EQ(Root(1)->mFields.mInt, 0);
    EXPECT_EQ(Root(1)->mFields.mBase.mBaseValue, 8);
}

TEST_F(LayoutStreamReading, AStructureGivenToASetterKeepsNoReferencesOfItsOwn)
{
    cLayoutStreamBuilder b;
    // The plain object is index 0 and has no record. It comes into use through the structure's
    // reference alone and is no root, so the graph ends with one object.
    b.Header(3, 0, 0, 0, 2).U32(kTestPlainClassId).U32(kTestWidgetClassId);
    // The byte size of the structure: 2 for its property count, 8 + 4 for the int32 property and 8
    // + 2 for the object index, 24 in all.
    b.Record(1, 0x8001).Property(kPropSetPoint, 20, 1).U32(2 + 12 + 10);
    b.U16(2).Property(kPropPointX, 5, 1).U32(5).Property(kPropPointRef, 19, 1).U16(0);
    ASSERT_TRUE(Read(b.Trailer().Bytes()));
    ASSERT_EQ(mGraph.mObjects.size(), 1u);
    cTestWidget* widget = Root(0);
    EXPECT_EQ(widget->mSetPointX, 5);
    ASSERT_NE(widget->mpSetPointRef, nullptr);
    // Only the widget holds the object once the read has ended.
    EXPECT_EQ(static_cast<cTestPlain*>(widget->mpSetPointRef)->Count(), 1);
}

TEST_F(LayoutStreamReading, CountWord0x8000MakesARootWithoutProperties)
{
    cLayoutStreamBuilder b;
    // Records may name the table's entries in any order. The widget's count word 0 lacks the root
    // bit, so it stays out of the graph.
    b.Header(3, 0, 0, 0, 2).U32(kTestWidgetClassId).U32(kTestPlainClassId).Record(1, 0x8000).Record(0, 0);
    ASSERT_TRUE(Read(b.Trailer().Bytes()));
    ASSERT_EQ(mGraph.mObjects.size(), 1u);
    EXPECT_NE(mGraph.mObjects[0]->AsInterface(kIID_RefCounted), nullptr);
    // A class without this interface can still be a root as long as its record has no properties;
    // RefusesBadStreams gives one a property and the read fails.
    EXPECT_EQ(mGraph.mObjects[0]->AsInterface(kIID_ISerializable), nullptr);
}

TEST_F(LayoutStreamReading, AnObjectIndexPastTheTableIsNoObject)
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 1).U32(kTestWidgetClassId);
    // The table has one entry, so index 1 is just past it. The property becomes null and the read
    // goes on to the next one.
    b.Record(0, 0x8002).Property(kPropChild, 19, 1).U16(1).Property(kPropInt, 5, 1).U32(3);
    ASSERT_TRUE(Read(b.Trailer().Bytes()));
    EXPECT_EQ(Root(0)->mFields.mpChild, nullptr);
    EXPECT_EQ(Root(0)->mFields.mInt, 3);
}

TEST_F(LayoutStreamReading, ImageEntriesComeFromTheImageHandler)
{
    // Without a texture manager an image entry is a placeholder image and a texture entry has
    // nothing to wrap: its slot stays empty.
    cLayoutStreamBuilder b;
    b.Header(3, 1, 1, 0, 2).Key(0x1111u, 0x2F7D0004u, 0x2222u).Key(0x3333u, 0x2F7D0004u, 0x2222u);
    b.U32(kTestWidgetClassId).U32(kTestWidgetClassId);
    // Images come before textures in the table, so index 0 is the image, 1 the texture, and the
    // two widgets are 2 and 3.
    b.Record(2, 0x8001).Property(kPropChild, 19, 1).U16(0);
    b.Record(3, 0x8001).Property(kPropChild, 19, 1).U16(1);
    ASSERT_TRUE(Read(b.Trailer().Bytes()));
    ASSERT_NE(Root(0)->mFields.mpChild, nullptr);
    EXPECT_NE(AsImage(Root(0)->mFields.mpChild), nullptr);
    EXPECT_EQ(Root(1)->mFields.mpChild, nullptr);
}

TEST_F(LayoutStreamReading, RefusesBadStreams)
{
    struct Case
    {
        const char* what;
        cLayoutStreamBuilder stream;
    };
    std::vector<Case> cases;
    {
        cLayoutStreamBuilder b;
        b.Header(3, 6000, 0, 0, 1).U32(kTestWidgetClassId);
        cases.push_back({"6001 entries", b});
    }
    {
        cLayoutStreamBuilder b;
        b.Header(3, 0, 0, 2, 1).U8(2).U8(1).U32(1).U32(1).U32(0).U32(kTestWidgetClassId).Record(1, 0x8000);
        cases.push_back({"hit-mask form 2", b.Trailer()});
    }
    {
        cLayoutStreamBuilder b;
        b.Header(4, 0, 0, 0, 0);
        cases.push_back({"version 4", b.Trailer()});
    }
    {
        cLayoutStreamBuilder b;
        b.Header(3, 0, 0, 0, 1).U32(0x12345678u);
        cases.push_back({"unknown class", b.Trailer()});
    }
    {
        cLayoutStreamBuilder b;
        // A record's own index must lie inside the table, unlike an object index given as a
        // property value, which merely yields null.
        b.Header(3, 0, 0, 0, 1).U32(kTestWidgetClassId).Record(1, 0);
        cases.push_back({"index at the table size", b.Trailer()});
    }
    {
        cLayoutStreamBuilder b;
        b.Header(3, 0, 0, 0, 1).U32(kTestWidgetClassId).Record(0, 201);
        cases.push_back({"201 properties", b.Trailer()});
    }
    {
        cLayoutStreamBuilder b;
        b.Header(3, 0, 0, 0, 1).U32(kTestWidgetClassId).Record(0, 1).Property(kPropInt, 21, 1).U32(0);
        cases.push_back({"type 21", b.Trailer()});
    }
    {
        cLayoutStreamBuilder b;
        b.Header(3, 0, 0, 0, 1).U32(kTestPlainClassId).Record(0, 1).Property(kPropInt, 5, 1).U32(0);
        cases.push_back({"properties without a table", b.Trailer()});
    }
    {
        cLayoutStreamBuilder b;
        b.Header(3, 0, 0, 0, 0).U16(0x5FF5).U16(0xFFFF).U32(0x1C01C048u);
        cases.push_back({"trailer", b});
    }
    for (const Case& c : cases)
        EXPECT_FALSE(Read(c.stream.Bytes())) << c.what;
}

TEST_F(LayoutStreamReading, SixThousandOneEntriesMakeNoObject)
{
    cLayoutStreamBuilder b;
    b.Header(3, 0, 0, 0, 6001);
    for (int i = 0; i < 6001; ++i)
        b.U32(kTestWidgetClassId);
    EXPECT_FALSE(Read(b.Trailer().Bytes()));
    // A widget that was made and then dropped would be listed here, so the count has to be refused
    // before the first object is created.
    EXPECT_TRUE(cTestWidget::sDestroyed.empty());
}

TEST_F(LayoutStreamReading, EveryCutOfAGoodStreamFails)
{
    const std::vector<uint8_t> whole = MainStream().Bytes();
    // The cuts run from an empty stream to one that lacks just the last byte. The whole stream
    // read afterwards shows that the cut caused the failures.
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(Read(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)))) << n;
    EXPECT_TRUE(Read(whole));
}

TEST_F(LayoutStreamReading, TheDeserializerHandsOtherStreamsToTheXmlReader)
{
    LayoutStreamDeserializer* reader = LayoutStreamDeserializer::Create();
    ASSERT_NE(reader, nullptr);
    reader->AddRef();
    const char xml[] = "<graph><object clsid=\"0x4E7E0001\"><prop propid=\"0x2E000001\" type=\"int32\" value=\"9\"/>"
                       "</object></graph>";
    Zo::IO::MemoryStream text(const_cast<char*>(xml), uint32_t(sizeof xml - 1), false);
    text.AddRef();
    EXPECT_EQ(reader->Read(&text, u"t", &mGraph, {}, nullptr, 0), 0u);
    ASSERT_EQ(mGraph.mObjects.size(), 1u);
    EXPECT_EQ(Root(0)->mFields.mInt, 9);

    // One byte short, the stream still begins like a layout stream, and the result is the binary
    // reader's failure code.
    std::vector<uint8_t> bad = MainStream().Bytes();
    bad.resize(bad.size() - 1);
    Zo::IO::MemoryStream binary(bad.data(), uint32_t(bad.size()), false);
    binary.AddRef();
    EXPECT_EQ(reader->Read(&binary, u"b", &mGraph, {}, nullptr, 0), kLayoutStreamFailed);
    reader->Release();
}

} // namespace
