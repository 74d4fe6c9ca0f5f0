/*
 * Simulates the spine as a chain of Box2D circles in the y-z plane, joined by hinges with bend
 * limits and enclosed by four walls. Each vertebra has a record with its body, its filter words
 * and the hinge to the next vertebra. While the chain is inactive, Update copies the vertebrae
 * onto the bodies; during a drag the bodies lead and the vertebrae, limbs and end handles follow.
 * BeginDrag pulls a body by a mouse joint, which Drag steers and EndDrag removes.
 */
#include "editor/tools/spine/SpinePhysicsWorld.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/spine/MirrorEditsOff.h"
#include "editor/tools/spine/SpineMaths.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>


namespace {

// The user data holds the address of a filter, not a copy, so that filter has to outlive the
// fixture.
const SpineFilter* FilterOf(b2Fixture* fixture)
{
    return reinterpret_cast<const SpineFilter*>(fixture->GetUserData().pointer);
}

// The chain's 32-bit category and mask rule; a fixture without words takes the library's own.
class SpineContactFilter final : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        const SpineFilter* fa = FilterOf(a);
        const SpineFilter* fb = FilterOf(b);
        if (!fa || !fb)
            return b2ContactFilter::ShouldCollide(a, b);
        return cSpinePhysicsWorld::FiltersCollide(*fa, *fb);
    }
};

// The vertebra's pose in the plane: (y, z) and the angle of its turn about x.
void PlanePose(const cEditorRigblock* part, b2Vec2& position, float& angle)
{
    // Only the turn about x survives, so row 1 holds its cosine in y and its sine in z. A row of
    // (0, 0, 1) gives a quarter turn.
    const Matrix3 kept = KeepRotationAboutAxis(part->mOrientation, 0);
    angle = std::atan2(kept.Row(1)[2], kept.Row(1)[1]);
    position.Set(part->mPosition[1], part->mPosition[2]);
}

cEditorRigblock* Next(const cEditorRigblock* part)
{
    return cEditorRigblock::FindFlaggedChild(part);
}

} // namespace

cSpinePhysicsWorld* CreateSpinePhysicsWorld()
{
    return new cSpinePhysicsWorld;
}

// There is no gravity, so the chain moves only by drag, hinges and contacts. The world keeps a
// plain pointer to the filter object. The ground is a static body that carries the walls and
// anchors the mouse joint.
cSpinePhysicsWorld::cSpinePhysicsWorld()
{
    ReadChainTuning();
    mpFilter = std::make_unique<SpineContactFilter>();
    mpWorld = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    mpWorld->SetAllowSleeping(true);
    mpWorld->SetContinuousPhysics(true);
    mpWorld->SetContactFilter(mpFilter.get());
    b2BodyDef ground;
    mpGround = mpWorld->CreateBody(&ground);
}

cSpinePhysicsWorld::~cSpinePhysicsWorld()
{
    // Has to run while the world exists, because releasing a record's body calls into it. The
    // world then frees whatever joints are left, so the drag pointer is only forgotten.
    cSpinePhysicsWorld::Clear();
    mpDragJoint = nullptr;
    mpWorld.reset();
}

void cSpinePhysicsWorld::Clear()
{
    cSpinePhysics::Clear();
}

// Both sides must accept each other; one refusing mask is enough to let two shapes pass through.
bool cSpinePhysicsWorld::FiltersCollide(const SpineFilter& a, const SpineFilter& b)
{
    return (a.mMask & b.mCategory) != 0 && (b.mMask & a.mCategory) != 0;
}

// Sets the bits that lie more than s places from centre. Centre 5 with s = 2 leaves bits 3 to 7
// clear and sets 2 and 8 to 31.
uint32_t cSpinePhysicsWorld::ComputeNeighbourMask(int32_t centre, int32_t s)
{
    uint32_t mask = 0;
    for (int32_t k = 2; k <= 31; ++k)
        if (std::abs(k - centre) > s)
            mask |= 1u << k;
    return mask;
}

