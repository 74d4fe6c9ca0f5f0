/*
 * Tests the attachments of game objects against the view's planes, shows or hides them, and
 * carries out requests on them such as picking, playing animations and changing lights.
 * Attachments and their owners' records are reached through handles that the hub resolves,
 * possibly to null, so the results are tested before use. What mObject points to depends on mKind,
 * which is why a cast comes after a check of the kind. Animation detail is shared out from budgets
 * in cAnimationDetail: StartFrame has to refill them before AssignAnimationDetail draws on them
 * for a new frame.
 */
#include "graphics/objects/hub/AttachmentCulling.h"

#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/GameGraphics.h"

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/DirectPropertyList.h"
#include "client/creatures/CreatureController.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "effects/core/VisualEffect.h"
#include "graphics/core/maths/Matrix.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/ObjectKinds.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "simulator/core/GameObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace ObjectGraphics;

// The plane normals point outwards and must have unit length, as the result is compared with a
// radius. With the plane (1, 0, 0, -10) and radius 2, a centre at x = 12 is outside and one at
// 11.9 is not. One plane is enough to reject, so a sphere near a corner of the volume can lie
// outside it and still give false.
bool SphereOutsidePlanes(const float planes[6][4], const float centre[3], float radius)
{
    for (int i = 0; i < 6; ++i)
    {
        const float* p = planes[i];
        if (p[0] * centre[0] + p[1] * centre[1] + p[2] * centre[2] + p[3] >= radius)
            return true;
    }
    return false;
}

namespace {

// An attachment without an owner record depends on its own flag alone.
bool IsShownWith(const cGraphicsAttachments& a, const cGameObjectGraphics* owner)
{
    return a.mShow != 0 && (!owner || owner->mHidden == 0);
}

} // namespace

bool IsAttachmentShown(cGameGraphics& hub, const cGraphicsAttachments& a)
{
    return IsShownWith(a, hub.GetObjectGraphics(a.mOwner));
}

// The effect is called just when its state would change; a null effect is ignored.
void SetEffectVisible(Plexa::cVisualEffect* effect, bool visible)
{
    if (effect && effect->IsHidden() != !visible)
        effect->SetHidden(!visible);
}

bool UpdateAttachmentVisibility(cGameGraphics& hub, cGraphicsAttachments& a, bool culledWhenUnloaded)
{
    return UpdateAttachmentVisibility(hub, a, culledWhenUnloaded, hub.GetObjectGraphics(a.mOwner));
}

// Returns whether the attachment is culled, which is not the same as hidden. For a renderer model
// the visibility follows the show flags and the culling is left to the caller, while an effect is
// hidden for either reason. The overload above looks the owner up; this one is for a caller that
// already has the record, which may be null.
bool UpdateAttachmentVisibility(cGameGraphics& hub, cGraphicsAttachments& a, bool culledWhenUnloaded,
                                const cGameObjectGraphics* owner)
{
    IAttachmentObjects* objects = hub.GetAttachmentObjects();
    switch (a.mKind)
    {
    case kKindRendererModel:
    {
        bool culled = false;
        // A model that is not loaded has no sphere to test, so the caller's choice is returned and
        // its visibility stays as it was.
        if (!objects || !a.mObject || !objects->IsRendererModelLoaded(a.mObject))
            return culledWhenUnloaded;
        float sphere[4];
        if (objects->GetRendererModelSphere(a.mObject, sphere))
        {
            // The sphere is kept in the attachment, so its sort centre and radius hold the last
            // values the model gave when a later call gets none.
            std::copy(sphere, sphere + 3, a.mSortCentre);
            a.mRadius = sphere[3];
            culled = SphereOutsidePlanes(hub.GetViewPlanes(), sphere, sphere[3]);
        }
        else
            culled = culledWhenUnloaded;
        const bool shown = IsShownWith(a, owner);
        if (shown != objects->IsRendererModelVisible(a.mObject))
            objects->SetRendererModelVisible(a.mObject, shown);
        return culled;
    }
    // A creature is tested with the sphere already stored in the attachment, and its visibility is
    // not touched here.
    case kKindCreature:
        return SphereOutsidePlanes(hub.GetViewPlanes(), a.mSortCentre, a.mRadius);
    case kKindEffect:
    {
        bool culled = false;
        // Effects that belong to a projectile are not culled, wherever their sphere lies.
        const bool exempt = owner && owner->mOwner && Gameplay::IsProjectile(*owner->mOwner);
        // A negative radius turns culling off for the effect. It must not reach the plane test,
        // where it would reject centres that are still inside.
        if (!a.mAlwaysVisible && a.mRadius >= 0.0f && !exempt)
            culled = SphereOutsidePlanes(hub.GetNearPlanes(), a.mSortCentre, a.mRadius);
        SetEffectVisible(static_cast<Plexa::cVisualEffect*>(a.mObject), IsShownWith(a, owner) && !culled);
        return culled;
    }
    // Decals, water and occluders follow the show flags alone and are reported as not culled.
    case kKindDecal:
        if (objects && a.mObject)
            objects->SetDecalVisible(a.mObject, IsShownWith(a, owner));
        return false;
    case kKindWater:
        if (objects && a.mObject)
            objects->SetWaterVisible(a.mObject, IsShownWith(a, owner));
        return false;
    case kKindOccluder:
        if (objects && a.mObject)
            objects->SetOccluderVisible(a.mObject, IsShownWith(a, owner));
        return false;
    default:
        return false;
    }
}

