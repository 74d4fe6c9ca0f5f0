// The per-frame update of a model world: loads, grouped models, the grid and the lighting
// environment, animations, effects switched by distance and visibility, attached lights,
// the listeners, each model's unseen factor and the colour cycle.

#include "graphics/world/models/ModelWorld.h"

#include "app/kernel/DirectPropertyList.h"
#include "effects/IEffectsWorld.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"

#include <algorithm>

namespace {

// Index into the application property list; the value read there scales camera distance in the
// effect range test.
constexpr uint32_t kPropDistanceScale = 39; // float
// A thirtieth per frame: past the grace frames the unseen factor takes 30 more to climb from 0 to
// 1.
constexpr float kUnseenRate = 0.033333335f;
constexpr uint32_t kUnseenGrace = 4;

} // namespace

// Registers a record's lights with the lighting environment on the first call and moves them
// afterwards. The caller must have checked that record->lights is set, and must call this before
// seenChange takes the new change count, or the move would go unnoticed here.
void cModelWorld::UpdateLights(ModelRecord* record)
{
    ILightingEnvironment* lighting = mPasses[0].object;
    ModelLights& lights = *record->lights;
    if (!lighting || lights.ids.empty())
        return;
    // The first id speaks for the whole list, since one pass registers every light. Registration
    // does not wait for a move.
    const bool registering = lights.ids[0] == -1;
    if (!registering && record->seenChange == record->transform.mChangeCount)
        return;
    const Transform& t = record->transform;
    for (size_t l = 0; l < lights.ids.size(); ++l) {
        float position[3] = {t.mPosition[0], t.mPosition[1], t.mPosition[2]};
        if (!lights.offsets.empty()) {
            const float* o = &lights.offsets[3 * l];
            float r[3] = {o[0], o[1], o[2]};
            // The offset is a row vector times the matrix, so (1, 0, 0) becomes the first row,
            // m[0] to m[2]. Without the rotation flag the matrix is not read.
            if ((t.mFlags & Transform::kFlagRotation) != 0)
                for (int j = 0; j < 3; ++j)
                    r[j] = o[0] * t.mRotation.m[j] + o[1] * t.mRotation.m[3 + j] + o[2] * t.mRotation.m[6 + j];
            for (int j = 0; j < 3; ++j)
                position[j] += t.mScale * r[j];
        }
        if (registering) {
            static const float kWhite[3] = {1, 1, 1};
            const float* colour = lights.colours.empty() ? kWhite : &lights.colours[3 * l];
            // An empty array stands for a default on every light: white, radius 1, intensity 1.
            // These go over at registration only; later calls pass just the position.
            const float radius = (lights.radii.empty() ? 1.0f : lights.radii[l]) * t.mScale;
            const float intensity = lights.intensities.empty() ? 1.0f : lights.intensities[l];
            lights.ids[l] = lighting->AddLight(position, colour, intensity, radius);
        } else {
            lighting->MoveLight(lights.ids[l], position);
        }
    }
}

