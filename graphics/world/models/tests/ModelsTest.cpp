/*
 * Creates models in a model world and checks them through handles, the model record and the logs
 * of recording neighbours. A test makes a world, fills a property list under a key such as 100,
 * then creates a model by that key; properties meant to shape the model are set before
 * CreateModel. Record pointers from GetModel serve only while their model lives, so checks made
 * after a destroy go through the handle again. The effects and lighting tests compare whole logs,
 * so the order of calls counts as much as their content.
 */
#include "graphics/world/models/tests/ModelWorldTestSupport.h"
#include "graphics/world/models/tests/RecordingNeighbours.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

namespace {

using namespace ModelWorldTest;

// Adds nothing to Fixture and only gives the suite its name. TEST_F builds a fresh instance for
// each test, so what a test stores in the fixture does not reach the next one.
class ModelsTest : public Fixture
{
};

TEST_F(ModelsTest, LodKeysStopAtTheFirstGap)
{
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    // The pairs are level and mesh instance. Level 2 is left out, so the walk ends after level 1
    // and instance 14 is not requested although level 3 names it. The loads are then 10, 12 and
    // the secondary 16.
    SetLodKeys(description, {{0, 10}, {1, 12}, {3, 14}});
    description->SetProperty(kSecondaryKey, KeyValue(16, 0, 0xFFFFFFFFu));
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    // An ASSERT, because the lines below read through the pointer and a null would crash the run
    // and not just fail this test.
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->meshes[0], nullptr);
    EXPECT_NE(record->meshes[1], nullptr);
    EXPECT_EQ(record->meshes[2], nullptr);
    EXPECT_EQ(record->meshes[3], nullptr);
    // The secondary mesh has a slot of its own behind the four levels, so it is there even though
    // levels 2 and 3 are empty. It does not count as a level either: GetLODCount gives 2.
    EXPECT_NE(record->meshes[4], nullptr);
    EXPECT_EQ(world->GetLODCount(handle), 2);
    ASSERT_EQ(LoadCalls().size(), 3u);
    EXPECT_EQ(LoadCalls()[2].instance, 16u);
    EXPECT_EQ(LoadCalls()[2].group, 0u); // the secondary key's group -1 becomes 0
    // Bounds and radius from level 0 (radius 5), one state per mesh.
    EXPECT_FLOAT_EQ(record->radius, 5.0f);
    EXPECT_FLOAT_EQ(record->boundsMax[0], 5.0f);
    EXPECT_NE(record->state & kModelLoaded, 0u);
    // States are numbered by the meshes present, not by slot. Slots 0, 1 and 4 are filled, so the
    // mesh in slot 4 gets index 2.
    EXPECT_EQ(record->animIndex[0], 0);
    EXPECT_EQ(record->animIndex[1], 1);
    EXPECT_EQ(record->animIndex[4], 2);
    world->DestroyModel(handle, false);
}

// A value of the type holding count elements (an array when asked).
ZoVariant Value(uint16_t type, const void* data, uint32_t size, uint32_t count, bool array)
{
    ZoVariant value;
    // The size is that of one element in bytes, with the number of elements apart: three int32
    // values are 4 and 3, one vector is 12 and 1. A failed Assign is reported here, yet the value
    // is still returned and the calling test goes on.
    EXPECT_TRUE(value.Assign(type, array ? kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy : 0, data, size, count));
    return value;
}

TEST_F(ModelsTest, AnimationIndicesShareStates)
{
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    SetLodKeys(description, {{0, 10}, {1, 12}, {2, 14}});
    // Levels 0 and 1 share the state made for mesh 0; level 2's index is past 5 (static).
    const int32_t indices[3] = {0, 0, 9};
    description->SetProperty(0x060CBBEF, Value(kVariantTypeInt32, indices, 4, 3, true));
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    ASSERT_NE(record->animStates[0], nullptr);
    // A state sits in the slot of the mesh it was made for. Mesh 1 borrows the one in slot 0, so
    // its own slot stays null while its index says 0.
    EXPECT_EQ(record->animStates[1], nullptr);
    EXPECT_EQ(record->animIndex[0], 0);
    EXPECT_EQ(record->animIndex[1], 0);
    // The 9 is not kept as it was given: an index out of range is stored as kNoAnimationIndex, so
    // later code has one value to test for.
    EXPECT_EQ(record->animIndex[2], kNoAnimationIndex);
    EXPECT_EQ(record->meshes[0]->GetAnimationState(), record->animStates[0]);
    EXPECT_EQ(record->meshes[1]->GetAnimationState(), record->animStates[0]);
    // A mesh without an animation index still has a state, only not the shared one. Code that goes
    // from mesh to state can rely on finding one here.
    ASSERT_NE(record->meshes[2]->GetAnimationState(), nullptr);
    EXPECT_NE(record->meshes[2]->GetAnimationState(), record->animStates[0]);
    world->DestroyModel(handle, false);
}

