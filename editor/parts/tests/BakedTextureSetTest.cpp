#include "editor/parts/BakedTextureSet.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "bake/IBlockDataManager.h"
#include "bake/RequestPaints.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/ModelKinds.h"
#include "skinner/SkinnerInterface.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "bake/BakePlaceholders.h"
#include "editor/parts/BakeMaterialSetup.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "editor/parts/tests/support/FakeTextures.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct BakedSetFixture : ::testing::Test
{
    // Time moves only when a test advances it, so a rebuild that waits for a delay happens at a
    // known call.
    Zo::Time::cManualClock clock;
    Zo::Time::IClockSource* previous = nullptr;
    FakeEditorModelWorld world;
    PartTestTree tree;
    cBakedTextureSet* set = nullptr;

    void SetUp() override
    {
        previous = Zo::Time::SetClockSource(&clock);
        set = new cBakedTextureSet;
        set->AddRef();
        set->SetUp(nullptr, tree.mModel, &world);
    }
    void TearDown() override
    {
        // The set lets go of its skins and parts before the model drops its rigblocks, and the
        // clock is put back last, when nothing here uses it any more.
        set->Reset();
        set->Release();
        tree.mModel->ClearRigblocks();
        Zo::Time::SetClockSource(previous);
    }
    cEditorRigblock* Add(std::initializer_list<int> bits)
    {
        cEditorRigblock* part = tree.Make(bits);
        tree.mModel->AddRigblock(part);
        return part;
    }
    // A skin that has no instance yet counts as hidden.
    bool Visible(cOVEditorSkinPart* skin) const
    {
        return skin->mpInstance && (skin->mpInstance->mFlags & EditorInstance::kFlagVisible);
    }
};

constexpr int kBody = cEditorRigblock::kFlagBody;
constexpr int kOwnSkin = cEditorRigblock::kFlagOwnSkin;
constexpr int kSegment = cEditorRigblock::kFlagSegment;

// Separates what costs a rebuild from what does not. The two mode bytes only change visibility and
// material, while a change to a part's position, scale or shown state builds the skin again.
TEST_F(BakedSetFixture, UnchangedPiecesKeepTheirSkinButTakeModeAndMaterial)
{
    cEditorRigblock* a = Add({kBody});
    Add({kBody});
    cOVEditorSkinPart* pieces = set->GetSkin(0);
    EXPECT_TRUE(pieces->mbInflate);
    set->Update(false, 1, 0);
    EXPECT_EQ(pieces->mBuildCount, 1u);
    EXPECT_EQ(pieces->GetParts().size(), 2u);
    EXPECT_TRUE(Visible(pieces));
    EXPECT_EQ(pieces->mMaterialId, kPiecesMaterialFirst);
    struct Case
    {
        uint8_t first, second;
        bool visible;
        uint32_t material;
    };
    // Both bytes 0 hide the skin, and either one alone or both together pick their own material.
    // The build count stays at 1 through all rows.
    const Case cases[] = {
        {0, 0, false, kPiecesMaterialNone},
        {0, 1, true, kPiecesMaterialSecond},
        {1, 1, true, kPiecesMaterialBoth},
    };
    for (const Case& c : cases) {
        set->Update(false, c.first, c.second);
        EXPECT_EQ(pieces->mBuildCount, 1u);
        EXPECT_EQ(Visible(pieces), c.visible);
        EXPECT_EQ(pieces->mMaterialId, c.material);
    }
    const float moved[3] = {0, 0, 0.5f};
    a->SetPosition(moved);
    // Both bytes are 0, so the skin is hidden, yet each changed part still brings exactly one
    // rebuild.
    set->Update(false, 0, 0);
    EXPECT_EQ(pieces->mBuildCount, 2u);
    a->mScale = 2;
    set->Update(false, 0, 0);
    EXPECT_EQ(pieces->mBuildCount, 3u);
    a->mbShown = 0;
    set->Update(false, 0, 0);
    EXPECT_EQ(pieces->mBuildCount, 4u);
    // The part that is no longer shown drops out, which leaves one of the two.
    EXPECT_EQ(set->GetPieceParts().size(), 1u);
}

