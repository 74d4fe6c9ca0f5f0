// The geometry bake of a model that is not a creature, run by a real job manager on the test's
// thread (one job step a RunJobs call: the deadline has always passed on the manual clock), over
// editor parts in a scripted world: the part filter, one part instanced a turn whatever the
// time, the placements turned by pi about z, the mesh choice by the bone total, attachments and
// their scale, the second set, the representative, the vehicle and building defaults, the
// override sets of a high-resolution bake and the zpr path, ending in one geometry-ready
// message. Expected hashes and bytes: geometry_reference.py.
#include "bake/stages/geometry/job/GeometryBake.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/render/MeshData.h"
#include "bake/BakePlaceholders.h"
#include "bake/blockdata/BakeCompletion.h"
#include "bake/stages/BakeStages.h"
#include "bake/stages/animations/PartAnimationsResource.h"
#include "bake/stages/geometry/job/tests/NoBakeTargets.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/IEditorModelWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

using namespace BakeStagesPath;

namespace {

// A world whose instances keep the boxes the test gives and whose joint 0xC045A9A3 stands where
// the test says.
class cScriptedWorld final : public IEditorModelWorld
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; } // lives on the test's stack

    EditorInstance* CreateInstance(uint32_t, uint32_t, int32_t) override
    {
        mInstances.push_back(std::make_unique<EditorInstance>());
        EditorInstance* instance = mInstances.back().get();
        instance->mpOwner = this;
        instance->mUseCount = 1;
        return instance;
    }
    void RemoveInstance(EditorInstance*, int32_t) override {}
    void FreeInstance(EditorInstance* instance) override { --instance->mUseCount; }
    void RefreshInstance(EditorInstance*) override {}
    void SetInstanceAnchor(EditorInstance*, const Transform*, int32_t) override {}
    void Unregister(uint32_t* registration) override { *registration = 0; }
    void GetStoredBounds(EditorInstance* instance, float box[6]) override { std::memcpy(box, instance->mBox, 24); }
    void ComputeBounds(EditorInstance* instance, float box[6]) override { std::memcpy(box, instance->mBox, 24); }
    int32_t FindBone(EditorInstance*, uint32_t boneId, Transform*, Transform* current) override
    {
        if (boneId != kSecondSetJoint || !mbJoint)
            return -1;
        if (current)
            *current = mJoint;
        return 0;
    }

    Transform GetRootTransform(EditorInstance*) override { return mRoot; }

    int32_t mRefCount = 1;
    std::vector<std::unique_ptr<EditorInstance>> mInstances;
    Transform mRoot; // every instance's root
    bool mbJoint = false;
    Transform mJoint;
};

cPropertyList* NewList()
{
    auto* list = new cPropertyList;
    list->AddRef();
    return list;
}

void SetKeys(cPropertyList& list, uint32_t id, const std::vector<Zo::ResourceKey>& keys)
{
    cPropertyList::SetArrayKey(&list, id, uint32_t(keys.size()), keys.data());
}

void SetTransforms(cPropertyList& list, uint32_t id, const std::vector<Transform>& transforms)
{
    ZoVariant value;
    ASSERT_TRUE(value.Assign(kVariantTypeTransform, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy,
                             transforms.data(), uint32_t(sizeof(Transform)), uint32_t(transforms.size())));
    list.SetProperty(id, value);
}

// A mesh with count bones (a bone stream of count entries).
cMeshData* MeshWithBones(int32_t count)
{
    cMeshData* mesh = cMeshData::Create();
    RefCountedArray bones;
    if (count > 0)
    {
        EXPECT_TRUE(bones.Allocate(count, 4));
        mesh->AddOrReplaceStream(kUsageBoneMatrix, 0, 1, kDomainBone, bones);
    }
    return mesh;
}

std::vector<uint32_t> Entries(const cMeshData& mesh, int32_t usage)
{
    const RefCountedArray& array = mesh.FindStreamArray(usage, 0);
    std::vector<uint32_t> out(array.mCount);
    for (uint32_t i = 0; i < array.mCount; ++i)
        std::memcpy(&out[i], array.At(i), 4);
    return out;
}

void SetEntries(cMeshData& mesh, int32_t usage, const std::vector<uint32_t>& values)
{
    RefCountedArray array;
    ASSERT_TRUE(array.Allocate(int64_t(values.size()), 4));
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(array.At(uint32_t(i)), &values[i], 4);
    mesh.AddOrReplaceStream(usage, 0, 1, 4, array);
}

// One part of a test model.
struct sTestPart
{
    float mPosition[3] = {0, 0, 0};
    float mHalf = 1;          // half the side of its box (model space, centred on the origin)
    bool mbInstance = true;   // has a model instance
    cPropertyList* mpList = nullptr; // taken over
    float mScale = 1;
    cMeshData* mpFull = nullptr;   // taken over; null: the full list fails
    cMeshData* mpSimple = nullptr; // taken over
    bool mbAnchored = false;       // flag 39, standing at mAnchor
    Transform mAnchor;
};

class GeometryBakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Init());
        mServer.AddHandlerFunction(&CountReady, this, kMsgBakeGeometryReady, false, 0);
        SetMessageManager(&mServer);
        mJobs.Init(0, nullptr);
        mMain = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mOutput = NewList();
    }
    void TearDown() override
    {
        mRecord.Reset();
        for (auto& [part, meshes] : mMeshes)
            for (cMeshData* mesh : meshes)
                if (mesh)
                    mesh->Release();
        mOutput->Release();
        mJobs.DestroyThread(mMain);
        mJobs.Shutdown();
        SetMessageManager(nullptr);
    }
    static bool CountReady(uint32_t, Zo::Messaging::IMessageRC*, void* context)
    {
        ++static_cast<GeometryBakeTest*>(context)->mReady;
        return true;
    }

    // The model of the test parts (set up in the scripted world).
    cEditorModel* MakeModel(std::vector<sTestPart> parts, uint32_t modelType = 0)
    {
        auto* model = new cEditorModel;
        model->AddRef();
        model->mModelType = modelType;
        for (sTestPart& made : parts)
        {
            auto* part = new cEditorRigblock;
            part->AddRef();
            part->SetPosition(made.mPosition);
            part->mScale = made.mScale;
            part->mpPropList = made.mpList ? made.mpList : NewList();
            if (made.mbInstance)
            {
                mWorld.AddRef();
                part->mpModelWorld = &mWorld;
                part->mpModelInstance = mWorld.CreateInstance(0, 0, 2);
                part->mpModelInstance->mTransform.SetPosition(made.mPosition);
                part->mpModelInstance->mTransform.SetScale(made.mScale);
                for (int i = 0; i < 3; ++i)
                {
                    part->mpModelInstance->mBox[i] = -made.mHalf;
                    part->mpModelInstance->mBox[3 + i] = made.mHalf;
                }
            }
            if (made.mbAnchored)
            {
                part->SetFlag(cEditorRigblock::kFlagAnchored, true);
                *part->GetBoneTransformA() = made.mAnchor;
            }
            mMeshes[part] = {made.mpFull, made.mpSimple};
            model->AddRigblock(part);
            part->Release();
        }
        return model;
    }

    sGeometryBakeSources Sources(cEditorModel* model)
    {
        sGeometryBakeSources sources;
        sources.mpJobs = &mJobs;
        sources.mWorld = [this]() -> IEditorModelWorld* {
            mWorld.AddRef();
            return &mWorld;
        };
        sources.mLoadModel = [model](const Zo::ResourceKey&, IEditorModelWorld*) { return model; };
        sources.mModelList = [this](const Zo::ResourceKey&) {
            mOutput->AddRef();
            return mOutput;
        };
        sources.mPartMeshes = [this](cEditorRigblock& part, bool simple, std::vector<cMeshData*>& out) {
            mMeshAsks.push_back({&part, simple});
            cMeshData* mesh = mMeshes[&part][simple ? 1 : 0];
            if (!mesh)
                return false;
            mesh->AddRef();
            out.push_back(mesh);
            return true;
        };
        return sources;
    }

    // One job step.
    bool Turn()
    {
        const uint64_t deadline = 0;
        mClock.AdvanceMilliseconds(5);
        return mJobs.RunJobs(mMain, &deadline, true);
    }
    void RunToEnd()
    {
        for (int i = 0; i < 100 && mRecord.mpJob && mRecord.mpJob->GetState() != kJobDone; ++i)
            Turn();
        ASSERT_EQ(mRecord.mpJob->GetState(), kJobDone);
    }
    // Bakes with the sources and the high-resolution flag to its end.
    void BakeHighResolution(const sGeometryBakeSources& sources)
    {
        mBake = std::make_unique<cGeometryBake>(sources);
        Bake::BakeParams params;
        params.mFlags = kBakeHighResolution;
        ASSERT_TRUE(mBake->Start(kKey, params, mRecord));
        RunToEnd();
    }
    // Bakes a model of the parts to its end.
    void Bake(std::vector<sTestPart> parts, uint32_t modelType = 0, uint16_t flags = 0)
    {
        cEditorModel* model = MakeModel(std::move(parts), modelType);
        mBake = std::make_unique<cGeometryBake>(Sources(model));
        Bake::BakeParams params;
        params.mFlags = flags;
        ASSERT_TRUE(mBake->Start(kKey, params, mRecord));
        RunToEnd();
    }

    static inline const Zo::ResourceKey kKey{0x7001u, Bake::kKindBuilding, 0x40636200u};
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScopedClock{mClock};
    Zo::Messaging::MessageServer mServer;
    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    cScriptedWorld mWorld;
    cPropertyList* mOutput = nullptr;
    std::map<const cEditorRigblock*, std::vector<cMeshData*>> mMeshes; // full, simple
    std::vector<std::pair<const cEditorRigblock*, bool>> mMeshAsks;
    std::unique_ptr<cGeometryBake> mBake;
    cBakeWorkRecord mRecord;
    int32_t mReady = 0;
};

