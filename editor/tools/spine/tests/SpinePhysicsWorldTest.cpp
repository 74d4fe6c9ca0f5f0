// The spine world: the bodies, hinges and filters it builds, its fixed stepping, dragging and
// the softening of velocities. Box2D is the simulator: the checks hold the stated behaviour
// with tolerances. Expected numbers are worked out by hand beside each case.

#include "editor/tools/spine/tests/SpineTestFixture.h"

#include "editor/tools/spine/SpineMaths.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// Stands in for a limb chain and counts FinishParts calls in an int the test owns, so the count
// can still be read after the world has dropped the chain. The other calls do nothing.
class RecordingLimbChain final : public ISpineLimbChain
{
public:
    explicit RecordingLimbChain(int* finished) : mpFinished(finished) {}
    void Build(cEditorRigblock*) override {}
    void ResetTargets(bool) override {}
    void Settle() override {}
    void FinishParts() override { ++*mpFinished; }
    void Clear() override {}

private:
    int* mpFinished;
};

TEST_F(SpineTest, OneVertebraHasNoHingeAndDragsWithAHundredTimesItsMass)
{
    cSpinePhysicsWorld* world = MakeWorld(1, 0.1f);
    ASSERT_EQ(Chain().size(), 1u);
    EXPECT_EQ(CountHinges(world), 0);
    float o[3], d[3];
    // The two numbers given to SideRay are the model's y and z where the ray meets the spine's
    // plane. The simulator's x is the model's y and its y is the model's z, so the drag target
    // below reads (0.3, 1.0).
    SideRay(0.3f, 1.0f, o, d);
    EXPECT_TRUE(world->BeginDrag(world->GetHead(), o, d));
    ASSERT_NE(world->GetDragJoint(), nullptr);
    // r = max(0.04, 0.1 x 0.22453699) + 0.0372222 x 2 x 3 x 0.25 = 0.04 + 0.0558333; mass = pi r^2.
    const float r = 0.04f + 0.0372222f * 1.5f;
    // The floor 0.04 wins over 0.1 x 0.22453699 = 0.0225, so r = 0.0958333, the area is 0.02885
    // and the expected force about 2.885.
    EXPECT_NEAR(world->GetDragJoint()->GetMaxForce(), 100.0f * kPi * r * r, 1e-3f);
    EXPECT_NEAR(world->GetDragJoint()->GetTarget().x, 0.3f, 1e-6f);
    EXPECT_NEAR(world->GetDragJoint()->GetTarget().y, 1.0f, 1e-6f);
}

TEST_F(SpineTest, ChainFiltersFollowTheSkipCount)
{
    cSpinePhysicsWorld* world = MakeWorld(2, 0.1f);
    struct Case
    {
        int32_t index;
        float size;
        uint32_t category, mask;
    } cases[] = {
        // bit 3; bit 0 and bits 7 .. 31
        {0, 0.1f, 1u << 3, 0xFFFFFF81u},
        // bit 13; bits 0, 2 .. 9 and 17 .. 31
        {10, 0.1f, 1u << 13, 0xFFFE03FDu},
        // r = 13 x 0.22453699 = 2.919; 2L = 0.1116666: trunc 26, s = 29: bit 0 alone
        {5, 13.0f, 1u << 8, 0x1u},
        // chain indices 29 and on have no category bit and touch the walls alone
        {29, 0.1f, 0u, 0x1u},
        {40, 0.1f, 0u, 0x1u},
        {28, 0.1f, 1u << 31, 0x0FFFFFFDu}, // centre 31: bits 2 .. 27
    };
    for (const Case& c : cases)
    {
        // The category is bit index + 3, the centre. The mask holds bit 0 for the walls plus the
        // bits from 2 up that lie more than s from the centre, where s = trunc(r / 2L) + the skip
        // count 3. For index 10 and size 0.1, trunc(0.04 / 0.1116666) = 0, so s = 3 and bits 10 to
        // 16 drop out around centre 13. Index 28 takes the last bit, 31; index 29 would need bit
        // 32, which a 32-bit mask does not have.
        const SpineFilter f = world->ComputeChainFilter(c.index, c.size);
        EXPECT_EQ(f.mCategory, c.category) << c.index;
        EXPECT_EQ(f.mMask, c.mask) << c.index;
    }
}

