#include "animation/runtime/bodies/CreatureModelInstance.h"

#include "animation/runtime/clips/AnimFormat.h"
#include "animation/runtime/bodies/ChannelTargets.h"

#include "animation/runtime/tests/support/FakeEditorModel.h"
#include "animation/runtime/tests/support/WorldFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class CreatureModelInstanceTest : public WorldTest
{
protected:
    // A creature of the plant rig with a binding made by key.
    cCreatureModelInstance* Bind(cAnimatedCreature*& creature, uint32_t type = 8, uint32_t group = 9)
    {
        creature = FromRig("plant");
        EXPECT_TRUE(creature);
        auto* binding = new cCreatureModelInstance();
        EXPECT_TRUE(binding->InitFromKey(creature->mInstance, &mFactory, 7, type, group, true));
        creature->mInstance->modelInstance = binding;
        return binding;
    }
    FakeFactoryModel* Model(cCreatureModelInstance* binding) { return static_cast<FakeFactoryModel*>(binding->model); }

    FakeEditorModel mEditor;
    ModelBoneTransform mBones[255];
};

TEST_F(CreatureModelInstanceTest, TheKeyAsksForThePartDataAndMarksItsModel)
{
    cAnimatedCreature* creature = nullptr;
    // A built part's group: 'b' in its third byte and a variant in bits 24 to 28.
    Bind(creature, cCreatureModelInstance::kCreatureModelType, 0x1B620000u);
    ASSERT_EQ(mEditor.requests.size(), 1u);
    EXPECT_EQ(mEditor.requests[0].first.group, 0x00620000u);
    EXPECT_EQ(mEditor.requests[0].second.requestId, 0x0609B763u);
    EXPECT_EQ(mEditor.requests[0].second.option, 0x100u);
    ASSERT_EQ(mFactory.keyRequests.size(), 1u);
    EXPECT_EQ(std::get<3>(mFactory.keyRequests[0]), 32u);

    cCreatureModelInstance* alternate = Bind(creature, 8, 0x00610000u); // 'a'
    EXPECT_TRUE(Model(alternate)->flags & kModelFlagAlternate);
    EXPECT_EQ(mEditor.requests.back().second.option, 0u);
    mFactory.refuseKeys = true;
    cCreatureModelInstance empty;
    EXPECT_FALSE(empty.InitFromKey(nullptr, &mFactory, 1, 2, 3, false));
    EXPECT_EQ(empty.model, nullptr);
}

TEST_F(CreatureModelInstanceTest, AModelThatIsNotReadyIsSkippedUntilItIs)
{
    mFactory.readyByKey = false;
    cAnimatedCreature* creature = nullptr;
    cCreatureModelInstance* binding = Bind(creature);
    FakeFactoryModel* model = Model(binding);
    binding->Update(mBones, 1, 1, 1, 1, true, true, false);
    EXPECT_EQ(model->paletteWrites, 0);
    EXPECT_EQ(model->alpha, -1.0f);
    model->flags |= kModelFlagReady;
    binding->Update(mBones, 1, 1, 1, 1, true, true, false);
    EXPECT_EQ(model->paletteWrites, 1);
    EXPECT_EQ(model->paletteCount, 3); // one bone per block of the plant
    EXPECT_EQ(model->callbackHash, cCreatureModelInstance::kEyeBoneHash);
    // Neither full nor forced: the model keeps its palette and gets the count alone.
    binding->Update(mBones, 1, 1, 1, 1, false, false, false);
    EXPECT_EQ(model->paletteCount, 3);
    EXPECT_TRUE(model->palette.empty());
}

TEST_F(CreatureModelInstanceTest, AlphaDecidesTheVisibleAndTranslucentBits)
{
    cAnimatedCreature* creature = nullptr;
    cCreatureModelInstance* binding = Bind(creature);
    FakeFactoryModel* model = Model(binding);
    const struct
    {
        float alpha;
        bool mode;
        uint32_t set;
        uint32_t clear;
    } cases[] = {
        {0.0f, false, kModelFlagTranslucent | 0x2, kModelFlagVisible | 0x4},
        {0.5f, false, kModelFlagVisible | kModelFlagTranslucent | 0x2, 0x4},
        {1.0f, true, kModelFlagVisible | 0x4, kModelFlagTranslucent | 0x2},
    };
    for (const auto& c : cases)
    {
        binding->Update(mBones, 0.25f, 0.5f, 0.75f, c.alpha, false, false, c.mode);
        EXPECT_EQ(model->flags & c.set, c.set) << c.alpha;
        EXPECT_EQ(model->flags & c.clear, 0u) << c.alpha;
        EXPECT_EQ(model->alpha, c.alpha);
        EXPECT_EQ(model->tint[2], 0.75f);
    }
}

