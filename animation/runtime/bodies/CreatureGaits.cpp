// Gait selection by name and variant, gait weights and the locomotion step of a body.
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Scales, weights, time steps and strides at or below this count as zero. The tests against it
// come before the divisions by scale, total and stride, so none of those divides by zero.
constexpr float kTiny = 1e-6f;
}

// Joins prefix, row name and an optional suffix: row "3" with suffix "run" on an epic body gives
// "gait_epic3_run", and without the suffix "gait_epic3". robotGaits wins when both flags are set.
// A null row name gives "default" and ignores the suffix.
bool cCreatureInstance::GetGaitName(char* out, size_t outSize, const char* rowName, const char* suffix) const
{
    if (!out || outSize == 0)
        return false;
    int written = 0;
    if (!rowName)
        written = std::snprintf(out, outSize, "default");
    else
    {
        const char* prefix = robotGaits ? "gait_robot" : (epicGaits ? "gait_epic" : "gait");
        if (suffix && *suffix)
            written = std::snprintf(out, outSize, "%s%s_%s", prefix, rowName, suffix);
        else
            written = std::snprintf(out, outSize, "%s%s", prefix, rowName);
    }
    // snprintf returns the length the full text needs, without the terminator, so a result equal
    // to outSize has already lost its last character: 256 characters do not fit a 256-byte buffer.
    if (written < 0 || size_t(written) >= outSize)
    {
        out[0] = 0; // a name that does not fit names no gait
        return false;
    }
    return true;
}

// Finds the gait for a driver row and puts it into the mixer's slot for that row and variant.
// False means an index was out of range or no gait was found; once a gait is found the result is
// true, even when the mixer does not take it.
bool cCreatureInstance::LoadGaitRow(int32_t row, const char* suffix, int32_t variant)
{
    if (!gaitMixer || !driver || row < 0 || row >= driver->RowCount() || row >= kGaitRows || variant < 0 ||
        variant >= ProceduralAnim::kGaitVariants)
        return false;
    ProceduralAnim::DriverRow& driverRow = *driver->Row(row);
    const ProceduralAnim::Gait::GaitSet* gait = nullptr;
    char name[256];
    // Index 7 asks for the default gait directly, so the suffix plays no part and there is no
    // plain name to fall back on.
    if (driverRow.gaitIndex == 7)
    {
        gait = gaitMixer->GetGaitSet("default", driverRow.key, variant);
        if (!gait)
            return false;
    }
    else
    {
        // The mask keeps the name to one digit from 0 to 7.
        const char rowName[2] = {char('0' + (driverRow.gaitIndex & 7)), 0};
        if (!GetGaitName(name, sizeof(name), rowName, suffix))
            return false;
        gait = gaitMixer->GetGaitSet(name, driverRow.key, variant);
        if (!gait)
        {
            // The suffixed gait is missing: a copy of the plain one is registered under its name.
            const uint32_t hash = Zo::StdC::FNV1HashString8NoCase(name);
            char plain[256];
            if (!GetGaitName(plain, sizeof(plain), rowName, nullptr))
                return false;
            const ProceduralAnim::Gait::GaitSet* found = gaitMixer->GetGaitSet(plain, driverRow.key, variant);
            if (!found)
                return false;
            gait = gaitMixer->RegisterGaitSet(hash, name, *found);
            if (!gait)
                return false;
        }
    }
    // rowLoaded counts the variants filled from 0 upwards without a gap. With a count of 1,
    // loading variant 1 makes it 2, while loading variant 2 or reloading variant 0 leaves it at 1.
    if (uint32_t(variant) == rowLoaded[row])
        ++rowLoaded[row];
    // A loaded variant starts at its default weight, full for variant 0 and none for the others,
    // which also overwrites a weight set earlier through SetGaitVariantWeight.
    rowWeights[row][variant] = variant == 0 ? 1.0f : 0.0f;
    if (gaitMixer->SetGaitSet(row, variant, gait))
    {
        int32_t& used = gaitMixer->UsedRows();
        // The used count is the highest filled row plus one, so filling row 4 makes it 5 and a
        // lower row never shrinks it.
        if (used < row + 1)
            used = row + 1;
        if (ProceduralAnim::GaitRow* state = gaitMixer->Row(row))
        {
            // The speed is stored relative to body size: a planar velocity of (3, 4) at scale 2
            // gives 5 / 2 = 2.5.
            const float planar = std::sqrt(planarVelocity[0] * planarVelocity[0] + planarVelocity[1] * planarVelocity[1]);
            state->variantSpeeds[variant] = planar / (scale > kTiny ? scale : 1.0f);
            state->loadedCount = int32_t(rowLoaded[row]);
            std::memcpy(state->weights, rowWeights[row], sizeof(state->weights));
        }
        driver->ApplyGait(row, *this);
    }
    return true;
}

