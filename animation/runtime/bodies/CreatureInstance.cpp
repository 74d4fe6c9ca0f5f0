/*
 * Creates, binds, clears and destroys a creature body, and balances the references it holds on its
 * rig, linked body and running effects. The constructor makes the gait mixer and driver when
 * procedural animation is available; Reset then sets the defaults and sizes the mixer. Bind resets
 * again, takes the rig, makes one joint per rig block and gives the driver its foot, contact or
 * limb entries. Joint i stands for block i throughout, and joints point into both arrays, so
 * neither array may be resized while the body is bound.
 */
#include "animation/runtime/bodies/CreatureInstance.h"

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "effects/IEffectsWorld.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <cstring>

using namespace CreatureAnim;

namespace {

void Copy3(float out[3], const float v[3])
{
    std::memcpy(out, v, sizeof(float) * 3);
}
void Copy4(float out[4], const float q[4])
{
    std::memcpy(out, q, sizeof(float) * 4);
}
void Zero3(float v[3])
{
    v[0] = v[1] = v[2] = 0;
}
// Quaternions are stored x, y, z, w, so no rotation is (0, 0, 0, 1).
void Identity(float q[4])
{
    q[0] = q[1] = q[2] = 0;
    q[3] = 1;
}

} // namespace

cCreatureInstance::cCreatureInstance()
{
    // Without these services the body has neither mixer nor driver, which is why later code tests
    // both pointers before use.
    if (ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices())
    {
        gaitMixer = procedural->CreateGaitMixer();
        driver = procedural->CreateLocomotionDriver();
    }
    // Has to follow the creation of the mixer, because Reset gives it its rows.
    Reset();
}

// Binds at the origin, without rotation and without a ground query.
cCreatureInstance::cCreatureInstance(cCreatureRig* rig) : cCreatureInstance()
{
    if (rig)
    {
        const float origin[3] = {0, 0, 0};
        const float identity[4] = {0, 0, 0, 1};
        if (!Bind(rig, origin, identity, nullptr))
        {
            // A rig without blocks still belongs to the body.
            mRig = rig;
            mRig->AddRef();
        }
    }
}

cCreatureInstance::~cCreatureInstance()
{
    // Events are stopped first, while the rig, driver and joints of the body passed to the
    // services still exist.
    if (!runningEvents.empty())
    {
        if (ProceduralAnim::IProceduralAnimServices* services = ProceduralAnim::GetProceduralAnimServices())
            services->StopBodyEventInstances(*this);
        // Without procedural animation only the effects' references are left to give back.
        for (const auto& entry : runningEvents)
            if (entry->effect)
                entry->effect->Release();
        runningEvents.clear();
    }
    if (mRig)
        mRig->Release();
    mRig = nullptr;
    pairRecords.clear();
    ClearAttachments(*this);
    driver.reset();
    gaitMixer.reset();
    joints.clear();
    // The linked body may be destroyed by this release if it was the last reference.
    if (mLinkedBody)
        mLinkedBody->Release();
    mLinkedBody = nullptr;
}

// Returns the references left. The count is held at zero or above, so a body on which no reference
// was ever taken is destroyed by its first release, just like one with a count of 1.
int32_t cCreatureInstance::Release()
{
    // A reference the body's own entries hold on it is dropped while it is being destroyed:
    // that one must not destroy it a second time.
    if (mDestroying)
        return 0;
    const int32_t count = mRefCount - 1 > 0 ? mRefCount - 1 : 0;
    mRefCount = count;
    if (count == 0)
    {
        mRefCount = 1;
        // Must be set before the delete, because releases made by the destructor can lead back
        // into this method.
        mDestroying = true;
        delete this;
        return 0;
    }
    return count;
}

