/*
 * Connects the game to the effects system and moves its particles. Installation runs the
 * registered routines, hands the two motion callbacks to the effects manager and takes the tuning
 * list; removal clears the callbacks and gives the list back. Each callback first ages the
 * particle, returns early while it is still within its region, and otherwise relocates it, resets
 * its alpha and passes it to CommonSteps. Both callbacks depend on gTuning, which
 * RefreshEffectTuning keeps in step with the list.
 */
#include "app/kernel/effects/GameEffectHooks.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "app/kernel/effects/EffectRandomPoints.h"
#include "app/kernel/effects/EffectsManager.h"
#include "app/kernel/effects/ParticleMotion.h"

#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cmath>

namespace {

EffectTuning gTuning;
// Holds one reference from InstallGameEffectHooks until RemoveGameEffectHooks or the next install.
cPropertyList* gTuningList = nullptr;
const EffectComponentRegistration* gRegistrations = nullptr;
uint32_t gRegistrationCount = 0;

using Point = float[3];

void Copy(Point& to, const float (&from)[3])
{
    for (int axis = 0; axis < 3; ++axis)
        to[axis] = from[axis];
}

float Dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The point taken into a source's space, and back.
void IntoSourceSpace(Point& point, const EffectInstance& instance, bool worldSpace)
{
    // Particle positions lie between the two transforms: mLocal leads from the box's space to them
    // and mWorld leads on outwards. Hence the world case goes forward and the other one back.
    if (worldSpace)
        instance.mWorld.Apply(point);
    else
        instance.mLocal.Inverse(point);
}

void OutOfSourceSpace(Point& point, const EffectInstance& instance, bool worldSpace)
{
    if (worldSpace)
        instance.mWorld.Inverse(point);
    else
        instance.mLocal.Apply(point);
}

// Ages the particle; false when it has lived its time.
bool Age(EffectParticle& particle, float elapsed)
{
    particle.mAge += elapsed;
    // An age equal to the lifetime is already dead: 1.5 + 0.5 against a lifetime of 2.0 gives
    // false.
    return particle.mLifetime > particle.mAge;
}

// Applies surface, height and colour in that order, so the height lookup sees the pushed position
// and the colour lookup the final one. The caller must have set the alpha beforehand, because the
// colour step multiplies it. What the caller leaves in work is handed to the surface tests.
void CommonSteps(EffectParticle& particle, const EffectDescription& description, const EffectInstance& instance,
                 Point& work)
{
    if (instance.mSurfaceCount != 0 && instance.mSurfaces != nullptr) {
        for (uint32_t i = 0; i < instance.mSurfaceCount; ++i) {
            EffectSurfaceEntry& entry = instance.mSurfaces[i];
            // With the default mask 14, an entry of mask 2 is tested and one of mask 1 is passed
            // over.
            if ((entry.mMask & gTuning.mSurfaceMask) == 0 || entry.mSurface == nullptr)
                continue;
            const int32_t index = entry.mHasOffset ? instance.mSurfaceBaseIndex + entry.mOffset : 0;
            if (!entry.mSurface->HitTest(index, particle.mPosition, work))
                continue;
            // The push follows work as it stands after the hit test, so its length scales the
            // distance moved.
            if (entry.mPushDistance != 0.0f)
                for (int axis = 0; axis < 3; ++axis)
                    particle.mPosition[axis] += entry.mPushDistance * work[axis];
            // The first surface hit ends the search; later entries are not tested.
            break;
        }
    }
    if ((description.mFlags & EffectDescription::kFlagFollowHeight) && instance.mHeightSource != nullptr) {
        Point point;
        Copy(point, particle.mPosition);
        IntoSourceSpace(point, instance, instance.mHeightInWorldSpace);
        if (instance.mHeightSource->Contains(point)) {
            // Spreads particles over the box's z range above the height value, instead of placing
            // them in one sheet.
            point[2] = instance.mHeightSource->Value(point) +
                       RandomInRange({instance.mBoxMinimum[2], instance.mBoxMaximum[2]});
            OutOfSourceSpace(point, instance, instance.mHeightInWorldSpace);
            Copy(particle.mPosition, point);
        }
    }
    if (instance.mColorSource != nullptr) {
        Point point;
        Copy(point, particle.mPosition);
        IntoSourceSpace(point, instance, instance.mColorInWorldSpace);
        if (instance.mColorSource->Contains(point)) {
            float rgba[4] = {};
            instance.mColorSource->Sample(point, rgba);
            Copy(particle.mColor, {rgba[0], rgba[1], rgba[2]});
            particle.mAlpha *= rgba[3];
        }
    }
}

RandomBox BoxOf(const EffectInstance& instance)
{
    RandomBox box;
    for (int axis = 0; axis < 3; ++axis) {
        box.mMinimum[axis] = instance.mBoxMinimum[axis];
        box.mMaximum[axis] = instance.mBoxMaximum[axis];
    }
    return box;
}

} // namespace