TEST_F(GeometryBakeTest, SmallPartsAreLeftOutAndOnePartIsInstancedATurnWhateverTheTime)
{
    mOutput->SetProperty(kMinPartSize, ZoVariant(0.5f));
    cPropertyList* shadowless = NewList();
    shadowless->SetProperty(kPartNoShadow, ZoVariant(true));
    // Diagonals 2 sqrt 3, 0.2 sqrt 3 (0.35, below 0.5), none (no instance), 0.6 sqrt 3.
    std::vector<sTestPart> parts(4);
    parts[0] = {{1, 2, 3}, 1.0f, true, shadowless, 1.0f, MeshWithBones(0), nullptr, false, {}};
    parts[1].mHalf = 0.1f;
    parts[2].mbInstance = false;
    parts[3] = {{0, 0, 0}, 0.3f, true, nullptr, 2.0f, MeshWithBones(0), nullptr, false, {}};
    cEditorModel* model = MakeModel(parts);
    const EditorInstance* first = model->GetRigblock(0)->mpModelInstance;
    mBake = std::make_unique<cGeometryBake>(Sources(model));
    ASSERT_TRUE(mBake->Start(kKey, Bake::BakeParams{}, mRecord));
    EXPECT_EQ(mRecord.mpJob->mClassMask, kJobClassMain);
    EXPECT_EQ(mRecord.mMinPartSize, 0.5f);

    ASSERT_TRUE(Turn()); // the filter
    ASSERT_EQ(mRecord.mKeptParts.size(), 2u);
    EXPECT_EQ(mRecord.mKeptParts[0], model->GetRigblock(0));
    EXPECT_EQ(mRecord.mKeptParts[1], model->GetRigblock(3));
    EXPECT_TRUE(mRecord.mMeshes.empty());
    for (size_t parts = 1; parts <= 2; ++parts)
    {
        ASSERT_TRUE(Turn()); // 5 ms later each time: still one part
        EXPECT_EQ(mRecord.mMeshes.size(), parts);
        EXPECT_EQ(mRecord.mPlacements.size(), parts);
        EXPECT_EQ(mReady, 0);
    }
    ASSERT_TRUE(Turn()); // the output
    EXPECT_EQ(mRecord.mpJob->GetState(), kJobDone);
    mServer.ProcessQueue();
    EXPECT_EQ(mReady, 1);

    // Placed turned by pi about z: (1, 2, 3) at (-1, -2, 3), rows 0 and 1 negated; the instance
    // keeps its own transform.
    const Transform& placed = mRecord.mPlacements[0];
    EXPECT_EQ(placed.mPosition[0], -1.0f);
    EXPECT_EQ(placed.mPosition[1], -2.0f);
    EXPECT_EQ(placed.mPosition[2], 3.0f);
    EXPECT_EQ(placed.mRotation.m[0], -1.0f);
    EXPECT_EQ(placed.mRotation.m[4], -1.0f);
    EXPECT_EQ(placed.mRotation.m[8], 1.0f);
    EXPECT_EQ(mRecord.mPlacements[1].mScale, 2.0f);
    EXPECT_EQ(first->mTransform.mPosition[0], 1.0f);
    EXPECT_EQ(first->mTransform.mRotation.m[0], 1.0f);
    EXPECT_EQ(mRecord.mCastShadows, (std::vector<uint8_t>{0, 1}));
    ASSERT_EQ(mRecord.mRenderObjects.size(), 2u);
    EXPECT_EQ(mRecord.mRenderObjects[0], first);
    EXPECT_EQ(mRecord.mSkinned, (std::vector<uint8_t>{0, 0}));
    // The parts are released; the instances the record holds are still in use.
    EXPECT_TRUE(mRecord.mKeptParts.empty());
    EXPECT_EQ(model->GetRigblockCount(), 0);
    EXPECT_EQ(mRecord.mRenderObjects[0]->mUseCount, 1);
    mRecord.Reset();
    EXPECT_EQ(mWorld.mInstances[0]->mUseCount, 0);
}

// The owner's shutdown stops the bake: its work job, queued before its first turn or between
// turns (after the filter and a part), is cancelled, with no more parts, no output and no
// message.
TEST_F(GeometryBakeTest, ACancelledBakeEndsItsWorkJobWithNothingMoreDone)
{
    for (const int32_t turnsBefore : {0, 2})
    {
        SCOPED_TRACE(turnsBefore);
        mReady = 0;
        mRecord.Reset();
        std::vector<sTestPart> parts(3);
        for (sTestPart& part : parts)
            part.mpFull = MeshWithBones(0);
        mBake = std::make_unique<cGeometryBake>(Sources(MakeModel(parts)));
        ASSERT_TRUE(mBake->Start(kKey, Bake::BakeParams{}, mRecord));
        for (int32_t turn = 0; turn < turnsBefore; ++turn)
            ASSERT_TRUE(Turn());
        EXPECT_EQ(mRecord.mMeshes.size(), size_t(turnsBefore > 0 ? turnsBefore - 1 : 0));
        mBake->Cancel();
        for (int i = 0; i < 10; ++i)
            Turn();
        EXPECT_EQ(mRecord.mpJob->GetState(), kJobCancelled);
        EXPECT_EQ(mRecord.mMeshes.size(), size_t(turnsBefore > 0 ? turnsBefore - 1 : 0));
        EXPECT_EQ(mRecord.mSkinned.size(), size_t(turnsBefore > 0 ? turnsBefore - 1 : 0));
        mServer.ProcessQueue();
        EXPECT_EQ(mReady, 0);
    }
}

TEST_F(GeometryBakeTest, AFullMeshThatWouldTakeTheBonesAbove64GivesWayToTheSimpleOne)
{
    // 40 bones, then 40 more (80 > 64: simple), then 24 (64: full), then a failing full list,
    // then no list at all.
    std::vector<sTestPart> parts(5);
    parts[0].mpFull = MeshWithBones(40);
    parts[1].mpFull = MeshWithBones(40);
    parts[1].mpSimple = MeshWithBones(0);
    parts[2].mpFull = MeshWithBones(24);
    parts[3].mpSimple = MeshWithBones(0);
    cMeshData* simple1 = parts[1].mpSimple;
    cMeshData* full2 = parts[2].mpFull;
    cMeshData* simple3 = parts[3].mpSimple;
    Bake(parts);
    EXPECT_EQ(mRecord.mMeshItemTotal, 64);
    ASSERT_EQ(mRecord.mMeshes.size(), 5u);
    EXPECT_EQ(mRecord.mMeshes[1], simple1);
    EXPECT_EQ(mRecord.mMeshes[2], full2);
    EXPECT_EQ(mRecord.mMeshes[3], simple3);
    // An empty holder stands in for no mesh.
    ASSERT_NE(mRecord.mMeshes[4], nullptr);
    EXPECT_TRUE(mRecord.mMeshes[4]->mStreams.empty());
    ASSERT_EQ(mRecord.mSkinned.size(), 5u);
    EXPECT_EQ(mRecord.mSkinned[4], 0);
}

