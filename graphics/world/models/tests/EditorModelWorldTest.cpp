#include "graphics/world/models/EditorModelWorld.h"

#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "app/kernel/AppServiceTables.h"

namespace {

using namespace ModelWorldTest;

class EditorModelWorldTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mWorld = MakeWorld();
        mWorld->SetEnabled(true);
        SetLodKeys(Describe(100), {{0, 2}});
        mEditor = new cEditorModelWorld(mWorld);
        mEditor->AddRef();
    }
    void TearDown() override
    {
        mEditor->Release();
        Fixture::TearDown();
    }

    cModelWorld* mWorld = nullptr;
    cEditorModelWorld* mEditor = nullptr;
};

TEST_F(EditorModelWorldTest, AnInstanceIsAModelOfTheWorldUntilItsLastUse)
{
    EXPECT_EQ(mEditor->CreateInstance(999, kModels, 2), nullptr); // no such block
    EditorInstance* instance = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mUseCount, 1);
    EXPECT_EQ(instance->mpOwner, mEditor);
    const ModelHandle handle = mEditor->GetModelOf(instance);
    ASSERT_NE(mWorld->GetModel(handle), nullptr);

    ++instance->mUseCount;
    mEditor->FreeInstance(instance);
    EXPECT_NE(mWorld->GetModel(handle), nullptr);
    mEditor->FreeInstance(instance);
    EXPECT_EQ(mWorld->GetModel(handle), nullptr);
}

TEST_F(EditorModelWorldTest, TheEditorsTransformAndVisibilityReachTheRecordOnSync)
{
    EditorInstance* instance = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(instance, nullptr);
    ModelRecord* record = mWorld->GetModel(mEditor->GetModelOf(instance));
    const float position[3] = {1, 2, 3};
    instance->mTransform.SetPosition(position);
    instance->mFlags &= ~EditorInstance::kFlagVisible;
    EXPECT_EQ(record->transform.mPosition[1], 0.0f);
    mEditor->RefreshInstance(instance);
    EXPECT_EQ(record->transform.mPosition[0], 1.0f);
    EXPECT_EQ(record->transform.mPosition[2], 3.0f);
    EXPECT_EQ(record->state & kModelVisible, 0u);

    Transform anchor;
    const float there[3] = {7, 0, 0};
    anchor.SetPosition(there);
    mEditor->SetInstanceAnchor(instance, &anchor, 0);
    EXPECT_EQ(record->transform.mPosition[0], 7.0f);
    mEditor->SetInstanceAnchor(instance, nullptr, 0);
    mEditor->FreeInstance(instance);
}

TEST_F(EditorModelWorldTest, TheStoredBoxIsTheRecordsBox)
{
    EditorInstance* instance = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(instance, nullptr);
    ModelRecord* record = mWorld->GetModel(mEditor->GetModelOf(instance));
    for (int i = 0; i < 3; ++i)
    {
        record->boundsMin[i] = -0.5f;
        record->boundsMax[i] = 0.25f;
    }
    float box[6];
    mEditor->GetStoredBounds(instance, box);
    EXPECT_EQ(box[0], -0.5f);
    EXPECT_EQ(box[5], 0.25f);
    uint32_t registration = 5;
    mEditor->Unregister(&registration);
    EXPECT_EQ(registration, 0u);
    mEditor->FreeInstance(instance);
}

TEST_F(EditorModelWorldTest, TheMakerIsPublishedWithTheManagerAndMakesTheWorldOfAnId)
{
    RegisterModelWorldManager();
    ASSERT_EQ(EditorModelWorldMakerSlot(), &MakeEditorModelWorld);
    void* previous = GetModelManager();
    SetModelManager(nullptr);
    EXPECT_EQ(MakeEditorModelWorld(1), nullptr);
    SetModelManager(mManager);
    IEditorModelWorld* made = MakeEditorModelWorld(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<cEditorModelWorld*>(made)->GetWorld(), mWorld);
    made->Release();
    SetModelManager(previous);
}

TEST_F(EditorModelWorldTest, TagBitsAreTheManagersAndNoneWithoutOne)
{
    void* previous = GetModelManager();
    SetModelManager(mManager);
    const int32_t first = mEditor->GetTagBit(0x31390732u);
    EXPECT_GE(first, 0);
    EXPECT_EQ(mEditor->GetTagBit(0x31390732u), first);
    EXPECT_EQ(mManager->FindTagBit(0x31390732u), first);
    EXPECT_NE(mEditor->GetTagBit(0x022FFF11u), first);
    SetModelManager(nullptr);
    EXPECT_EQ(mEditor->GetTagBit(0x900C6CDDu), -1);
    SetModelManager(previous);
}

} // namespace