// Clears the body's counts and weights together with the mixer's used rows, so the two stay in
// agreement and the variants count as not loaded.
void cCreatureInstance::ResetGaitTables()
{
    std::memset(rowLoaded, 0, sizeof(rowLoaded));
    std::memset(rowWeights, 0, sizeof(rowWeights));
    if (gaitMixer)
        gaitMixer->UsedRows() = 0;
}

// Rows are loaded independently: one that finds no gait does not keep the later ones from being
// tried.
bool cCreatureInstance::LoadAllGaitRows(const char* suffix, int32_t variant)
{
    bool result = false;
    if (!driver)
        return false;
    for (int32_t row = 0; row < driver->RowCount(); ++row)
        result = LoadGaitRow(row, suffix, variant);
    return result;
}

// Sets one variant's weight on the body's rows, loading the variant first where it is missing. The
// other variants keep their weights; nothing is normalised here.
void cCreatureInstance::SetGaitVariantWeight(const char* suffix, int32_t variant, float weight)
{
    if (!driver || !gaitMixer || variant < 0 || variant >= ProceduralAnim::kGaitVariants)
        return;
    for (int32_t row = 0; row < driver->RowCount() && row < kGaitRows; ++row)
    {
        if (uint32_t(variant) >= rowLoaded[row])
            LoadGaitRow(row, suffix, variant);
        ProceduralAnim::GaitRow* state = gaitMixer->Row(row);
        if (!state)
            continue;
        // The old weights must be saved before the new one is written. With weights {1, 0} and 0.6
        // for variant 1, the previous weights stay {1, 0} while the current ones become {1, 0.6}.
        for (uint32_t v = 0; v < rowLoaded[row] && v < uint32_t(ProceduralAnim::kGaitVariants); ++v)
            state->previousWeights[v] = state->weights[v];
        state->blendCounter = 5;
        state->weights[variant] = weight;
        // The body's copy has to follow the mixer's, because LoadGaitRow copies the whole row of
        // it back over the mixer's weights.
        rowWeights[row][variant] = weight;
    }
}

// Gives the gait the part of total that keyframes leave free. This has to run before
// ApplyGaitTargets and ApplyGaitContacts, which pass over joints without gait weight.
void cCreatureInstance::DistributeGaitWeight(float total)
{
    if (!mGaitEnabled || total <= kTiny || !driver || joints.empty())
        return;
    auto give = [&](int32_t index) {
        if (index < 0 || size_t(index) >= joints.size())
            return;
        CreatureJoint& joint = joints[size_t(index)];
        // A joint with 0.3 of keyframes gets 0.7 of a total of 1. One whose keyframes already
        // reach the total keeps the gait weight it had.
        if (total > joint.keyframeWeight)
            joint.gaitWeight = total - joint.keyframeWeight;
    };
    for (int32_t i = 0; i < driver->FootCount(); ++i)
        give(driver->Foot(i)->joint);
    for (int32_t i = 0; i < driver->ContactCount(); ++i)
        give(driver->Contact(i)->joint);
    if (RigBodyFlag())
    {
        const int32_t count = driver->FootCount();
        if (count == 0)
            return;
        float sum = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t joint = driver->Foot(i)->joint;
            if (joint >= 0 && size_t(joint) < joints.size())
                sum += joints[size_t(joint)].gaitWeight;
        }
        const float c = sum / float(count);
        if (c <= kTiny)
            return;
        // k drops as the feet follow the gait more. With a total of 1 and an average foot weight
        // of 0.6, e is 0.4 and k is 0.7; with the feet wholly on the gait k is 0.5, so keyframes
        // keep at least half their weight.
        const float e = 1 - c / total;
        const float k = 0.5f + 0.5f * e;
        auto scaleJoint = [&](int32_t index) {
            if (index < 0 || size_t(index) >= joints.size())
                return;
            CreatureJoint& joint = joints[size_t(index)];
            joint.keyframeWeight *= k;
            joint.sums.positionWeight *= k;
            joint.sums.rotationWeight *= k;
            // Taken after the keyframe weight is reduced, so that the two add up to total again.
            joint.gaitWeight = total - joint.keyframeWeight;
        };
        scaleJoint(0);
        for (int32_t r = 0; r < driver->RowCount(); ++r)
        {
            const ProceduralAnim::DriverRow& row = *driver->Row(r);
            if (row.firstJoint < 0 || row.lastJoint < 0)
                continue;
            const int32_t middle = (row.firstJoint + row.lastJoint) / 2;
            // Joint 0 was scaled just above, and a second pass would apply k to it twice. A run
            // from joint 3 to joint 8 has its middle at 5.
            if (middle != row.joint && middle != 0)
                scaleJoint(middle);
        }
        return;
    }
    // Here joint 0 decides for the limbs too: they get its remainder whatever their own keyframe
    // weights are.
    const float r = total - joints[0].keyframeWeight;
    if (r <= kTiny)
        return;
    joints[0].gaitWeight = r;
    for (int32_t i = 0; i < driver->LimbCount(); ++i)
    {
        const int32_t joint = driver->Limb(i)->joint;
        if (joint >= 0 && size_t(joint) < joints.size())
            joints[size_t(joint)].gaitWeight = r;
    }
}