SpineFilter cSpinePhysicsWorld::ComputeChainFilter(int32_t index, float size) const
{
    SpineFilter filter;
    // Only chain indices 0 to 28 have a category bit; a later vertebra touches the walls alone.
    if (index < 0 || index > 28)
    {
        filter.mCategory = 0;
        filter.mMask = 1u;
        return filter;
    }
    // How many link lengths the circle's radius spans: a large vertebra overlaps more of its
    // neighbours, so more of them must be left out of its collisions.
    const float term = GetPartRadius(size) / (2.0f * GetLinkHalfLength());
    // A link length of zero gives infinity or NaN, and 64 then clears all the neighbour bits. The
    // clamp comes before the cast, as a float too large for an int has no defined conversion.
    const int32_t extra = std::isfinite(term) ? int32_t(std::clamp(term, 0.0f, 64.0f)) : 64;
    const int32_t s = std::max(mSkipCount, 0) + extra;
    // Index 0 takes bit 3 and index 28 takes bit 31. With index 4 and s = 3, the category is bit 7
    // and the mask leaves out bits 4 to 10.
    filter.mCategory = 1u << (index + 3);
    filter.mMask = ComputeNeighbourMask(index + 3, s) | 1u;
    return filter;
}

// Box2D scales velocity by 1 / (1 + h * d) in each step; this picks d so that the factor becomes 1
// - h * c. With h = 1/120 and c = 80, f is 1/3 and d is 240, which gives 1 / (1 + 2) = 1/3. When h
// * c reaches 1, the largest float all but stops the body.
float cSpinePhysicsWorld::LibraryDamping(float c) const
{
    const float f = 1.0f - mTimeStep * c;
    if (f <= 0.0f)
        return FLT_MAX;
    return c / f;
}

// Each wall is 3 thick with its inner face 0.02 outside the rectangle: for a top of 10 it spans
// 10.02 to 13.02. The extra 6 in length lets the walls overlap at the corners and leaves no gap.
void cSpinePhysicsWorld::CreateBoundary(const float rectangle[4])
{
    const float left = rectangle[0], top = rectangle[1], right = rectangle[2], bottom = rectangle[3];
    const float widthHalf = (right - left + 6.0f) / 2.0f, heightHalf = (top - bottom + 6.0f) / 2.0f;
    const struct
    {
        float hx, hy, cx, cy;
    } boxes[4] = {
        {widthHalf, 1.5f, 0.0f, bottom - 1.52f},
        {widthHalf, 1.5f, 0.0f, top + 1.52f},
        {1.5f, heightHalf, right + 1.52f, (top + bottom) / 2.0f},
        {1.5f, heightHalf, left - 1.52f, (top + bottom) / 2.0f},
    };
    for (const auto& box : boxes)
    {
        b2PolygonShape shape;
        shape.SetAsBox(box.hx, box.hy, b2Vec2(box.cx, box.cy), 0.0f);
        b2FixtureDef def;
        def.shape = &shape;
        def.friction = mFriction;
        def.density = 0.0f;
        def.restitution = 0.0f;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&mWallFilter);
        mpGround->CreateFixture(&def);
    }
}

// Makes a body at the vertebra's pose, or a record without a body for a null part. The caller owns
// the record and gives it up through DestroyBodyRecord.
SpineBodyRecord* cSpinePhysicsWorld::CreateBodyRecord(cEditorRigblock* part)
{
    auto* record = new SpineBodyRecord;
    if (!part)
        return record;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    float angle = 0;
    PlanePose(part, def.position, angle);
    def.angle = angle;
    def.linearDamping = LibraryDamping(mFarLinear);
    def.angularDamping = LibraryDamping(mFarAngular);
    // Stops Box2D from putting a slow body to sleep by itself; Update does that while the chain is
    // inactive.
    def.allowSleep = false;
    def.bullet = false;
    def.fixedRotation = false;
    record->mpBody = mpWorld->CreateBody(&def);
    float radius[3], centre[3];
    GetBodyRadius(part->mScale, radius);
    GetCentreOffset(part->mScale, centre);
    b2CircleShape circle;
    // The body's origin is the part's position, so the circle is shifted by the centre offset to
    // sit where the vertebra's centre is.
    circle.m_radius = radius[1];
    circle.m_p.Set(centre[1], centre[2]);
    // A stand-by value for index 0 until AssignChainFilters knows the place in the chain. The
    // fixture below points at this field, so later changes reach it without a new fixture.
    record->mFilter = ComputeChainFilter(0, part->mScale);
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    fixture.friction = mFriction;
    fixture.restitution = 0.0f;
    fixture.isSensor = false;
    fixture.userData.pointer = reinterpret_cast<uintptr_t>(&record->mFilter);
    record->mpBody->CreateFixture(&fixture);
    record->mpBody->ResetMassData();
    record->mChainIndex = 0;
    return record;
}