TEST_F(ModelsTest, DescriptionPlacesTheMeshes)
{
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    SetLodKeys(description, {{0, 10}}); // radius 5, box of ±5
    description->SetProperty(0x00FBA611, ZoVariant(2.0f));
    const float position[3] = {1, 0, 0};
    description->SetProperty(0x00FBA610, Value(kVariantTypeVector3, position, 12, 1, false));
    description->SetProperty(0x03704E55, ZoVariant(false));
    const ModelHandle plain = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(plain);
    // Offset position = (1, 0, 0) x scale 2; the mesh's box through the offset: 2 + 2 x ±5.
    EXPECT_FLOAT_EQ(record->localOffset.mPosition[0], 2.0f);
    // On x the box is 2 - 10 = -8 to 2 + 10 = 12. The offset has no y part, so y keeps the plain
    // scaled -10.
    EXPECT_FLOAT_EQ(record->boundsMin[0], -8.0f);
    EXPECT_FLOAT_EQ(record->boundsMax[0], 12.0f);
    EXPECT_FLOAT_EQ(record->boundsMin[1], -10.0f);
    EXPECT_FLOAT_EQ(record->radius, 12.0f); // |offset| + scale x mesh radius
    EXPECT_NE(record->state & kModelHiddenByDescription, 0u);
    // An explicit radius wins over the mesh's: 2 + 2 x 3.
    description->SetProperty(0x00F9EFB9, ZoVariant(3.0f));
    // The radius property was set after the first model was made, so a second model is created
    // from the same description to show its effect.
    const ModelHandle fixed = world->CreateModel(100, kModels, 0);
    EXPECT_FLOAT_EQ(world->GetModel(fixed)->radius, 8.0f);
    EXPECT_NE(world->GetModel(fixed)->state & kModelExplicitRadius, 0u);
    EXPECT_FLOAT_EQ(world->GetModelRadius(fixed), 8.0f);
    // Both models came from one description but have separate handles, so each is destroyed on its
    // own.
    world->DestroyModel(plain, false);
    world->DestroyModel(fixed, false);
}

TEST_F(ModelsTest, NoDescriptionWithoutRawMeshesGivesNull)
{
    // The second argument decides whether a key with no description may be taken as the key of a
    // mesh. With false, creation is refused before a load is asked for, which the empty load list
    // shows.
    cModelWorld* strict = MakeWorld(1, false);
    EXPECT_EQ(strict->CreateModel(10, kModels, 0), kNoModel);
    EXPECT_TRUE(LoadCalls().empty());
    // This world may take the key as a mesh. That alone is not enough: instance 11 has no mesh and
    // gives kNoModel, while 10 loads and becomes a model.
    cModelWorld* raw = MakeWorld(2, true);
    EXPECT_EQ(raw->CreateModel(11, kModels, 0), kNoModel); // no such mesh
    const ModelHandle handle = raw->CreateModel(10, kModels, kCreateDetached);
    ModelRecord* record = raw->GetModel(handle);
    ASSERT_NE(record, nullptr);
    // A raw mesh joins the scene whatever the flags.
    EXPECT_NE(record->state & kModelInScene, 0u);
    EXPECT_EQ(raw->CountSceneModels(), 1);
    EXPECT_FLOAT_EQ(record->radius, 5.0f);
    raw->DestroyModel(handle, false);
}