// A part's animation resource is asked for under the key of the block model its mesh lists
// come from, not under the model key its side names. The block is in a part group (kind letter
// '`'), so the resource built for it is published under that key with level 1.
TEST_F(GeometryBakeTest, APartsAnimationResourceIsAskedForUnderItsBlockModelsKey)
{
    CreateResourceCache(nullptr);
    struct CacheReset
    {
        ~CacheReset() { ShutdownResourceCache(nullptr); }
    } reset;
    cPropertyList* sided = NewList();
    ZoVariant centre;
    centre.SetKey(ZoVariant::Key{{0x9999u, 0, 0x40600000u}});
    sided->SetProperty(0x3A3B9D21u, centre); // the centre side's model key
    std::vector<sTestPart> parts(1);
    parts[0].mpList = sided;
    parts[0].mpFull = MeshWithBones(0);
    cEditorModel* model = MakeModel(parts);
    cEditorRigblock* part = model->GetRigblock(0);
    part->mBlockInstanceId = 0x9001u;
    part->mBlockGroupId = 0x40600000u;
    part->mSide = 0;
    mBake = std::make_unique<cGeometryBake>(Sources(model));
    ASSERT_TRUE(mBake->Start(kKey, Bake::BakeParams{}, mRecord));
    RunToEnd();
    IResourceObject* found = nullptr;
    ASSERT_TRUE(GetResourceCache()->FindResource({0x9001u, 0x2F4E681Bu, 0x41600000u}, &found));
    EXPECT_NE(dynamic_cast<cPartAnimationsResource*>(found), nullptr);
    found->Release();
    EXPECT_FALSE(GetResourceCache()->FindResource({0x9999u, 0x2F4E681Bu, 0x41600000u}, nullptr));
}

TEST_F(GeometryBakeTest, VehiclesWithoutARepresentativeGetTheirFamilysDefaultAndBuildingsTheirKind)
{
    struct Case
    {
        uint32_t mModelType; // FNV-1 of the lower-case type name (geometry_reference.py)
        bool mHasClass;
        uint32_t mClass;
        bool mHasKind;
        uint32_t mKind;
    };
    const Case cases[] = {
        {0x441CD3E6u, true, 0xAEF56391u, false, 0},  // VehicleMilitaryAir
        {0x98E03C0Du, true, 0xAEF56391u, false, 0},  // the air type id
        {0x2A5147A9u, true, 0xE46C5A92u, false, 0},  // VehicleEconomicWater
        {0xC0B74287u, true, 0xE93193FEu, false, 0},  // VehicleHarvester
        {0x4E3F7777u, false, 0, false, 0},           // BuildingHouse
        {0x72C49181u, false, 0, true, 0xB5A075B6u},  // BuildingEntertainment
        {0x47C10953u, false, 0, true, 0x211FFCAEu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.mModelType);
        mOutput->Clear();
        mRecord.Reset();
        Bake(std::vector<sTestPart>(1), c.mModelType);
        const ZoVariant* score = nullptr;
        ASSERT_TRUE(mOutput->GetProperty(kRepresentativeScore, score));
        EXPECT_EQ(score->GetType(), kVariantTypeInt32);
        EXPECT_EQ(*const_cast<ZoVariant*>(score)->GetInt32Ptr(), 1);
        uint32_t value = 0;
        EXPECT_EQ(cPropertyList::GetUInt32(mOutput, kRepresentative, value), c.mHasClass);
        EXPECT_EQ(value, c.mClass);
        uint32_t kind = 0;
        EXPECT_EQ(cPropertyList::GetUInt32(mOutput, 0x04A5B8D2u, kind), c.mHasKind);
        EXPECT_EQ(kind, c.mKind);
    }
}

TEST_F(GeometryBakeTest, OfTwoRepresentativesTheLaterWinsWhateverTheirScores)
{
    auto representative = [](uint32_t value, float score) {
        cPropertyList* list = NewList();
        list->SetProperty(kRepresentative, ZoVariant(value));
        list->SetProperty(kRepresentativeScore, ZoVariant(score));
        return list;
    };
    std::vector<sTestPart> parts(3);
    parts[0].mpList = representative(0x111u, 50.0f);
    parts[1].mpList = representative(0x222u, 0.5f);
    parts[1].mScale = 2.0f;
    parts[2].mpList = representative(0x333u, -1.0f); // a score times the scale of 0 or less: none
    Bake(parts, 0x441CD3E6u);
    EXPECT_TRUE(mRecord.mbHasRepresentative);
    uint32_t value = 0;
    ASSERT_TRUE(cPropertyList::GetUInt32(mOutput, kRepresentative, value));
    EXPECT_EQ(value, 0x222u);
    float factor = 0;
    ASSERT_TRUE(cPropertyList::GetFloat(mOutput, kRepresentativeScore, factor));
    EXPECT_EQ(factor, 2.0f);
}

