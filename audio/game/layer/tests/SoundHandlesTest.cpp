/*
 * Checks how sound handles are lent out and taken back through three rings of 1,000: reserved ones
 * from 1, voice ones from 1001 and internal ones from 2001. A ring must be filled before it can
 * give anything, and 0 means that no handle is free. Voice and internal handles return when their
 * sound ends, while a reserved one also needs its owner's release. Recorded properties and
 * instance counts are checked at the end.
 */
#include "audio/game/layer/SoundHandles.h"

#include <gtest/gtest.h>

#include <set>

using namespace Audio;

TEST(SoundHandles, VoiceHandlesComeOutInRisingOrderThenZero)
{
    SoundHandles handles;
    EXPECT_EQ(handles.AllocateVoiceHandle(), 0u); // rings are empty until the system starts
    handles.FillGameRings();
    for (uint32_t expected = 1001; expected <= 2000; ++expected)
    {
        ASSERT_EQ(handles.AllocateVoiceHandle(), expected);
        EXPECT_TRUE(handles.IsHandleActive(expected));
    }
    EXPECT_EQ(handles.AllocateVoiceHandle(), 0u);
    handles.SoundEnded(1500);
    EXPECT_FALSE(handles.IsHandleActive(1500));
    // The only free handle at this point, so it must be the next one out.
    EXPECT_EQ(handles.AllocateVoiceHandle(), 1500u);
}

TEST(SoundHandles, ReservedHandleReturnsOnlyAfterEndAndReleaseInEitherOrder)
{
    SoundHandles handles;
    handles.FillGameRings();
    const uint32_t first = handles.AllocateReservedHandle();
    const uint32_t second = handles.AllocateReservedHandle();
    ASSERT_EQ(first, 1u);
    ASSERT_EQ(second, 2u);
    EXPECT_EQ(handles.ReservedRing().Count(), 998u);

    // Ending alone is half of what is needed, so the count stays at 1,000 - 2 = 998 until the
    // release.
    handles.SoundEnded(first); // ended, still reserved
    EXPECT_EQ(handles.ReservedRing().Count(), 998u);
    handles.ReleaseReservedHandle(first);
    EXPECT_EQ(handles.ReservedRing().Count(), 999u);

    handles.ReleaseReservedHandle(second); // released while its sound still plays
    EXPECT_EQ(handles.ReservedRing().Count(), 999u);
    EXPECT_TRUE(handles.IsHandleActive(second));
    handles.SoundEnded(second);
    EXPECT_EQ(handles.ReservedRing().Count(), 1000u);
}

// Giving a handle back that is already free must not put it into its ring twice, or two sounds
// would later share it.
TEST(SoundHandles, ReleasesThatWouldDuplicateAHandleChangeNothing)
{
    SoundHandles handles;
    handles.FillGameRings();
    const uint32_t id = handles.AllocateReservedHandle();
    handles.SoundEnded(id);
    handles.ReleaseReservedHandle(id);
    // Taken after one complete return, so the ring is full again and any further entry would be a
    // duplicate.
    const uint32_t count = handles.ReservedRing().Count();
    handles.ReleaseReservedHandle(id);   // a second release
    handles.ReleaseReservedHandle(500);  // never handed out
    handles.ReleaseReservedHandle(0);    // none
    handles.ReleaseReservedHandle(1001); // a voice handle, while free
    EXPECT_EQ(handles.ReservedRing().Count(), count);
    EXPECT_EQ(handles.VoiceRing().Count(), 1000u);

    std::set<uint32_t> seen;
    // Empties the ring until it gives 0; the insert fails at the first handle that comes out
    // twice.
    for (uint32_t got = handles.AllocateReservedHandle(); got != 0; got = handles.AllocateReservedHandle())
        ASSERT_TRUE(seen.insert(got).second) << got;
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(SoundHandles, InternalHandlesReturnOnlyWhenHandedOut)
{
    SoundHandles handles;
    handles.FillInternalRing();
    EXPECT_EQ(handles.AllocateInternalHandle(), 2001u);
    handles.InternalSoundEnded(2500); // still in the ring: ignored
    handles.InternalSoundEnded(2001);
    // A repeated end must be ignored too, or the ring would hold 2001 twice.
    handles.InternalSoundEnded(2001);
    EXPECT_EQ(handles.InternalRing().Count(), 1000u);
}

TEST(SoundHandles, RecordedPropertiesAndInstanceCounts)
{
    SoundHandles handles;
    handles.FillGameRings();
    const uint32_t id = handles.AllocateVoiceHandle();
    float value = -1.0f;
    EXPECT_FALSE(handles.GetVoiceProperty(id, 7, value));
    handles.RecordVoiceProperty(id, 7, 0.25f);
    EXPECT_TRUE(handles.GetVoiceProperty(id, 7, value));
    EXPECT_EQ(value, 0.25f);
    handles.SoundEnded(id);
    // Ending the sound clears its recorded values, so the next sound given this handle does not
    // inherit them.
    EXPECT_FALSE(handles.GetVoiceProperty(id, 7, value));

    // Adding 0 reads the count without changing it, and an unknown id starts at 0.
    EXPECT_EQ(handles.AddInstanceCount(0xABCD, 0), 0);
    EXPECT_EQ(handles.AddInstanceCount(0xABCD, 2), 2);
    EXPECT_EQ(handles.AddInstanceCount(0xABCD, -1), 1);
    handles.ResetInstanceCounts();
    EXPECT_EQ(handles.AddInstanceCount(0xABCD, 0), 0);
}