// Follows one pair through its life: taken by a detached limb, freed when the limb attaches, then
// taken again by another limb without the list growing.
TEST_F(BakedSetFixture, DetachedLimbsHoldAPairUntilTheyAttach)
{
    cEditorRigblock* body = Add({kBody});
    cEditorRigblock* limb = Add({kOwnSkin, kSegment, cEditorRigblock::kFlagChanged});
    // Taken before the first Update, so the check below measures just the references the set adds.
    const int32_t held = limb->GetRefCount();
    set->Update(true, 0, 0);
    ASSERT_EQ(set->GetLimbSkins().size(), 1u);
    // Used only until the next Update; after that the test indexes the list afresh, since Update
    // may change it.
    const cBakedTextureSet::LimbSkin& pair = set->GetLimbSkins()[0];
    EXPECT_EQ(pair.mPart, limb);
    EXPECT_EQ(limb->GetRefCount(), held + 2); // the pair and the limb's skin hold it
    EXPECT_TRUE(Visible(pair.mSkin));
    EXPECT_EQ(pair.mSkin->mInstanceId, kLimbSkinMeshBase);
    EXPECT_EQ(pair.mSkin->mGroupId, kSkinMeshGroup);
    EXPECT_EQ(set->GetSkin(1)->GetParts(), (tEditorVector<cEditorRigblock*>{body}));

    // Attached to the body, it joins the main skin; the pair is freed and its skin hidden.
    limb->SetParent(body);
    set->Update(true, 0, 0);
    // The freed pair stays in the list with a null part, so code that walks the pairs must expect
    // empty ones.
    ASSERT_EQ(set->GetLimbSkins().size(), 1u);
    EXPECT_EQ(set->GetLimbSkins()[0].mPart, nullptr);
    EXPECT_FALSE(Visible(set->GetLimbSkins()[0].mSkin));
    EXPECT_EQ(set->GetSkin(1)->GetParts(), (tEditorVector<cEditorRigblock*>{body, limb}));

    // The next detached limb takes the free pair; its skin is rebuilt once overdue.
    cEditorRigblock* other = Add({kOwnSkin, kSegment});
    // Remembers the count to show that the first Update after the new limb arrives does not build
    // its skin. Only once the clock has moved 250 ms does the next Update do so.
    const uint32_t builds = set->GetLimbSkins()[0].mSkin->mBuildCount;
    set->Update(false, 0, 0);
    EXPECT_EQ(set->GetLimbSkins()[0].mSkin->mBuildCount, builds);
    clock.AdvanceMilliseconds(250);
    set->Update(false, 0, 0);
    EXPECT_EQ(set->GetLimbSkins()[0].mSkin->GetParts(), (tEditorVector<cEditorRigblock*>{other}));
    ASSERT_EQ(set->GetLimbSkins().size(), 1u);
    EXPECT_EQ(set->GetLimbSkins()[0].mPart, other);
    EXPECT_TRUE(Visible(set->GetLimbSkins()[0].mSkin));
    // The change flags are cleared.
    other->SetFlag(cEditorRigblock::kFlagChanged, true);
    set->Update(false, 0, 0);
    EXPECT_FALSE(other->HasFlag(cEditorRigblock::kFlagChanged));
}