TEST_F(GeometryBakeTest, AnAttachmentScaleOf2DoublesEveryAttachmentsScaleAndPosition)
{
    for (const bool scaled : {false, true})
    {
        SCOPED_TRACE(scaled);
        mOutput->Clear();
        mRecord.Reset();
        if (scaled)
            mOutput->SetProperty(kAttachmentScale, ZoVariant(2.0f));
        // Two attachment keys, one transform ((1, 0, 0), scale 0.5) for the first; the second
        // set's key at the joint (0, 0, 1) of a part without a twin.
        cPropertyList* list = NewList();
        SetKeys(*list, kPartAttachmentKeys, {{0xA1u, 0, 0x10u}, {0xA2u, 0, 0x10u}});
        Transform entry;
        const float at[3] = {1, 0, 0};
        entry.SetPosition(at);
        entry.SetScale(0.5f);
        SetTransforms(*list, kAttachmentTransforms, {entry});
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{0xB1u, 0, 0x20u}});
        list->SetProperty(kSecondSetKey, key);
        mWorld.mbJoint = true;
        const float up[3] = {0, 0, 1};
        mWorld.mJoint = Transform{};
        mWorld.mJoint.SetPosition(up);
        std::vector<sTestPart> parts(1);
        parts[0].mpList = list;
        Bake(parts);

        const float f = scaled ? 2.0f : 1.0f;
        // Turned by pi: (1, 0, 0) of the entry lands at (-1, 0, 0).
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        ASSERT_TRUE(cPropertyList::GetArrayKey(mOutput, kAttachmentKeysOut, count, keys));
        ASSERT_EQ(count, 2u);
        EXPECT_EQ(keys[1], (Zo::ResourceKey{0xA2u, 0, 0x10u}));
        const void* data = nullptr;
        ASSERT_TRUE(cPropertyList::GetArrayTransform(mOutput, kAttachmentTransforms, count, data));
        ASSERT_EQ(count, 2u);
        Transform out[2];
        std::memcpy(static_cast<void*>(out), data, sizeof out);
        EXPECT_EQ(out[0].mPosition[0], -1.0f * f);
        EXPECT_EQ(out[0].mScale, 0.5f * f);
        EXPECT_EQ(out[1].mPosition[0], 0.0f);
        EXPECT_EQ(out[1].mScale, 1.0f * f);
        // The second set: twice (no twin), at the joint, the part's render instance 0.
        ASSERT_TRUE(cPropertyList::GetArrayKey(mOutput, kSecondSetKey, count, keys));
        ASSERT_EQ(count, 2u);
        EXPECT_EQ(keys[0], (Zo::ResourceKey{0xB1u, 0, 0x20u}));
        ASSERT_TRUE(cPropertyList::GetArrayTransform(mOutput, kSecondSetTransforms, count, data));
        ASSERT_EQ(count, 2u);
        std::memcpy(static_cast<void*>(out), data, sizeof out);
        EXPECT_EQ(out[1].mPosition[2], 1.0f * f);
        EXPECT_EQ(out[1].mScale, 1.0f * f);
        const int32_t* instances = nullptr;
        ASSERT_TRUE(cPropertyList::GetArrayInt32(mOutput, kSecondSetInstances, count, instances));
        ASSERT_EQ(count, 2u);
        EXPECT_EQ(instances[0], 0);
        EXPECT_EQ(instances[1], 0);
    }
}

TEST_F(GeometryBakeTest, AnAnchoredPartsAttachmentsCountTheInstancesRootOnce)
{
    // The root stands at (0, 0, 3); the anchor bone at (1, 0, 0) of the instance, so its
    // anchor transform (under the root) is (1, 0, 3). The placement is the instance (at the
    // origin) turned by pi about z over the root: the attachment stands at (-1, 0, 3). With the
    // root counted twice it stood at (-1, 0, 6). A root turned by pi/2 about z, with the bone
    // at (1, 0, 0) of the instance: the anchor transform is (0, 1, 0), turned by pi (-0, -1, 0)
    // (the root's turn taken back out and brought again by the placement).
    struct Case
    {
        float mRootAt[3];
        float mRootTurn;
        float mAnchorAt[3];
        float mExpected[3];
    };
    const float half = std::numbers::pi_v<float> / 2;
    for (const Case& c : {Case{{0, 0, 3}, 0, {1, 0, 3}, {-1, 0, 3}}, Case{{0, 0, 0}, half, {0, 1, 0}, {0, -1, 0}}})
    {
        SCOPED_TRACE(c.mRootTurn);
        mOutput->Clear();
        mRecord.Reset();
        mWorld.mRoot = Transform{};
        mWorld.mRoot.SetPosition(c.mRootAt);
        if (c.mRootTurn != 0)
            mWorld.mRoot.RotateZ(c.mRootTurn);
        cPropertyList* list = NewList();
        SetKeys(*list, kPartAttachmentKeys, {{0xA1u, 0, 0x10u}});
        std::vector<sTestPart> parts(1);
        parts[0].mpList = list;
        parts[0].mbAnchored = true;
        parts[0].mAnchor.SetPosition(c.mAnchorAt);
        if (c.mRootTurn != 0)
            parts[0].mAnchor.RotateZ(c.mRootTurn);
        Bake(parts);

        uint32_t count = 0;
        const void* data = nullptr;
        ASSERT_TRUE(cPropertyList::GetArrayTransform(mOutput, kAttachmentTransforms, count, data));
        ASSERT_EQ(count, 1u);
        Transform out;
        std::memcpy(static_cast<void*>(&out), data, sizeof out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out.mPosition[i], c.mExpected[i], 1e-5f) << i;
        EXPECT_NEAR(out.mScale, 1.0f, 1e-6f);
    }
    mWorld.mRoot = Transform{};
}

TEST_F(GeometryBakeTest, AnAnchoredPartsAttachmentsAllStandAtItsAnchorTransform)
{
    // Two attachment keys, one transform ((0, 2, 0)) for the first. Anchored at (1, 0, 0),
    // scale 0.5, both stand at the anchor turned by pi: (-1, 0, 0), scale 0.5; unanchored,
    // the first stands at (0, -2, 0) and the second at the part's placement (the origin).
    for (const bool anchored : {false, true})
    {
        SCOPED_TRACE(anchored);
        mOutput->Clear();
        mRecord.Reset();
        cPropertyList* list = NewList();
        SetKeys(*list, kPartAttachmentKeys, {{0xA1u, 0, 0x10u}, {0xA2u, 0, 0x10u}});
        Transform entry;
        const float at[3] = {0, 2, 0};
        entry.SetPosition(at);
        SetTransforms(*list, kAttachmentTransforms, {entry});
        std::vector<sTestPart> parts(1);
        parts[0].mpList = list;
        parts[0].mbAnchored = anchored;
        const float anchorAt[3] = {1, 0, 0};
        parts[0].mAnchor.SetPosition(anchorAt);
        parts[0].mAnchor.SetScale(0.5f);
        Bake(parts);

        uint32_t count = 0;
        const void* data = nullptr;
        ASSERT_TRUE(cPropertyList::GetArrayTransform(mOutput, kAttachmentTransforms, count, data));
        ASSERT_EQ(count, 2u);
        Transform out[2];
        std::memcpy(static_cast<void*>(out), data, sizeof out);
        if (anchored)
            for (const Transform& t : out)
            {
                EXPECT_EQ(t.mPosition[0], -1.0f);
                EXPECT_EQ(t.mPosition[1], 0.0f);
                EXPECT_EQ(t.mScale, 0.5f);
            }
        else
        {
            EXPECT_EQ(out[0].mPosition[1], -2.0f);
            EXPECT_EQ(out[0].mScale, 1.0f);
            EXPECT_EQ(out[1].mPosition[0], 0.0f);
            EXPECT_EQ(out[1].mScale, 1.0f);
        }
    }
}