TEST_F(SpineTest, NegativeSkipCountReadsAsZero)
{
    // Set before MakeWorld, because the world has already read its tuning when MakeWorld returns.
    Tuning()->SetProperty(cSpinePhysics::kPropSkipCount, ZoVariant(int32_t(-5)));
    cSpinePhysicsWorld* world = MakeWorld(2, 0.1f);
    EXPECT_EQ(world->mSkipCount, 0);
    // centre 3, s = 0: every bit from 2 to 31 but 3, and bit 0.
    EXPECT_EQ(world->ComputeChainFilter(0, 0.1f).mMask, 0xFFFFFFF5u);
}

TEST_F(SpineTest, ElapsedTimeStepsAtMostFourTimesAndKeepsTheRemainder)
{
    cSpinePhysicsWorld* world = MakeWorld(3);
    // Steps are counted from here, so whatever building the world did to the counter does not
    // matter.
    const uint64_t start = world->GetStepCount();
    world->Update(0, mModel);
    EXPECT_EQ(world->GetStepCount() - start, 0u);
    // A step is 1/120 s, or 8.33 ms, so 8 ms is just too short for one.
    world->Update(8, mModel);
    EXPECT_EQ(world->GetStepCount() - start, 0u);
    // Without this reset the 8 ms already held would join the next 9 ms, and 17 ms is enough for
    // two steps (16.67 ms) instead of one.
    world->mTimeAccumulator = 0;
    world->Update(9, mModel);
    EXPECT_EQ(world->GetStepCount() - start, 1u);
    EXPECT_NEAR(world->mTimeAccumulator, 0.009f - 1.0f / 120.0f, 1e-6f);
    world->mTimeAccumulator = 0;
    world->Update(1000, mModel);
    // 1000 ms would hold about 120 steps, but one call takes four at most: 1 from before + 4 = 5.
    EXPECT_EQ(world->GetStepCount() - start, 5u);
}

TEST_F(SpineTest, DragTargetIsClampedOntoTheRectangle)
{
    cSpinePhysicsWorld* world = MakeWorld(3);
    float o[3], d[3];
    SideRay(0.0f, 1.0f, o, d);
    ASSERT_TRUE(world->BeginDrag(world->GetHead(), o, d));
    SideRay(9.0f, -7.0f, o, d);
    EXPECT_TRUE(world->Drag(world->GetHead(), o, d));
    // The rectangle is (-2, 2) across and (-2, 2) high for a model of size 4.
    EXPECT_FLOAT_EQ(world->GetDragJoint()->GetTarget().x, 2.0f);
    EXPECT_FLOAT_EQ(world->GetDragJoint()->GetTarget().y, -2.0f);
    // A ray parallel to the plane moves nothing and still answers true.
    const float parallel[3] = {0, 1, 0};
    // The plane is spanned by y and z, so a ray along y never crosses it and gives no new target;
    // the clamped one from the previous call stays.
    EXPECT_TRUE(world->Drag(world->GetHead(), o, parallel));
    EXPECT_FLOAT_EQ(world->GetDragJoint()->GetTarget().x, 2.0f);
}

TEST_F(SpineTest, LinearSpeedIsSoftened)
{
    cSpinePhysicsWorld* world = MakeWorld(2);
    float o[3], d[3];
    SideRay(0.0f, 1.0f, o, d);
    // The drag makes the world active. An inactive Update would set the velocities to zero and
    // leave nothing to soften.
    ASSERT_TRUE(world->BeginDrag(world->GetHead(), o, d));
    b2Body* body = world->FindBodyRecord(world->GetHead())->mpBody;
    body->SetLinearVelocity(b2Vec2(0.005f, 0));
    // Zero elapsed time runs no simulation step, so a change in velocity can come from the
    // softening alone.
    world->Update(0, mModel);
    // The curve 1.5 x (1 - e^(-v / 1.5)) would give 0.0049917 here, so the exact match shows that
    // so small a speed bypasses it.
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 0.005f);
    body->SetLinearVelocity(b2Vec2(0, 10.0f));
    world->Update(0, mModel);
    // 1.5 x (1 - e^(-10 / 1.5)) = 1.49809
    EXPECT_NEAR(body->GetLinearVelocity().y, 1.49809f, 1e-4f);
    EXPECT_NEAR(body->GetLinearVelocity().x, 0.0f, 1e-6f);
}

