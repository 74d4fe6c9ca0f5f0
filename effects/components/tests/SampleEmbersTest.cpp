// The sample pack's embers played by a real manager and world: the type table makes the meta
// particles component, its particles carry fast particles emitters that register with the
// effects renderer and draw, and the particles that die start the death effect.

#include "effects/components/EffectsRegistration.h"
#include "effects/components/FastParticles.h"
#include "effects/components/SampleCollection.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/VisualEffect.h"
#include "effects/tests/support/FakeEffectsDraw.h"
#include "effects/world/tests/support/EffectsWorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Plexa
{
namespace
{

// Stands in for the renderer's vertex memory and totals the particles asked for. Each reservation
// replaces the last one's contents, so the pointer handed out holds good just until the next call.
class cCountingSink final : public IParticleVertexSink
{
public:
    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        // Four corners of 24 bytes per particle, matching the stride reported below: 6 particles
        // need 6 * 4 * 24 = 576 bytes. Size and stride must change together or the owner writes
        // past the end.
        mMemory.assign(size_t(count) * 4 * 24, 0);
        *vertices = mMemory.data();
        *stride = 24;
        mParticles += count;
        return count;
    }
    // Refusing indexed space means that only quads streamed through ReserveVertices add to the
    // count.
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override {}
    std::vector<uint8_t> mMemory;
    uint32_t mParticles = 0;
};

TEST(SampleEmbers, PlayEmitDrawAndLeaveTheirDeathEffects)
{
    RegisterEffectsTypes();
    PlexaTest::cBareHost host;
    Testing::cFakeEffectsDraw draw;
    auto* manager = new cEffectsManager();
    manager->SetResourceRegistry(&host);
    ASSERT_TRUE(manager->Init());
    manager->SetEffectsDraw(&draw);
    auto* collection = new cEffectCollection();
    collection->AddRef();
    BuildSampleCollection(*collection);
    ASSERT_TRUE(manager->AddCollection(collection));
    // A fixed seed repeats the same random draws on each run, so the counts below don't vary.
    SeedRandom(7);

    cVisualEffect* effect = nullptr;
    ASSERT_TRUE(manager->CreateEffect(PlexaTest::NameId("sample_embers"), 0, &effect));
    effect->Start(0);
    // The particles come and go within the 40 * 0.05 = 2 s played, so the peaks are kept; a count
    // read after the loop could miss them.
    uint32_t mostMeta = 0, mostSparks = 0, drawn = 0;
    size_t deathEffects = 0;
    const int32_t footstep = collection->FindEffectIndex("cryosfootstep");
    for (int frame = 0; frame < 40; ++frame) {
        manager->Update(0.05f, 0.05f);
        const EffectCounters& stats = *manager->GetStats();
        mostMeta = std::max(mostMeta, stats[FrameStatistics::kMetaParticles]);
        mostSparks = std::max(mostSparks, stats[FrameStatistics::kLiveTextureParticles]);
        for (const Testing::cFakeEffectsDraw::Set& set : draw.mSets)
            if (!set.mReleased && set.mActive) {
                // A fresh sink per set and frame: drawn therefore adds up the same particle once
                // for each frame it lives, and is only good for a "more than none" check.
                cCountingSink sink;
                const_cast<IParticleSetOwner*>(set.mOwner)->StreamVertices(&sink);
                drawn += sink.mParticles;
            }
        cEffectsWorld& world = *manager->GetDefaultWorld();
        size_t deaths = 0;
        // The pool can hold empty slots, hence the null test on each instance.
        for (uint32_t slot = 0; slot < world.GetPoolSize(); ++slot)
            if (const cVisualEffect* instance = world.GetInstance(slot))
                deaths += instance->mEffectIndex == footstep; // until the world recycles it
        deathEffects = std::max(deathEffects, deaths);

    }
    EXPECT_EQ(mostMeta, 6u) << "one burst of six embers";
    EXPECT_GT(mostSparks, 6u) << "each ember trails sparks";
    EXPECT_GT(drawn, 0u);
    EXPECT_GT(deathEffects, 0u);

    effect->Release();
    manager->Release();
    collection->Release();
}

} // namespace
} // namespace Plexa