// A material object with 530 = F1 (0.25, 0.5, 0.75, 0.125), F2 (1, 2, 3, 4).
cMaterialInfo* ColouredMaterial()
{
    auto* material = new cMaterialInfo;
    material->AddRef();
    const float values[8] = {0.25f, 0.5f, 0.75f, 0.125f, 1, 2, 3, 4};
    material->AddData(new cMIDataBlock(530, 32, values));
    return material;
}

TEST_F(GeometryBakeTest, AnOverrideSetEqualToOneBeforeReusesItsIndex)
{
    // Two parts; batches give material indices 0, 1, 0 and 1, 0: index 0 is coloured, index 1
    // has no object (an empty set).
    std::vector<sTestPart> parts(2);
    for (sTestPart& made : parts)
        made.mpFull = cMeshData::Create();
    SetEntries(*parts[0].mpFull, kUsageSubsetId, {0, 1, 0});
    SetEntries(*parts[0].mpFull, kUsageMaterialId, {0x51u, 0x52u, 0x51u});
    SetEntries(*parts[1].mpFull, kUsageSubsetId, {1, 0});
    SetEntries(*parts[1].mpFull, kUsageMaterialId, {0x52u, 0x51u});
    cMeshData* source = parts[0].mpFull;
    cMaterialInfo* coloured = ColouredMaterial();
    cEditorModel* model = MakeModel(parts);
    sGeometryBakeSources sources = Sources(model);
    sources.mMaterialTable = [coloured](cEditorRigblock&, cMeshData*, tBakeMaterialTable& out) {
        coloured->AddRef();
        out.push_back({0, coloured});
    };
    ASSERT_NO_FATAL_FAILURE(BakeHighResolution(sources));

    ASSERT_EQ(mRecord.mOverrideSets.size(), 1u);
    ASSERT_EQ(mRecord.mMeshes.size(), 2u);
    EXPECT_EQ(Entries(*mRecord.mMeshes[0], kUsageSubsetId), (std::vector<uint32_t>{0, 0xFFFFFFFFu, 0}));
    EXPECT_EQ(Entries(*mRecord.mMeshes[1], kUsageSubsetId), (std::vector<uint32_t>{0xFFFFFFFFu, 0}));
    // The model's own mesh keeps its indices.
    EXPECT_EQ(Entries(*source, kUsageSubsetId), (std::vector<uint32_t>{0, 1, 0}));
    const cBakeOverrideSet& set = *mRecord.mOverrideSets[0];
    EXPECT_EQ(set.Hash(), 0xDD5072F4u);
    ASSERT_EQ(set.mItems.size(), 2u);
    EXPECT_EQ(set.mItems[0].mId, 528);
    const std::vector<uint8_t> params528{0x02, 0, 0, 0, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00,
                                         0x00, 0x3e, 0x00, 0x00, 0x80, 0x3f, 0x9a, 0x99, 0x99, 0x3e};
    EXPECT_EQ(set.mItems[0].mData, params528);
    EXPECT_EQ(set.mItems[1].mId, 575);
    EXPECT_EQ(set.mItems[1].mData.size(), 32u);
    EXPECT_EQ(mRecord.mOverrideSetIndex.count(0xDD5072F4u), 1u);
    coloured->Release();
}

// A texture the texture manager would hand out (its use count starting at the manager's 1).
class cStandInTexture final : public cTexture
{
public:
    cStandInTexture() { mUseCount = 1; }
    ~cStandInTexture() = default;
};