void cSpinePhysicsWorld::DestroyBodyRecord(SpineBodyRecord*& slot)
{
    if (!slot)
        return;
    if (slot->mpBody)
    {
        // Destroying a body also destroys its joints, so the drag joint has to go first or
        // mpDragJoint would dangle.
        if (mpDragJoint && mpDragJoint->GetBodyB() == slot->mpBody)
        {
            mpWorld->DestroyJoint(mpDragJoint);
            mpDragJoint = nullptr;
        }
        // The body takes its hinges with it: forget them in every record.
        for (b2JointEdge* edge = slot->mpBody->GetJointList(); edge; edge = edge->next)
            for (auto& entry : mRecords)
                if (entry.second && entry.second->mpJoint == edge->joint)
                    entry.second->mpJoint = nullptr;
        mpWorld->DestroyBody(slot->mpBody);
    }
    // Deleted after the body, whose fixture points into the record's filter.
    delete slot;
    slot = nullptr;
}

// Maps the plane back to space: the plane's x is world y, its y is world z, and world x is 0.
// Without a body the result has zero position and zero angle.
void cSpinePhysicsWorld::GetBodyTransform(const SpineBodyRecord* record, float position[3], Matrix3& rotation)
{
    const b2Body* body = record ? record->mpBody : nullptr;
    const b2Vec2 p = body ? body->GetPosition() : b2Vec2(0, 0);
    position[0] = 0;
    position[1] = p.x;
    position[2] = p.y;
    rotation = RotateAboutX(Matrix3{}, body ? body->GetAngle() : 0.0f);
}

void cSpinePhysicsWorld::DestroyJoints()
{
    for (auto& entry : mRecords)
        if (entry.second && entry.second->mpJoint)
        {
            mpWorld->DestroyJoint(entry.second->mpJoint);
            entry.second->mpJoint = nullptr;
        }
}

// Numbers the records from the head and recomputes their filters. A vertebra without a record
// still uses up an index, so distances along the chain stay right.
void cSpinePhysicsWorld::AssignChainFilters()
{
    int32_t index = 0;
    for (cEditorRigblock* p = mpHead; p && index < 1000; p = Next(p), ++index)
    {
        SpineBodyRecord* record = FindBodyRecord(p);
        if (!record)
            continue;
        record->mChainIndex = index;
        record->mFilter = ComputeChainFilter(index, p->mScale);
        if (record->mpBody)
            for (b2Fixture* f = record->mpBody->GetFixtureList(); f; f = f->GetNext())
                f->Refilter();
    }
}

// Rebuilds every hinge from the present chain order, after renumbering the filters. Run it again
// when vertebrae are added, removed or reordered, as old hinges would join the wrong bodies.
void cSpinePhysicsWorld::BuildJoints()
{
    DestroyJoints();
    AssignChainFilters();
    const float L = GetLinkHalfLength(), w = mLinkHalfWidth, a = mAnchorOffset;
    // Box2D expects the lower limit not to exceed the upper one, whichever way round the tuning
    // gives them.
    float lower = std::min(mLowerBend, mUpperBend), upper = std::max(mLowerBend, mUpperBend);
    if (!std::isfinite(lower) || !std::isfinite(upper))
        lower = upper = 0.0f;
    int32_t guard = 0;
    for (cEditorRigblock* p = mpHead; p && p != mpTail && guard < 1000; p = Next(p), ++guard)
    {
        cEditorRigblock* q = Next(p);
        SpineBodyRecord* rp = FindBodyRecord(p);
        SpineBodyRecord* rq = FindBodyRecord(q);
        if (!q || !rp || !rq || !rp->mpBody || !rq->mpBody)
            continue;
        b2RevoluteJointDef def;
        def.bodyA = rp->mpBody;
        def.bodyB = rq->mpBody;
        // The hinge sits L ahead of one origin and L behind the next, so a straight chain spaces
        // its bodies 2L apart: L = 0.5 gives 1.
        def.localAnchorA.Set(L, w - a);
        def.localAnchorB.Set(-L, w - a);
        def.referenceAngle = 0.0f;
        def.enableLimit = true;
        def.lowerAngle = lower;
        def.upperAngle = upper;
        def.enableMotor = false;
        def.collideConnected = false;
        // Kept in the record of the vertebra nearer the head, so the tail's record has no hinge.
        rp->mpJoint = mpWorld->CreateJoint(&def);
    }
    // Replaces the common limits set above with ones that depend on the scales of each pair.
    ScaleLimits();
}