bool IsObjectGraphicsCurrent(cGameGraphics& hub, uint32_t handle)
{
    return IsObjectGraphicsCurrent(hub, hub.GetObjectGraphics(handle));
}

bool IsObjectGraphicsCurrent(const cGameGraphics& hub, const cGameObjectGraphics* record)
{
    // A record whose asset differs from its object's present noun was made for another noun and
    // counts as out of date; a record without an object skips that comparison.
    if (!record || (record->mOwner && record->mAsset != record->mOwner->mNoun))
        return false;
    return record->mLastCollectedFrame != hub.GetFrameNumber();
}

bool IsAttachmentReady(cGameGraphics& hub, uint32_t handle)
{
    const cGraphicsAttachments* a = hub.GetAttachment(handle);
    return a && IsAttachmentReady(hub, *a, hub.GetObjectGraphics(a->mOwner));
}

bool IsAttachmentReady(cGameGraphics& hub, const cGraphicsAttachments& a, const cGameObjectGraphics* owner)
{
    // A creature is not ready by this test, whatever the state of its owner.
    if (a.mBusy || a.mKind == kKindCreature)
        return false;
    // An owner collected this frame is not current, so none of its attachments is ready. A
    // renderer model is still asked whether it is loaded: the question may finish its load.
    if (owner && owner->mLastCollectedFrame == hub.GetFrameNumber())
    {
        IAttachmentObjects* objects = hub.GetAttachmentObjects();
        if (!a.mBusy2 && !a.mPending && a.mKind == kKindRendererModel && objects && a.mObject)
            objects->IsRendererModelLoaded(a.mObject);
        return false;
    }
    if (a.mPending)
        return false;
    // Its owner's record current: there and of the object's noun (not collected this frame,
    // as seen above).
    if (a.mOwner && !IsObjectGraphicsCurrent(hub, owner))
        return false;
    // The parent is asked the same questions, and through it its own parents, so the chain must
    // end. A parent handle that resolves to nothing makes this attachment not ready as well.
    if (a.mParent && !IsAttachmentReady(hub, a.mParent))
        return false;
    return true;
}

// The budgets are indexed by detail class: class 2 has 32 places a frame, class 1 has 1000, and
// class 0 has so many that it serves as the class to fall back on.
void cAnimationDetail::StartFrame()
{
    mBudget[0] = 9999999;
    mBudget[1] = 1000;
    mBudget[2] = 32;
}