TEST_F(CreatureModelInstanceTest, AnInvalidJointRecordGivesAZeroRotation)
{
    cAnimatedCreature* creature = nullptr;
    cCreatureModelInstance* binding = Bind(creature);
    cCreatureInstance& body = *creature->mInstance;
    const cCreatureRig& rig = *body.GetRig();
    ASSERT_GE(body.joints.size(), 2u);
    body.joints[1].valid = 0;
    binding->Update(mBones, 1, 1, 1, 1, true, false, false);
    const int32_t invalid = rig.blocks[1].fileIndex;
    const int32_t valid = rig.blocks[0].fileIndex;
    FakeFactoryModel* model = Model(binding);
    ASSERT_EQ(model->palette.size(), 3u);
    for (float v : model->palette[size_t(invalid)].rotation)
        EXPECT_EQ(v, 0.0f);
    float sum = 0;
    for (float v : model->palette[size_t(valid)].rotation)
        sum += v * v;
    EXPECT_NEAR(sum, 3.0f, 1e-4f); // a rotation: three unit rows
}

TEST_F(CreatureModelInstanceTest, TheEyesTurnThirtyDegreesTowardTheLookTarget)
{
    cAnimatedCreature* creature = nullptr;
    cCreatureModelInstance* binding = Bind(creature);
    binding->Update(mBones, 1, 1, 1, 1, true, false, false);
    FakeFactoryModel* model = Model(binding);
    ASSERT_NE(model->callback, nullptr);
    cCreatureInstance& body = *creature->mInstance;
    // The bone turned 10 degrees about x.
    const float c = std::cos(0.17453293f), s = std::sin(0.17453293f);
    const float bone[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
    float rows[3][3];

    // A target at the body's own place leaves the bone as it is.
    body.lookMode = 1;
    std::memcpy(body.lookPoint, body.position, sizeof(body.lookPoint));
    std::memcpy(rows, bone, sizeof(rows));
    model->callback(model->callbackContext, rows);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(rows[r][k], bone[r][k]);

    // A target at (1, -2, 0.5) from the body: scipy.spatial.transform.Rotation of 30 degrees
    // about the normalised z row x direction, applied to each row.
    const float expected[3][3] = {{0.97437827f, 0.01391971f, -0.22448437f},
                                  {0.05268954f, 0.9561827f, 0.28799037f},
                                  {0.21865681f, -0.29243954f, 0.93095022f}};
    const float at[3] = {body.position[0] + 1, body.position[1] - 2, body.position[2] + 0.5f};
    std::memcpy(body.lookPoint, at, sizeof(at));
    std::memcpy(rows, bone, sizeof(rows));
    model->callback(model->callbackContext, rows);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rows[r][k], expected[r][k], 1e-5f) << r << k;
}

TEST_F(CreatureModelInstanceTest, LookTargetsByKind)
{
    cAnimatedCreature* creature = FromRig("plant");
    cAnimatedCreature* other = FromRig("plant");
    ASSERT_TRUE(creature && other);
    cCreatureInstance& body = *creature->mInstance;
    const float p[3] = {1, 2, 3};
    std::memcpy(body.position, p, sizeof(p));
    const float q[4] = {0, 0, 0.70710678f, 0.70710678f}; // 90 degrees about z
    std::memcpy(body.orientation, q, sizeof(q));
    const float point[3] = {0, -10, 1};
    std::memcpy(body.lookPoint, point, sizeof(point));
    body.lookMode = 0; // in the body's frame: (0, -10, 1) turned to (10, 0, 1)
    LookTargetPlacement target = cCreatureModelInstance::GetLookTarget(body);
    EXPECT_NEAR(target.position[0], 11, 1e-5f);
    EXPECT_NEAR(target.position[1], 2, 1e-5f);
    EXPECT_NEAR(target.position[2], 4, 1e-5f);
    body.lookMode = 1; // a world point
    target = cCreatureModelInstance::GetLookTarget(body);
    EXPECT_EQ(target.position[1], -10);
    body.lookMode = 2; // a block of another body, without one
    body.lookTargetBody = nullptr;
    target = cCreatureModelInstance::GetLookTarget(body);
    EXPECT_EQ(target.position[0], 0);
    EXPECT_EQ(target.orientation[3], 1);

    // The root block of another body 5 along x: its joint sits 1 above that body.
    cCreatureInstance& second = *other->mInstance;
    second.position[0] = 5;
    body.lookTargetBody = &second;
    body.lookSelector = BlockSelector{1, 0, 0, 0};
    target = cCreatureModelInstance::GetLookTarget(body);
    EXPECT_NEAR(target.position[0], 5 + second.joints[0].position[0], 1e-6f);
    EXPECT_NEAR(target.position[2], second.joints[0].position[2], 1e-6f);
    EXPECT_NEAR(target.position[2], 1.0f, 1e-6f);

    // A point looked at joins the chosen block's look contacts, in the other body's frame.
    const float seen[3] = {5, 1, 2};
    cCreatureModelInstance::AddLookContact(body, seen);
    cCreatureModelInstance::AddLookContact(body, seen);
    EXPECT_EQ(second.joints[0].lookContactCount, 2);
    EXPECT_EQ(second.joints[0].lookContact, 1);
    EXPECT_NEAR(second.joints[0].lookContactSum[1], 2.0f, 1e-6f);
    EXPECT_NEAR(second.joints[0].lookContactSum[2], 4.0f, 1e-6f);
    EXPECT_EQ(second.joints[0].lookContactValues[3], second.joints[0].rotation[3]);
    second.ClearFrame();
    EXPECT_EQ(second.joints[0].lookContactCount, 0);
    body.lookMode = 1; // a world point: no contact
    cCreatureModelInstance::AddLookContact(body, seen);
    EXPECT_EQ(second.joints[0].lookContactCount, 0);
    body.lookMode = 2;

    // A channel aiming at a point outside the rig reads the same target in the body's frame:
    // (5, 0, 1) - (1, 2, 3) turned back by 90 degrees about z.
    AnimChannel channel{};
    channel.secondaryTarget.selectorFlags = 2;
    float local[3];
    WorldTargetPoint(local, body, channel, nullptr);
    EXPECT_NEAR(local[0], -2, 1e-5f);
    EXPECT_NEAR(local[1], -4, 1e-5f);
    EXPECT_NEAR(local[2], -2, 1e-5f);
}

} // namespace

