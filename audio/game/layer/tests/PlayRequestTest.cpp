/*
 * Tests the decisions made before a sound starts: whether a play request can be filled from a
 * value list, and whether the voice limits admit it. The request tests put values into a Fixture's
 * list and let the AudioSystem derive the request, while the limit test writes the request's
 * fields directly, so each step is checked by itself. The last test covers making the voice
 * object, which works only after Initialize.
 */
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/tests/support/FakeAudioCore.h"
#include "audio/game/layer/PlayRequest.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/SampleVoice.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <string>

using namespace Audio;

namespace
{

constexpr uint32_t kIs3d = 0x12D2A4D4, kIsLooped = 0x6DD08218;
constexpr uint32_t kMaxDistance = 0x03593710, kMinDistance = 0x0F616B72, kGain = 0x25DF0108;
constexpr uint32_t kPolyphony = 0xBAF7F4F9, kPolyphonyMode = 0x07F28ACC, kPriority = 0x393F7F7D;
constexpr uint32_t kSamples = 0x701ED91E;
constexpr uint32_t kSoundId = 0x5151;

// Holds a system and a heap-allocated list. The list is reference counted, so the fixture takes
// one reference and gives it back instead of deleting the list.
struct Fixture
{
    Fixture()
    {
        list->AddRef();
    }
    ~Fixture()
    {
        list->Release();
    }
    void Set(uint32_t id, const ZoVariant& value) { list->SetValue(id, value); }
    void SetText(uint32_t id, const std::string& text)
    {
        ZoVariant value;
        value.SetString8(&text);
        list->SetValue(id, value);
    }
    // A null position is passed on as it is: it is accepted for a sound that is not 3d and refused
    // for one that is.
    bool Fill(PlayRequest& request, const float* position)
    {
        return system.FillPlayRequest(request, kSoundId, 1001, *list, position);
    }
    AudioSystem system;
    ResourceConfiguration* list = new ResourceConfiguration;
};

} // namespace