// Gives back the rig and the linked body and returns the body to its defaults, but keeps the mixer
// and driver objects. Bind starts with this call, so settings such as the look point or callbacks
// have to be made after binding.
void cCreatureInstance::Reset(bool flag)
{
    (void)flag; // the result is the same either way
    if (mRig)
        mRig->Release();
    mRig = nullptr;
    creature = nullptr;
    modelInstance = nullptr;
    lookTargetBody = nullptr;
    eventTable = nullptr;
    eventRecordSize = 12;
    eventCount = nullptr;
    eventCapacity = 0;
    joints.clear();
    solverState = ProceduralAnim::BodySolverState();
    // The start value comes from the body's address, so different bodies tend to begin at
    // different counts. The low four bits are dropped because alignment makes them much the same
    // everywhere.
    frameCounter = int32_t(uint32_t(reinterpret_cast<uintptr_t>(this) >> 4));
    mBound = 0;
    ClearAttachments(*this);
    Zero3(position);
    Zero3(previousPosition);
    Zero3(setPosition);
    Identity(orientation);
    Identity(previousOrientation);
    Identity(setOrientation);
    baseScale = scale = 1;
    Zero3(rawVelocity);
    Zero3(previousRawVelocity);
    Zero3(smoothedVelocity);
    Zero3(previousSmoothedVelocity);
    Zero3(localVelocity);
    Zero3(smoothedAcceleration);
    Zero3(localAcceleration);
    Identity(frameRotation);
    displacementLength = 0;
    Zero3(displacementDirection);
    Zero3(groundPoint);
    // The default ground is flat and faces along z, the same axis as the default up direction.
    groundNormal[0] = groundNormal[1] = 0;
    groundNormal[2] = 1;
    up[0] = up[1] = 0;
    up[2] = 1;
    groundHeight = 0;
    animatedScale = animatedScaleWeight = 0;
    for (CreatureChannel& channel : channels)
        channel = CreatureChannel();
    motionMeasure = smoothedMotionMeasure = 0;
    slopeFactor = 1;
    velocityGiven = 0;
    planarVelocity[0] = planarVelocity[1] = 0;
    turnRate = 0;
    stepTurnRate = stepTurnAcceleration = 0;
    Zero3(stepLocalVelocity);
    Zero3(stepLocalAcceleration);
    lookPoint[0] = 0;
    lookPoint[1] = -10;
    lookPoint[2] = 2;
    Identity(lookRotation);
    lookMode = 0;
    remainingRootWeight = 1;
    bodyFlags[0] = bodyFlags[1] = 0;
    animationBodyMode = 0;
    hitMode = 0;
    hitTarget = nullptr;
    hitSelector = BlockSelector{};
    hitDuration = 1.5f;
    bindingValue = 0;
    hasBindingValue = 0;
    if (mLinkedBody)
        mLinkedBody->Release();
    mLinkedBody = nullptr;
    mGaitEnabled = 1;
    // The mixer gets its rows once; a later reset finds them created and leaves them as they are.
    if (gaitMixer && gaitMixer->CreatedRows() == 0)
        gaitMixer->Reset(kGaitRows, ProceduralAnim::kGaitVariants);
    limbEntryCount = 0;
    footEntryCount = 0;
    Zero3(lastStepPosition);
    Identity(lastStepOrientation);
    followGround = groundFeet = stepEvents = 1;
    footStepSound = FootStepSound();
    pairRecords.clear();
    ground = CreatureGroundQuery();
    hasGround = false;
    eventCallback = nullptr;
    gameplayCallback = nullptr;
    touchBits.Clear();
    // With these counts at zero the variants count as not loaded, so SetGaitVariantWeight loads
    // them again when it is next called.
    std::memset(rowLoaded, 0, sizeof(rowLoaded));
    std::memset(rowWeights, 0, sizeof(rowWeights));
    std::memset(rowCompanion, 0, sizeof(rowCompanion));
    springCarry = 0;
    extraSprings.clear();
    hitTimeLeft = pushDelay = pushTimeLeft = pushMagnitude = 0;
    springA = HitSpring();
    springB = HitSpring();
}

// The reference held here is given back by DropLinkedBody, Reset or the destructor.
void cCreatureInstance::SetLinkedBody(cCreatureInstance* body)
{
    zostl::IntrusivePtrAssign(mLinkedBody, body);
}