TEST_F(ModelsTest, DetachedModelJoinsTheSceneLater)
{
    cModelWorld* world = MakeWorld();
    // Switched on before the first Update, so that a count of 0 there comes from the model being
    // detached and not from a world that is off.
    world->SetEnabled(true);
    Describe(100);
    const ModelHandle handle = world->CreateModel(100, kModels, kCreateDetached);
    EXPECT_EQ(world->CountSceneModels(), 0);
    EXPECT_EQ(world->CountDetachedModels(), 1);
    // A detached model is held in a count of its own and passed over by Update and PickRay alike.
    // The same update and the same ray are repeated after it joins the scene, so the change can
    // only come from joining.
    world->Update(0.1f, 0.1f);
    EXPECT_EQ(world->GetUpdatedModelCount(), 0);
    // The segment runs along x through the origin, where the model stands because its transform
    // was not touched.
    const float start[3] = {-5, 0, 0};
    const float end[3] = {5, 0, 0};
    EXPECT_EQ(world->PickRay(start, end, nullptr, ModelFilter()), kNoModel);
    world->SetModelInScene(handle, true);
    EXPECT_EQ(world->CountSceneModels(), 1);
    EXPECT_EQ(world->PickRay(start, end, nullptr, ModelFilter()), handle);
    world->Update(0.1f, 0.1f);
    EXPECT_EQ(world->GetUpdatedModelCount(), 1);
    world->DestroyModel(handle, false);
}