TEST_F(BakedSetFixture, MaterialsAndEdgeWidthsReachEverySkin)
{
    Add({kOwnSkin, kSegment, cEditorRigblock::kFlagChanged});
    set->Update(false, 0, 0);
    set->SetMaterial(0x1234);
    // The first width is for the main skin and the limb skins, the second for the pieces. A limb
    // skin carries both, 0.07 in mFloats[0] and 0.03 in mFloats[2].
    set->SetEdgeWidths(0.07f, 0.03f);
    const cOVEditorSkinPart* limbSkin = set->GetLimbSkins()[0].mSkin;
    for (const cOVEditorSkinPart* skin : {static_cast<const cOVEditorSkinPart*>(set->GetSkin(0)), static_cast<const cOVEditorSkinPart*>(set->GetSkin(1)), limbSkin})
        EXPECT_EQ(skin->mMaterialId, 0x1234u);
    EXPECT_EQ(set->GetSkin(0)->mFloats[0], 0.03f);
    EXPECT_EQ(set->GetSkin(1)->mFloats[0], 0.07f);
    EXPECT_EQ(limbSkin->mFloats[0], 0.07f);
    EXPECT_EQ(limbSkin->mFloats[2], 0.03f);
    cEditorRigblock* root = set->GetLimbSkins()[0].mPart;
    cEditorRigblock* child = tree.Make({kOwnSkin, kSegment});
    root->AddChild(child);
    // The new skin covers the part and its child, takes the current edge width but not the
    // material 0x1234, and is left unbuilt. It comes with a reference that the caller must
    // release.
    cOVEditorSkinPart* made = set->MakePartSkin(root, 0x99);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParts(), (tEditorVector<cEditorRigblock*>{root, child}));
    EXPECT_EQ(made->mInstanceId, 0x99u);
    EXPECT_EQ(made->mGroupId, kSkinMeshGroup);
    EXPECT_FALSE(made->mbBuilt);
    EXPECT_EQ(made->mFloats[0], 0.07f);
    EXPECT_EQ(made->mMaterialId, kPiecesMaterialNone);
    made->Release();
    root->RemoveChild(child);
    // Reaches the limb's skin through the part it was made for.
    set->SetMaterialForPart(set->GetLimbSkins()[0].mPart, kMaterialPartHidden);
    EXPECT_EQ(limbSkin->mMaterialId, kMaterialPartHidden);
    // Index 0 is the pieces skin and 1 the main skin; limb skins are reached through
    // GetLimbSkins() instead.
    EXPECT_EQ(set->GetSkin(2), nullptr);
    const float point[3] = {0, 0, 0};
    EXPECT_EQ(set->FindPartInSkins(3, point), nullptr);
}

// A bake queue that holds the one job it accepts.
class QueueBlockData final : public IBlockDataManager
{
public:
    // Installs itself for its own lifetime and remembers the manager it displaced, which the
    // destructor puts back before it releases the jobs.
    QueueBlockData() : mPrevious(GetBlockDataManager()) { SetBlockDataManager(this); }
    ~QueueBlockData()
    {
        SetBlockDataManager(mPrevious);
        for (cPaintBakeJob* job : mJobs)
            job->Release();
    }
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    bool QueueBakeJob(cPaintBakeJob* job) override
    {
        // A refused job is neither counted nor stored, so the caller keeps sole charge of it.
        if (mRefuse)
            return false;
        // The queue's own reference keeps a job alive after the set has dropped it, so the tests
        // can still compare pointers to cancelled jobs.
        job->AddRef();
        mJobs.push_back(job);
        return true;
    }
    bool mRefuse = false;
    std::vector<cPaintBakeJob*> mJobs;

private:
    IBlockDataManager* mPrevious;
};

class RecordingPaint final : public IPaintSystem
{
public:
    // Takes the paint slot on construction; the destructor leaves it null and does not bring back
    // an earlier system.
    RecordingPaint() { PaintSystemSlot() = this; }
    ~RecordingPaint() { PaintSystemSlot() = nullptr; }
    void CancelJob(cPaintBakeJob* job) override
    {
        // Marks the job as cancelled and notes it, so a test can tell which job was stopped and in
        // what order.
        job->mbCancelled = true;
        mCancelled.push_back(job);
    }
    void DropResult() override { ++mDropped; }
    std::vector<cPaintBakeJob*> mCancelled;
    int mDropped = 0;
};

struct AppPropertyInPlace
{
    // The property lasts as long as the object. The destructor removes it and does not restore an
    // older value, so it suits ids that are not already set.
    AppPropertyInPlace(uint32_t id, const ZoVariant& value) : mId(id) { AppPropertyList().SetProperty(id, value); }
    ~AppPropertyInPlace() { AppPropertyList().RemoveProperty(mId); }
    uint32_t mId;
};