void cAnimationDetail::Refresh()
{
    // The properties are read again just when the list's change count has moved, so a call with
    // nothing changed costs one comparison.
    cDirectPropertyList& list = AppPropertyList();
    if (list.GetChangeCount() == mChangeCount)
        return;
    mChangeCount = list.GetChangeCount();
    // A property that is not in the list leaves the former value in place. The cast keeps negative
    // settings: 0xFFFFFFFF becomes -1, which for a forced level or class means not forced.
    auto readInt = [&list](uint32_t id, int32_t& out) {
        if (list.HasProperty(id))
            out = int32_t(list.GetUInt32(id));
    };
    auto readBool = [&list](uint32_t id, bool& out) {
        if (list.HasProperty(id))
            out = list.GetBool(id);
    };
    readInt(kBaseOdd, mBaseOdd);
    readInt(kBaseEven, mBaseEven);
    readBool(kSwitch1, mSwitch[0]);
    readBool(kSwitch2, mSwitch[1]);
    readBool(kSwitch3, mSwitch[2]);
    readInt(kForcedLevel, mForcedLevel);
    readInt(kForcedClass, mForcedClass);
}

// Works out a level from 0 to 4 for the object's creature, turns it into a class from 0 to 2,
// takes a place in that class's budget and hands the result to the creature. Returns the level, or
// -1 without using any budget when the object, its record or its creature is absent.
int32_t AssignAnimationDetail(cGameGraphics& hub, cAnimationDetail& detail, const cDetailRequest& r)
{
    if (!r.mObject)
        return -1;
    cGameObjectGraphics* record = hub.GraphicsOf(*r.mObject);
    if (!record || record->mAttachments.Empty())
        return -1;
    // Only the first attachment is looked at; a creature further down the list is not found here.
    cGraphicsAttachments* first = hub.GetAttachment(record->mAttachments[0]);
    auto* controller = first && first->mKind == kKindCreature ? static_cast<cCreatureController*>(first->mObject)
                                                              : nullptr;
    ICreatureAnimTracks* creature = controller ? controller->mCreature : nullptr;
    if (!creature)
        return -1;
    const int32_t a = r.mWord;
    const bool even = (a & 1) == 0;
    // Written as a negated comparison, so hit points that are NaN count as dead too.
    const bool dead = !(Gameplay::GetHitPoints(r.mObject) > 0.0f);
    const bool drawn = record->mLastCollectedFrame == hub.GetFrameNumber();
    // Level 4 is for a creature that was not collected this frame. It skips the settings below and
    // leads to class 0.
    int32_t level = 4;
    if (drawn)
    {
        level = 3 - (even ? detail.mBaseEven : detail.mBaseOdd);
        // Beyond a depth of 50, or when dead, the base setting no longer matters.
        if (r.mDepth > 50.0f || dead)
            level = 3;
        // This comes after the depth and death test and so overrides it: a word of 5 gives level 0
        // even for a dead creature at depth 60, and a word of 2 gives level 1.
        if (level > 1)
        {
            if (a == 2)
                level = 1;
            else if (a == 5)
                level = 0;
        }
        else if (level == 1 && a == 5)
            level = 0;
        if (detail.mSwitch[2] && even)
            level = 0;
        if (detail.mSwitch[0])
        {
            if (level == 1)
                level = 0;
            if (even && !detail.mSwitch[2])
                level = 0;
        }
        // Comes last among the level rules, so it wins over the switches; a negative value leaves
        // the level alone.
        if (detail.mForcedLevel >= 0)
            level = detail.mForcedLevel;
    }
    // Levels 0 and 1 give class 2, levels 2 and 3 give class 1, and level 4 gives class 0.
    int32_t cls = level <= 1 ? 2 : level <= 3 ? 1 : 0;
    if (detail.mSwitch[1] && level < 4)
        cls = 2;
    // The upper limit keeps the class a valid index into the budgets and steps. Unlike the forced
    // level, this also applies to creatures that were not drawn.
    if (detail.mForcedClass >= 0)
        cls = std::min(detail.mForcedClass, 2);
    if (detail.mBudget[cls] > 0)
        --detail.mBudget[cls];
    else
    {
        // With class 2 used up, a level of 0 or 1 is lowered to 2 to match the class below. The
        // 33rd request for class 2 in a frame at level 0 thus ends at level 2 in class 1, if that
        // class has a place left.
        if (cls == 2 && level <= 1)
            level = 2;
        // The inner decrement comes first, so the place is taken from the lower class and cls
        // already names it.
        if (cls >= 1 && detail.mBudget[cls - 1] > 0)
            --detail.mBudget[--cls];
        else if (cls >= 2)
        {
            // Class 1 is full as well, so the request goes to class 0 without a look at its
            // budget.
            cls -= 2;
            --detail.mBudget[cls];
        }
    }
    static constexpr float kSteps[3] = {0.0f, 0.0008f, 0.02f};
    // The creature receives at most level 3, with the drawn flag telling an undrawn one apart,
    // while the caller still gets 4.
    creature->SetAnimationDetail(kSteps[cls], drawn, std::min(level, 3));
    return level;
}