TEST_F(ModelsTest, DetachedModelGetsItsEffectsAndLightsInTheScene)
{
    // The recorder makes itself the effects manager in its constructor, so it has to exist before
    // the model asks for an effect. Its destructor puts the former manager back.
    RecordingEffects effects;
    RecordingLighting lighting;
    cModelWorld* world = MakeWorld();
    // The lighting object is a local and the world keeps using it until told otherwise, which is
    // why the last line of the test takes it out again before it goes out of scope.
    world->SetPassObject(&lighting, 0, true);
    world->SetEnabled(true);
    cPropertyList* description = Describe(100);
    // Effect keys 4, 5 (none) and 6; two lights.
    const Zo::ResourceKey keys[3] = {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    cPropertyList::SetArrayKey(description, 0x02A907B5, 3, keys);
    const float intensities[2] = {3, 7};
    cPropertyList::SetArrayFloat(description, 0x049FC837, 2, intensities);
    const float radii[2] = {2, 5};
    cPropertyList::SetArrayFloat(description, 0x049FC839, 2, radii);
    const ModelHandle handle = world->CreateModel(100, kModels, kCreateDetached);
    // An update while detached must create no effect and register no light; both logs are checked
    // to be empty before the model joins.
    world->Update(0, 0);
    EXPECT_TRUE(effects.log.empty());
    EXPECT_TRUE(lighting.log.empty());
    world->SetModelInScene(handle, true);
    // Effects in range start at once; the owner is the world (kind 6).
    EXPECT_EQ(effects.log, (std::vector<std::string>{"create 4", "effect 4 owner 6", "effect 4 place 0",
                                                     "effect 4 start 0", "create 6", "effect 6 owner 6",
                                                     "effect 6 place 0", "effect 6 start 0"}));
    world->Update(0, 0); // lights are registered by the update
    // A light's line holds x, intensity and radius. The arrays are read in pairs by index: 3 goes
    // with 2, and 7 with 5.
    EXPECT_EQ(lighting.log, (std::vector<std::string>{"add 0 3 2", "add 0 7 5"}));
    effects.log.clear();
    // Id 6 limits the first call to one effect, while id 0 in the second reaches both. The third
    // argument shows up as the mode: true is logged as 0, false as 1. Effect 4 was not stopped,
    // yet the second call starts it again.
    world->SetEffectsEnabled(handle, false, true, 6);
    world->SetEffectsEnabled(handle, true, false, 0);
    EXPECT_EQ(effects.log, (std::vector<std::string>{"effect 6 stop 0", "effect 4 start 1", "effect 6 start 1"}));
    effects.log.clear();
    lighting.log.clear();
    world->SetModelInScene(handle, false);
    EXPECT_EQ(effects.log, (std::vector<std::string>{"effect 4 stop 1", "effect 6 stop 1"}));
    // The numbers are the handles AddLight returned, counted from 10 by the recorder. Seeing both
    // shows that the model kept each handle and gave it back.
    EXPECT_EQ(lighting.log, (std::vector<std::string>{"remove 10", "remove 11"}));
    world->DestroyModel(handle, false);
    world->SetPassObject(nullptr, 0, true);
}

TEST_F(ModelsTest, EffectCallsAndTransformsReachTheMatchingEffects)
{
    RecordingEffects effects;
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    // Effects 4, 6 and 8; the description places the first two at x 10 and 20.
    const Zo::ResourceKey keys[3] = {{4, 0, 0}, {6, 0, 0}, {8, 0, 0}};
    cPropertyList::SetArrayKey(description, 0x02A907B5, 3, keys);
    Transform relatives[2];
    relatives[0].mPosition[0] = 10;
    relatives[1].mPosition[0] = 20;
    ZoVariant placements;
    // Two placements for three effects: the third has no entry, which the last check of this test
    // relies on.
    ASSERT_TRUE(placements.Assign(kVariantTypeTransform, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy,
                                  relatives, sizeof(Transform), 2));
    description->SetProperty(0x02A907B6, placements);
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    // Written straight into the record after creation, so the effects were placed without it. The
    // log is cleared next, and the x of 100 shows up only in placements made from here on.
    world->GetModel(handle)->transform.mPosition[0] = 100;
    effects.log.clear();

    // A call is true when any matching effect answers true; id 0 reaches all.
    EXPECT_FALSE(world->ForwardEffectCall(handle, 1, 0, 7, 0));
    // The recorder answers true when the first forwarded value is not 0. The call before sends 0
    // to all three effects and gets false; this one sends 5 to effect 6 alone and gets true.
    // kNoModel reaches no effect and adds no line.
    EXPECT_TRUE(world->ForwardEffectCall(handle, 2, 5, 9, 6));
    EXPECT_FALSE(world->ForwardEffectCall(kNoModel, 0, 5, 9, 0));
    EXPECT_EQ(effects.log, (std::vector<std::string>{"effect 4 call1 0 7", "effect 6 call1 0 7",
                                                     "effect 8 call1 0 7", "effect 6 call2 5 9"}));
    effects.log.clear();

    // A given transform replaces the relative placement of the matching effect only.
    Transform moved;
    moved.mPosition[0] = 3;
    world->SetEffectTransform(handle, &moved, 8);
    // The given transform is relative to the model: 100 + 3 = 103. Effects 4 and 6 add no line,
    // since the id names only 8.
    EXPECT_EQ(effects.log, (std::vector<std::string>{"effect 8 place 103"}));
    effects.log.clear();
    // None: the description's placements again, the model's own transform past their end.
    world->SetEffectTransform(handle, nullptr, 0);
    // Effect 4 is at 100 + 10, effect 6 at 100 + 20. Effect 8 has no placement in the description,
    // and the 3 it was given before is gone, so it is back at 100.
    EXPECT_EQ(effects.log,
              (std::vector<std::string>{"effect 4 place 110", "effect 6 place 120", "effect 8 place 100"}));
    world->DestroyModel(handle, false);
}

TEST_F(ModelsTest, ModelInTwoGroupsLivesUntilTheSecondGroupGoes)
{
    cModelWorld* world = MakeWorld();
    Describe(100);
    const ModelHandle model = world->CreateModel(100, kModels, 0);
    // Each group takes a reference on the model, so extraRefs goes to 2, then 1 when the first
    // group goes. The second group takes the model with it, without a DestroyModel on the model's
    // own handle.
    const ModelHandle g1 = world->CreateModelGroup(1, &model);
    const ModelHandle g2 = world->CreateModelGroup(1, &model);
    EXPECT_EQ(world->GetModel(model)->extraRefs, 2);
    world->DestroyModel(g1, true);
    ASSERT_NE(world->GetModel(model), nullptr);
    EXPECT_EQ(world->GetModel(model)->extraRefs, 1);
    world->DestroyModel(g2, true);
    EXPECT_EQ(world->GetModel(model), nullptr);
    // The handle of a destroyed group finds nothing any more, just as a destroyed model's does.
    EXPECT_EQ(world->GetGroup(g1), nullptr);
}

TEST_F(ModelsTest, DestroyedHandleIsRefusedEvenWhenItsRecordIsReused)
{
    cModelWorld* world = MakeWorld();
    cModelWorld* other = MakeWorld(2);
    Describe(100);
    const ModelHandle old = world->CreateModel(100, kModels, 0);
    // A value other than the default is left in the record on purpose. If reuse did not reset the
    // record, the new model would show 9 where 0 is expected below.
    world->SetDrawParameter(old, 9);
    world->DestroyModel(old, false);
    // The pool hands the same record out again, to a new model.
    const ModelHandle reused = world->CreateModel(100, kModels, 0);
    // The low 32 bits name the record and are equal, so the record really was reused; the whole
    // handles differ, so the upper part tells the two uses apart. Without both facts the rest of
    // the test would prove nothing, hence the ASSERTs.
    ASSERT_EQ(uint32_t(reused), uint32_t(old));
    ASSERT_NE(reused, old);
    // Each of these calls would leave a mark on the new model if the old handle were accepted: a
    // parameter of 7, a speed of 3, a model out of the scene or destroyed. The checks on the
    // record further down look for these marks.
    world->SetDrawParameter(old, 7);
    world->SetAnimationSpeed(old, 3.0f);
    world->SetModelInScene(old, false);
    world->DestroyModel(old, false);
    EXPECT_EQ(world->GetModel(old), nullptr);
    // Getters answer a refused handle with 0 or null, so a caller can't tell a dead model from a
    // live one whose value is 0 by these alone.
    EXPECT_EQ(world->GetDrawParameter(old), 0);
    EXPECT_FLOAT_EQ(world->GetModelRadius(old), 0.0f);
    EXPECT_EQ(world->GetModelBounds(old), nullptr);
    EXPECT_EQ(world->GetLocalOffset(old), nullptr);
    EXPECT_EQ(world->GetModelKey(old, nullptr, nullptr), 0u);
    EXPECT_FALSE(world->SetModelLoadedCallback(old, nullptr, nullptr));
    // The new model is untouched; another world refuses it too.
    ModelRecord* record = world->GetModel(reused);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->drawParameter, 0);
    EXPECT_FLOAT_EQ(record->animationSpeed, 1.0f);
    EXPECT_NE(record->state & kModelInScene, 0u);
    // The second world must not resolve the handle, and its DestroyModel must leave the first
    // world's model alone.
    EXPECT_EQ(other->GetModel(reused), nullptr);
    other->DestroyModel(reused, false);
    EXPECT_NE(world->GetModel(reused), nullptr);
    // A group handle is not a model handle and the other way round.
    const ModelHandle group = world->CreateModelGroup(1, &reused);
    // The last argument says what kind of handle is passed. With false the group's handle is
    // looked up as a model's and nothing happens; with true the group goes.
    world->DestroyModel(group, false);
    EXPECT_NE(world->GetGroup(group), nullptr);
    world->DestroyModel(group, true);
    EXPECT_EQ(world->GetModel(reused), nullptr); // its only holder released it
}