void cSpinePhysicsWorld::ScaleLimits()
{
    int32_t guard = 0;
    for (cEditorRigblock* p = mpHead; p && p != mpTail && guard < 1000; p = Next(p), ++guard)
    {
        cEditorRigblock* q = Next(p);
        SpineBodyRecord* rp = FindBodyRecord(p);
        if (!q || !rp || !rp->mpJoint || !FindBodyRecord(q))
            continue;
        float lower = 0, upper = 0;
        GetBendLimits(p->mScale, q->mScale, lower, upper);
        static_cast<b2RevoluteJoint*>(rp->mpJoint)->SetLimits(lower, upper);
    }
}

// Blends each body's damping from near to far values by its distance in links from the grabbed
// one. With linear values of 2 and 80, a ramp of 0.5 gives 41 before conversion. The indices have
// to be current from AssignChainFilters.
void cSpinePhysicsWorld::ApplyDragDamping(const SpineBodyRecord* grabbed)
{
    const int32_t g = grabbed ? grabbed->mChainIndex : -1;
    if (g < 0 || g >= int32_t(mRecords.size()))
        return;
    int32_t k = 0;
    for (cEditorRigblock* p = mpHead; p && k < 1000; p = Next(p), ++k)
    {
        SpineBodyRecord* record = FindBodyRecord(p);
        if (!record || !record->mpBody)
            continue;
        const float f = CosineRamp(k - g, mDampingRamp);
        record->mpBody->SetLinearDamping(LibraryDamping(mNearLinear + (mFarLinear - mNearLinear) * f));
        record->mpBody->SetAngularDamping(LibraryDamping(mNearAngular + (mFarAngular - mNearAngular) * f));
    }
}

void cSpinePhysicsWorld::RestoreDamping()
{
    for (auto& entry : mRecords)
        if (entry.second && entry.second->mpBody)
        {
            entry.second->mpBody->SetLinearDamping(LibraryDamping(mFarLinear));
            entry.second->mpBody->SetAngularDamping(LibraryDamping(mFarAngular));
        }
    ScaleLimits();
}

float cSpinePhysicsWorld::TotalMass() const
{
    float mass = 0;
    for (const auto& entry : mRecords)
        if (entry.second && entry.second->mpBody)
            mass += entry.second->mpBody->GetMass();
    return mass;
}

// Advances by one fixed step, with the same iteration count for velocities and positions.
void cSpinePhysicsWorld::Step()
{
    mpWorld->Step(mTimeStep, mIterations, mIterations);
    ++mStepCount;
    // The world has no bounds of its own: a body that left the square stops being simulated.
    for (auto& entry : mRecords)
    {
        b2Body* body = entry.second ? entry.second->mpBody : nullptr;
        if (!body || !body->IsEnabled())
            continue;
        const b2Vec2 p = body->GetPosition();
        // Written as negated comparisons so that a NaN position, which fails every comparison,
        // also switches the body off.
        if (!(std::fabs(p.x) < kWorldHalfExtent) || !(std::fabs(p.y) < kWorldHalfExtent))
            body->SetEnabled(false);
    }
}