void cCreatureInstance::UpdateLocomotion(float dt)
{
    if (!driver)
        return;
    // With no time passed the step is not measured again, and the accelerations of the last one
    // are handed to AdvanceGait below.
    if (dt > kTiny)
    {
        UpdateStep(dt);
        driver->TrackMotion(stepLocalVelocity, stepTurnRate);
    }
    driver->UpdateState();
    const float stride = StrideLength();
    // Speed over stride is the rate of gait cycles: a speed of 3 with a stride of 1.5 gives 2
    // cycles per unit of time. A zero stride leaves the gait where it is.
    if (stride > kTiny)
        driver->AdvanceGait((gaitMixer ? gaitMixer->Speed() : 0.0f) / stride, stepLocalAcceleration,
                            stepTurnAcceleration, dt);
}

// A stride set on the rig wins and is returned as it stands, without the body's scale.
float cCreatureInstance::StrideLength() const
{
    if (!mRig)
        return 0;
    if (mRig->strideLength > kTiny)
        return mRig->strideLength;
    // One cycle of the gait carries the body one step length of its legs: the legs' length (the
    // average path length of the feet up their chains, at the body's scale) times the step
    // length the body's first gait row gives at a standstill, in leg lengths. A rig without
    // feet or a body without a gait has none, and its feet do not step.
    const float legLength = mRig->averageFootPathLength * scale;
    const float stepLength = gaitMixer ? gaitMixer->StandingStepLength(0) : 0.0f;
    // An average path of 2 at scale 1.5 with a step length of 0.8 gives a stride of 2.4.
    return legLength * stepLength;
}

void cCreatureInstance::ApplyGaitTargets()
{
    if (!driver)
        return;
    for (int32_t i = 0; i < driver->FootCount(); ++i)
    {
        const ProceduralAnim::DriverFootEntry& foot = *driver->Foot(i);
        if (foot.joint < 0 || size_t(foot.joint) >= joints.size())
            continue;
        CreatureJoint& joint = joints[size_t(foot.joint)];
        if (joint.gaitWeight <= 0)
            continue;
        // Foot targets are kept without the body's scale, while the joint sums take scaled
        // positions.
        const float p[3] = {foot.target[0] * scale, foot.target[1] * scale, foot.target[2] * scale};
        joint.sums.Accumulate(touchBits, foot.joint, joint.gaitWeight, p, foot.targetRotation);
        joint.sums.contacts.Add4(foot.contactId, foot.contactKind, foot.contactAmount, foot.contactWeight);
    }
}

void cCreatureInstance::ApplyGaitContacts()
{
    if (!driver)
        return;
    for (int32_t i = 0; i < driver->ContactCount(); ++i)
    {
        const ProceduralAnim::DriverContactEntry& contact = *driver->Contact(i);
        if (contact.joint < 0 || size_t(contact.joint) >= joints.size())
            continue;
        CreatureJoint& joint = joints[size_t(contact.joint)];
        // The gait weight only switches the contact on or off here; its strength comes from the
        // entry's own weight.
        if (joint.gaitWeight > 0)
            joint.sums.contacts.Add5(contact.contactId, contact.contactKind, contact.amount, contact.secondAmount,
                                     contact.weight);
    }
}

void cCreatureInstance::UpdateGaitRows(float total)
{
    // The row phases stand still until the driver holds at least three step records.
    if (!driver || !gaitMixer || !mRig || mRig->isStatic || driver->StepRecordCount() < 3)
        return;
    for (int32_t row = 0; row < driver->RowCount(); ++row)
        gaitMixer->AdvanceRowPhase(row, total);
}