void cModelWorld::Update(float animationStep, float colourStep)
{
    PumpLoads();
    // The deform channels changed since the last frame weigh their models' meshes, enabled or not.
    ApplyMarkedMorphWeights();
    // Preload sets follow their loads even while the world is not drawn.
    if (mPreloadChanged)
        UpdatePreloadSets();
    // While disabled, seenState and seenChange keep their values, so the next enabled update
    // compares against the last enabled one.
    if (!mEnabled)
        return;

    // Grouped models are placed before the scene loop, so that its steps work from this frame's
    // placement.
    for (ModelGroupRecord* group = mGroups.next; group != &mGroups; group = group->next)
        for (const ModelGroupMember& member : group->members) {
            ModelRecord* model = member.handle != kNoModel ? GetModel(member.handle) : nullptr;
            if (!model)
                continue;
            Transform placed;
            placed.Copy(group->transform);
            placed.ConcatChild(member.transform);
            model->transform.Assign(placed);
        }

    ILightingEnvironment* lighting = mPasses[0].object;
    const float rangeScale = AppPropertyList().GetFloat(kPropDistanceScale) * mLodScale;
    const uint32_t frame = tz::graphics::link::FrameCounter();
    // A local copy, so a listener that changes the manager's list from a callback does not upset
    // the loop over it.
    const std::vector<IModelListener*> listeners =
        mManager ? mManager->GetListeners() : std::vector<IModelListener*>();
    int32_t updated = 0;
    for (ModelRecord* r = mScene.next; r != &mScene; r = r->next) {
        ++updated;
        // Both differences are taken once, before any step of the loop body, and the seen values
        // are stored only at its end, so each step agrees on what changed.
        const bool moved = r->transform.mChangeCount != r->seenChange;
        const uint32_t changed = r->state ^ r->seenState;
        const float radius = r->radius * r->transform.mScale;
        const float* centre = r->transform.mPosition;

        if (mGrid.GetLevelCount() > 0) {
            // A negative handle means the model is not in the grid yet; after that only a
            // transform change touches its entry.
            if (r->gridHandle < 0)
                r->gridHandle = int32_t(mGrid.Insert(radius, centre, r->poolIndex));
            else if (moved)
                mGrid.Update(uint32_t(r->gridHandle), radius, centre);
        }
        if (lighting) {
            if (!r->lighting)
                r->lighting = lighting->AcquireModelLighting(radius, centre, r->description);
            else if (moved)
                lighting->MoveModelLighting(radius, centre, r->lighting);
        }
        if ((r->creationFlags & kCreateAnimated) != 0) {
            const float step = r->animationSpeed * animationStep;
            // The slots are filled from the front: the first empty one ends the walk.
            for (int32_t i = 0; i < 4 && r->animStates[i]; ++i)
                r->animStates[i]->Update(step);
        }

        // A range of 0 is unlimited. Otherwise the scaled distance must stay below it: with range
        // 50 and scale 2, a camera at 20 (40) is in range and one at 30 (60) is not.
        const bool inRange = r->effectRange == 0.0f || r->effectRange > r->cameraDistance * rangeScale;
        if (r->effects) {
            // Moving comes before starting, so an effect that starts this frame does so at the new
            // place.
            if (moved)
                for (ModelEffect& effect : *r->effects)
                    if (effect.effect) {
                        Transform placed;
                        placed.Copy(r->transform);
                        placed.ConcatChild(effect.relative);
                        effect.effect->SetTransform(placed);
                    }
            // The state bit still holds the previous result here, so effects start or stop only
            // when the limit is crossed, not on each frame.
            if (inRange != ((r->state & kModelEffectsInRange) != 0)) {
                const int32_t mode = (r->creationFlags & kCreateEffectsStopAtOnce) != 0 ? 0 : 1;
                for (ModelEffect& effect : *r->effects) {
                    if (!effect.effect || !effect.enabled)
                        continue;
                    if (inRange)
                        effect.effect->StartEffect(mode);
                    else
                        effect.effect->StopEffect(mode);
                }
            }
            if ((changed & kModelVisible) != 0)
                for (ModelEffect& effect : *r->effects)
                    if (effect.effect)
                        effect.effect->SetHidden((r->state & kModelVisible) == 0);
        }
        r->state = inRange ? r->state | kModelEffectsInRange : r->state & ~kModelEffectsInRange;

        if (r->lights)
            UpdateLights(r);
        if (!listeners.empty()) {
            const ModelHandle handle = ModelRecords::HandleOf(r);
            for (IModelListener* listener : listeners) {
                if (moved)
                    listener->ModelMoved(handle);
                if ((changed & kModelVisible) != 0)
                    listener->ModelVisibilityChanged(handle, (r->state & kModelVisible) != 0);
            }
        }
        // Entering and leaving the scene both restart the count.
        if ((changed & kModelInScene) != 0)
            r->lastSeenFrame = frame;
        // The unsigned difference survives a wrap of the frame counter. After 19 frames the factor
        // is (19 - 4) / 30 = 0.5; up to 4 it is 0, and from 34 on it is 1.
        const float unseen = (float(uint32_t(frame - r->lastSeenFrame)) - float(kUnseenGrace)) * kUnseenRate;
        r->unseenFactor = std::clamp(unseen, 0.0f, 1.0f);
        r->seenState = r->state;
        r->seenChange = r->transform.mChangeCount;
    }
    mStatistics[2] = updated;

    const size_t samples = mPulseCurve.size();
    if (samples >= 1 && mPulsePeriod > 0.0f) {
        mColourCycleTime += colourStep;
        // The time jumps back two samples, not to the start: with 5 samples and a period of 4 it
        // becomes 4 - 8 / 4 = 2, which is sample 2, so samples 2 to 4 repeat from then on. With
        // two samples it becomes minus one period.
        if (mColourCycleTime >= mPulsePeriod)
            mColourCycleTime =
                samples > 1 ? mPulsePeriod - 2.0f * mPulsePeriod / float(samples - 1) : 0.0f;
        const float u = mColourCycleTime / mPulsePeriod;
        float v = mPulseCurve[0];
        if (samples > 1) {
            const float x = float(samples - 1) * u;
            // A negative time holds the first sample, and the index never passes the last one.
            const size_t m = std::min(size_t(std::max(x, 0.0f)), samples - 1);
            const float f = x - float(m);
            v = f > 0.0f && m + 1 < samples ? mPulseCurve[m] + f * (mPulseCurve[m + 1] - mPulseCurve[m])
                                            : mPulseCurve[m];
        }
        // The curve stores offsets from 1: a sample of -0.25 gives 0.75 in all three channels.
        mPulseColour[0] = mPulseColour[1] = mPulseColour[2] = v + 1.0f;
        mPulseColour[3] = 1.0f;
    }
}