TEST_F(GeometryBakeTest, ABatchWhoseMaterialSamplesThePartsTextureGetsATextureSetOfThatTexture)
{
    // One part, one batch of material key 0x51 at index 0, whose object has 530 and a texture
    // set of its own. What the material manager says of 0x51 and which textures are loaded
    // vary; the 525 item is the part's texture (535 without 580), the black one when the
    // part's is missing, the object's own without 535, and none with 580.
    cStandInTexture partTexture, blackTexture, objectTexture;
    const Zo::ResourceKey partKey{0x7B1C0011u, kBakePlaceholderTextureType, kPartTextureGroup};
    const Zo::ResourceKey blackKey{0xDE609C02u, kBakePlaceholderTextureType, kPartTextureGroup}; // FNV-1 "black"
    const Zo::ResourceKey noKey{0xFFFFFFFFu, kBakePlaceholderTextureType, kPartTextureGroup};
    struct sCase
    {
        const char* mName;
        bool mb535, mb580, mbPartTexture, mbMeshKey;
        cTexture* mpExpected; // slot 0 of the 525 item; null: the object's own set
        bool mbItem;          // a 525 item at all
        std::vector<Zo::ResourceKey> mAsked;
    };
    const sCase cases[] = {
        {"535, the part's texture loaded", true, false, true, true, &partTexture, true, {partKey}},
        {"535, the part's texture missing", true, false, false, true, &blackTexture, true, {partKey, blackKey}},
        {"535, no mesh key", true, false, false, false, &blackTexture, true, {noKey, blackKey}},
        {"535 and 580", true, true, true, true, nullptr, false, {}},
        {"no 535", false, false, true, true, nullptr, true, {}},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mRecord.Reset();
        std::vector<sTestPart> parts(1);
        parts[0].mpFull = cMeshData::Create();
        SetEntries(*parts[0].mpFull, kUsageSubsetId, {0});
        SetEntries(*parts[0].mpFull, kUsageMaterialId, {0x51u});
        parts[0].mpList = NewList();
        if (c.mbMeshKey)
        {
            ZoVariant meshKey;
            meshKey.SetKey(ZoVariant::Key{{0x7B1C0011u, 0, 0x40606000u}});
            parts[0].mpList->SetProperty(BlockData::kRenderModelKeys[0], meshKey);
        }
        cMaterialInfo* object = ColouredMaterial();
        auto* own = new cMITextureSetData;
        own->mSet.SetTexture(0, &objectTexture);
        object->AddData(own);
        sGeometryBakeSources sources = Sources(MakeModel(parts));
        sources.mMaterialTable = [object](cEditorRigblock&, cMeshData*, tBakeMaterialTable& out) {
            object->AddRef();
            out.push_back({0, object});
        };
        std::vector<uint32_t> looked;
        sources.mBatchMaterial = [&c, &looked](uint32_t key) {
            looked.push_back(key);
            return sBakeBatchMaterial{c.mb535, c.mb580};
        };
        std::vector<Zo::ResourceKey> asked;
        sources.mLoadedTexture = [&](const Zo::ResourceKey& key) -> cTexture* {
            asked.push_back(key);
            if (key == partKey)
                return c.mbPartTexture ? &partTexture : nullptr;
            return key == blackKey ? &blackTexture : nullptr;
        };
        ASSERT_NO_FATAL_FAILURE(BakeHighResolution(sources));

        EXPECT_EQ(looked, std::vector<uint32_t>{0x51u});
        EXPECT_EQ(asked, c.mAsked);
        ASSERT_EQ(mRecord.mOverrideSets.size(), 1u);
        const cBakeOverrideSet& set = *mRecord.mOverrideSets[0];
        ASSERT_EQ(set.mItems.size(), c.mbItem ? 3u : 2u);
        EXPECT_EQ(set.mItems[0].mId, 528);
        EXPECT_EQ(set.mItems[1].mId, 575);
        if (c.mbItem)
        {
            const sBakeOverrideItem& item = set.mItems[2];
            EXPECT_EQ(item.mId, 525);
            // The registered size of a texture set (a material's texture-set entry's own).
            ASSERT_EQ(item.mData.size(), 132u);
            cMITextureSet slots;
            std::memcpy(static_cast<void*>(&slots), item.mData.data(), item.mData.size());
            EXPECT_EQ(slots.mCount, 1u);
            EXPECT_EQ(slots.mSlots[0].mTexture, c.mpExpected ? c.mpExpected : &objectTexture);
            if (c.mpExpected)
            {
                // Slot 0's two settings: 1 and 2.
                EXPECT_EQ(slots.mSlots[0].mAddressMode, 1u);
                EXPECT_EQ(slots.mSlots[0].mFilter, 2u);
                EXPECT_EQ(slots.mSlots[0].mOptions, cMITextureSet::kSetAddress | cMITextureSet::kSetFilter);
                // The set holds a use of the texture while it lives.
                EXPECT_EQ(c.mpExpected->GetUseCount(), 2);
            }
        }
        mRecord.Reset();
        object->Release();
        for (cStandInTexture* texture : {&partTexture, &blackTexture, &objectTexture})
            EXPECT_EQ(texture->GetUseCount(), 1);
    }
}

