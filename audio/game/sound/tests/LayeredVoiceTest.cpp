// The layered voice: which "samples" keys become layers, the smoothed gain after a change of
// speed, and the curve values set at once by the first frame after Play.
#include "audio/game/sound/LayeredVoice.h"
#include "audio/game/sound/tests/FakeVoice.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/SampleVoice.h"

#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Sound;
using SoundTesting::cFakeVoice;

namespace
{

// These pointers are borrowed and go stale once a fixture is torn down, which is why each new
// fixture clears the list first.
std::vector<cFakeVoice*> gLayers; // the layer voices made, in order

struct Fixture
{
    Fixture()
    {
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
        gLayers.clear();
        // Layers get their ids from the internal handles, so the ring has to be filled before a
        // test calls Prepare.
        system.Handles().FillInternalRing();
        // Takes the place of the normal sample voice, so that each layer made is a fake whose
        // recorded values and plays can be examined.
        system.RegisterVoiceType(Audio::SampleVoice::kVoiceType, [](Audio::AudioSystem&) -> Audio::IVoice* {
            gLayers.push_back(new cFakeVoice);
            return gLayers.back();
        });
        list->AddRef();
        voice->AddRef();
    }
    ~Fixture()
    {
        // Stopped first, so that the voice is no longer playing when its reference is dropped.
        voice->Stop();
        voice->Release();
        system.Updatables().Clear();
        list->Release();
        SetResourceManager(mPrevious);
    }
    // Each key takes 12 bytes, three fields of 4. Call this before Ready(), which acquires from
    // the list.
    void Samples(std::vector<Zo::ResourceKey> keys)
    {
        ZoVariant samples;
        samples.Assign(kVariantTypeKey, kVariantFlagArray | kVariantFlagHeap, keys.data(), 12, uint32_t(keys.size()));
        list->SetValue(cLayeredVoice::kSamples, samples);
    }
    // The property source must be set before Acquire, and Prepare runs only if Acquire succeeded.
    // False can therefore come from either step.
    bool Ready()
    {
        voice->SetPropertySource(list);
        return voice->Acquire() && voice->Prepare();
    }
    // The last gain the layer was given.
    static float LastGain(cFakeVoice* layer) { return layer->mValues[cLayeredVoice::kGain].back(); }

    ResourceManager* mPrevious = nullptr;
    Audio::AudioSystem system;
    Audio::ResourceConfiguration* list = new Audio::ResourceConfiguration;
    cLayeredVoice* voice = new cLayeredVoice(system);
};

} // namespace

// One key makes one layer and two keys make two. With three, only the first is used, and with none
// the voice does not get ready and no layer is made.
TEST(LayeredVoice, LayersComeFromOneOrTwoSampleKeys)
{
    struct Case
    {
        std::vector<uint32_t> instances;
        bool prepared;
        std::vector<uint32_t> layers;
    };
    for (const Case& c : {Case{{}, false, {}}, Case{{11}, true, {11}}, Case{{11, 22}, true, {11, 22}},
                          Case{{11, 22, 33}, true, {11}}})
    {
        Fixture f;
        std::vector<Zo::ResourceKey> keys;
        for (uint32_t i : c.instances)
            keys.push_back({i, 0, 0});
        // With no keys the property is left unset, so that case covers a missing value, not an
        // empty array.
        if (!keys.empty())
            f.Samples(keys);
        EXPECT_EQ(f.Ready(), c.prepared) << c.instances.size() << " keys";
        // A fatal check, because the loop below uses the index of a made layer to read the
        // expected list.
        ASSERT_EQ(gLayers.size(), c.layers.size()) << c.instances.size() << " keys";
        for (size_t i = 0; i < gLayers.size(); ++i)
        {
            EXPECT_EQ(gLayers[i]->mInstance, c.layers[i]);
            EXPECT_GE(f.voice->LayerHandle(int(i)), 2001u); // an internal handle as its id
            EXPECT_EQ(gLayers[i]->mId, f.voice->LayerHandle(int(i)));
        }
    }
}

// Layer 1's gain curve is the identity (no curve given); its smoothing time is 0.5 s.
TEST(LayeredVoice, GainFollowsSpeedAsAFirstOrderLag)
{
    Fixture f;
    f.Samples({{11, 0, 0}});
    f.list->SetValue(cLayeredVoice::kSmoothingIds[0], ZoVariant(0.5f));
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(f.voice->Play(0.0));
    // The speed is still 0, so the gain settles at 0 on Play. The rise measured below therefore
    // starts from a known value.
    EXPECT_EQ(Fixture::LastGain(gLayers[0]), 0.0f);

    f.voice->SetFloat(cLayeredVoice::kSpeed, 1.0f, false);
    // Each frame closes about 0.01 / 0.5 = 2% of the remaining gap. Stepping that way leaves
    // 0.98^35 = 0.493, a gain of 0.507, so the tolerance of 0.01 accepts both this and the exact
    // exponential.
    for (int frame = 0; frame < 35; ++frame) // 0.35 s in 10 ms frames
        f.voice->Update(0.01f);
    EXPECT_NEAR(Fixture::LastGain(gLayers[0]), 0.50f, 0.01f); // 1 - e^(-0.35 / 0.5) = 0.503
    for (int frame = 0; frame < 600; ++frame) // 0.98^635 < 1e-5 of the step left
        f.voice->Update(0.01f);
    EXPECT_NEAR(Fixture::LastGain(gLayers[0]), 1.0f, 1e-3f);
}

TEST(LayeredVoice, TheFirstFrameAfterPlaySetsTheCurveValuesAtOnce)
{
    Fixture f;
    f.Samples({{11, 0, 0}});
    f.list->SetValue(cLayeredVoice::kSmoothingIds[0], ZoVariant(0.5f));
    f.list->SetValue(cLayeredVoice::kSmoothingIds[1], ZoVariant(0.5f));
    ASSERT_TRUE(f.Ready());
    // Speed and gain factor are set before Play and no Update follows, so the values checked below
    // come from Play alone. With 0.5 s of smoothing, a lagging start would still be far from them.
    f.voice->SetFloat(cLayeredVoice::kSpeed, 0.6f, false);
    f.voice->SetFloat(cLayeredVoice::kGain, 0.5f, false); // the gain factor
    ASSERT_TRUE(f.voice->Play(0.0));
    // The curve gives 0.6 at speed 0.6, times the gain factor 0.5 makes 0.3. The pitch is not
    // touched by that factor and stays 0.6.
    EXPECT_FLOAT_EQ(Fixture::LastGain(gLayers[0]), 0.3f);
    EXPECT_FLOAT_EQ(gLayers[0]->mValues[cLayeredVoice::kPitch].back(), 0.6f);
    ASSERT_EQ(gLayers[0]->mPlays.size(), 1u);
}
