// The chain base: taking vertebrae off and on at the ends, the chain tuning, the rotation kept
// about x and the moves of the parts that hang off a vertebra. Expected values by hand.

#include "editor/tools/spine/tests/SpineTestFixture.h"

#include "editor/tools/spine/SpineMaths.h"

#include <cmath>

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

class RefusingWorld : public cSpinePhysicsWorld
{
public:
    bool AllowInsert(float, const SpineCircle&, int32_t index) override
    {
        mAsked = index;
        return false;
    }
    int32_t mAsked = -1000;
};

cEditorRigblock* Hang(cEditorModel* model, cEditorRigblock* on, float y)
{
    auto* part = new cEditorRigblock;
    part->AddRef();
    part->SetModel(model);
    model->AddRigblock(part);
    const float p[3] = {0.5f, y, 0.0f};
    part->SetPosition(p);
    on->AddChild(part);
    part->Release();
    return part;
}

TEST_F(SpineTest, RemovingTheHeadHandsItsChildrenToTheNextLastFirst)
{
    MakeWorld(4);
    std::vector<cEditorRigblock*> chain = Chain();
    cEditorRigblock* a = Hang(mModel, chain[0], 1);
    cEditorRigblock* b = Hang(mModel, chain[0], 2);
    mWorld->RemoveVertebra(chain[0]);
    EXPECT_EQ(mWorld->GetHead(), chain[1]);
    EXPECT_EQ(mWorld->GetVertebraCount(), 3);
    // chain[1] keeps its vertebra child first, then b (the last child) and a.
    const auto& children = chain[1]->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], chain[2]);
    EXPECT_EQ(children[1], b);
    EXPECT_EQ(children[2], a);
    EXPECT_EQ(mWorld->GetEndHandle(chain[1]), mWorld->GetEndHandle(mWorld->GetHead()));
    EXPECT_EQ(CountHinges(mWorld), 2);

    cEditorRigblock* c = Hang(mModel, chain[3], 3);
    mWorld->RemoveVertebra(chain[3]);
    EXPECT_EQ(mWorld->GetTail(), chain[2]);
    ASSERT_EQ(chain[2]->GetChildren().size(), 1u);
    EXPECT_EQ(chain[2]->GetChildren()[0], c);
    EXPECT_EQ(mWorld->GetBodyRecords().size(), 2u);
}

TEST_F(SpineTest, RefusedInsertLeavesTheChainUntouched)
{
    RefusingWorld* world = MakeWorld<RefusingWorld>(3);
    const std::vector<cEditorRigblock*> before = Chain();
    const int loaded = mLoaded;
    const float out[3] = {0, 1, 0};
    EXPECT_EQ(world->InsertVertebra(world->GetTail(), out, Matrix3{}), nullptr);
    EXPECT_EQ(world->mAsked, 3);
    EXPECT_EQ(Chain(), before);
    EXPECT_EQ(mLoaded, loaded);
    EXPECT_EQ(world->GetBodyRecords().size(), 3u);
    EXPECT_EQ(world->InsertVertebra(before[1], out, Matrix3{}), nullptr);
}

TEST_F(SpineTest, InsertAtTheHeadAddsASmallerVertebraBeyondIt)
{
    MakeWorld(2, 0.5f);
    cEditorRigblock* head = mWorld->GetHead();
    const float out[3] = {0, -1, 0};
    cEditorRigblock* added = mWorld->InsertVertebra(head, out, Matrix3{});
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(mWorld->GetHead(), added);
    EXPECT_EQ(cEditorRigblock::FindFlaggedChild(added), head);
    EXPECT_FLOAT_EQ(added->mScale, 0.45f); // 0.5 x 0.9
    // Two half-lengths out: 2 x 1.5 x 0.0372222 along -y.
    EXPECT_NEAR(added->mPosition[1], head->mPosition[1] - 0.1116666f, 1e-5f);
    EXPECT_EQ(CountHinges(mWorld), 2);
}

TEST_F(SpineTest, MissingPropertiesKeepTheirDefaultsAndAnglesAreRadians)
{
    Tuning()->SetProperty(cSpinePhysics::kPropLowerBend, ZoVariant(-30.0f));
    Tuning()->SetProperty(cSpinePhysics::kPropWidthFactor, ZoVariant(int32_t(4))); // wrong type
    MakeWorld(2);
    EXPECT_NEAR(mWorld->mLowerBend, -30.0f * kDegrees, 1e-6f);
    EXPECT_NEAR(mWorld->mUpperBend, 0.7853982f, 1e-7f);
    EXPECT_FLOAT_EQ(mWorld->mWidthFactor, 3.0f);
    EXPECT_EQ(mWorld->mSkipCount, 3);
    EXPECT_FLOAT_EQ(mWorld->mBendSize, 1.1f);
    EXPECT_FLOAT_EQ(mWorld->mInsertedSizeRatio, 0.9f);
}

