/*
 * Checks that the system keeps one playlist for each owner id and one name for each id, where the
 * first registration wins and a later one changes nothing.
 */
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/Playlist.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Audio;

TEST(Playlist, SoundsOfOneOwnerShareTheFirstSoundsList)
{
    AudioSystem system;
    const Zo::ResourceKey first[] = {{11, 1, 1}, {12, 1, 1}, {13, 1, 1}};
    const Zo::ResourceKey second[] = {{21, 1, 1}};
    Playlist* a = nullptr;
    Playlist* b = nullptr;
    ASSERT_TRUE(system.CreatePlaylist(0x500, first, 3, &a));
    ASSERT_TRUE(system.CreatePlaylist(0x500, second, 1, &b));
    EXPECT_EQ(a, b);
    std::vector<uint32_t> ids = a->Order().Ids();
    // Sorted, so that the check does not depend on the order in which the playlist holds the ids.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 12, 13})) << "only the instances, of the first array";

    Playlist* other = nullptr;
    ASSERT_TRUE(system.CreatePlaylist(0x501, second, 1, &other));
    EXPECT_NE(other, a);
    EXPECT_EQ(other->Order().Next(), 21u);
    EXPECT_TRUE(system.CreatePlaylist(0x502, first, 1, nullptr)) << "without an out playlist";
    // a and b are the same object, but each call handed out a reference of its own, so both are
    // released.
    a->Release();
    b->Release();
    other->Release();
}

TEST(Playlist, SecondNameForAnIdKeepsTheFirst)
{
    AudioSystem system;
    system.RegisterName(0x77, "first");
    system.RegisterName(0x77, "second");
    EXPECT_STREQ(system.FindName(0x77), "first");
    EXPECT_EQ(system.FindName(0x78), nullptr);
}