// Runs the due steps, then copies poses in the direction that mbActive selects. Tuning is read
// anew on each call, so the step length and damping values are set before use.
void cSpinePhysicsWorld::Update(uint32_t elapsedMs, cEditorModel* model)
{
    ReadPhysicsTuning();
    if (model)
        mpModel = model;
    // Time beyond the cap is dropped, so a long frame cannot set off a burst of steps. With steps
    // of 8.33 ms, a first frame of 16 ms runs one and keeps 7.67 ms; a second one then runs two.
    mTimeAccumulator = std::min(mTimeAccumulator + float(elapsedMs) * 0.001f, kMaxAccumulated);
    // The clamp is four steps of float rounding away from 4 h: allow for it.
    while (mTimeAccumulator >= mTimeStep - 1e-7f)
    {
        Step();
        // The tolerance above can admit a step slightly early, so the remainder is held at zero.
        mTimeAccumulator = std::max(mTimeAccumulator - mTimeStep, 0.0f);
    }
    if (!mbActive)
    {
        for (auto& [part, record] : mRecords)
        {
            b2Body* body = record ? record->mpBody : nullptr;
            if (!body)
                continue;
            // Speed left from a drag would otherwise carry the bodies off in the steps of the next
            // Update.
            body->SetLinearVelocity(b2Vec2(0, 0));
            body->SetAngularVelocity(0);
            body->SetAwake(false);
            b2Vec2 position;
            float angle = 0;
            PlanePose(part, position, angle);
            body->SetTransform(position, angle);
        }
        // The vertebrae may have moved without the chain (the whole creature moved, an undo,
        // a load, a vertebra from the palette): the end handles follow them as the bodies do.
        PlaceEndHandles();
        return;
    }
    for (auto& entry : mRecords)
    {
        b2Body* body = entry.second ? entry.second->mpBody : nullptr;
        if (!body)
            continue;
        const b2Vec2 v = body->GetLinearVelocity();
        const float speed2 = v.x * v.x + v.y * v.y;
        if (speed2 > 0.0001f)
        {
            const float speed = std::sqrt(speed2);
            // Limits speed smoothly to below 1.5: 0.1 stays near 0.097, 1.5 drops to about 0.95
            // and 15 to just under 1.5. The test above also avoids dividing by a speed near zero.
            const float soft = 1.5f * (1.0f - std::exp(-speed / 1.5f));
            body->SetLinearVelocity(b2Vec2(v.x / speed * soft, v.y / speed * soft));
        }
        const float w = body->GetAngularVelocity();
        // The same curve for spin, with a limit of 2: a spin of 2 becomes about 1.26. The sign is
        // put back because the curve works on the magnitude.
        if (std::fabs(w) > 0.01f)
            body->SetAngularVelocity(std::copysign(2.0f * (1.0f - std::exp(-std::fabs(w) / 2.0f)), w));
    }
    // The vertebrae move first, since the limb chains and the end handles take their places from
    // them.
    SyncPartsFromBodies();
    {
        // The inner block ends this object's life before the handles are placed.
        cMirrorEditsOff off(mpModel);
        for (ISpineLimbChain* chain : mLimbChains)
        {
            chain->ResetTargets(true);
            chain->Settle();
        }
    }
    PlaceEndHandles();
}

// Intersects the ray with the plane x = 0. Origin (10, 0, 2) and direction (-1, 0.1, 0) give t =
// 10 and the point y = 1, z = 2. Rays that are parallel, point away or give a result that is not
// finite fail.
bool cSpinePhysicsWorld::PlanePoint(const float origin[3], const float direction[3], float& y, float& z)
{
    if (direction[0] == 0.0f)
        return false;
    const float t = -origin[0] / direction[0];
    if (!(t >= 0.0f) || !std::isfinite(t))
        return false;
    y = origin[1] + t * direction[1];
    z = origin[2] + t * direction[2];
    return std::isfinite(y) && std::isfinite(z);
}