namespace {

TEST_F(CreatureModelInstanceTest, ADescriptionMakesTheMainModelAndAModelForEachDescribedPart)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    cCreatureRig& rig = *creature->mInstance->GetRig();
    ASSERT_GE(rig.blocks.size(), 2u);
    // Block 1 draws part 0 of the description; block 0 names no part.
    rig.blocks[0].fileIndex = -1;
    rig.blocks[1].fileIndex = 0;
    const float origin[3] = {0.5f, 1, 2}, offset[3] = {0.25f, -1, 0};
    std::copy(origin, origin + 3, rig.blocks[1].cal3DOrigin);
    std::copy(offset, offset + 3, rig.blocks[1].originOffset);

    int own = 0, whole = 0, first = 0, second = 0, partOwn = 0, listed = 0;
    CreatureModelParts description;
    description.main.modelInstanceId = 0x11;
    description.main.modelGroupId = 0x22;
    description.main.flags = 0xF123; // only 0x123 reaches the model
    description.main.tint[1] = 0.5f;
    description.main.alpha = 0.75f;
    description.main.scale = 2;
    description.main.position[2] = 3;
    description.main.material = &own;
    description.main.defaultMaterial = &whole;
    description.main.materials = {&first, nullptr, &second};
    description.alternate = true;
    description.material = &own;
    CreatureModelPart part;
    part.modelInstanceId = 0x33;
    part.alpha = 0; // made, but not visible
    part.material = &partOwn;
    description.parts = {part, std::nullopt};
    description.partMaterials = {&listed};

    cCreatureModelInstance binding;
    ASSERT_TRUE(binding.InitFromDescription(creature->mInstance, &mFactory, description, true));
    auto* main = static_cast<FakeFactoryModel*>(binding.model);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->instance, 0x11u);
    EXPECT_EQ(main->group, 0x22u);
    EXPECT_EQ(main->mode, 2);
    EXPECT_EQ(main->flags, 0x123u | kModelFlagVisible | kModelFlagAlternate);
    EXPECT_FLOAT_EQ(main->tint[1], 0.5f);
    EXPECT_FLOAT_EQ(main->alpha, 0.75f);
    EXPECT_FLOAT_EQ(main->scale, 2.0f);
    EXPECT_FLOAT_EQ(main->position[2], 3.0f);
    EXPECT_FALSE(main->hidden);
    // The description's material (the fake's attach keeps nothing).
    EXPECT_EQ(main->material, &own);
    EXPECT_EQ(binding.modelStamp, int32_t(main->changeCount) - 1);
    EXPECT_EQ(binding.eyeTracking, 1);

    // Parts sized to the description; block 1's entry holds part 0's model at the block's
    // exporter origin plus its offset, with the listed material in place of the part's own.
    ASSERT_EQ(binding.parts.size(), 2u);
    EXPECT_EQ(binding.parts[0].model, nullptr);
    auto* drawn = static_cast<FakeFactoryModel*>(binding.parts[1].model);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->instance, 0x33u);
    EXPECT_EQ(drawn->flags & kModelFlagVisible, 0u);
    EXPECT_TRUE(drawn->flags & kModelFlagAlternate);
    EXPECT_EQ(drawn->material, &listed);
    EXPECT_FLOAT_EQ(binding.parts[1].offset[0], 0.75f);
    EXPECT_FLOAT_EQ(binding.parts[1].offset[1], 0.0f);
    EXPECT_FLOAT_EQ(binding.parts[1].offset[2], 2.0f);
    EXPECT_EQ(binding.parts[1].stamp, int32_t(drawn->changeCount) - 1);

    // No factory or no part: no model.
    int32_t stamp = 7;
    EXPECT_EQ(cCreatureModelInstance::CreateModelFromDescription(nullptr, &mFactory, stamp), nullptr);
    EXPECT_EQ(cCreatureModelInstance::CreateModelFromDescription(&part, nullptr, stamp), nullptr);
    EXPECT_EQ(stamp, 7);
    cCreatureModelInstance none;
    EXPECT_FALSE(none.InitFromDescription(creature->mInstance, nullptr, description, false));
    EXPECT_EQ(none.model, nullptr);
}

} // namespace

