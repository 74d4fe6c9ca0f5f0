// The "system" configuration read into the audio system's settings.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Audio;

namespace
{

// Apply hands this key to ApplyConfiguration. The first test also passes it with the last word set
// to 0, which succeeds and leaves the defaults as they are.
const Zo::ResourceKey kSystemKey{0xE611314A, 0x02B9F662, 0x021407EE};

// Big-endian records of the binary form, written one by one.
class cBlock
{
public:
    // Pushes the most significant byte first, so 0x41F00000 is stored as 41 F0 00 00 whatever the
    // byte order of the host.
    cBlock& Word(uint32_t w)
    {
        // The shift is signed on purpose: the loop ends when it reaches -8, while an unsigned one
        // would wrap and never fall below zero.
        for (int shift = 24; shift >= 0; shift -= 8)
            mBytes.push_back(uint8_t(w >> shift));
        return *this;
    }
    // Starts a record and counts it. The payload chained behind it must suit the type: in these
    // tests 1 takes one byte, 10 an integer word, 13 the bits of a float and 18 a text with its
    // length. No check is made here, so a wrong payload shifts the records behind it.
    cBlock& Head(uint32_t id, uint16_t type, uint16_t flags)
    {
        ++mCount;
        Word(id);
        mBytes.push_back(uint8_t(type >> 8));
        mBytes.push_back(uint8_t(type));
        mBytes.push_back(uint8_t(flags >> 8));
        mBytes.push_back(uint8_t(flags));
        return *this;
    }
    cBlock& Byte(uint8_t b)
    {
        mBytes.push_back(b);
        return *this;
    }
    // The length is in bytes and counts no terminator: "mono" becomes 00 00 00 04 and four
    // characters, and an empty text is just a zero length.
    cBlock& Text(const std::string& text)
    {
        Word(uint32_t(text.size()));
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        return *this;
    }
    // A configuration read from the records, ids in ascending order as the writer keeps them.
    ResourceConfiguration* Read()
    {
        // The record count has to lead the data but is known only when the last record is in, so
        // it is written to a separate buffer here and mBytes stays unchanged.
        std::vector<uint8_t> bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(mCount >> shift));
        bytes.insert(bytes.end(), mBytes.begin(), mBytes.end());
        Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
        auto* configuration = new ResourceConfiguration;
        // This reference belongs to the caller, who must release it once the system has been given
        // the configuration.
        configuration->AddRef();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a pointer.
        EXPECT_TRUE(configuration->Read(&stream));
        return configuration;
    }

private:
    std::vector<uint8_t> mBytes;
    uint32_t mCount = 0;
};

// Uses up the reference that Read took. After the Release only the system's own hold keeps the
// configuration alive while ApplyConfiguration reads it, so the configuration must be set first.
void Apply(AudioSystem& system, ResourceConfiguration* configuration)
{
    system.SetConfiguration(configuration);
    configuration->Release();
    EXPECT_TRUE(system.ApplyConfiguration(kSystemKey));
}

} // namespace

TEST(AudioSettings, WithoutAConfigurationEveryDefaultHolds)
{
    AudioSystem system;
    // With no configuration set, the system key reports failure, yet the settings below must still
    // hold their defaults.
    EXPECT_FALSE(system.ApplyConfiguration(kSystemKey));
    EXPECT_TRUE(system.ApplyConfiguration({0xE611314A, 0x02B9F662, 0})) << "another key: nothing to do";
    const AudioSettings& s = system.Settings();
    EXPECT_TRUE(s.mStealFlag);
    EXPECT_EQ(s.mMuteFadeTime, 5.0f);
    EXPECT_EQ(s.mStreamCount, 10u);
    EXPECT_EQ(s.mStreamBufferSize, 128000u);
    EXPECT_EQ(s.mStreamRequests, 2u);
    EXPECT_EQ(s.mCacheEvictionSlice, 100u);
    EXPECT_EQ(s.mCacheMaxAge, 20.0);
    // 0x6400000 is 104857600 bytes, or 100 times 1048576.
    EXPECT_EQ(s.mCacheSizeBytes, 0x6400000u);
    EXPECT_EQ(s.mUpdateSlice, 500u);
    EXPECT_EQ(s.mEventSlice, 500u);
    EXPECT_EQ(s.mNotificationSlice, 500u);
    EXPECT_EQ(s.mCategoryLimits[0], -1);
    EXPECT_EQ(s.mCategoryLimits[1], -1);
    EXPECT_EQ(system.OutputMode(), 1.0f);
    EXPECT_EQ(system.SampleRate(), 44100.0f);
}

// Four texts have a mode of their own. Others, such as "7.1" or an empty text, end at 1.0, the
// same as "stereo".
TEST(AudioSettings, OutputModeOfItsTextAndTheQualityLevelAlways)
{
    const struct
    {
        const char* text;
        float mode;
    } cases[] = {{"mono", 0.0f}, {"stereo", 1.0f}, {"4.0", 2.0f}, {"5.1", 3.0f}, {"7.1", 1.0f}, {"", 1.0f}};
    for (const auto& test : cases)
    {
        // A new system for each case, so that "7.1" cannot pass or fail on the 3.0 left by "5.1"
        // before it.
        AudioSystem system;
        cBlock block;
        block.Head(0x1F6EF3D1, 18, 0).Text(test.text); // "dacoutputmode"
        Apply(system, block.Read());
        EXPECT_EQ(system.OutputMode(), test.mode) << test.text;
        float quality = 0.0f;
        // No record in the block mentions the quality level, so the 3.0 has to come from applying
        // the configuration itself.
        EXPECT_TRUE(system.GetSystemProperty(0x6DF5822D, quality));
        EXPECT_EQ(quality, 3.0f);
    }
}