TEST_F(SpineTest, BadTuningNeverReachesAHinge)
{
    Tuning()->SetProperty(cSpinePhysics::kPropBendSize, ZoVariant(0.0f));
    Tuning()->SetProperty(cSpinePhysics::kPropLowerBend, ZoVariant(40.0f));
    Tuning()->SetProperty(cSpinePhysics::kPropUpperBend, ZoVariant(-20.0f));
    Tuning()->SetProperty(cSpinePhysics::kPropBendScaleLarge, ZoVariant(std::nanf("")));
    MakeWorld(2, 0.55f);
    EXPECT_FLOAT_EQ(mWorld->mBendSize, 1.1f);
    EXPECT_FLOAT_EQ(mWorld->mBendScaleLarge, 0.3f);
    // c = 0.55 / 1.1 = 0.5; f = 0.3 + 0.7 x 0.5 = 0.65: (40, -20) degrees scaled, then ordered.
    float lower = 0, upper = 0;
    mWorld->GetBendLimits(0.55f, 0.55f, lower, upper);
    EXPECT_NEAR(lower, -20.0f * kDegrees * 0.65f, 1e-5f);
    EXPECT_NEAR(upper, 40.0f * kDegrees * 0.65f, 1e-5f);
    const b2Joint* hinge = mWorld->GetWorld()->GetJointList();
    ASSERT_NE(hinge, nullptr);
    const auto* revolute = static_cast<const b2RevoluteJoint*>(hinge);
    EXPECT_LE(revolute->GetLowerLimit(), revolute->GetUpperLimit());
    EXPECT_NEAR(revolute->GetLowerLimit(), lower, 1e-5f);
    mWorld->SetLinkHalfWidth(0.0f);
    EXPECT_FLOAT_EQ(mWorld->GetLinkHalfWidth(), 0.0372222f);
}

TEST_F(SpineTest, KeepRotationAboutX)
{
    // A turn about z leaves (cos, sin, 0) as the x row: reduced to its turn about x (none).
    const float a = 0.4f;
    Matrix3 m;
    m[0] = std::cos(a);
    m[1] = std::sin(a);
    m[3] = -std::sin(a);
    m[4] = std::cos(a);
    Matrix3 kept = KeepRotationAboutAxis(m, 0);
    EXPECT_FLOAT_EQ(kept[0], 1.0f);
    EXPECT_NEAR(kept[4], 1.0f, 1e-6f);
    EXPECT_NEAR(kept[8], 1.0f, 1e-6f);
    // Its x row perpendicular to x: the identity.
    Matrix3 perpendicular;
    perpendicular.m[0] = 0;
    perpendicular.m[1] = 1;
    perpendicular.m[3] = -1;
    perpendicular.m[4] = 0;
    kept = KeepRotationAboutAxis(perpendicular, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(kept[i], Matrix3{}[i]) << i;
    // A turn about x stays as it is.
    const Matrix3 turn = RotateAboutX(Matrix3{}, 0.3f);
    kept = KeepRotationAboutAxis(turn, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(kept[i], turn[i], 1e-6f) << i;
    EXPECT_NEAR(turn[5], std::sin(0.3f), 1e-7f);
}

TEST_F(SpineTest, MovePartTreeModes)
{
    MakeWorld(1);
    cEditorRigblock* root = Hang(mModel, mWorld->GetHead(), 1.0f);
    cEditorRigblock* child = Hang(mModel, root, 2.0f);
    const float oldRef[3] = {0, 0, 0};
    const float ref[3] = {0, 0, 1};
    // A quarter turn about x: row vector (0, 1, 0) becomes (0, 0, 1).
    const Matrix3 r = RotateAboutX(Matrix3{}, 1.5707963f);
    struct Case
    {
        int32_t mode;
        float root[3], child[3];
    } cases[] = {
        // mode 0: reference + d
        {0, {0.5f, 1, 1}, {0.5f, 2, 1}},
        // mode 1: reference + r o + (d - o), o = the root's d = (0.5, 1, 0): the root to
        // (0.5, 0, 2); the child's d = (0.5, 2, 0) keeps d - o = (0, 1, 0) and the first
        // move's rule: (0.5, 1, 2)
        {1, {0.5f, 0, 2}, {0.5f, 1, 2}},
        // mode 2: reference + r d
        {2, {0.5f, 0, 2}, {0.5f, 0, 3}},
    };
    for (const Case& c : cases)
    {
        const float rootAt[3] = {0.5f, 1, 0}, childAt[3] = {0.5f, 2, 0};
        root->SetPosition(rootAt);
        child->SetPosition(childAt);
        float stored[3] = {0, 0, 0};
        cSpinePhysics::MovePartTree(root, ref, oldRef, r, stored, c.mode, true);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(root->mPosition[i], c.root[i], 1e-5f) << c.mode << " " << i;
            EXPECT_NEAR(child->mPosition[i], c.child[i], 1e-5f) << c.mode << " " << i;
        }
    }
}

} // namespace

namespace {

TEST_F(SpineTest, InitFromPartsTakesTheModelsVertebrae)
{
    // Three vertebrae made by hand, linked head to tail, plus a part that is not one.
    std::vector<cEditorRigblock*> made;
    for (int i = 0; i < 3; ++i)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetModel(mModel);
        part->SetFlag(cEditorRigblock::kFlagBody, true);
        part->mScale = 0.5f;
        const float p[3] = {0, -0.2f + 0.2f * float(i), 0.5f};
        part->SetPosition(p);
        mModel->AddRigblock(part);
        if (!made.empty())
            made.back()->AddChild(part);
        part->Release();
        made.push_back(part);
    }
    Hang(mModel, made[1], 0.0f);
    auto* world = new cSpinePhysicsWorld;
    world->AddRef();
    mWorld = world;
    world->InitFromParts(mModel, 0);
    EXPECT_EQ(world->GetHead(), made[0]);
    EXPECT_EQ(world->GetTail(), made[2]);
    EXPECT_EQ(world->GetBodyRecords().size(), 3u);
    EXPECT_EQ(CountHinges(world), 2);
    EXPECT_NE(world->GetEndHandle(made[0]), nullptr);
    EXPECT_EQ(world->GetEndHandle(made[1]), nullptr);
    EXPECT_EQ(world->FindBodyRecord(made[2])->mChainIndex, 2);
    world->Clear();
    EXPECT_EQ(world->GetHead(), nullptr);
    EXPECT_TRUE(world->GetBodyRecords().empty());
    EXPECT_EQ(CountHinges(world), 0);
}

} // namespace