TEST_F(ModelsTest, LevelOfDetailAndEffectRange)
{
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    const float distances[3] = {10, 20, 40};
    cPropertyList::SetArrayFloat(description, 0x02E33A81, 3, distances);
    description->SetProperty(0x02A907B8, ZoVariant(25.0f));
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    // The highest level comes from the number of distances: three entries give 3.
    EXPECT_EQ(record->maxLod, 3);
    // Fixing the level drops the automatic choice altogether: the level is 2, the distances are
    // gone and maxLod is 0. The flag remembers that the level was set by a call.
    world->SetFixedLOD(handle, 2);
    EXPECT_EQ(record->lod, 2);
    EXPECT_EQ(record->maxLod, 0);
    EXPECT_EQ(record->lodDistances, nullptr);
    EXPECT_NE(record->creationFlags & kCreateFixedLOD, 0u);
    // A negative level lifts the fix. The distances come back from the description, so its
    // property list is still needed after creation.
    world->SetFixedLOD(handle, -1);
    EXPECT_EQ(record->creationFlags & kCreateFixedLOD, 0u);
    EXPECT_EQ(record->maxLod, 3);
    ASSERT_NE(record->lodDistances, nullptr);
    EXPECT_FLOAT_EQ(record->lodDistances[2], 40.0f);
    world->SetEffectRange(handle, 5.0f);
    EXPECT_FLOAT_EQ(record->effectRange, 5.0f);
    EXPECT_NE(record->creationFlags & kCreateOwnEffectRange, 0u);
    // A negative range works the same way: the model's own 5 is dropped together with its flag,
    // and the description's 25 applies again.
    world->SetEffectRange(handle, -1.0f);
    EXPECT_FLOAT_EQ(record->effectRange, 25.0f);
    EXPECT_EQ(record->creationFlags & kCreateOwnEffectRange, 0u);
    world->DestroyModel(handle, false);
}

