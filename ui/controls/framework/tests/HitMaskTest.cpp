/*
 * Checks how pictures become hit masks and how a mask answers whether a pixel is solid. The
 * factory reads a picture from an in-memory record and yields a mask stored as a sorted list of
 * pixel indices at which solidity flips, counted row by row. The tests compare these lists with
 * ones stored beside the pictures, probe single pixels, and fill a mask by hand with indices above
 * 65,535. Failing input and the factory's type list are covered at the end.
 */
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/testing/ImageFakes.h"
#include "ui/controls/framework/tests/TestPictures.h"

#include "graphics/core/pixor/CodecRegistry.h"

#include <gtest/gtest.h>

namespace Zo::AxlWin {
namespace {

using Testing::cMemoryRecord;
using Testing::PictureBytes;
using Testing::ReadTransitions;

constexpr uint32_t kPNG = 0x2F7D0004u;

class HitMaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Pixor::RegisterBuiltInCodecs();
        mFactory = new HitMaskFactory;
        mFactory->AddRef();
    }
    void TearDown() override { mFactory->Release(); }
    // Returns null when the factory refuses the picture. Otherwise the caller owns one reference
    // and must release it, as each test does.
    HitMaskResource* Load(const std::string& name)
    {
        cMemoryRecord record({7, kPNG, 9}, PictureBytes(name + ".png"));
        IResourceObject* object = nullptr;
        if (!mFactory->CreateResource(&record, &object, nullptr, 0))
            return nullptr;
        return dynamic_cast<HitMaskResource*>(object);
    }

    HitMaskFactory* mFactory = nullptr;
};

// A list starts from clear. In 1 3 7 the pixels 1 and 2 are solid, 3 to 6 are clear, and 7 is
// solid through to the end: a run that reaches the last pixel gets no closing entry.
TEST_F(HitMaskTest, TransitionListsAreThoseThatPillowReads)
{
    // Pillow's lists: 4 x 2 rows (0 1 1 0) (0 0 0 1) -> 1 3 7; fully solid -> 0; clear -> none;
    // alpha 127 then 128 -> 1; a 300 x 300 disc, past 65,536 pixels.
    for (const char* name : {"mask4x2", "maskfull", "maskclear", "maskalpha", "maskbig"})
    {
        SCOPED_TRACE(name);
        HitMaskResource* mask = Load(name);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->Transitions(), ReadTransitions(name));
        mask->Release();
    }
    EXPECT_EQ(ReadTransitions("mask4x2"), (std::vector<uint32_t>{1, 3, 7}));
}

TEST_F(HitMaskTest, TestPixelAnswersTheParityOfTheTransitions)
{
    HitMaskResource* mask = Load("mask4x2");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetSize()[0], 4);
    EXPECT_EQ(mask->GetSize()[1], 2);
    // The pixel index is y * 4 + x, and a pixel is solid when an odd number of transitions lies at
    // or before it. (2, 1) is index 6 with 1 and 3 before it: even, clear. (3, 1) is index 7 with
    // three: solid. Points outside need their own bounds test, since (0, 2) would be index 8 with
    // three transitions and so come out solid.
    const struct
    {
        int32_t x, y;
        bool solid;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, true}, {3, 0, false}, {2, 1, false}, {3, 1, true},
                 {4, 0, false}, {-1, 0, false}, {0, 2, false}, {0, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(mask->TestPixel(c.x, c.y), c.solid) << c.x << ", " << c.y;
    EXPECT_EQ(mask->GetResourceKey(), (Zo::ResourceKey{7, kPNG, 9}));
    mask->Release();
    HitMaskResource* alpha = Load("maskalpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_FALSE(alpha->TestPixel(0, 0)) << "alpha 127";
    EXPECT_TRUE(alpha->TestPixel(1, 0)) << "alpha 128";
    alpha->Release();
    HitMaskResource* clear = Load("maskclear");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->TestPixel(1, 1));
    clear->Release();
}

TEST_F(HitMaskTest, PicturesPastSixteenBitIndicesKeepTheirMask)
{
    HitMaskResource* mask = Load("maskbig");
    ASSERT_NE(mask, nullptr);
    // The disc: solid within 100 of (150, 150), by hand.
    EXPECT_TRUE(mask->TestPixel(150, 150));
    EXPECT_TRUE(mask->TestPixel(150, 249)) << "index 74850, past 65,536";
    // Row 249 lies 99 from the centre and row 250 exactly 100, so this pair pins the rim: a
    // distance of 100 is already outside.
    EXPECT_FALSE(mask->TestPixel(150, 250));
    EXPECT_FALSE(mask->TestPixel(299, 299));
    EXPECT_TRUE(mask->TestPixel(80, 210)) << "70^2 + 60^2 < 100^2";
    EXPECT_FALSE(mask->TestPixel(70, 230)) << "80^2 + 80^2 > 100^2";
    mask->Release();
}

TEST_F(HitMaskTest, SetDataTakesAThirtyTwoBitListInExchange)
{
    HitMaskResource mask;
    mask.AddRef();
    std::vector<uint32_t> list{70000, 70010};
    const int32_t size[2] = {1000, 100};
    // With a width of 1000, index 70000 is (0, 70). The run covers 70000 to 70009, so x = 9 is its
    // last solid pixel and x = 10 is clear. The vector comes back empty because SetData swaps it
    // with the mask's earlier list, which held nothing.
    mask.SetData(size, list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(mask.TestPixel(0, 70));
    EXPECT_TRUE(mask.TestPixel(9, 70));
    EXPECT_FALSE(mask.TestPixel(10, 70));
    std::vector<uint32_t> other{0};
    // The second call hands the first list back, which tells a swap from a move that merely
    // empties its source.
    mask.SetData(size, other);
    EXPECT_EQ(other, (std::vector<uint32_t>{70000, 70010}));
}

TEST_F(HitMaskTest, UnreadableFilesFailAndTypesAreListed)
{
    cMemoryRecord record({7, kPNG, 9}, std::vector<uint8_t>(30, 0x42));
    IResourceObject* object = nullptr;
    // Thirty equal bytes form no picture. The failure must leave the output pointer null, so a
    // caller has nothing to release.
    EXPECT_FALSE(mFactory->CreateResource(&record, &object, nullptr, 0));
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(mFactory->CreateResource(nullptr, &object, nullptr, 0)) << "an empty mask";
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(dynamic_cast<HitMaskResource*>(object)->TestPixel(0, 0));
    object->Release();
    uint32_t types[2];
    // The result is the full number of types, 6, although the array has room for 2. A caller can
    // thus learn the size it needs, and nothing may be written past the given capacity.
    EXPECT_EQ(mFactory->GetTypeIds(types, 2), 6u);
    EXPECT_EQ(types[1], 0x2F7D0002u);
    EXPECT_EQ(mFactory->GetInterfaceId(), 0x019AEF76u);
}

} // namespace
} // namespace Zo::AxlWin