EffectTuning& GetEffectTuning()
{
    return gTuning;
}

void SetGameEffectComponentRegistrations(const EffectComponentRegistration* routines, uint32_t count)
{
    // A null array or a zero count clears both, so the install loop cannot index a null array.
    gRegistrations = count != 0 ? routines : nullptr;
    gRegistrationCount = routines != nullptr ? count : 0;
}

bool InstallParticleMotionCallbacks()
{
    EffectsManager* effects = GetEffectsManager();
    if (effects == nullptr)
        return false;
    effects->SetParticleMotionCallback(0, &BoxWrapMotion);
    effects->SetParticleMotionCallback(1, &ViewConeMotion);
    return true;
}

void InstallGameEffectHooks()
{
    if (gRegistrationCount == 0)
        ZO_TRACE("Effects", Zo::Trace::kLevelInfo, "No game effect component types to register");
    for (uint32_t i = 0; i < gRegistrationCount; ++i)
        if (gRegistrations[i] != nullptr)
            gRegistrations[i]();
    if (!InstallParticleMotionCallbacks())
        ZO_TRACE("Effects", Zo::Trace::kLevelInfo,
                 "No effects manager yet: particle motion callbacks are installed when it starts");
    // A second install must give back the reference from the first before it takes the list again.
    if (gTuningList != nullptr) {
        gTuningList->Release();
        gTuningList = nullptr;
    }
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (properties != nullptr &&
        properties->GetPropertyList(EffectTuning::kListInstance, EffectTuning::kListGroup, list) && list != nullptr) {
        gTuningList = list;
        ReadEffectTuning();
    }
}

void RemoveGameEffectHooks()
{
    // Only the callbacks and the list go; the registrations and the last tuning values stay for a
    // later install.
    if (EffectsManager* effects = GetEffectsManager()) {
        effects->SetParticleMotionCallback(0, nullptr);
        effects->SetParticleMotionCallback(1, nullptr);
    }
    if (gTuningList != nullptr) {
        gTuningList->Release();
        gTuningList = nullptr;
    }
}

void RefreshEffectTuning()
{
    if (gTuningList != nullptr && gTuningList->GetChangeCount() != gTuning.mChangeCount)
        ReadEffectTuning();
}

void ReadEffectTuning()
{
    if (gTuningList == nullptr)
        return;
    float value = 0.0f;
    if (cPropertyList::GetFloat(gTuningList, EffectTuning::kRespawnProperty, value))
        gTuning.mRespawnProbability = value;
    if (cPropertyList::GetFloat(gTuningList, EffectTuning::kConeRadiusProperty, value))
        gTuning.mConeRadius = value;
    // Stored even when a property was missing, so an unchanged list is not read again each frame.
    gTuning.mChangeCount = gTuningList->GetChangeCount();
}