// Wakes the chain, lowers the damping near the grabbed vertebra and attaches the mouse joint. A
// ray that misses the plane still returns true, with the chain active but no new joint.
bool cSpinePhysicsWorld::BeginDrag(cEditorRigblock* part, const float origin[3], const float direction[3])
{
    SpineBodyRecord* record = FindBodyRecord(part);
    if (!record)
        return false;
    SetActive(true);
    // Update puts the bodies to sleep while the chain is inactive, and sleeping ones would not be
    // simulated.
    for (auto& entry : mRecords)
        if (entry.second && entry.second->mpBody)
            entry.second->mpBody->SetAwake(true);
    ApplyDragDamping(record);
    float y = 0, z = 0;
    if (!PlanePoint(origin, direction, y, z) || !record->mpBody)
        return true;
    if (mpDragJoint)
    {
        mpWorld->DestroyJoint(mpDragJoint);
        mpDragJoint = nullptr;
    }
    b2MouseJointDef def;
    def.bodyA = mpGround;
    def.bodyB = record->mpBody;
    // Box2D takes the first target as the grip on the body, so the vertebra is held where the
    // pointer meets it and does not jump to centre itself there.
    def.target.Set(y, z);
    // Scaled by the mass of the whole chain, so a long or heavy spine can be pulled as readily as
    // a short one.
    def.maxForce = mDragForceFactor * TotalMass();
    // A spring of 5 Hz with a damping ratio of 0.7. The ground has no mass, so the stiffness
    // follows from the grabbed body's mass.
    b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.7f, def.bodyA, def.bodyB);
    def.collideConnected = false;
    mpDragJoint = static_cast<b2MouseJoint*>(mpWorld->CreateJoint(&def));
    return true;
}

bool cSpinePhysicsWorld::Drag(cEditorRigblock* part, const float origin[3], const float direction[3])
{
    if (!FindBodyRecord(part))
        return false;
    float y = 0, z = 0;
    if (PlanePoint(origin, direction, y, z) && mpDragJoint)
    {
        // std::clamp needs its low bound first, so the sides are sorted. When the ray misses the
        // plane, the joint keeps its last target.
        const float left = std::min(mBoundary[0], mBoundary[2]), right = std::max(mBoundary[0], mBoundary[2]);
        const float bottom = std::min(mBoundary[1], mBoundary[3]), top = std::max(mBoundary[1], mBoundary[3]);
        mpDragJoint->SetTarget(b2Vec2(std::clamp(y, left, right), std::clamp(z, bottom, top)));
    }
    return true;
}

// Ignores the ray, so null pointers are accepted. The limbs are finished and the chain made
// inactive before the part is looked up, so this happens even for a part without a record.
bool cSpinePhysicsWorld::EndDrag(cEditorRigblock* part, const float*, const float*)
{
    for (ISpineLimbChain* chain : mLimbChains)
        chain->FinishParts();
    SetActive(false);
    if (!FindBodyRecord(part))
        return false;
    RestoreDamping();
    if (mpDragJoint)
    {
        mpWorld->DestroyJoint(mpDragJoint);
        mpDragJoint = nullptr;
    }
    return true;
}

// Sets the defaults first and then overrides four dampings from the property list, so a missing
// list or entry leaves a usable value and not one from an earlier read.
void cSpinePhysicsWorld::ReadPhysicsTuning()
{
    cSpinePhysics::ReadPhysicsTuning();
    mTimeStep = 1.0f / 120.0f;
    mFriction = 0.5f;
    mDragForceFactor = 100.0f;
    mIterations = 10;
    mNearLinear = 2.0f;
    mNearAngular = 2.0f;
    mFarLinear = 80.0f;
    mFarAngular = 40.0f;
    cPropertyList* list = nullptr;
    IPropertyManager* manager = GetPropertyManager();
    if (!manager || !manager->GetPropertyList(kTuningInstance, kTuningGroup, list) || !list)
        return;
    const struct
    {
        uint32_t id;
        float* field;
    } dampings[4] = {{kPropWorldNearLinear, &mNearLinear},
                     {kPropWorldNearAngular, &mNearAngular},
                     {kPropWorldFarLinear, &mFarLinear},
                     {kPropWorldFarAngular, &mFarAngular}};
    for (const auto& d : dampings)
    {
        float value = 0;
        // Zero, negative and non-finite entries are ignored and the default stays.
        if (cPropertyList::GetFloat(list, d.id, value) && std::isfinite(value) && value > 0.0f)
            *d.field = value;
    }
    // Gives back the reference obtained from GetPropertyList.
    list->Release();
}
