// The editor's view of a model's bones: their ids, bind poses and current poses, and a preview
// pose that moves them.
#include "graphics/world/models/EditorModelWorld.h"

#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

namespace {

using namespace ModelWorldTest;

constexpr uint32_t kPoseAnimation = 0x5E1F0001;
constexpr uint32_t kRootBone = 0x11;
constexpr uint32_t kArmBone = 0x22;

// Plays one source on two bones: at time t bone k is moved by t x (k + 1) along x, and the
// second is turned a quarter about z (x onto y).
class cSlidingBones final : public IAnimationPlayer
{
public:
    explicit cSlidingBones(const void* source) : mSource(source) {}
    bool IsReady() const override { return true; }
    float GetDuration() const override { return 4.0f; }
    float GetTime() const override { return mTime; }
    void SetTime(float time) override { mTime = time; }
    void Advance(float dt) override { mTime += dt; }
    uint32_t GetBoneCount() const override { return 2; }
    uint32_t GetWeightCount() const override { return 1; }
    bool Evaluate(float* palette) override
    {
        for (int k = 0; k < 2; ++k) {
            float* entry = palette + 12 * k;
            for (int i = 0; i < 12; ++i)
                entry[i] = (i % 5 == 0) ? 1.0f : 0.0f; // rows (1,0,0,0), (0,1,0,0), (0,0,1,0)
            entry[3] = mTime * float(k + 1);
        }
        // Rows (0, -1, 0, 2t) and (1, 0, 0, 0): a column (x, y, z) goes to (-y, x, z).
        palette[12 + 0] = 0.0f;
        palette[12 + 1] = -1.0f;
        palette[12 + 4] = 1.0f;
        palette[12 + 5] = 0.0f;
        return true;
    }
    const void* GetSource() const override { return mSource; }

private:
    const void* mSource;
    float mTime = 0.0f;
};

class EditorModelWorldBonesTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mWorld = MakeWorld();
        SetLodKeys(Describe(100), {{0, 2}});
        mEditor = new cEditorModelWorld(mWorld);
        mEditor->AddRef();
        mInstance = mEditor->CreateInstance(100, kModels, 2);
        ASSERT_NE(mInstance, nullptr);
        ModelRecord* record = mWorld->GetModel(mEditor->GetModelOf(mInstance));
        ASSERT_NE(record, nullptr);
        cModelAnimationState* state = record->animStates[0];
        ASSERT_NE(state, nullptr);
        state->pieces.clear();
        state->AddPiece({0, 2, 0, 1, 0, 0});
        state->boneMap = {{kPoseAnimation, &mSource}};
        auto* player = new cSlidingBones(&mSource);
        state->AddPart(player, player);
        cModelAnimationPart& part = state->parts.back();
        part.skeleton = {mHierarchy, mIds, 2};
        // The arm's stored skinning offset moves it by -1 along y: its bind frame sits at +1.
        mOffsets[1].m[13] = -1.0f;
        part.bind = mOffsets;
    }
    void TearDown() override
    {
        if (mInstance)
            mEditor->FreeInstance(mInstance);
        mEditor->Release();
        Fixture::TearDown();
    }

    cModelWorld* mWorld = nullptr;
    cEditorModelWorld* mEditor = nullptr;
    EditorInstance* mInstance = nullptr;
    int mSource = 0;
    const uint32_t mIds[2] = {kRootBone, kArmBone};
    const uint32_t mHierarchy[2] = {0, 0};
    Matrix4 mOffsets[2];
};

void ExpectPosition(const Transform& t, float x, float y, float z)
{
    EXPECT_NEAR(t.mPosition[0], x, 1e-6f);
    EXPECT_NEAR(t.mPosition[1], y, 1e-6f);
    EXPECT_NEAR(t.mPosition[2], z, 1e-6f);
}

TEST_F(EditorModelWorldBonesTest, BonesAreTheSkeletonsByIndex)
{
    uint32_t ids[3] = {7, 7, 7};
    EXPECT_EQ(mEditor->GetBoneNameIds(mInstance, ids, 3), 2);
    EXPECT_EQ(ids[0], kRootBone);
    EXPECT_EQ(ids[1], kArmBone);
    EXPECT_EQ(ids[2], 7u);
    uint32_t one[2] = {7, 7};
    EXPECT_EQ(mEditor->GetBoneNameIds(mInstance, one, 1), 2); // the count, one written
    EXPECT_EQ(one[0], kRootBone);
    EXPECT_EQ(one[1], 7u);

    // At time 0 the arm's rest frame (0, 1, 0) is only turned, onto (-1, 0, 0); its offset is
    // the stored one.
    Transform offset, current;
    EXPECT_EQ(mEditor->FindBone(mInstance, kArmBone, &offset, &current), 1);
    ExpectPosition(offset, 0.0f, -1.0f, 0.0f);
    ExpectPosition(current, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(mEditor->FindBone(mInstance, 0x33, nullptr, nullptr), -1);
    Transform out;
    EXPECT_FALSE(mEditor->GetBindPose(mInstance, 2, out));
    EXPECT_FALSE(mEditor->GetPose(mInstance, -1, out));
    EXPECT_EQ(mEditor->GetBoneNameIds(nullptr, ids, 3), 0);
    EXPECT_FALSE(mEditor->GetPose(nullptr, 0, out));
}

TEST_F(EditorModelWorldBonesTest, APreviewPoseMovesABone)
{
    EXPECT_FALSE(mEditor->SetPose(mInstance, 0x12345, 1.0f)); // an animation the model lacks
    ASSERT_TRUE(mEditor->SetPose(mInstance, kPoseAnimation, 0.5f));
    // The root bone (rest frame at the origin) moved by 0.5; the arm's rest frame (0, 1, 0)
    // turned onto (-1, 0, 0) and moved by 1 along x.
    Transform pose;
    ASSERT_TRUE(mEditor->GetPose(mInstance, 0, pose));
    ExpectPosition(pose, 0.5f, 0.0f, 0.0f);
    ASSERT_TRUE(mEditor->GetPose(mInstance, 1, pose));
    ExpectPosition(pose, 0.0f, 0.0f, 0.0f);

    // The offset followed by the pose is the arm's skinning matrix, a move of 1 along x.
    Transform offset;
    ASSERT_TRUE(mEditor->GetBindPose(mInstance, 1, offset));
    Transform arm = offset;
    arm.ConcatParent(pose);
    ExpectPosition(arm, 1.0f, 0.0f, 0.0f);

    // At 2 the arm's rest frame turns onto (-1, 0, 0) and moves by 4: (3, 0, 0).
    ASSERT_TRUE(mEditor->SetPose(mInstance, kPoseAnimation, 2.0f));
    ASSERT_TRUE(mEditor->GetPose(mInstance, 1, pose));
    ExpectPosition(pose, 3.0f, 0.0f, 0.0f);
}

} // namespace