// One model is baked as three kinds in turn, so the differences between the jobs come from the
// kind alone. Each start after the first also has a running job to cancel.
TEST_F(BakedSetFixture, StartBakeFillsTheJobByKind)
{
    QueueBlockData queue;
    RecordingPaint paint;
    EXPECT_FALSE(set->StartBake(tree.mModel)); // inactive
    ASSERT_TRUE(set->SetActive(true));
    // SetActive answers whether the state changed, so the repeated call gives false, and the two
    // calls together drop one result.
    EXPECT_FALSE(set->SetActive(true));
    EXPECT_EQ(paint.mDropped, 1);
    AppPropertyInPlace options(kBakePropertyOptions, ZoVariant(true));
    AppPropertyInPlace size(kBakeTextureSize, ZoVariant(uint32_t(32)));
    cEditorModel& model = *tree.mModel;
    // Gives each of the three effects its own id, seed and colour, so a value copied from the
    // wrong index would show.
    for (int i = 0; i < 3; ++i) {
        model.SetSkinEffect(i, 0x100u + uint32_t(i));
        model.SetSkinEffectSeed(i, 7u + uint32_t(i));
        model.SetSkinColor(i, 0.1f * float(i), 0.5f, 1);
    }
    struct Case
    {
        uint32_t kind;
        bool notFlora;
        bool options;
        std::array<uint32_t, 4> effects;
    };
    // A cell keeps only its first effect and ignores the option property even though it is on. A
    // creature keeps all three and gets a fixed fourth word, and flora keeps three with a zero
    // fourth.
    const Case cases[] = {
        {ModelKind::kCell, true, false, {0x100, 0, 0, 0}},
        {ModelKind::kCreature, true, true, {0x100, 0x101, 0x102, Bake::kCreatureBakeWord}},
        {ModelKind::kFlora, false, true, {0x100, 0x101, 0x102, 0}},
    };
    cPaintBakeJob* previous = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        model.mKey.mType = c.kind;
        ASSERT_TRUE(set->StartBake(&model));
        cPaintBakeJob* job = set->GetBakeJob();
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->mbNotFlora, c.notFlora);
        EXPECT_EQ(job->mbPropertyOptionA, c.options);
        EXPECT_EQ(job->mbPropertyOptionB, c.options);
        EXPECT_EQ(job->mTextureSize, 64u); // 32 is raised to 64
        // No property for this value is set here, so the job gets -1; the detail option in the
        // next check likewise falls back to true.
        EXPECT_EQ(job->mValue, -1);
        EXPECT_TRUE(job->mbDetailOption);
        EXPECT_EQ(job->mpMainSkin, set->GetSkin(1));
        EXPECT_EQ(std::vector<uint32_t>(job->mSkinEffects, job->mSkinEffects + 4),
                  std::vector<uint32_t>(c.effects.begin(), c.effects.end()));
        // The model's seeds count up from 7, so index 1 holds 8. The model sets three seeds only,
        // and the fourth is 1234 for every kind.
        EXPECT_EQ(job->mEffectSeeds[1], 8u);
        EXPECT_EQ(job->mEffectSeeds[3], 1234u);
        EXPECT_EQ(job->mColors[2][0], 0.2f);
        EXPECT_EQ(job->mBakeFloats[0], 1.0f);
        // The first row has no earlier job, so the check starts with the second.
        if (previous) {
            // The running job was cancelled through the paint system.
            ASSERT_FALSE(paint.mCancelled.empty());
            EXPECT_EQ(paint.mCancelled.back(), previous);
        }
        previous = job;
        EXPECT_TRUE(set->IsBakeRunning());
    }
    // When the queue refuses, StartBake reports failure and leaves no job behind, not even the one
    // that ran before.
    queue.mRefuse = true;
    EXPECT_FALSE(set->StartBake(&model));
    EXPECT_EQ(set->GetBakeJob(), nullptr);
    EXPECT_TRUE(set->SetActive(false));
}