// Besides the reference, this clears the attachments and marks the body as not bound. The rig and
// joints stay in place.
void cCreatureInstance::DropLinkedBody()
{
    if (mLinkedBody)
        mLinkedBody->Release();
    mLinkedBody = nullptr;
    ClearAttachments(*this);
    mBound = 0;
}

bool cCreatureInstance::RigBodyFlag() const
{
    return mRig && mRig->bodyFlag;
}

// Needs mRig and scale to be set, because the positions are taken from the rig's blocks and
// multiplied by scale.
void cCreatureInstance::FillJoints()
{
    const std::vector<RigBlock>& blocks = mRig->blocks;
    // The array gets its full size before the loop, since the parent and child pointers below
    // point into it and would dangle if it grew.
    joints.assign(blocks.size(), CreatureJoint());
    solverState = ProceduralAnim::BodySolverState();
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const RigBlock& block = blocks[i];
        CreatureJoint& joint = joints[i];
        joint.block = &block;
        joint.instance = this;
        // Joint 0 is the root and gets no parent, whatever its block says. An index that is not a
        // block of the rig also gives null, which ends a walk up the parents.
        joint.parent = mRig->IsBlock(block.parentIndex) && i > 0 ? &joints[size_t(block.parentIndex)] : nullptr;
        joint.firstChild = block.childCount > 0 && mRig->IsBlock(block.firstChildIndex)
                               ? &joints[size_t(block.firstChildIndex)]
                               : nullptr;
        Copy4(joint.rotation, block.orientation);
        for (int k = 0; k < 3; ++k)
            joint.position[k] = joint.restPosition[k] = joint.smoothedPosition[k] = block.position[k] * scale;
    }
    touchBits.Resize(int32_t(joints.size()));
}

// A null rig or one without blocks is refused before anything is changed. Otherwise the body is
// reset and rebuilt in order: placement, joints, driver entries, then the groups made from those
// entries.
bool cCreatureInstance::Bind(cCreatureRig* rig, const float p[3], const float q[4], const CreatureGroundQuery* query)
{
    if (!rig || rig->blocks.empty())
        return false;
    Reset();
    mRig = rig;
    mRig->AddRef();
    mBound = 1;
    mRig->unused = 0;
    Copy3(position, p);
    // The previous, set and last-step placements all start at the given one, so the first update
    // does not see the move to this place as motion.
    Copy3(previousPosition, p);
    Copy3(setPosition, p);
    Copy4(orientation, q);
    Copy4(previousOrientation, q);
    Copy4(setOrientation, q);
    Copy3(lastStepPosition, p);
    Copy4(lastStepOrientation, q);
    baseScale = scale = 1;
    FillJoints();
    if (driver)
        driver->ClearRecords(*mRig);
    eventCallback = nullptr;
    gameplayCallback = nullptr;
    ClearFrame();
    if (query)
    {
        ground = *query;
        hasGround = true;
    }
    footEntryCount = 0;
    limbEntryCount = 0;
    if (driver)
        driver->ResetState(*this);

    // Feet decide how the body is driven: a rig with foot blocks gets foot and contact entries,
    // one without gets limb entries from its spine.
    const bool hasFeet = mRig->footBlockCount > 0;
    int32_t created = 0;
    if (driver)
    {
        if (hasFeet)
        {
            CreateFootEntries();
            CreateContactEntries();
            created = driver->FootCount() + driver->ContactCount();
        }
        else
        {
            CreateLimbEntries();
            created = driver->LimbCount();
        }
        // The grouping and reach work on the entries just made, so they come after them and are
        // left out when there are none.
        if (created > 0)
        {
            ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices();
            const float settle = procedural ? procedural->FootSettleValue() : 0.0f;
            if (hasFeet)
                driver->GroupFeetByStepLength(settle);
            else
                driver->GroupSpineRuns(settle, *this);
            driver->ComputeReach();
            driver->AddWheels(*this);
            driver->FinishLegGroups();
        }
    }

    pairRecords.clear();
    for (const RigChainRecord& chain : mRig->chainRecords)
    {
        CreaturePairRecord record;
        // The record points into the rig's own list, which stays alive through the reference taken
        // above.
        record.chain = &chain;
        if (mRig->IsBlock(chain.joint))
        {
            float local[3];
            for (int k = 0; k < 3; ++k)
                local[k] = mRig->blocks[size_t(chain.joint)].position[k] * scale;
            QuatRotate(record.point, orientation, local);
            for (int k = 0; k < 3; ++k)
                record.point[k] += position[k];
            Copy3(record.previousPoint, record.point);
        }
        // Added even when the chain's joint is not a block, so that record i stays matched to
        // chain i.
        pairRecords.push_back(record);
    }
    RigChainRecord root;
    LimbChainOptions options;
    options.single = true;
    // Sets a starting joint for hits from the chain at block 0. ApplyHit replaces it when a new
    // hit begins.
    if (mRig->FindLimbChain(0, options, root))
        hitChainJoint = root.joint;
    return true;
}

