// The animation world's frame: preparation (tuning, culling, ordering, levels, hand-over,
// player evaluation), root motion and evaluation, and the budgeted level assignment.

#include "animation/runtime/creatures/CreatureAnimWorld.h"

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include "app/kernel/AppLog.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/Viewer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace CreatureAnim;
using namespace CreatureWorldProperty;

// Runs a world's creatures through one frame in three passes over the same list. Preparation
// publishes the tuning, measures each creature on screen, sorts the list so that large visible
// creatures come first, and deals out animation levels in that order while the budgets last. Root
// motion then moves creature and body by the body's animation channels, and evaluation drives the
// players and models from the resulting positions. The passes share the list, the level counts and
// the frame number, which advances only at the end of evaluation, so an empty or refused frame
// leaves it as it was.
void cCreatureAnimWorld::Update(float dt, cViewer* viewer)
{
    if (mCreatures.empty())
        return;
    // A time step that is not a finite amount of time from now on would poison every body's
    // velocities, springs and clocks from this frame on: the frame is refused.
    if (!std::isfinite(dt) || dt < 0)
    {
        if (!mBadStepLogged)
            AppLog("creature animation: world frame refused (time step %g is not a finite non-negative time)",
                   double(dt));
        // The flag belongs to the world and is not reset here, so a run of bad steps gives one log
        // line instead of one a frame.
        mBadStepLogged = true;
        return;
    }
    PrepareCreatures(dt, viewer);
    // Bodies move only after every creature has been prepared, so culling, screen sizes and look
    // targets are all taken from the positions before this frame's step.
    for (cAnimatedCreature* creature : mCreatures)
        if (creature)
            RootMotion(*creature);
    EvaluateCreatures(dt, viewer);
}