// Budgets go to whoever asks first, so passing requests to AssignAnimationDetail in this order
// serves low words first and, among equal words, the nearest. Full ties keep their order. A NaN
// depth would break the ordering the sort relies on.
void SortDetailRequests(std::vector<cDetailRequest>& requests)
{
    std::stable_sort(requests.begin(), requests.end(), [](const cDetailRequest& x, const cDetailRequest& y) {
        if (x.mWord != y.mWord)
            return x.mWord < y.mWord;
        return x.mDepth < y.mDepth;
    });
}

cDepthParameters ComputeDepthParameters(const cViewer& viewer)
{
    // Row vectors: [x y z 1] x view-projection; column 2 is the depth before the divide.
    const Matrix4& m = viewer.GetViewProjection();
    const float nearClip = viewer.GetNearClip(), farClip = viewer.GetFarClip();
    // In a parallel projection the depth runs from 0 to 1 across the clip range, so it is
    // multiplied by that range to give a distance. In a perspective one the value before the
    // divide is already on the scale of distances.
    const float scale = viewer.GetProjectionType() == tz::graphics::kProjectionParallel ? farClip - nearClip : 1.0f;
    cDepthParameters out;
    // Picks elements 2, 6, 10 and 14, so that the plane's dot product with [x y z 1] gives the
    // depth.
    for (int32_t k = 0; k < 4; ++k)
        out.mPlane[k] = m.m[4 * k + 2] * scale;
    out.mFar = farClip;
    // Maps a distance to a percentage of the far clip: with a far clip of 500 the scale is 0.2,
    // and 250 becomes 50. The far clip must not be 0.
    out.mFarScale = 100.0f / farClip;
    return out;
}