// Changes the floats of a running job and expects the next Update to carry them into the material
// that hangs on the main skin.
TEST_F(BakedSetFixture, TheJobsBakeFloatsReachTheMainSkinsMaterials)
{
    QueueBlockData queue;
    RecordingPaint paint;
    auto* info = new cMaterialInfo;
    info->AddRef();
    // Set up as flora, with mode 5, while the model is a cell. The later change to mode 4
    // therefore has to come from the model's kind.
    SetUpBakeMaterial(info, nullptr, nullptr, ModelKind::kFlora, nullptr, nullptr, nullptr, 0, false);
    set->GetSkin(1)->AddBakeMaterial(info);
    auto params = [&] {
        BakeParams out;
        const cMaterialInfoData* entry = info->GetEntries().at(size_t(info->FindData(kBakeParamsDataId)));
        std::memcpy(&out, entry->mPayload, sizeof out);
        return out;
    };
    tree.mModel->mKey.mType = ModelKind::kCell;
    set->Update(false, 0, 0); // inactive: the set-up's values stay
    EXPECT_EQ(params().mMode, 5);
    EXPECT_EQ(params().mParam1, 20.0f);
    ASSERT_TRUE(set->SetActive(true));
    ASSERT_TRUE(set->StartBake(tree.mModel));
    cPaintBakeJob* job = set->GetBakeJob();
    // 5, 6 and 7 end up in mParam1, mParam2 and mParam4; mParam3 stays at 1 and does not come from
    // the job.
    job->mBakeFloats[0] = 5;
    job->mBakeFloats[1] = 6;
    job->mBakeFloats[2] = 7;
    set->Update(false, 0, 0);
    const BakeParams after = params();
    EXPECT_EQ(after.mMode, 4); // the cell kind's mode
    EXPECT_EQ(after.mParam1, 5.0f);
    EXPECT_EQ(after.mParam2, 6.0f);
    EXPECT_EQ(after.mParam3, 1.0f);
    EXPECT_EQ(after.mParam4, 7.0f);
    // One reference is the test's and one the skin's, so the update keeps none of its own.
    EXPECT_EQ(info->GetRefCount(), 2);
    // Done here and not left to TearDown, so the running job is dropped while the local queue and
    // paint system are still installed.
    set->Reset();
    info->Release();
}