// Leaves the list free of null entries, sorted by importance and renumbered. With an empty list it
// returns before the tuning is read, so the published values and the level counts keep their last
// state.
void cCreatureAnimWorld::PrepareCreatures(float dt, cViewer* viewer)
{
    if (mCreatures.empty())
        return;
    // These values are process-wide: when several worlds are prepared, the last one to run this
    // leaves its own readings for all of them.
    CreatureWorldTuning& tuning = MutableCreatureWorldTuning();
    // Fallbacks come from a fresh struct and not from the current tuning, so a property that goes
    // missing returns to its built-in value instead of sticking at the last one read.
    const CreatureWorldTuning defaults;
    const float timeScale = ReadFloat(kTimeScale, 1.0f);
    tuning.bodySwitch = ReadBool(kBodySwitch, defaults.bodySwitch);
    tuning.gaitValue = ReadInt(kGaitValue, defaults.gaitValue);
    tuning.solverValues[0] = ReadInt(kSolverValueA);
    tuning.solverValues[1] = ReadInt(kSolverValueB);
    tuning.solverValues[2] = ReadInt(kSolverValueC);
    // Both sizes are compared with a squared on-screen length. A missing property reads as 0,
    // which lets every visible creature ask for that level.
    const float level2Size = ReadFloat(kLevel2Size);
    const float level1Size = ReadFloat(kLevel1Size);
    const bool debugSwitch = ReadBool(kDebugMaterial);
    SetLevelBudget(2, ReadInt(kLevel2Budget));
    SetLevelBudget(1, ReadInt(kLevel1Budget));
    SetLevelBudget(0, ReadInt(kLevel0Budget));
    tuning.settleTime = ReadFloat(kSettleTime, defaults.settleTime);
    tuning.fadeTime = ReadFloat(kFadeTime, defaults.fadeTime);
    tuning.animationBudget = ReadUInt(kAnimationBudget, defaults.animationBudget);
    tuning.blockBudget = ReadUInt(kBlockBudget, defaults.blockBudget);
    SetAnimationBudget(tuning.animationBudget);
    if (ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices())
        procedural->SetBakeBudget(tuning.blockBudget);

    // The counts cover one frame only. AssignLevel fills them again below, so they must be zero
    // before the first creature is levelled.
    mLevelCounts[0] = mLevelCounts[1] = mLevelCounts[2] = 0;
    cFrustum frustum;
    float up[3] = {0, 0, 1};
    if (viewer)
    {
        frustum.SetFromMatrix(viewer->GetViewProjection());
        viewer->GetAxes(nullptr, nullptr, up, nullptr);
    }

    for (cAnimatedCreature* creature : mCreatures)
    {
        // A creature that skips its update keeps the visibility and screen size it had, and is
        // still sorted and levelled by them further down.
        if (!creature || !creature->mInstance || creature->mSkipUpdate)
            continue;
        cCreatureInstance& body = *creature->mInstance;
        std::memcpy(body.switches, creature->mBodySwitches, sizeof(body.switches));
        const cCreatureRig* rig = body.GetRig();
        if (!viewer || !rig)
        {
            // Without a view nothing is culled.
            creature->mVisible = 1;
            // Size 0 reaches level 1 or 2 only where that level's threshold is 0 or less.
            creature->mScreenSize = 0;
            continue;
        }
        float centre[3];
        // The rig's box is stored as a corner and an extent: origin -1 with extent 4 has its
        // centre at 1, or at 2 for a creature scaled by 2.
        for (int i = 0; i < 3; ++i)
            centre[i] = (rig->boundsOrigin[i] + rig->boundsExtent[i] * 0.5f) * creature->mScale;
        float world[3];
        QuatRotate(world, body.orientation, centre);
        for (int i = 0; i < 3; ++i)
            world[i] += body.position[i];
        // Half the box's diagonal bounds it in any orientation. An extent of (2, 2, 1) has length
        // 3, so the radius is 1.5 at scale 1.
        const float radius = 0.5f * std::sqrt(LengthSquared(rig->boundsExtent)) * creature->mScale;
        if (frustum.ClassifySphere(world, radius, 0) == cFrustum::kOutside)
        {
            creature->mVisible = 0;
            creature->mScreenSize = 0;
            continue;
        }
        creature->mVisible = 1;
        // A second point one radius along the view's up axis turns the sphere into a length on
        // screen. Centre (100, 100) and edge (100, 80) give 400, left squared because it only
        // serves for comparison.
        const float edge[3] = {world[0] + up[0] * radius, world[1] + up[1] * radius, world[2] + up[2] * radius};
        float a[3], b[3];
        viewer->ProjectPoint(world, a);
        viewer->ProjectPoint(edge, b);
        creature->mScreenSize = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
    }

    // Nulls go last, then culled creatures, then small ones. The sort is stable so that creatures
    // of equal size keep their order, and with it their claim on the level budgets, from frame to
    // frame.
    std::stable_sort(mCreatures.begin(), mCreatures.end(), [](const cAnimatedCreature* x, const cAnimatedCreature* y) {
        if (!x || !y)
            return x && !y;
        if (x->mVisible != y->mVisible)
            return x->mVisible > y->mVisible;
        return x->mScreenSize > y->mScreenSize;
    });
    // The sort has put all null entries at the end, so cutting from the first one removes them
    // all. Destroying a creature leaves such an entry behind.
    mCreatures.erase(std::find(mCreatures.begin(), mCreatures.end(), nullptr), mCreatures.end());

    const Materials::cMaterial* debugMaterial = mManager ? mManager->GetDebugMaterial() : nullptr;
    for (size_t i = 0; i < mCreatures.size(); ++i)
    {
        cAnimatedCreature& creature = *mCreatures[i];
        creature.mWorldIndex = int32_t(i);
        if (!creature.mInstance)
            continue;
        // A disabled creature keeps its place and index but takes nothing from the level budgets.
        // Evaluation skips it too, so its model state has to be applied here.
        if (!creature.mEnabled)
        {
            if (creature.ModelBinding())
                creature.ApplyModelState(false, false);
            continue;
        }
        int32_t level = 0;
        if (creature.mVisible && creature.mScreenSize >= level2Size)
            level = 2;
        else if (creature.mVisible && creature.mScreenSize >= level1Size)
            level = 1;
        AssignLevel(&creature, level, false);
        const int32_t L = creature.EffectiveLevel();
        // Level 0 starts no new pose frame; the body counts the updates it has missed instead.
        if (L < 1)
            ++creature.mInstance->skippedUpdates;
        else
            creature.BeginFrame(false);
        // The debugging material is put only on models without one of their own, and taken off
        // only where it is the one set, so other materials survive the switch.
        if (creature.mModel && debugMaterial)
        {
            void* material = const_cast<Materials::cMaterial*>(debugMaterial);
            if (debugSwitch && !creature.mModel->GetMaterial())
                creature.mModel->SetMaterial(material);
            else if (!debugSwitch && creature.mModel->GetMaterial() == material)
                creature.mModel->SetMaterial(nullptr);
        }
        HandOver(creature);
        if (cCreatureAnimPlayer* player = creature.mPlayer)
        {
            player->mSettleTime = tuning.settleTime;
            player->mFadeTime = tuning.fadeTime;
            player->SetSpeedBlendWeights();
            // Level 2 passes false for both flags, level 1 sets the first and level 0 sets both. A
            // step of 0.1 with speed factor 2 and time scale 0.5 advances the player by 0.1.
            player->Evaluate(dt * creature.mSpeedFactor * timeScale, L < 2, L == 0);
        }
    }
}

