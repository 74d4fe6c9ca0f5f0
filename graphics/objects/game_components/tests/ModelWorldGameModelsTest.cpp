// The game models' channels on the real model world: a game model's modulators drive the
// animation that its model's first piece plays under the channel's key.

#include "graphics/objects/game_components/ModelWorldGameModels.h"

#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

namespace
{

using namespace ModelWorldTest;

// A player of one animation source with a clock.
class ClockPlayer final : public IAnimationPlayer
{
public:
    ClockPlayer(const void* source, float duration) : mSource(source), mDuration(duration) {}
    bool IsReady() const override { return true; }
    float GetDuration() const override { return mDuration; }
    float GetTime() const override { return mTime; }
    void SetTime(float time) override { mTime = time; }
    void Advance(float dt) override { mTime += dt; }
    uint32_t GetBoneCount() const override { return 0; }
    uint32_t GetWeightCount() const override { return 0; }
    bool Evaluate(float*) override { return true; }
    const void* GetSource() const override { return mSource; }

    const void* mSource;
    float mDuration;
    float mTime = 0.5f;
};

class ModelWorldGameModelsTest : public Fixture
{
};

TEST_F(ModelWorldGameModelsTest, AChannelIsTheAnimationOfItsKeyAndStandsWhereTheModulatorSetsIt)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    ASSERT_NE(record, nullptr);
    cModelAnimationState* state = record->animStates[0];
    ASSERT_NE(state, nullptr);
    // The first piece plays "sway" (key 0x5A11) for 2 s; "idle" (0x1D1E) has no source.
    int sway = 0;
    auto* player = new ClockPlayer(&sway, 2.0f);
    state->AddPart(player, nullptr);
    state->AddPiece({0, 0, 0, 1, 0, 0});
    state->boneMap = {{0x5A11u, &sway}};

    GameComponents::cModelWorldGameModels models;
    const auto model = reinterpret_cast<GameComponents::IGameModelWorlds::Model>(uintptr_t(handle));
    EXPECT_EQ(models.DriveChannel(model, 0x1D1Eu), 0.0f) << "a missing channel";
    EXPECT_EQ(player->mTime, 0.5f);
    EXPECT_EQ(models.DriveChannel(model, 0x5A11u), 2.0f);
    EXPECT_EQ(player->mTime, 0.0f) << "driven from its start";
    EXPECT_EQ(state->parts[0].active, 0) << "a driven channel does not play on";

    // A modulator's value (length x amplitude x curve) is the channel's time, and the world's
    // update leaves it there.
    models.SetChannel(model, 0x5A11u, 1.25f);
    EXPECT_EQ(player->mTime, 1.25f);
    world->Update(0.1f, 0.1f);
    EXPECT_EQ(player->mTime, 1.25f);
    models.SetChannel(model, 0x1D1Eu, 0.25f);
    EXPECT_EQ(player->mTime, 1.25f) << "another channel's value";
    world->DestroyModel(handle, false);
}

} // namespace