// A type's property list supplies paint ids for effects the model leaves at zero, and app
// properties override the job's size, value and detail option.
TEST_F(BakedSetFixture, TypeListFillsMissingEffectsAndPropertiesSetTheJob)
{
    QueueBlockData queue;
    KernelTest::FakePropertyManager properties;
    InstallModelTypeIdMapping();
    // The guard runs on any way out of the test, a failed ASSERT included, so the mapper does not
    // reach later tests.
    const Zo::Test::tOnScopeEnd restoreMapper{[&] { SetModelTypeIdMapper(nullptr); }};
    auto* list = new cPropertyList;
    list->AddRef();
    const uint32_t type = ModelType::kAnimalCreature;
    // The list is stored under the mapped type id, not the raw one, so the mapper must be
    // installed before this line.
    list->SetResourceKey({uint32_t(MapModelTypeId(type)), 0, kModelTypeConfigurationGroup});
    std::vector<uint32_t> defaults = {0x51, 0x52};
    ZoVariant value;
    // Describes an array of two elements of 4 bytes each, which makes index 2 the first one past
    // its end.
    value.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, defaults.data(), 4, 2);
    list->SetProperty(Bake::kTypePaintIds, value);
    properties.Add(list);
    list->Release();
    AppPropertyInPlace size(kBakeTextureSize, ZoVariant(uint32_t(512)));
    AppPropertyInPlace extra(kBakeValue, ZoVariant(uint32_t(9)));
    AppPropertyInPlace detail(kBakeDetailOption, ZoVariant(false));
    cEditorModel& model = *tree.mModel;
    // Two separate values: the model type finds the list of paint ids, while the key's kind below
    // decides which settings the job gets.
    model.mModelType = type;
    model.mKey.mType = ModelKind::kVehicle;
    // Only the middle effect is set, which leaves gaps on both sides and makes the two ways of
    // filling them give different results.
    model.SetSkinEffect(1, 0x77);
    set->SetActive(true);
    ASSERT_TRUE(set->StartBake(&model));
    const cPaintBakeJob* job = set->GetBakeJob();
    // Each zero effect takes the type's id at its own index: 0x51 for the first; the third
    // lies past the two-entry array and stays 0.
    EXPECT_EQ(job->mSkinEffects[0], 0x51u);
    EXPECT_EQ(job->mSkinEffects[1], 0x77u);
    EXPECT_EQ(job->mSkinEffects[2], 0u);
    EXPECT_EQ(job->mSkinEffects[3], 0u);
    // A creature job's paint request takes them in order: 0x51 for the first, 0x52 for the third.
    cPaintBakeJob inOrder;
    // Here a default is used up only when a zero effect takes it. The 0x77 in the middle takes
    // none, so 0x52 is still there for the third effect.
    FillPaintBakeSettings(inOrder, model, 'd', Bake::ePaintFill::kInOrder);
    EXPECT_EQ(std::vector<uint32_t>(inOrder.mSkinEffects, inOrder.mSkinEffects + 4),
              (std::vector<uint32_t>{0x51u, 0x77u, 0x52u, 0}));
    EXPECT_TRUE(job->mbNotFlora);
    EXPECT_EQ(job->mTextureSize, 512u);
    EXPECT_EQ(job->mValue, 9);
    EXPECT_FALSE(job->mbDetailOption);
    // The option property is not set in this test, so the flag stays off.
    EXPECT_FALSE(job->mbPropertyOptionA);
    // A palette paints with its own id whatever the model and its type hold, and its kind
    // flag is off.
    cPaintBakeJob palette;
    FillPaintBakeSettings(palette, model, 'k', Bake::ePaintFill::kInOrder);
    EXPECT_EQ(std::vector<uint32_t>(palette.mSkinEffects, palette.mSkinEffects + 4),
              (std::vector<uint32_t>{0x8EC5176Cu, 0, 0, 0}));
    EXPECT_FALSE(palette.mbNotFlora);
    EXPECT_EQ(palette.mTextureSize, 512u);
}

// Reports a hit at a fixed distance whatever the ray, and repeats the distance in the hit's first
// coordinate, so the result shows which skin's answer was kept.
class DistanceRay final : public ISkinRayQuery
{
public:
    explicit DistanceRay(float distance) : mDistance(distance) {}
    bool RaySkinMesh(SkinRay& ray) override
    {
        ray.mDistance = mDistance;
        ray.mHit[0] = mDistance;
        return true;
    }
    float mDistance;
};