// One block with many keys shows that each record is read to its exact end, since a wrong size
// would spoil those after it. Float values are given as their bits: 0x41F00000 is 1.875 times 2 to
// the 4th, which is 30.0.
TEST(AudioSettings, KeysSetTheirMembers)
{
    AudioSystem system;
    cBlock block;
    // Ids in ascending order; names hashed by hand (FNV-1 of the lower-cased text).
    block.Head(0x050B622E, 13, 0).Word(0x41F00000);            // RemoveIfOlderThanSeconds 30.0
    block.Head(0x06A371E0, 13, 0).Word(0x473B8000);            // sample rate 48000.0
    block.Head(0x262D905C, 10, 0).Word(250);                   // RemoveMostFrequentlyUnusedTimeSliceUSec
    block.Head(0x44B3410E, 10, 0).Word(65536);                 // streampoolbuffersize
    // With flags 0x30 two more words stand before the elements. The first is the number of
    // elements, 2 here, and each text still carries its own length.
    block.Head(0x4B2A3424, 18, 0x30).Word(2).Word(32).Text("music").Text("Ambience"); // symbols
    block.Head(0x62D9CAD8, 10, 0).Word(12);                    // streampoolnumstreams
    block.Head(0x7188E63E, 1, 0).Byte(0);                      // steal flag: false
    // The value is in megabytes but the setting is in bytes: 64 times 1048576 gives the 67108864
    // expected below.
    block.Head(0x9718884E, 10, 0).Word(64);                    // BinaryResourceCacheSizeMB
    block.Head(0xC3CEE59D, 10, 0).Word(4);                     // streampoolmaxrequests
    block.Head(0xDCDF5A2D, 10, 0).Word(300);                   // event slice
    block.Head(0xE25CE39D, 10, 0).Word(400);                   // notification slice
    block.Head(0xE8BC4932, 13, 0).Word(0x40000000);            // focusfadetime 2.0
    block.Head(0xED9F3A3D, 10, 0).Word(600);                   // update slice
    Apply(system, block.Read());
    const AudioSettings& s = system.Settings();
    EXPECT_EQ(s.mCacheMaxAge, 30.0);
    EXPECT_EQ(system.SampleRate(), 48000.0f);
    EXPECT_EQ(s.mCacheEvictionSlice, 250u);
    EXPECT_EQ(s.mStreamBufferSize, 65536u);
    EXPECT_STREQ(system.FindName(0xEDF036D6), "music");
    // The id is the hash of the lower-cased text, but the name comes back with its capital as
    // written.
    EXPECT_STREQ(system.FindName(0x05174939), "Ambience");
    EXPECT_FALSE(s.mStealFlag);
    EXPECT_EQ(s.mStreamCount, 12u);
    EXPECT_EQ(s.mCacheSizeBytes, 67108864u);
    EXPECT_EQ(s.mStreamRequests, 4u);
    EXPECT_EQ(s.mEventSlice, 300u);
    EXPECT_EQ(s.mNotificationSlice, 400u);
    EXPECT_EQ(system.NotificationSlice(), 400u);
    EXPECT_EQ(s.mMuteFadeTime, 2.0f);
    EXPECT_EQ(s.mUpdateSlice, 600u);
}

TEST(AudioSettings, ACacheOfNoMegabytesOrADisabledCacheHoldsNothing)
{
    for (const bool disabled : {false, true})
    {
        AudioSystem system;
        // Must be set before Apply, because the cache size is worked out there. The record then
        // asks for 64 MB, so a size of 0 can only come from the flag.
        system.Settings().mCacheDisabled = disabled;
        cBlock block;
        block.Head(0x9718884E, 10, 0).Word(disabled ? 64 : 0);
        Apply(system, block.Read());
        EXPECT_EQ(system.Settings().mCacheSizeBytes, 0u) << disabled;
    }
}

// Quality levels count from 1 when they pick a limit: level 2 takes the second of 16, 24 and 32,
// which is 24, while the table by quality is indexed from 0 and holds 32 at index 2.
TEST(AudioSettings, VoiceLimitsNeedThreeValuesAndFollowTheQualityLevel)
{
    AudioSystem system;
    system.Settings().mQualityLevel = 2;
    cBlock block;
    block.Head(0x4F76ED4A, 10, 0x30).Word(3).Word(4).Word(16).Word(24).Word(32); // category A
    // A list that is too short is refused as a whole. Its first value, 8, is not taken over
    // either, so the slots keep their -1.
    block.Head(0xA6C8BFCC, 10, 0x30).Word(2).Word(4).Word(8).Word(12);           // B: two values
    system.SetConfiguration(block.Read());
    // Read's reference was passed on without a local pointer, so the configuration is fetched back
    // from the system to release it.
    system.GetConfiguration()->Release();
    system.ReadVoiceLimits();
    const AudioSettings& s = system.Settings();
    EXPECT_EQ(s.mCategoryLimits[0], 24);
    EXPECT_EQ(s.mCategoryLimitsByQuality[0][2], 32);
    EXPECT_EQ(s.mCategoryLimits[1], -1);
    EXPECT_EQ(s.mCategoryLimitsByQuality[1][0], -1);
}