bool PickCreature(ICreatureAnimTracks& creature, const float start[3], const float end[3], float& fraction)
{
    float direction[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // A segment whose ends coincide has length 0; the guard keeps both divisions finite, and the
    // direction is then the zero vector.
    const float guard = std::max(length, 1e-8f);
    for (float& c : direction)
        c /= guard;
    float distance = 0.0f;
    if (!creature.TestBodySegment(start, direction, length, 1.25f, distance))
        return false;
    // Turns the distance back into a share of the segment: a hit 2 units along a segment of 5
    // gives 0.4. On a miss fraction is left as it was.
    fraction = distance / guard;
    return true;
}

// Tries each attachment that can be picked and keeps the hit nearest to start, as a fraction from
// 0 to 1 of the segment. The caller's fraction is written just when something was hit.
bool PickObject(cGameGraphics& hub, const cGameObjectGraphics& record, const float start[3], const float end[3],
                float& fraction)
{
    IAttachmentObjects* objects = hub.GetAttachmentObjects();
    bool hit = false;
    // The comparison with best is strict, so a hit exactly at the end of the segment does not
    // count.
    float best = 1.0f;
    // The index is unsigned: testing before the decrement ends the loop after entry 0 without
    // wrapping round, and an empty list is skipped.
    for (uint32_t i = record.mAttachments.Size(); i-- > 0;)
    {
        const cGraphicsAttachments* a = hub.GetAttachment(record.mAttachments[i]);
        if (!a || !a->mObject)
            continue;
        float t = 1.0f;
        bool found = false;
        if (a->mKind == kKindModel && objects)
            found = objects->PickModel(a->mObject, start, end, t);
        else if (a->mKind == kKindRendererModel && objects)
            found = objects->PickRendererModel(a->mObject, start, end, t);
        else if (a->mKind == kKindCreature)
        {
            auto* controller = static_cast<cCreatureController*>(a->mObject);
            found = controller->mCreature && PickCreature(*controller->mCreature, start, end, t);
        }
        if (found && t < best)
        {
            best = t;
            hit = true;
        }
    }
    if (hit)
        fraction = best;
    return hit;
}

// The search runs from the end, so with several attachments of one kind the last in the list is
// returned.
cGraphicsAttachments* FindAttachmentOfKind(const cGameGraphics& hub, const cGameObjectGraphics& record, int32_t kind)
{
    for (uint32_t i = record.mAttachments.Size(); i-- > 0;)
        if (cGraphicsAttachments* a = hub.GetAttachment(record.mAttachments[i]))
            if (a->mKind == kind)
                return a;
    return nullptr;
}

// Null can mean that there is no creature attachment or that it has no controller yet.
cCreatureController* FindCreatureController(const cGameGraphics& hub, const cGameObjectGraphics& record)
{
    cGraphicsAttachments* a = FindAttachmentOfKind(hub, record, kKindCreature);
    return a ? static_cast<cCreatureController*>(a->mObject) : nullptr;
}

// Sets the creature's first animation control to 15 % of the way through its range: 0 to 2 gives
// 0.3, and -1 to 1 gives -0.7. Returns true only when the control accepted the value, so an absent
// creature, range or control all give false.
bool PoseHandleCreature(cGameGraphics& hub, const cGameObjectGraphics& record, const cGameObject& object)
{
    constexpr float kHandlePose = 0.15f;
    if (Gameplay::NounTypeOf(object.mNoun) != uint32_t(OV::kNounType_Handle))
        return false;
    cCreatureController* controller = FindCreatureController(hub, record);
    ICreatureAnimTracks* creature = controller ? controller->mCreature : nullptr;
    float range[2] = {0, 0};
    if (!creature)
        return false;
    if (!creature->GetAnimationControlRange(0, range))
    {
        AppLog("game graphics: the handle 0x%08x has no animation control to pose", object.mHandle);
        return false;
    }
    const float value = range[0] + kHandlePose * (range[1] - range[0]);
    if (!creature->SetAnimationControl(0, value))
        return false;
    AppLog("game graphics: the handle 0x%08x posed, its creature's first animation control at %.2f (15 %% of %.2f to %.2f)",
           object.mHandle, double(value), double(range[0]), double(range[1]));
    return true;
}

// Plays on every creature attachment of the record. The result is overwritten at each step, so
// with several creatures it is the answer of the one nearest the start of the list; without any it
// is false.
bool PlayAnimationOnModels(cGameGraphics& hub, const cGameObjectGraphics& record, uint32_t id, int32_t mode,
                           float speed)
{
    bool result = false;
    for (uint32_t i = record.mAttachments.Size(); i-- > 0;)
        if (cGraphicsAttachments* a = hub.GetAttachment(record.mAttachments[i]))
            if (a->mKind == kKindCreature && a->mObject)
                result = CreatureAnimationLayer::Play(*static_cast<cCreatureController*>(a->mObject), id, mode, speed);
    return result;
}

bool PlayOverlayAnimationOnModels(cGameGraphics& hub, const cGameObjectGraphics& record, uint32_t id)
{
    bool result = false;
    for (uint32_t i = record.mAttachments.Size(); i-- > 0;)
        if (cGraphicsAttachments* a = hub.GetAttachment(record.mAttachments[i]))
            if (a->mKind == kKindCreature && a->mObject)
                result = CreatureAnimationLayer::PlayOverlay(*static_cast<cCreatureController*>(a->mObject), id);
    return result;
}

bool StopAnimationOnModels(cGameGraphics& hub, const cGameObjectGraphics& record, uint32_t id)
{
    bool result = false;
    for (uint32_t i = record.mAttachments.Size(); i-- > 0;)
        if (cGraphicsAttachments* a = hub.GetAttachment(record.mAttachments[i]))
            if (a->mKind == kKindCreature && a->mObject)
                result = CreatureAnimationLayer::Stop(*static_cast<cCreatureController*>(a->mObject), id);
    return result;
}

// Fills out with part indices and returns their number. Without a usable selector or creature it
// gives the single entry -1, which callers must tell apart from an index; a selector that matches
// no part gives an empty list and 0.
uint32_t SelectCreatureParts(const cPartSelector* selector, ICreatureAnimTracks* creature, std::vector<int32_t>& out)
{
    out.clear();
    if (!selector || selector->mId == 0 || !creature)
    {
        out.push_back(-1);
        return 1;
    }
    if (selector->mKind == 4)
    {
        // The array's size is passed along as the limit, so a selector of this kind yields at most
        // 255 parts.
        int32_t parts[255];
        const uint32_t n = CreatureAnimationLayer::SelectPartsById(*creature, selector->mId, parts, 255);
        out.assign(parts, parts + n);
        return n;
    }
    const int32_t count = creature->GetPartCount();
    int32_t smallest = -1;
    float smallestValue = FLT_MAX;
    for (int32_t i = 0; i < count; ++i)
    {
        ICreatureAnimTracks::cPartInfo part;
        if (!creature->GetPart(i, part) || part.mId != selector->mId)
            continue;
        // This kind keeps one part, the one with the smallest reference value, and so adds nothing
        // until the loop is over. References of 0.5, -2 and 1 select the second part; on a tie the
        // lower index stays.
        if (selector->mKind == 8)
        {
            if (part.mReference < smallestValue)
            {
                smallestValue = part.mReference;
                smallest = i;
            }
            continue;
        }
        // Kind 5 keeps positive references and kind 6 negative ones, so a reference of 0 fits
        // neither. Kinds not named here take every part with the id.
        if (selector->mKind == 5 && !(part.mReference > 0.0f))
            continue;
        if (selector->mKind == 6 && !(part.mReference < 0.0f))
            continue;
        out.push_back(i);
    }
    if (selector->mKind == 8 && smallest >= 0)
        out.push_back(smallest);
    return uint32_t(out.size());
}

bool IsPlainModelKind(uint32_t id)
{
    return id == 0 || id == 0x2EF661D4u || id == 0x2FE99727u;
}

// Kind 1 gives b and c, kind 2 gives a and b, and any other kind gives b and a; c is read for kind
// 1 alone.
void SelectAttachmentFrames(const float a[4], const float b[4], float first[4], float second[4], int32_t kind,
                            const float c[4])
{
    const float* x = b;
    const float* y = a;
    if (kind == 2)
    {
        x = a;
        y = b;
    }
    else if (kind == 1)
    {
        x = b;
        y = c;
    }
    // first is written before second is read from its source, so first must not share memory with
    // that source.
    std::copy(x, x + 4, first);
    std::copy(y, y + 4, second);
}

// Changes one part of the attachment's local transform and leaves the others. An unknown id or too
// few values changes nothing and returns false; extra values are ignored.
bool SetAttachmentTransformValue(cGraphicsAttachments& a, uint32_t id, const float* values, int32_t count)
{
    if (!values)
        return false;
    if (id == kTransformRotation && count >= 3)
    {
        Matrix3 rotation;
        Matrix3FromEulerAngles(rotation, values);
        a.mLocal.SetRotation(rotation);
        return true;
    }
    if (id == kTransformPosition && count >= 3)
    {
        a.mLocal.SetPosition(values);
        return true;
    }
    if (id == kTransformScale && count >= 1)
    {
        a.mLocal.SetScale(values[0]);
        return true;
    }
    return false;
}

bool SetAttachmentKind6Value(cGameGraphics& hub, cGraphicsAttachments& a, uint32_t id, const float* values,
                             int32_t count)
{
    IAttachmentObjects* objects = hub.GetAttachmentObjects();
    if (a.mKind != kKindLight || !a.mObject || !objects || !values)
        return false;
    int32_t needed = 0;
    switch (id)
    {
    case IAttachmentObjects::kLightDiffuseColour:
        needed = 3;
        break;
    case IAttachmentObjects::kLightDiffusePower:
    case IAttachmentObjects::kLightSpecularPower:
    case IAttachmentObjects::kLightInnerRadius:
    case IAttachmentObjects::kLightRadius:
        needed = 1;
        break;
    default:
        return false;
    }
    // SetLightValue gets the pointer without a count, so the length has to be checked here.
    if (count < needed)
        return false;
    objects->SetLightValue(a.mObject, id, values);
    return true;
}

bool SetAttachmentKind7Value(cGraphicsAttachments& a, uint32_t id, const float* values, int32_t count)
{
    constexpr uint32_t kFillDiffuse = 0x0c396459;
    constexpr uint32_t kFillDiffusePower = 0xed623c57;
    constexpr uint32_t kFillSpecularPower = 0xc300f2c0;
    if (a.mKind != kKindParallelLight || !a.mObject || !values)
        return false;
    // The values go straight into the light's own record, without the attachment objects that the
    // other light kind needs.
    OV::cParallelLightData& light = static_cast<cLightRecord*>(a.mObject)->mData;
    // The two colours take three values and the rest one; the check comes before the switch, so no
    // case reads past the caller's array.
    const bool vector = id == IAttachmentObjects::kLightDiffuseColour || id == kFillDiffuse;
    if (count < (vector ? 3 : 1))
        return false;
    switch (id)
    {
    case IAttachmentObjects::kLightDiffuseColour:
        light.mDiffuse_color = {values[0], values[1], values[2]};
        return true;
    case IAttachmentObjects::kLightDiffusePower:
        light.mDiffuse_lamp_power = values[0];
        return true;
    case IAttachmentObjects::kLightSpecularPower:
        light.mSpecular_lamp_power = values[0];
        return true;
    case kFillDiffuse:
        light.mFill_diffuse = {values[0], values[1], values[2]};
        return true;
    case kFillDiffusePower:
        light.mFill_diffuse_power = values[0];
        return true;
    case kFillSpecularPower:
        light.mFill_specular_power = values[0];
        return true;
    default:
        return false;
    }
}

// Gives every light of the record the same diffuse colour, whichever of the two light kinds it is;
// the powers and the fill colour stay as they are.
void SetAttachmentColour(cGameGraphics& hub, const cGameObjectGraphics& record, const float colour[3])
{
    IAttachmentObjects* objects = hub.GetAttachmentObjects();
    for (uint32_t i = record.mAttachments.Size(); i-- > 0;)
    {
        cGraphicsAttachments* a = hub.GetAttachment(record.mAttachments[i]);
        if (!a || !a->mObject)
            continue;
        if (a->mKind == kKindLight && objects)
            objects->SetLightColour(a->mObject, colour);
        else if (a->mKind == kKindParallelLight)
        {
            auto* light = static_cast<cLightRecord*>(a->mObject);
            light->mData.mDiffuse_color = {colour[0], colour[1], colour[2]};
        }
    }
}

// Each kind keeps its material information elsewhere, so the kind decides who is asked. Null
// covers an attachment without an object, a creature not yet there and kinds that have none.
cMaterialInfo* GetAttachmentMaterialInfo(cGameGraphics& hub, const cGraphicsAttachments& a)
{
    IAttachmentObjects* objects = hub.GetAttachmentObjects();
    if (!a.mObject)
        return nullptr;
    switch (a.mKind)
    {
    case kKindModel:
        return objects ? objects->GetModelMaterialInfo(a.mObject) : nullptr;
    case kKindRendererModel:
        return objects ? objects->GetRendererModelMaterialInfo(a.mObject) : nullptr;
    case kKindCreature:
    {
        auto* controller = static_cast<cCreatureController*>(a.mObject);
        return controller->mCreature ? controller->mCreature->GetModelMaterialInfo() : nullptr;
    }
    default:
        return nullptr;
    }
}

void* GetAttachmentModel(cGameGraphics& hub, uint32_t handle)
{
    const cGraphicsAttachments* a = hub.GetAttachment(handle);
    // The kind is checked because callers get an untyped pointer and could not tell another object
    // from a renderer model.
    return a && a->mKind == kKindRendererModel ? a->mObject : nullptr;
}

void* FindEffectModelAttachment(cGameGraphics& hub, const cGameObjectGraphics& record)
{
    const cGraphicsAttachments* a = FindAttachmentOfKind(hub, record, kKindModel);
    return a ? a->mObject : nullptr;
}