// Three limb skins answer at distances 5, 3 and 1. The one at 1 is freed before the pick, so 3
// must win.
TEST_F(BakedSetFixture, PickingKeepsTheNearestLimbSkin)
{
    Add({kOwnSkin, kSegment});
    cEditorRigblock* second = Add({kOwnSkin, kSegment});
    Add({kOwnSkin, kSegment});
    set->Update(false, 0, 0);
    ASSERT_EQ(set->GetLimbSkins().size(), 3u);
    DistanceRay far(5), near(3), nearest(1);
    const uint32_t index[3] = {0, 1, 2};
    DistanceRay* rays[3] = {&far, &near, &nearest};
    for (int i = 0; i < 3; ++i) {
        cOVEditorSkinPart* skin = set->GetLimbSkins()[size_t(i)].mSkin;
        skin->mRayQuery = rays[i];
        // One triangle's worth of indices and the flag are enough to make the skin count as
        // pickable without a real mesh.
        skin->mSkin.mIndexCount = 3;
        skin->mSkin.mPositionIndices = index;
        skin->mbHasSkin = true;
    }
    // The third limb is no longer detached: its pair is freed and left out of the picking.
    set->GetLimbSkins()[2].mPart->SetParent(second);
    set->Update(false, 0, 0);
    const float start[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
    float hit[3], normal[3], distance = -1;
    // The first argument chooses the skins: 2 takes the limb skins, 1 the main skin, and 4 finds
    // nothing.
    EXPECT_TRUE(set->PickSkins(2, start, direction, hit, normal, distance));
    EXPECT_EQ(distance, 3.0f);
    EXPECT_EQ(hit[0], 3.0f);
    EXPECT_FALSE(set->PickSkins(1, start, direction, hit, normal, distance)); // the main skin is not built
    EXPECT_FALSE(set->PickSkins(4, start, direction, hit, normal, distance));
    // The ray objects are locals of this test, but the skins live until TearDown, so their
    // pointers are cleared before the rays go away.
    set->GetLimbSkins()[2].mSkin->mRayQuery = nullptr;
    for (const auto& pair : set->GetLimbSkins())
        pair.mSkin->mRayQuery = nullptr;
}

// The placeholder function captures nothing, so it records its calls in this global.
std::vector<std::pair<uint32_t, uint32_t>> gPlaceholderKeys;

// Checks what SetUp alone prepares: a texture key from the generator, one placeholder request
// under that key's instance, the mesh ids of both skins and the textures on the main skin.
TEST(BakedSetSetUp, TakesAFreshTextureKeyAndItsPlaceholders)
{
    ResourceKeyGenerator keys(0x1000);
    void* previous = GetResourceKeyGenerator();
    SetResourceKeyGenerator(&keys);
    const Zo::Test::tOnScopeEnd restoreKeys{[&] { SetResourceKeyGenerator(previous); }};
    BakePlaceholderMaker& maker = BakePlaceholderMakerSlot();
    const BakePlaceholderMaker saved = maker;
    const Zo::Test::tOnScopeEnd restoreMaker{[&] { maker = saved; }};
    // Static, so the function below can name them without a capture.
    static TestTexture diffuse, normal;
    // Fills the first two outputs and leaves the third alone, which is why the main skin's third
    // texture is expected to be null.
    maker.mMake = [](uint32_t instance, const uint32_t groups[3], cTexture** d, cTexture** n, cTexture**,
                     const float*, const BakePlaceholderPart*, uint32_t) {
        gPlaceholderKeys.push_back({instance, groups[0]});
        *d = &diffuse;
        *n = &normal;
    };
    PartTestTree tree;
    FakeEditorModelWorld world;
    auto* set = new cBakedTextureSet;
    set->AddRef();
    set->SetUp(nullptr, tree.mModel, &world);
    EXPECT_EQ(set->mTextureKey[1], kBakedTextureType);
    EXPECT_EQ(set->mTextureKey[2], kBakedTextureGroup);
    ASSERT_EQ(gPlaceholderKeys.size(), 1u);
    EXPECT_EQ(gPlaceholderKeys[0], (std::pair<uint32_t, uint32_t>{set->mTextureKey[0], 0x40602900u}));
    EXPECT_EQ(set->GetSkin(0)->mInstanceId, kPiecesSkinMesh);
    EXPECT_EQ(set->GetSkin(1)->mInstanceId, kMainSkinMesh);
    EXPECT_EQ(set->GetSkin(1)->mGroupId, kSkinMeshGroup);
    // The main skin holds the textures as well as the set.
    EXPECT_EQ(set->GetSkin(1)->GetSkinTexture(0), &diffuse);
    EXPECT_EQ(set->GetSkin(1)->GetSkinTexture(1), &normal);
    EXPECT_EQ(set->GetSkin(1)->GetSkinTexture(2), nullptr);
    EXPECT_EQ(set->GetSkin(0)->GetSkinTexture(0), nullptr);
    // One use is the texture's own, one the set's and one the main skin's. After Reset and Release
    // only the first is left.
    EXPECT_EQ(diffuse.GetUseCount(), 3);
    // Asks for the placeholders again, so the record grows from one call to two.
    set->RefreshPlaceholders();
    EXPECT_EQ(gPlaceholderKeys.size(), 2u);
    set->Reset();
    set->Release();
    EXPECT_EQ(diffuse.GetUseCount(), 1);
}

} // namespace