// Copies the creature's settings into its body. The caller has checked that there is a body.
void cCreatureAnimWorld::HandOver(cAnimatedCreature& creature)
{
    cCreatureInstance& body = *creature.mInstance;
    body.baseScale = creature.mScale;
    body.displacementLength = creature.mDisplacement[0];
    std::memcpy(body.displacementDirection, creature.mDisplacement + 1, sizeof(body.displacementDirection));
    // A displacement lasts one frame: once handed over it is cleared, and the next frame passes
    // length 0 unless it is set again.
    std::memset(creature.mDisplacement, 0, sizeof(creature.mDisplacement));
    // The creature's look modes (another creature, a point, a point in the second mode) are the
    // body's 2, 0 and 1.
    body.lookTargetBody = nullptr;
    // The body's target pointer is cleared beforehand, so only a target of kind 2 leaves one set
    // and no pointer from an earlier frame lingers.
    switch (creature.mLookMode)
    {
    case 0:
        if (creature.mLookTarget && creature.mLookTarget->mInstance)
        {
            cCreatureInstance* target = creature.mLookTarget->mInstance;
            if (creature.mLookTargetKind == 2)
            {
                body.lookMode = 2;
                body.lookTargetBody = target;
                body.lookTargetValue = creature.mLookTargetValue;
            }
            else
            {
                // Other kinds of target are followed by a copy of position and orientation, taken
                // before this frame's root motion moves the target.
                body.lookMode = 1;
                std::memcpy(body.lookPoint, target->position, sizeof(body.lookPoint));
                std::memcpy(body.lookRotation, target->orientation, sizeof(body.lookRotation));
            }
        }
        else
            body.lookMode = 0;
        break;
    case 2:
        body.lookMode = 1;
        std::memcpy(body.lookPoint, creature.mLookPoint, sizeof(body.lookPoint));
        break;
    default:
        body.lookMode = 0;
        std::memcpy(body.lookPoint, creature.mLookPoint, sizeof(body.lookPoint));
        break;
    }
    std::memcpy(body.levelMasks, creature.mLevelMasks, sizeof(body.levelMasks));
    std::memcpy(body.values, creature.mBodyValues, sizeof(body.values));
    // The body writes its events straight into the creature's own table and counter, so the
    // creature must stay at its address as long as the body may report.
    body.eventTable = creature.mEvents;
    body.eventRecordSize = int32_t(sizeof(CreatureEventRecord));
    body.eventCount = &creature.mEventCount;
    body.eventCapacity = int32_t(std::size(creature.mEvents));
    for (int i = 0; i < 3; ++i)
        body.tint[i] = creature.mTintFlag ? creature.mTint[i] : 1.0f;
}

void cCreatureAnimWorld::RootMotion(cAnimatedCreature& creature)
{
    if (!creature.mEnabled || !creature.mInstance)
        return;
    cCreatureInstance& body = *creature.mInstance;
    float normal[3];
    // The ground height has to be sampled before the position is overwritten below, since only the
    // difference between the two heights is applied: 1.0 before and 1.5 after raise the body by
    // 0.5.
    const float h0 = body.followGround ? body.GroundQuery(body.position, normal) : 0.0f;
    const CreatureChannel& root = body.channels[2];   // channel 3
    const CreatureChannel& offset = body.channels[0]; // channel 1
    std::memcpy(creature.mMotionPosition, root.translation, sizeof(creature.mMotionPosition));
    std::memcpy(creature.mMotionRotation, root.rotation, sizeof(creature.mMotionRotation));
    float moved[3];
    // The step is given in the creature's own frame and is turned by the orientation from before
    // this frame's rotation, so the multiplication below must come second.
    QuatRotate(moved, creature.mOrientation, creature.mMotionPosition);
    for (int i = 0; i < 3; ++i)
        creature.mPosition[i] += moved[i];
    QuatMultiply(creature.mOrientation, creature.mOrientation, creature.mMotionRotation);
    // Repeated multiplication lets rounding drift the quaternion away from unit length; it is
    // renormalised whenever the body's counter is a multiple of 32.
    if ((body.frameCounter & 31) == 0)
        QuatNormalize(creature.mOrientation, nullptr);
    std::memcpy(body.setPosition, creature.mPosition, sizeof(body.setPosition));
    std::memcpy(body.setOrientation, creature.mOrientation, sizeof(body.setOrientation));
    float animated[3];
    QuatRotate(animated, creature.mOrientation, offset.translation);
    // The first channel's offset goes into the body only. The creature's own position leaves it
    // out, so it does not add up over frames.
    for (int i = 0; i < 3; ++i)
        body.position[i] = creature.mPosition[i] + animated[i];
    QuatMultiply(body.orientation, creature.mOrientation, offset.rotation);
    if (body.followGround)
    {
        const float h1 = body.GroundQuery(body.position, normal);
        float upAxis[3];
        body.GetUp(body.position, upAxis);
        for (int i = 0; i < 3; ++i)
            body.position[i] += upAxis[i] * (h1 - h0);
    }
}