// Listener 0 at the origin; maximum distance 10, minimum 2, gain 0.7.
TEST(PlayRequest, DistanceDecidesAndSetsTheStartVolume)
{
    struct Case
    {
        const char* mName;
        bool mLooped;
        float mDistance;
        bool mAccepted;
        float mVolume;
    };
    // At 10.5, past the maximum of 10, the looped flag alone decides: a one-shot is refused, while
    // a loop is accepted and starts at volume 0.
    const Case cases[] = {
        {"one-shot beyond hearing", false, 10.5f, false, 0.0f},
        {"loop beyond hearing", true, 10.5f, true, 0.0f},
        {"inside the minimum", false, 1.0f, true, 0.7f},
        // The default curve is the identity: (6 - 2) / (10 - 2) = 0.5, times the gain.
        {"between the distances", false, 6.0f, true, 0.35f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Fixture f;
        f.Set(kIs3d, ZoVariant(true));
        f.Set(kIsLooped, ZoVariant(c.mLooped));
        f.Set(kMaxDistance, ZoVariant(10.0f));
        f.Set(kMinDistance, ZoVariant(2.0f));
        f.Set(kGain, ZoVariant(0.7f));
        PlayRequest request;
        // No case expects -1, so the 0 of the distant loop shows that the volume was really
        // written.
        request.mStartVolume = -1.0f;
        const float position[3] = {0.0f, 0.0f, c.mDistance};
        EXPECT_EQ(f.Fill(request, position), c.mAccepted);
        if (c.mAccepted)
        {
            EXPECT_FLOAT_EQ(request.mStartVolume, c.mVolume);
        }
    }
}

TEST(PlayRequest, PositionalSoundNeedsBothDistancesAndAPosition)
{
    Fixture f;
    f.Set(kIs3d, ZoVariant(true));
    f.Set(kMaxDistance, ZoVariant(10.0f));
    PlayRequest request;
    const float position[3] = {};
    // The minimum distance is still unset, and no default takes its place.
    EXPECT_FALSE(f.Fill(request, position));
    f.Set(kMinDistance, ZoVariant(1.0f));
    EXPECT_FALSE(f.Fill(request, nullptr));
    EXPECT_TRUE(f.Fill(request, position));
}

TEST(PlayRequest, ListValuesAndDefaults)
{
    Fixture f;
    // Instance counts and sample kinds come from the system, not from the list.
    f.system.AddInstanceCount(kSoundId, 2);
    f.system.Samples().SetSampleKind(kSoundId, 4);
    PlayRequest request;
    ASSERT_TRUE(f.Fill(request, nullptr));
    EXPECT_EQ(request.mSoundId, kSoundId);
    EXPECT_EQ(request.mHandle, 1001u);
    EXPECT_EQ(request.mPriority, 1.0f);
    EXPECT_EQ(request.mPolyphony, 2u);
    EXPECT_EQ(request.mPolyphonyMode, 0xEE8347B0u);
    EXPECT_EQ(request.mPlayingInstances, 2u);
    // Without a samples value the sound's own id serves as the sample id, and the kind is looked
    // up under it. Further down the instance part of the key, 0x7777, takes its place.
    EXPECT_EQ(request.mSampleId, kSoundId);
    EXPECT_EQ(request.mSampleKind, 4);

    f.Set(kPriority, ZoVariant(3.5f));
    f.Set(kPolyphony, ZoVariant(uint32_t(6)));
    f.SetText(kPolyphonyMode, "Steal");
    f.Set(kSamples, ZoVariant().SetKey(ZoVariant::Key{{0x7777, 0x01A527DB, 0x021407EE}}));
    f.system.Samples().SetSampleKind(0x7777, 1);
    ASSERT_TRUE(f.Fill(request, nullptr));
    EXPECT_EQ(request.mPriority, 3.5f);
    EXPECT_EQ(request.mPolyphony, 6u);
    // The list holds "Steal" with a capital, so the mode is a hash that does not depend on case.
    EXPECT_EQ(request.mPolyphonyMode, AudioSystem().HashName("steal"));
    EXPECT_EQ(request.mSampleId, 0x7777u);
    EXPECT_EQ(request.mSampleKind, 1);
}

// Category A (kinds 0 and 4) has limit 3 with 3 playing unless the case says otherwise.
TEST(PlayRequest, VoiceLimits)
{
    struct Case
    {
        const char* mName;
        int32_t mKind;
        bool mVirtual, mLooped;
        uint32_t mPlaying, mPolyphony, mMode;
        uint32_t mCategoryCount;
        int32_t mCategoryLimit;
        int32_t mExpected;
    };
    constexpr uint32_t kBlock = 0xEE8347B0, kOther = 0x12345678;
    // The rows also fix the order of the checks. Virtual comes first: kind 2 with 9 instances
    // still gives 5. The kind comes before polyphony: the row without the virtual flag gives 1,
    // not the 2 of blocked polyphony. Full polyphony gives 3 for a loop; otherwise it gives 2 in
    // the blocking mode and 4 in the other. A full category gives 3 for a loop and 4 for a
    // one-shot, even in the blocking mode.
    const Case cases[] = {
        {"fits", 0, false, false, 1, 2, kBlock, 2, 3, 5},
        {"polyphony blocks", 0, false, false, 2, 2, kBlock, 0, 3, 2},
        {"polyphony may steal", 0, false, false, 2, 2, kOther, 0, 3, 4},
        {"polyphony, looped", 0, false, true, 2, 2, kBlock, 0, 3, 3},
        {"category full", 4, false, false, 0, 2, kBlock, 3, 3, 4},
        {"category full, looped", 4, false, true, 0, 2, kBlock, 3, 3, 3},
        {"no limit", 0, false, false, 0, 2, kBlock, 4000000, -1, 5},
        {"kind 2 has no category", 2, false, false, 9, 2, kBlock, 9, 3, 1},
        {"virtual", 2, true, true, 9, 2, kBlock, 9, 0, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        AudioSystem system;
        system.Settings().mCategoryLimits[0] = c.mCategoryLimit;
        system.SetCategoryCounter(0, c.mCategoryCount);
        PlayRequest request;
        request.mSampleKind = c.mKind;
        request.mVirtual = c.mVirtual;
        request.mLooped = c.mLooped;
        request.mPlayingInstances = c.mPlaying;
        request.mPolyphony = c.mPolyphony;
        request.mPolyphonyMode = c.mMode;
        EXPECT_EQ(system.CheckVoiceLimits(request), c.mExpected);
    }
}

TEST(PlayRequest, VoiceFactoryMakesSampleVoicesOnceInitialized)
{
    AudioSystem system;
    IVoice* voice = nullptr;
    EXPECT_FALSE(system.CreateVoiceObject(SampleVoice::kVoiceType, voice));
    Testing::UseFakeCore(system);
    ASSERT_TRUE(system.Initialize());
    ASSERT_TRUE(system.CreateVoiceObject(SampleVoice::kVoiceType, voice));
    EXPECT_NE(dynamic_cast<SampleVoice*>(voice), nullptr);
    voice->Release();
    EXPECT_FALSE(system.CreateVoiceObject(0x1234, voice));
    // The variable still held the released voice, so a failed call has to clear it.
    EXPECT_EQ(voice, nullptr);
}