void cCreatureInstance::CreateFootEntries()
{
    if (!driver)
        return;
    int32_t last = -1;
    for (size_t i = 0; i < joints.size(); ++i)
    {
        const RigBlock& block = *joints[i].block;
        const uint32_t flags = block.capabilities.flags;
        // Blocks with either of the 0x300 bits are left to CreateContactEntries, so no joint gets
        // both kinds of entry.
        if (!(flags & kCapFlagFoot) || (flags & 0x300))
            continue;
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = block.position[k] * scale;
        last = driver->AddFoot(int32_t(i), p, block.orientation);
    }
    // The count is the last index plus one; without feet, last is still -1 and the count is 0.
    footEntryCount = last + 1;
}

void cCreatureInstance::CreateContactEntries()
{
    if (!driver)
        return;
    for (size_t i = 0; i < joints.size(); ++i)
    {
        const RigBlock& block = *joints[i].block;
        // Takes blocks with either bit, whether or not they are marked as feet.
        if (!(block.capabilities.flags & 0x300))
            continue;
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = block.position[k] * scale;
        driver->AddContactEntry(int32_t(i), p, block.orientation);
    }
}

// Uses the driver without a test, so the caller must have checked it, as Bind does.
void cCreatureInstance::CreateLimbEntries()
{
    for (size_t s = 0; s < mRig->spineList.size(); ++s)
    {
        const int32_t blockIndex = mRig->spineList[s].block;
        if (!mRig->IsBlock(blockIndex))
            continue;
        const RigBlock& block = mRig->blocks[size_t(blockIndex)];
        ProceduralAnim::DriverLimbEntry entry;
        // This is the place in the spine list, not the number of entries made, so it stays right
        // when an invalid block before it was skipped.
        entry.spineEntry = int32_t(s);
        entry.joint = blockIndex;
        for (int k = 0; k < 3; ++k)
            entry.restPosition[k] = block.position[k] * scale;
        // Unless the rig ignores gaits, the limb's rest height is its block's half height, which
        // sets an upright block on height zero: a half extent of 0.3 at scale 2 gives 0.6.
        if (!mRig->ignoreGait)
            entry.restPosition[2] = block.halfExtents[2] * scale;
        Copy4(entry.restRotation, block.orientation);
        const int32_t index = driver->AddLimbEntry(entry);
        if (block.capabilities.flags & kCapFlagPsft)
        {
            const int32_t i = driver->RegisterShiftLimb(index);
            limbEntryCount = i + 1;
            if (ProceduralAnim::DriverLimbEntry* limb = driver->Limb(i))
                limb->block = blockIndex;
        }
    }
}

// Reaches only the feet the driver has now; feet added by a later Bind do not get the value.
void cCreatureInstance::SetFootEntryValue(float value)
{
    if (!driver)
        return;
    for (int32_t i = 0; i < driver->FootCount(); ++i)
        driver->Foot(i)->value = value;
}
