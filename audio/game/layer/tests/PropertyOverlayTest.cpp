/*
 * Tests two separate parts: an overlay that reads through two value lists, and a play order that
 * can be shuffled. The overlay holds a reference on its lists while it uses them, so the test
 * reads their counts to see what it has let go. The shuffle draws from a program-wide generator
 * whose state outlives a test, so a seed comes before each shuffle with an exact expected result.
 */
#include "audio/game/layer/PlaylistOrder.h"
#include "audio/game/layer/PropertyOverlay.h"
#include "audio/game/layer/ResourceConfiguration.h"

#include "Core/AxlKernel/time/ProgramRand.h"

#include <gtest/gtest.h>

using namespace Audio;

namespace
{

// The caller owns the one reference and has to release it.
ResourceConfiguration* NewList()
{
    auto* list = new ResourceConfiguration;
    list->AddRef();
    return list;
}

} // namespace

TEST(PropertyOverlay, TheFirstListWinsAndANullFirstIsTheSecond)
{
    ResourceConfiguration* given = NewList();
    ResourceConfiguration* preset = NewList();
    given->SetValue(0x25DF0108, ZoVariant(0.25f));
    preset->SetValue(0x25DF0108, ZoVariant(0.5f));
    preset->SetValue(0x71BC3009, ZoVariant(2.0f));

    PropertyOverlay* alone = PropertyOverlay::Create(nullptr, preset);
    ASSERT_NE(alone, nullptr);
    // Create leaves the first reference to the caller; taking it here makes the Release below the
    // last one.
    alone->AddRef();
    float value = 0;
    EXPECT_TRUE(alone->GetFloat(0x25DF0108, value));
    EXPECT_EQ(value, 0.5f);
    alone->SetValue(0x4A77693A, ZoVariant(0.1f));
    EXPECT_TRUE(preset->HasValue(0x4A77693A)) << "with no first list a value goes into the second";
    alone->Release();

    PropertyOverlay* overlay = PropertyOverlay::Create(given, preset);
    overlay->AddRef();
    EXPECT_EQ(given->GetReferenceCount(), 2);
    EXPECT_TRUE(overlay->GetFloat(0x25DF0108, value));
    EXPECT_EQ(value, 0.25f);
    EXPECT_TRUE(overlay->GetFloat(0x71BC3009, value));
    EXPECT_EQ(value, 2.0f);
    // The 1 shows that passing true empties the set first. The id held by both lists comes out
    // once.
    std::set<uint32_t> ids{1};
    overlay->CollectIds(ids, true);
    EXPECT_EQ(ids, (std::set<uint32_t>{0x25DF0108, 0x4A77693A, 0x71BC3009}));

    overlay->RemoveValue(0x25DF0108);
    EXPECT_FALSE(overlay->HasValue(0x25DF0108)) << "removed from both";
    overlay->SetValue(0x0F616B72, ZoVariant(3.0f));
    EXPECT_TRUE(given->HasValue(0x0F616B72));
    EXPECT_FALSE(preset->HasValue(0x0F616B72));

    overlay->SetFirst(nullptr);
    EXPECT_EQ(given->GetReferenceCount(), 1);
    overlay->Release();
    EXPECT_EQ(preset->GetReferenceCount(), 1) << "the last release lets go of the lists";
    given->Release();
    preset->Release();
}

TEST(PlaylistOrder, OneIdAlwaysAndEmptyGivesNone)
{
    PlaylistOrder order;
    EXPECT_EQ(order.Next(), 0u);
    order.Add(9);
    order.Shuffle();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order.Next(), 9u);
}

TEST(PlaylistOrder, ShuffleWithTheProgramGeneratorAndNoRepeatAcrossIt)
{
    PlaylistOrder order;
    for (uint32_t id = 1; id <= 5; ++id)
        order.Add(id);
    // Seed 1 draws 41, 18467, 6334, 26500: j = 1, 2, 2, 0, worked out by hand.
    Zo::StdC::SeedProgramRand(1);
    // For i from 1 to 4, j is the draw modulo i + 1, and places i and j are swapped. The first two
    // swaps change nothing; 6334 % 4 = 2 then gives 1 2 4 3 5, and 26500 % 5 = 0 gives 5 2 4 3 1.
    order.Shuffle();
    EXPECT_EQ(order.Ids(), (std::vector<uint32_t>{5, 2, 4, 3, 1}));

    PlaylistOrder pair;
    pair.Add(7);
    pair.Add(8);
    EXPECT_EQ(pair.Next(), 7u);
    Zo::StdC::SeedProgramRand(1); // draws 41: j = 1, the order stays with 7 first
    pair.Shuffle();
    EXPECT_EQ(pair.Next(), 8u) << "7 was just played";
    EXPECT_EQ(pair.Next(), 7u) << "the order starts again at its end";
}