// Wraps by whole box lengths on each axis. With minimum -5, maximum 5, the effect at 0 and a
// particle at 7, the fraction is 1.2, its whole part 1, and the remaining 0.2 * 10 puts the
// particle at -5 + 2 = -3. Of the local transform only the position counts here, not rotation or
// scale.
bool BoxWrapMotion(EffectParticle& particle, float elapsed, const EffectDescription& description,
                   const EffectInstance& instance)
{
    if (!Age(particle, elapsed))
        return false;
    Point fraction, whole, size;
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
        size[axis] = instance.mBoxMaximum[axis] - instance.mBoxMinimum[axis];
        // A box without extent on an axis (a flat emitter) has nothing to wrap into there.
        if (!(size[axis] > 0.0f)) {
            fraction[axis] = whole[axis] = 0.0f;
            continue;
        }
        fraction[axis] =
            (particle.mPosition[axis] - instance.mLocal.mPosition[axis] - instance.mBoxMinimum[axis]) / size[axis];
        whole[axis] = std::floor(fraction[axis]);
        // Inside means a fraction from 0 up to but not including 1; a particle exactly on the
        // maximum wraps to the minimum.
        inside = inside && whole[axis] == 0.0f;
    }
    // A particle that stays inside keeps its alpha and colour and skips the common steps.
    if (inside)
        return true;
    Point work;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(size[axis] > 0.0f)) {
            work[axis] = 0.0f;
            continue;
        }
        work[axis] = size[axis] * (fraction[axis] - whole[axis]);
        particle.mPosition[axis] = instance.mLocal.mPosition[axis] + instance.mBoxMinimum[axis] + work[axis];
    }
    particle.mAlpha = 1.0f;
    CommonSteps(particle, description, instance, work);
    return true;
}

bool ViewConeMotion(EffectParticle& particle, float elapsed, const EffectDescription& description,
                    const EffectInstance& instance)
{
    if (!Age(particle, elapsed))
        return false;
    Point centre, position;
    Copy(centre, instance.mLocal.mPosition);
    instance.mWorld.Apply(centre);
    Copy(position, particle.mPosition);
    instance.mWorld.Apply(position);
    // The test below compares squared cosines, which avoids a root. The cone is e wide at the
    // centre's distance: with the centre at (0, 0, 10) and e 10 the limit is 45 degrees. Position
    // (3, 0, 4) gives 1250 against 1600 and stays; (4, 0, 3) gives 1250 against 900 and is moved.
    const float f = Dot(position, position), g = Dot(centre, centre), h = Dot(position, centre);
    const float e = gTuning.mConeRadius;
    // A centre at the origin has no direction to keep the particle around.
    if (!(g > 0.0f) || !(g / (e * e + g) * f * g > h * h))
        return true;
    Point work;
    if (ProgramRandomFloat() < gTuning.mRespawnProbability) {
        const RandomBox box = BoxOf(instance);
        // A shell of 0 or more takes precedence over the ellipsoid flag; the plain box is the
        // fallback.
        if (description.mShell >= 0.0f)
            RandomPointInShell(work, box, description.mShell);
        else if (description.mFlags & EffectDescription::kFlagEllipsoid)
            RandomPointInEllipsoid(work, box);
        else
            RandomPointInBox(work, box);
        Point point;
        // Work keeps the point in the box's space for the surface tests, while the particle gets
        // the transformed one.
        Copy(point, work);
        instance.mLocal.Apply(point);
        Copy(particle.mPosition, point);
    } else {
        // j * centre is the point of the axis nearest to the position, and j * e the cone's radius
        // there.
        const float j = h / g;
        const float k = ProgramRandomFloat();
        const float across = f - j * h;
        if (!(across > 0.0f))
            return true; // on the axis: nothing to move across
        // Carries the particle through the axis to the other side. For position (4, 0, 3), centre
        // (0, 0, 10), e 10 and k 0.5: j is 0.3, across 16, n 1.75, and the result (-3, 0, 3), on
        // the cone's edge. A k of 1 would give n 2, the mirror image at the same distance.
        const float n = 2.0f * (k + j * e * (1.0f - k) / std::sqrt(across));
        for (int axis = 0; axis < 3; ++axis)
            particle.mPosition[axis] = position[axis] + n * (j * centre[axis] - position[axis]);
        Copy(work, centre);
    }
    particle.mAlpha = 1.0f;
    CommonSteps(particle, description, instance, work);
    if (instance.mHeightSource != nullptr) {
        Point point;
        Copy(point, particle.mPosition);
        IntoSourceSpace(point, instance, instance.mHeightInWorldSpace);
        // Hides the particle without ending it: it goes on ageing and can show again after a later
        // move.
        if (instance.mHeightSource->Value(point) < 0.5f)
            particle.mAlpha = 0.0f;
    }
    return true;
}