// Expects the levels and hand-over of PrepareCreatures and the positions left by RootMotion.
void cCreatureAnimWorld::EvaluateCreatures(float dt, cViewer* viewer)
{
    if (mCreatures.empty())
        return;
    const float step0 = dt * ReadFloat(kTimeScale, 1.0f);
    // -1 hides the blocks of all creatures and 1 shows them all; any other value leaves it to each
    // creature's display flag, as does a world with mShowBlocks off.
    const int32_t mode = mShowBlocks ? ReadInt(kBlockDisplayMode) : 0;
    const bool colourByLevel = ReadBool(kColourByLevelProperty);
    float camera[3] = {0, 0, 0};
    if (viewer)
        viewer->GetAxes(camera, nullptr, nullptr, nullptr);
    // Motion is updated for the whole list first, so no body is evaluated while another creature's
    // player still stands at the previous step.
    for (cAnimatedCreature* creature : mCreatures)
        if (creature && creature->mEnabled && creature->mPlayer)
            creature->mPlayer->UpdateMotion(creature->mSpeedFactor * step0, creature->EffectiveLevel() == 0);
    const float k = ReadFloat(kDistanceScale);
    for (cAnimatedCreature* creature : mCreatures)
    {
        if (!creature || !creature->mEnabled)
            continue;
        const int32_t L = creature->EffectiveLevel();
        const uint32_t mask = uint32_t(creature->mLevelMasks[std::clamp(L, 0, 2)]);
        float distance = 0;
        if (creature->mInstance)
        {
            const float* p = creature->mInstance->position;
            // The scale multiplies the squared distance: a body 3 and 4 units away on two axes,
            // with a scale of 0.5, gives 12.5. Without a viewer it is measured from the world
            // origin.
            distance = k * ((camera[0] - p[0]) * (camera[0] - p[0]) + (camera[1] - p[1]) * (camera[1] - p[1]) +
                            (camera[2] - p[2]) * (camera[2] - p[2]));
        }
        const bool show = mode == -1 ? false : mode == 1 ? true : (creature->mDisplayFlags & kCreatureShowBlocks) != 0;
        const float step = creature->mSpeedFactor * step0;
        // The factor falls to a tenth for each 0.1 of scaled time, whatever the frame rate: two
        // steps of 0.05 give about 0.316 each, together 0.1. A step of 0 gives 1.
        const float damping = std::pow(0.1f, step / 0.1f);
        if (creature->mPlayer)
        {
            creature->mPlayer->UpdateBody(mEffectsWorld, step, damping, L == 0, BlockRegistrationEnabled(), mask,
                                          distance, int32_t((creature->mDisplayFlags >> 3) & 1));
            creature->mPlayer->UpdateSlotStates(step);
        }
        if (creature->mInstance)
        {
            // The model must be fetched before its state is applied, as it may not have been there
            // in earlier frames.
            creature->EnsureModel();
            creature->ApplyModelState(colourByLevel, !show);
        }
    }
    // Advanced last, so preparation and evaluation see one number and BeginFrame can tell a pose
    // already begun in this frame.
    ++mFrameNumber;
}

// Gives the creature the highest level not above the wanted one that still has room, and counts
// it. Callers go through the list in order of importance, since the first to ask is served first.
int32_t cCreatureAnimWorld::AssignLevel(cAnimatedCreature* creature, int32_t level, bool force)
{
    if (!creature)
        return 0;
    // A level from outside 0..2 is taken to the nearest.
    level = std::clamp(level, 0, 2);
    int32_t r = 0;
    // A forced level ignores the budget but still counts against it, leaving less for creatures
    // levelled later in the frame.
    if (force)
    {
        creature->mLevelOverride = level;
        ++mLevelCounts[level];
        r = level;
    }
    int32_t chosen = 0;
    // With level 2 full at 3 of 3 and level 1 at 0 of 4, a request for 2 yields 1. Level 0 is the
    // fallback and is not checked against its budget.
    for (int32_t l = level; l > 0; --l)
        if (mLevelCounts[l] < mLevelBudgets[l])
        {
            chosen = l;
            break;
        }
    creature->mRequestedLevel = chosen;
    if (!force)
    {
        ++mLevelCounts[chosen];
        r = chosen;
    }
    // Must run before mLevel is overwritten. On a change to level 1 or 2 the last-step transform
    // is set to the current one, so the distance covered since an older step is not taken for
    // motion.
    if (r != 0 && r != creature->mLevel && creature->mInstance)
        creature->mInstance->SetLastStepTransform(creature->mInstance->position, creature->mInstance->orientation);
    creature->mLevel = r;
    return r;
}