// The creature's animation controls are its main model's deform channels, sub-mesh by sub-mesh:
// here none on sub-mesh 0, 0x11 (range 2 to 6) and 0x12 (no range: 0 to 1) on sub-mesh 1, 0x21
// (-1 to 1) on sub-mesh 2. The player and the creature answer them through the binding.
TEST_F(CreatureModelInstanceTest, TheAnimationControlsAreTheMainModelsDeformChannelsWithTheirRanges)
{
    mFactory.submeshCount = 3;
    mFactory.deformIds[1] = {0x11, 0x12};
    mFactory.deformIds[2] = {0x21};
    mFactory.ranges[0x11] = {2.0f, 6.0f};
    mFactory.ranges[0x21] = {-1.0f, 1.0f};
    cAnimatedCreature* creature = nullptr;
    cCreatureModelInstance* binding = Bind(creature);
    const struct
    {
        int32_t submesh;
        uint32_t id;
        float low, high;
    } expected[] = {{1, 0x11, 2, 6}, {1, 0x12, 0, 1}, {2, 0x21, -1, 1}};
    for (int32_t i = 0; i < 3; ++i)
    {
        CreatureAnimationControl control;
        ASSERT_TRUE(binding->GetAnimationControl(i, control)) << i;
        EXPECT_EQ(control.submesh, expected[i].submesh) << i;
        EXPECT_EQ(control.id, expected[i].id) << i;
        EXPECT_EQ(control.range[0], expected[i].low) << i;
        EXPECT_EQ(control.range[1], expected[i].high) << i;
    }
    CreatureAnimationControl none;
    EXPECT_FALSE(binding->GetAnimationControl(3, none));
    EXPECT_FALSE(binding->GetAnimationControl(-1, none));

    // Through the creature: the first control's range, and 15 % of it, 2 + 0.15 x 4 = 2.6,
    // written into its channel at full weight.
    float range[2] = {};
    ASSERT_TRUE(creature->GetAnimationControlRange(0, range));
    EXPECT_EQ(range[0], 2.0f);
    EXPECT_EQ(range[1], 6.0f);
    FakeFactoryModel* model = Model(binding);
    model->deforms.clear();
    ASSERT_TRUE(creature->SetAnimationControl(0, 2.6f));
    ASSERT_EQ(model->deforms.size(), 1u);
    EXPECT_EQ(model->deforms[0].submesh, 1);
    EXPECT_EQ(model->deforms[0].id, 0x11u);
    EXPECT_EQ(model->deforms[0].mode, 3);
    EXPECT_FLOAT_EQ(model->deforms[0].value, 2.6f);
    EXPECT_EQ(model->deforms[0].weight, 1.0f);
    EXPECT_FALSE(creature->SetAnimationControl(3, 0.5f));
    EXPECT_EQ(model->deforms.size(), 1u);

    // The model changes (it loads, or its deforms are rewritten): the update writes the rig
    // blocks' deforms and then the control again, so the last write of its channel is 2.6.
    model->flags |= kModelFlagReady;
    model->deforms.clear();
    model->BumpChangeCount();
    binding->Update(mBones, 1, 1, 1, 1, true, true, false);
    ASSERT_FALSE(model->deforms.empty());
    const auto last = std::find_if(model->deforms.rbegin(), model->deforms.rend(),
                                   [](const auto& d) { return d.submesh == 1 && d.id == 0x11u; });
    ASSERT_NE(last, model->deforms.rend());
    EXPECT_FLOAT_EQ(last->value, 2.6f);
    EXPECT_EQ(last->mode, 3);

    // A creature without a model binding has no controls.
    cAnimatedCreature* bare = FromRig("plant");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->GetAnimationControlRange(0, range));
    EXPECT_FALSE(bare->SetAnimationControl(0, 0.5f));
}
