// The time-lapse bookkeeping: filling the atlas, thinning, reusing freed tiles, the forced final
// picture, the pending render, the frames of the GIF and its name.

#include "editor/mode/EditorGifCapture.h"
#include "editor/mode/PathSafeName.h"
#include "editor/ui/EditorNameDetokenizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs n regular steps; the tiles handed out for rendering.
std::vector<uint32_t> Steps(cEditorGifCapture& capture, int n)
{
    std::vector<uint32_t> tiles;
    for (int i = 0; i < n; ++i)
    {
        uint32_t tile = 0xDEAD;
        if (capture.Step(false, tile))
            tiles.push_back(tile);
    }
    return tiles;
}

TEST(EditorGifCaptureTest, ThirtySixStepsFillTheAtlasAndTheNextThins)
{
    cEditorGifCapture capture;
    capture.Reset(6);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 36; ++i)
        expected.push_back(i);
    EXPECT_EQ(Steps(capture, 36), expected);
    EXPECT_EQ(capture.GetCapacity(), 36u);

    // The 37th step would take tile 36, which is past the atlas: nothing is drawn, but it
    // counts as captured, and the budget thins.
    EXPECT_TRUE(Steps(capture, 1).empty());
    EXPECT_EQ(capture.GetLastCapturedStep(), 36u);
    std::vector<uint32_t> odd;
    for (uint32_t i = 1; i < 36; i += 2)
        odd.push_back(i);
    EXPECT_EQ(capture.GetFreeTiles(), odd);
    EXPECT_EQ(capture.GetCapacity(), 72u);
    EXPECT_EQ(capture.GetInterval(), 2u);
    EXPECT_EQ(capture.GetRecycling(), 36u);

    // Step 37 is not due (interval 2); step 38 reuses tile 1, which moves to the last position.
    EXPECT_TRUE(Steps(capture, 1).empty());
    EXPECT_EQ(Steps(capture, 1), std::vector<uint32_t>{1});
    EXPECT_EQ(capture.GetRecycledTile(), 1u);
    const auto& order = capture.GetTileOrder();
    EXPECT_EQ(order[1], 35u);
    EXPECT_EQ(order[0], 0u);
    EXPECT_EQ(order[2], 1u);
    EXPECT_EQ(order[35], 34u);
    EXPECT_EQ(capture.GetFreeTiles().size(), 17u);

    // The final picture overwrites the reused tile and keeps the last captured step.
    uint32_t tile = 0;
    EXPECT_TRUE(capture.Step(true, tile));
    EXPECT_EQ(tile, 1u);
    EXPECT_EQ(capture.GetLastCapturedStep(), 38u);
}

TEST(EditorGifCaptureTest, AReusedTileGoesToTheLastPositionOfItsGrid)
{
    cEditorGifCapture capture;
    capture.Reset(4);
    EXPECT_EQ(Steps(capture, 16).size(), 16u);
    EXPECT_TRUE(Steps(capture, 2).empty()); // the 17th thins, the 18th is not due
    EXPECT_EQ(Steps(capture, 1), std::vector<uint32_t>{1});
    EXPECT_EQ(capture.GetTileOrder()[1], 15u);
    EXPECT_EQ(capture.GetTileOrder()[15], 14u);
}

TEST(EditorGifCaptureTest, APendingRenderHoldsEverything)
{
    cEditorGifCapture capture;
    capture.Reset(6);
    uint32_t tile = 0;
    ASSERT_TRUE(capture.Step(false, tile));
    capture.SetPending(true);
    EXPECT_FALSE(capture.Step(false, tile));
    EXPECT_FALSE(capture.Step(true, tile));
    EXPECT_EQ(capture.GetStepCount(), 1u);
    int32_t frames = 0;
    bool useOrder = true;
    EXPECT_FALSE(capture.GetFrames(frames, useOrder));
    capture.SetPending(false);
    ASSERT_TRUE(capture.Step(false, tile));
    EXPECT_EQ(tile, 1u);
}

TEST(EditorGifCaptureTest, FramesComeInAtlasOrderUntilTheAtlasIsFull)
{
    struct Case
    {
        int steps;
        bool written;
        int32_t frames;
        bool useOrder;
    };
    const Case cases[] = {{0, false, 0, false}, {3, true, 3, false}, {36, true, 36, false}, {37, true, 36, true},
                          {50, true, 36, true}};
    for (const Case& c : cases)
    {
        cEditorGifCapture capture;
        capture.Reset(6);
        Steps(capture, c.steps);
        int32_t frames = -1;
        bool useOrder = false;
        ASSERT_EQ(capture.GetFrames(frames, useOrder), c.written) << c.steps;
        if (!c.written)
            continue;
        EXPECT_EQ(frames, c.frames) << c.steps;
        EXPECT_EQ(useOrder, c.useOrder) << c.steps;
    }
}

TEST(EditorGifCaptureTest, TheNameFallsBackToTheLiteralAndIsSafeForAPath)
{
    cEditorNameDetokenizer tokens;
    tokens.mAmount = 3;
    EXPECT_EQ(cEditorGifCapture::MakeName(tokens, nullptr, 2026, 12, 20, 1, 2, 3), "GIF Name (PLACEHOLDER)");
    EXPECT_EQ(cEditorGifCapture::MakeName(tokens, u"../x/~amount~", 2026, 12, 20, 1, 2, 3), ".._x_3");
}

TEST(PathSafeNameTest, SeparatorsControlsAndDotNamesBecomeUnderscores)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Beast", "Beast"}, {"a/b\\c", "a_b_c"}, {"..", "__"}, {".", "_"}, {"a..b", "a..b"},
        {std::string("x\ty\x7f", 4), "x_y_"}, {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PathSafeName8(in), out) << in;
    EXPECT_EQ(PathSafeName(u"../Bo\u00e9"), u".._Bo\u00e9");
}

} // namespace
