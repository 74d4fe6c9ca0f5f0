// The sample pack's sequence played by a real manager and world: its first step plays the
// disc distribute, which registers quads with the effects renderer and draws 24 instances
// over its disc; its second step plays the chime, whose messages reach the message server.

#include "effects/components/EffectsRegistration.h"
#include "effects/components/SampleCollection.h"
#include "effects/components/SoundRuntime.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectMaths.h"
#include "effects/core/VisualEffect.h"
#include "effects/tests/support/FakeEffectsDraw.h"
#include "effects/world/tests/support/EffectsWorldFixture.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Plexa
{
namespace
{

// The layout that the particle owner writes through a raw pointer: 12 bytes of position, 4 of
// colour and 8 of texture coordinates, 24 in all. Reordering the fields would make the test read
// colours as positions.
struct Vertex
{
    float mPosition[3];
    uint32_t mColour;
    float mUV[2];
};

// Keeps the vertices of the latest reservation so that the test can read positions back. A second
// reservation would overwrite the first, so the 24 quads must arrive in one call.
class cQuadSink final : public IParticleVertexSink
{
public:
    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        mVertices.resize(size_t(count) * 4);
        *vertices = mVertices.data();
        *stride = sizeof(Vertex);
        return count;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override {}
    std::vector<Vertex> mVertices;
};

// The context is the vector given when the handler was added. Only the ids are kept, in order of
// arrival, which is enough to tell play from stop.
bool Receive(uint32_t id, Zo::Messaging::IMessageRC*, void* context)
{
    static_cast<std::vector<uint32_t>*>(context)->push_back(id);
    return true;
}

TEST(SampleSequence, PlaysTheDiscThenTheChime)
{
    RegisterEffectsTypes();
    Zo::Messaging::MessageServer server;
    server.Init();
    // The test's own server takes the global place before any effect runs, so the chime's messages
    // land in sent. The previous one is kept to be put back at the end.
    Zo::Messaging::MessageServer* before = Zo::Messaging::SetMessageServer(&server);
    std::vector<uint32_t> sent;
    for (uint32_t id : {cSoundRuntime::kPlayMessage, cSoundRuntime::kStopMessage})
        server.AddHandlerFunction(&Receive, &sent, id, false, 0);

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

    cVisualEffect* effect = nullptr;
    ASSERT_TRUE(manager->CreateEffect(PlexaTest::NameId("sample_sequence"), 0, &effect));
    effect->Start(0);
    // Three updates make 0.15 s, well within the first step's 0.5 s, so only the disc can have
    // started.
    for (int frame = 0; frame < 3; ++frame)
        manager->Update(0.05f, 0.05f);
    // Also guards the reference taken next, which is used up before further updates could change
    // the list of sets.
    ASSERT_EQ(draw.mSets.size(), 1u);
    const Testing::cFakeEffectsDraw::Set& set = draw.mSets[0];
    EXPECT_TRUE(set.mActive);
    EXPECT_EQ(set.mSettings.mFirstKey, Zo::StdC::FNV1HashString8NoCase("spark"));
    cQuadSink sink;
    const_cast<IParticleSetOwner*>(set.mOwner)->StreamVertices(&sink);
    ASSERT_EQ(sink.mVertices.size(), 24u * 4);
    for (size_t q = 0; q < 24; ++q) {
        // The quad's centre lies on the disc of radius 2 (the layout size) at the origin.
        float centre[2] = {0.0f, 0.0f};
        // A quarter of each of the four corners adds up to the quad's centre, whatever its size or
        // turn in the plane.
        for (size_t v = 0; v < 4; ++v)
            for (int k = 0; k < 2; ++k)
                centre[k] += sink.mVertices[4 * q + v].mPosition[k] * 0.25f;
        // The small allowance covers rounding for a centre on the very rim.
        EXPECT_LE(std::hypot(centre[0], centre[1]), 2.0f + 2e-3f) << q;
    }
    // No message yet: the second step must not start along with the first.
    EXPECT_TRUE(sent.empty());

    // 15 updates by now, or 0.75 s in all.
    for (int frame = 0; frame < 12; ++frame) // past 0.5 s: the chime plays
        manager->Update(0.05f, 0.05f);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], cSoundRuntime::kPlayMessage);
    // Another 1.5 s brings the total to 2.25 s. The chime starts after 0.5 s and lasts one second,
    // so its stop falls within this stretch.
    for (int frame = 0; frame < 30; ++frame) // its second ends it, then the sequence
        manager->Update(0.05f, 0.05f);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], cSoundRuntime::kStopMessage);
    // A few spare updates let the end of the sequence reach the effect that plays it.
    for (int frame = 0; frame < 4; ++frame)
        manager->Update(0.05f, 0.05f);
    EXPECT_FALSE(effect->IsActive());

    effect->Release();
    manager->Release();
    collection->Release();
    // The handlers are removed while sent still exists, and the previous server is back in place
    // before this one shuts down.
    for (uint32_t id : {cSoundRuntime::kPlayMessage, cSoundRuntime::kStopMessage})
        server.RemoveHandler(&Receive, id, 0);
    Zo::Messaging::SetMessageServer(before);
    server.Shutdown();
}

} // namespace
} // namespace Plexa