// Three batches of one part whose materials all sample the part's texture, which is missing:
// the texture manager is asked for the part's texture and the black one once for the part, and
// each batch's set has the black one in slot 0.
TEST_F(GeometryBakeTest, ThePartsTextureIsLookedUpOnceForAllItsBatches)
{
    cStandInTexture blackTexture;
    const Zo::ResourceKey partKey{0x7B1C0011u, kBakePlaceholderTextureType, kPartTextureGroup};
    const Zo::ResourceKey blackKey{0xDE609C02u, kBakePlaceholderTextureType, kPartTextureGroup}; // FNV-1 "black"
    std::vector<sTestPart> parts(1);
    parts[0].mpFull = cMeshData::Create();
    SetEntries(*parts[0].mpFull, kUsageSubsetId, {0, 0, 0});
    SetEntries(*parts[0].mpFull, kUsageMaterialId, {0x51u, 0x52u, 0x53u});
    parts[0].mpList = NewList();
    ZoVariant meshKey;
    meshKey.SetKey(ZoVariant::Key{{0x7B1C0011u, 0, 0x40606000u}});
    parts[0].mpList->SetProperty(BlockData::kRenderModelKeys[0], meshKey);
    cMaterialInfo* object = ColouredMaterial();
    sGeometryBakeSources sources = Sources(MakeModel(parts));
    sources.mMaterialTable = [object](cEditorRigblock&, cMeshData*, tBakeMaterialTable& out) {
        object->AddRef();
        out.push_back({0, object});
    };
    sources.mBatchMaterial = [](uint32_t) { return sBakeBatchMaterial{true, false}; };
    std::vector<Zo::ResourceKey> asked;
    sources.mLoadedTexture = [&](const Zo::ResourceKey& key) -> cTexture* {
        asked.push_back(key);
        return key == blackKey ? &blackTexture : nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(BakeHighResolution(sources));

    EXPECT_EQ(asked, (std::vector<Zo::ResourceKey>{partKey, blackKey}));
    ASSERT_FALSE(mRecord.mOverrideSets.empty());
    for (const cBakeOverrideSet* set : mRecord.mOverrideSets)
    {
        ASSERT_EQ(set->mItems.size(), 3u);
        ASSERT_EQ(set->mItems[2].mData.size(), 132u);
        cMITextureSet slots;
        std::memcpy(static_cast<void*>(&slots), set->mItems[2].mData.data(), set->mItems[2].mData.size());
        EXPECT_EQ(slots.mSlots[0].mTexture, &blackTexture);
    }
    mRecord.Reset();
    object->Release();
    EXPECT_EQ(blackTexture.GetUseCount(), 1);
}

// A model instance's mesh names its batches' material keys only: a copy gets each batch's
// index (0, 1, 2); the mesh itself keeps none. A mesh that has its indices, or names no keys,
// comes back as it is.
TEST(GeometryBakeMeshTest, BatchesWithMaterialKeysOnlyGetTheirIndicesInACopy)
{
    cMeshData* mesh = cMeshData::Create();
    SetEntries(*mesh, kUsageMaterialId, {0x51u, 0x52u, 0x53u});
    mesh->AddRef();
    cMeshData* indexed = WithBatchMaterialIndices(mesh);
    ASSERT_NE(indexed, mesh);
    EXPECT_EQ(Entries(*indexed, kUsageSubsetId), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(Entries(*indexed, kUsageMaterialId), (std::vector<uint32_t>{0x51u, 0x52u, 0x53u}));
    EXPECT_LT(mesh->FindStream(kUsageSubsetId, 0), 0);
    indexed->AddRef();
    EXPECT_EQ(WithBatchMaterialIndices(indexed), indexed);
    cMeshData* plain = cMeshData::Create();
    EXPECT_EQ(WithBatchMaterialIndices(plain), plain);
    plain->Release();
    indexed->Release();
    indexed->Release();
    mesh->Release();
}

TEST_F(GeometryBakeTest, WithoutTheHighResolutionFlagNoOverrideSetIsMade)
{
    std::vector<sTestPart> parts(1);
    parts[0].mpFull = cMeshData::Create();
    SetEntries(*parts[0].mpFull, kUsageSubsetId, {0});
    SetEntries(*parts[0].mpFull, kUsageMaterialId, {0x51u});
    cMeshData* source = parts[0].mpFull;
    Bake(parts);
    EXPECT_TRUE(mRecord.mOverrideSets.empty());
    EXPECT_EQ(mRecord.mMeshes[0], source);
}

TEST_F(GeometryBakeTest, TheZprPathNamesTheEditedModelInItsFolder)
{
    struct Case
    {
        uint16_t mFlags;
        const char16_t* mName;   // null: no edited model
        const char16_t* mFolder; // null: none
        std::u16string mPath;
    };
    const Case cases[] = {
        {kBakeWriteZpr, u"Tower", u"/home/q/Zpr", u"/home/q/Zpr/Tower.zpr"},
        {kBakeWriteZpr, u"Tower", u"/home/q/Zpr/", u"/home/q/Zpr/Tower.zpr"}, // as folders are stored
        {kBakeWriteZpr, u"Tower", nullptr, u"Tower.zpr"},
        {kBakeWriteZpr, nullptr, u"/z", u"/z/unknown.zpr"},
        {0, u"Tower", u"/z", u""},
    };
    for (const Case& c : cases)
    {
        mRecord.Reset();
        cEditorModel* model = MakeModel(std::vector<sTestPart>(1));
        sGeometryBakeSources sources = Sources(model);
        sources.mEditedModelName = [&c](std::u16string& out) {
            if (c.mName)
                out = c.mName;
            return c.mName != nullptr;
        };
        sources.mZprFolder = [&c](std::u16string& out) {
            if (c.mFolder)
                out = c.mFolder;
            return c.mFolder != nullptr;
        };
        mBake = std::make_unique<cGeometryBake>(sources);
        Bake::BakeParams params;
        params.mFlags = c.mFlags;
        ASSERT_TRUE(mBake->Start(kKey, params, mRecord));
        RunToEnd();
        EXPECT_EQ(mRecord.mZprPath, c.mPath);
    }
}

TEST_F(GeometryBakeTest, AModelThatCannotBeLoadedOrHasNoPartsDoesNotStart)
{
    sGeometryBakeSources sources = Sources(nullptr);
    cGeometryBake missing(sources);
    EXPECT_FALSE(missing.Start(kKey, Bake::BakeParams{}, mRecord));
    cEditorModel* empty = MakeModel({});
    cGeometryBake none(Sources(empty));
    EXPECT_FALSE(none.Start(kKey, Bake::BakeParams{}, mRecord));
    EXPECT_EQ(mRecord.mpJob, nullptr);
    EXPECT_EQ(mWorld.mRefCount, 1); // both let their world go
}

// The stages start the bake through their queries into their one work record, refuse a second
// while its job runs, and take the next once it has ended.
TEST_F(GeometryBakeTest, TheStagesStartOneGeometryBakeAtATime)
{
    cNoBakeTargets targets;
    std::vector<cEditorModel*> models{MakeModel(std::vector<sTestPart>(2)), MakeModel(std::vector<sTestPart>(1))};
    size_t next = 0;
    sGeometryBakeSources sources = Sources(nullptr);
    sources.mLoadModel = [&](const Zo::ResourceKey&, IEditorModelWorld*) { return models[next++]; };
    cGeometryBake bake(sources);
    sStageQueries queries;
    queries.mStartGeometryBake = [&bake](const Zo::ResourceKey& key, const Bake::BakeParams& params,
                                         cBakeWorkRecord& record) { return bake.Start(key, params, record); };
    cBakeStages stages(targets, queries);
    ASSERT_TRUE(stages.StartModelBake(kKey, Bake::BakeParams{}));
    EXPECT_FALSE(stages.StartModelBake(kKey, Bake::BakeParams{})); // its job still runs
    cBakeWorkRecord& record = stages.GetWorkRecord();
    for (int i = 0; i < 10 && record.mpJob->GetState() != kJobDone; ++i)
        Turn();
    mServer.ProcessQueue();
    EXPECT_EQ(mReady, 1);
    EXPECT_EQ(record.mMeshes.size(), 2u);
    ASSERT_TRUE(stages.StartModelBake(kKey, Bake::BakeParams{}));
    EXPECT_TRUE(record.mMeshes.empty()); // reset for the next
    for (int i = 0; i < 10 && record.mpJob->GetState() != kJobDone; ++i)
        Turn();
    EXPECT_EQ(record.mMeshes.size(), 1u);
    record.Reset();
}

} // namespace