TEST_F(SpineTest, EndDragAnswersForKnownAndUnknownParts)
{
    int finished = 0;
    cSpinePhysicsWorld* world = MakeWorld(3);
    // The factory and its chains keep a reference to the local counter. The chain list is empty
    // again before the test ends, so no chain outlives the int it points to.
    world->SetLimbChainFactory([&finished](cEditorRigblock*, std::vector<ISpineLimbChain*>& out) {
        out.push_back(new RecordingLimbChain(&finished));
    });
    // Ending a drag that never began still answers true, as the answer tells only whether the part
    // is known.
    EXPECT_TRUE(world->EndDrag(world->GetHead(), nullptr, nullptr));
    world->SetActive(true);
    ASSERT_EQ(world->GetLimbChains().size(), 1u);
    auto* strangerPart = new cEditorRigblock;
    strangerPart->AddRef();
    cEditorRigblock& stranger = *strangerPart;
    // An unknown part gets false, yet the drag is ended all the same: the limb chains are finished
    // once and dropped, and the world turns inactive.
    EXPECT_FALSE(world->EndDrag(&stranger, nullptr, nullptr));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(world->IsActive());
    EXPECT_TRUE(world->GetLimbChains().empty());
    float o[3], d[3];
    SideRay(0.0f, 1.0f, o, d);
    EXPECT_FALSE(world->BeginDrag(&stranger, o, d));
    EXPECT_FALSE(world->Drag(&stranger, o, d));
    stranger.Shutdown();
    strangerPart->Release();
}