TEST_F(ModelsTest, ModelWideMaterialOverrideIsHeldUntilTheModelGoes)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}, {1, 12}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    auto* info = new cMaterialInfo;
    // The test holds a reference of its own, so the object outlives the model and its count can
    // still be read at the end.
    info->AddRef();
    // A key goes to the meshes' materials of that key (these bare meshes have none).
    world->SetMaterialOverride(handle, info, 5);
    EXPECT_EQ(world->GetMaterialOverride(handle, 5), nullptr);
    EXPECT_EQ(world->GetMaterialOverride(handle, -1), nullptr);
    // With -1 the override belongs to the model and not to a material, so it is kept and found
    // even though no mesh has a material to take it.
    world->SetMaterialOverride(handle, info, -1);
    EXPECT_EQ(world->GetMaterialOverride(handle, -1), info);
    world->DestroyModel(handle, false);
    // Release returns the references left. A 0 means the test's was the last; a model that had
    // kept one would leave 1.
    EXPECT_EQ(info->Release(), 0); // every holder let it go
}

TEST_F(ModelsTest, KeyAndPassThroughWithoutStates)
{
    cModelWorld* world = MakeWorld();
    Describe(100);
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    uint32_t instance = 0;
    uint32_t group = 0;
    // The type is the return value, and instance and group come through the pointers. Together
    // they are the key of the description the model was made from.
    EXPECT_EQ(world->GetModelKey(handle, &instance, &group), kPropertyListTypeId);
    EXPECT_EQ(instance, 100u);
    EXPECT_EQ(group, kModels);
    // No meshes: no states, so every pass-through answers 0 or false.
    EXPECT_EQ(world->GetPieceCount(handle), 0);
    EXPECT_EQ(world->GetPaletteSize(handle), 0);
    EXPECT_EQ(world->GetPieceBoneKeys(handle, nullptr, 0), 0);
    EXPECT_FALSE(world->PlayAnimation(handle, 0, 0, true, 0.0f, false));
    // PlayAnimation answered false because there was no state to play on, but the request still
    // marks the model as animated.
    EXPECT_NE(world->GetModel(handle)->creationFlags & kCreateAnimated, 0u);
    EXPECT_EQ(world->CollectMarkers(handle, nullptr, 4), 0);
    EXPECT_EQ(world->GetObjectSource(handle), nullptr);
    EXPECT_FALSE(world->UpdateSecondaryPosedBounds(handle, nullptr));
    EXPECT_FALSE(world->GetLongestDuration(handle, 0, nullptr, nullptr));
    EXPECT_EQ(world->GetBoneParents(handle, nullptr), 0);
    TriangleInfo* info = nullptr;
    EXPECT_FALSE(world->GetTriangleInfo(handle, 0, info, false));
    std::vector<const void*> keys;
    world->GetModelMaterialKeys(handle, keys);
    EXPECT_TRUE(keys.empty());
    // No first mesh: nothing to pose.
    std::vector<cMeshData*> meshes;
    IResourceObject* resource = nullptr;
    cBoneOffsetHolder* holder = nullptr;
    EXPECT_FALSE(world->TransferPose(handle, meshes, resource, holder, Transform{}));
    cGameModel* model = nullptr;
    // With no mesh to build from, the answer is 3 and the out pointer stays null.
    EXPECT_EQ(world->BuildPosedModel(handle, model, {0xFFFFFFFFu, 0, 0}), 3);
    EXPECT_EQ(model, nullptr);
    world->DestroyModel(handle, false);
}

} // namespace