TEST_F(SpineTest, InactiveUpdateFreezesBodiesOnThePartsPoses)
{
    cSpinePhysicsWorld* world = MakeWorld(3);
    cEditorRigblock* middle = Chain()[1];
    const float moved[3] = {0, 0.4f, -0.3f};
    middle->SetPosition(moved);
    middle->SetTransform(RotateAboutX(Matrix3{}, 0.25f));
    // 20 ms would be enough for two steps, but with no drag the bodies follow the parts: each is
    // put on its part's pose, stopped and put to sleep.
    world->Update(20, mModel);
    b2Body* body = world->FindBodyRecord(middle)->mpBody;
    EXPECT_NEAR(body->GetPosition().x, 0.4f, 1e-6f);
    EXPECT_NEAR(body->GetPosition().y, -0.3f, 1e-6f);
    EXPECT_NEAR(body->GetAngle(), 0.25f, 1e-5f);
    EXPECT_FALSE(body->IsAwake());
    EXPECT_EQ(body->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
}

TEST_F(SpineTest, DampingIsPassedSoThatAStepDampsAsTuned)
{
    cSpinePhysicsWorld* world = MakeWorld(1);
    // 80 / (1 - 80 / 120) = 240; 40 / (1 - 40 / 120) = 60; 120 and more stop the body.
    EXPECT_NEAR(world->LibraryDamping(80.0f), 240.0f, 1e-3f);
    EXPECT_NEAR(world->LibraryDamping(40.0f), 60.0f, 1e-3f);
    EXPECT_EQ(world->LibraryDamping(120.0f), FLT_MAX);
    // The lone vertebra takes the far linear damping 80; the near one, 2, would come out at about
    // 2.03.
    EXPECT_NEAR(world->FindBodyRecord(world->GetHead())->mpBody->GetLinearDamping(), 240.0f, 1e-3f);
}

TEST_F(SpineTest, WorldDampingsComeFromTheTuningList)
{
    Tuning()->SetProperty(cSpinePhysicsWorld::kPropWorldFarLinear, ZoVariant(60.0f));
    Tuning()->SetProperty(cSpinePhysicsWorld::kPropWorldNearAngular, ZoVariant(int32_t(7)));
    cSpinePhysicsWorld* world = MakeWorld(1);
    EXPECT_FLOAT_EQ(world->mFarLinear, 60.0f);
    EXPECT_FLOAT_EQ(world->mNearAngular, 2.0f); // another type: the default stays
    EXPECT_FLOAT_EQ(world->mNearLinear, 2.0f);
    EXPECT_FLOAT_EQ(world->mFarAngular, 40.0f);
}

// Runs a 20-vertebra chain dragged by its middle in circles for 5 s of 33 ms frames.
std::vector<float> DragRun(SpineTest& test, cSpinePhysicsWorld* world, const std::vector<cEditorRigblock*>& chain,
                           float& worst)
{
    cEditorRigblock* middle = chain[10];
    float o[3], d[3];
    // The ray goes through the vertebra's own centre, so the drag starts without a jump of the
    // target.
    SideRay(middle->mPosition[1], middle->mPosition[2], o, d);
    EXPECT_TRUE(world->BeginDrag(middle, o, d));
    worst = 0;
    for (int frame = 0; frame < 152; ++frame)
    {
        const float t = float(frame) * 0.033f;
        // The path reaches 3 on both axes, beyond the rectangle's 2, so the chain is pulled
        // against the walls again and again.
        SideRay(3.0f * std::cos(t * 2.0f), 3.0f * std::sin(t * 3.0f), o, d);
        world->Drag(middle, o, d);
        // 33 ms is 3.96 steps, so a frame runs three or four and the limit of four never discards
        // time.
        world->Update(33, nullptr);
        for (cEditorRigblock* p : chain)
        {
            worst = std::max(worst, std::fabs(p->mPosition[1]));
            worst = std::max(worst, std::fabs(p->mPosition[2]));
        }
    }
    world->EndDrag(middle, o, d);
    std::vector<float> poses;
    for (cEditorRigblock* p : chain)
    {
        poses.push_back(p->mPosition[1]);
        poses.push_back(p->mPosition[2]);
        // Element 4 is the cosine of the turn about x, so the angle is compared along with the
        // position.
        poses.push_back(p->mOrientation[4]);
    }
    (void)test;
    return poses;
}

TEST_F(SpineTest, DraggedChainStaysInsideTheWallsAndRepeats)
{
    cSpinePhysicsWorld* first = MakeWorld(20, 0.1f);
    ASSERT_EQ(Chain().size(), 20u);
    EXPECT_EQ(CountHinges(first), 19);
    float worst = 0;
    const std::vector<float> a = DragRun(*this, first, Chain(), worst);
    // Inside the (-2, 2) square; a body centre keeps its radius (and the walls' slack) inside.
    EXPECT_LT(worst, 2.0f);

    // A second chain of the same make in a fresh model gives the same poses.
    cEditorModel* other = new cEditorModel;
    other->AddRef();
    // The same bounds as the first model, a rectangle of (-2, 2) both ways; other walls would give
    // other poses.
    other->SetBoundsWidth(4.0f);
    other->SetBoundsFloor(-2.0f);
    other->SetBoundsCeiling(2.0f);
    // The fixture builds in mModel and keeps its world in mWorld, so the new model is swapped in
    // and the first world is held aside until the second run is over.
    std::swap(other, mModel);
    cSpinePhysicsWorld* held = mWorld;
    cSpinePhysicsWorld* second = MakeWorld(20, 0.1f);
    const std::vector<float> b = DragRun(*this, second, Chain(), worst);
    // Compared without a tolerance: fixed steps from the same start must repeat to the last bit.
    EXPECT_EQ(a, b);
    // The second world goes before its model is released, and the fixture gets its first world and
    // model back for its own clean-up.
    second->Clear();
    second->Release();
    mWorld = held;
    std::swap(other, mModel);
    other->Release();
}

} // namespace
