/*
 * Turns the pointer, Shift and Ctrl into move, attack and interact commands, one step per call. A
 * step resolves the pointer into a single pick, then compares the key and button states with the
 * held flags in the shared input block to find presses and releases. Those edges set the flags and
 * timers that the drag and attack updates work off later in the same step, so the order of the
 * calls matters. Without a level client or a trigger set a step changes nothing and reports no
 * hovered object.
 */
#include "app/shell/states/InLevelInput.h"

#include "app/kernel/assets/ICursorManager.h"
#include "app/shell/states/AbilityTargeting.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/LevelQueries.h"
#include "client/input/ITriggerSets.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/system/ShellOpen.h"

#include <cmath>

namespace {

constexpr uint32_t kButtonLeft = 1000;
constexpr uint32_t kButtonRight = 1002;
constexpr uint32_t kKeyShift = 16;
constexpr uint32_t kKeyCtrl = 17;
constexpr uint32_t kEventMoveMarker = 0x865593D9;
constexpr uint32_t kInteractionPickUpCursor = 0x546C9523;
constexpr int32_t kBasicSlot = 0;
// Passed to the line query as its limit, so the choice of the hovered object is made among at most
// this many candidates.
constexpr uint32_t kMaxObjectsAlongRay = 128;

constexpr float kClickMoveSeconds = 0.5f;
constexpr float kClickMoveTravel = 5.0f;
// The timers must exceed these values. With steps of 0.03 s a repeat goes out on every second step
// (0.06), and the follow-up of a single attack on the twelfth (0.36).
constexpr float kAttackRepeatSeconds = 0.05f;
constexpr float kAttackOnceSeconds = 0.35f;
constexpr float kPickRange = 100.0f;
constexpr float kNearRange = 40.0f;
constexpr float kNearHeight = 15.0f;
constexpr float kObjectHeight = 4.5f;
constexpr float kReachRange = 30.0f;
constexpr int32_t kReachBudget = 150;
constexpr float kWalkableSlack = 2.0f;

// The one block behind InLevelInput(), so code elsewhere that reads or arms the reticle slot or
// the sticky target works on this same state.
cInLevelInputBlock gInput;
bool gDeveloperLayout = false;
std::string gDataFolder;

// What the pointer means for one step. mAim is the raw hit, while mGround may have been pulled
// back towards the creature to a walkable point; mHovered is 0 when no object qualifies.
struct cPick
{
    cPoint3 mGround;
    cPoint3 mAim;
    uint32_t mHovered = 0;
};

ILevelClient* Client()
{
    return gNeighbourServices.mLevelClient;
}

// The creature reaches the point: a path shorter than 30 within a search of 150, and at most 30
// away in a straight line.
bool CanReach(ILevelClient& client, uint32_t creature, const cPoint3& from, const cPoint3& point)
{
    // The straight-line test comes first because it spares the path search for points that are too
    // far away anyway.
    if (Distance(from, point) > kReachRange)
        return false;
    const float path = client.GetPathDistance(creature, point, kReachBudget);
    // A negative length counts as no path. A path of exactly 30 fails, although a straight
    // distance of exactly 30 passes the test above.
    return path >= 0.0f && path < kReachRange;
}

bool IsWalkable(ILevelClient& client, uint32_t creature, const cPoint3& point)
{
    cPoint3 nav;
    return client.FindClosestNavPosition(creature, point, nav) && Distance(nav, point) <= kWalkableSlack;
}

// Lets a friend count as a pointer target when at least one of the listed slots could be used on
// it. Slots 1 and 5 are not asked.
bool MayTargetFriendsWithAnySlot()
{
    static const int32_t kSlots[] = {0, 2, 3, 4, 6, 7, 8};
    for (int32_t slot : kSlots)
        if (SlotMayTargetFriends(slot))
            return true;
    return false;
}

// Picks the best object along the ray in one pass: enemies before friends, then the one nearest to
// the ray's start. The reach limits are tested on the winner alone, so a winner out of reach gives
// 0 and not the runner-up.
uint32_t ObjectUnderPointer(ILevelClient& client, uint32_t creature, const cPoint3& creaturePosition,
                            const cPoint3& start, const cPoint3& end)
{
    const uint8_t localTeam = LocalTeam(client);
    const cPoint3 ray = end - start;
    const float rayLength = Length(ray);
    uint32_t best = 0;
    bool bestIsEnemy = false;
    float bestDistance = 0.0f;
    for (uint32_t handle : client.GetObjectsAlongLine(start, end, kMaxObjectsAlongRay))
    {
        cLevelObjectInfo info;
        if (handle == creature || !client.GetObjectInfo(handle, info))
            continue;
        // Asks with anySlot, so a friend that only another slot may target can still be hovered;
        // the click code asks again for the basic slot alone.
        if (!IsAttackable(handle, kBasicSlot, true) && !IsInteractable(handle))
            continue;
        float distance = 0.0f;
        if (!client.RayHitsObjectShape(handle, start, end, distance))
        {
            // An object whose shape the ray misses stays a candidate if the creature can reach it,
            // which makes small or thin objects easier to point at.
            if (!CanReach(client, creature, creaturePosition, info.mPosition))
                continue;
            // The depth along the ray, by projection. For a ray (0, 0, -10) and an object at
            // offset (3, 0, -6) from its start this is 60 / 10 = 6. It is comparable with the
            // distance of a shape hit.
            distance = rayLength > 0.0f ? Dot(info.mPosition - start, ray) / rayLength : 0.0f;
        }
        const bool enemy = info.mTeam != localTeam;
        // Once an enemy is chosen no friend replaces it, while an enemy at 20 does replace a
        // friend at 5, because the distance test below compares only objects of the same kind.
        if (bestIsEnemy && !enemy)
            continue;
        if (best && enemy == bestIsEnemy && distance >= bestDistance)
            continue;
        best = handle;
        bestIsEnemy = enemy;
        bestDistance = distance;
    }
    cLevelObjectInfo info;
    if (!best || !client.GetObjectInfo(best, info))
        return 0;
    // The height limit rejects a difference of exactly 4.5, and CanReach narrows the distance to
    // 30.
    if (Distance(info.mPosition, creaturePosition) > kNearRange ||
        std::fabs(info.mPosition.z - creaturePosition.z) >= kObjectHeight ||
        !CanReach(client, creature, creaturePosition, info.mPosition))
        return 0;
    return best;
}

// Finds the pointer's place in the world in stages: a physics hit, else the plane at the
// creature's height, then the range checks. An early return leaves mHovered at 0, so the step has
// no object to act on.
cPick Pick(ILevelClient& client)
{
    cPick pick;
    cPoint3 start;
    cPoint3 end;
    const uint32_t creature = client.GetLocalCreature();
    cLevelObjectInfo creatureInfo;
    // A ray that rises is refused here, so ray.z is zero or negative from this point on.
    if (!client.GetPointerRay(start, end) || !client.GetObjectInfo(creature, creatureInfo) || end.z > start.z)
        return pick;
    const cPoint3 origin = creatureInfo.mPosition;
    const cPoint3 ray = end - start;
    const float rayLength = Length(ray);
    if (rayLength <= 0.0f)
        return pick;
    cPoint3 hit;
    // The direction is normalised for the physics query, while the plane calculation below uses
    // the full ray, for which t = 1 is its end.
    if (!client.RaycastPhysics(start, ray * (1.0f / rayLength), hit))
    {
        // The plane through the creature's height; behind the ray's start gives no point.
        if (ray.z == 0.0f)
            return pick;
        // With the creature at height 2, the start at 12 and ray.z = -20, t is 0.5, halfway along
        // the ray. t may exceed 1; the range check below bounds the result.
        const float t = (origin.z - start.z) / ray.z;
        if (t < 0.0f)
            return pick;
        hit = start + ray * t;
    }
    if (Distance(hit, origin) > kPickRange)
        return pick;
    // Set only after the range check, and kept unchanged even when the ground point is moved
    // below.
    pick.mAim = hit;
    if (Distance(hit, origin) <= kNearRange && std::fabs(hit.z - origin.z) < kNearHeight)
    {
        pick.mHovered = ObjectUnderPointer(client, creature, origin, start, end);
        pick.mGround = hit;
        return pick;
    }
    // Walk back towards the creature until the ground is walkable.
    const cPoint3 back = origin - hit;
    // At least 15 here, since hits within 40 and less than 15 in height have returned above, so
    // the division in the loop never divides by zero.
    const float length = Length(back);
    // Starts at the hit itself and moves one unit at a time: with a length of 50, step 5 tries the
    // point a tenth of the way back. If none is walkable the creature's own position is used, so a
    // move leads nowhere.
    for (float walked = 0.0f; walked <= length; walked += 1.0f)
    {
        const cPoint3 point = hit + back * (walked / length);
        if (IsWalkable(client, creature, point))
        {
            pick.mGround = point;
            return pick;
        }
    }
    pick.mGround = origin;
    return pick;
}

// Callers pass handles that have just passed IsAttackable, which already looked the object up, so
// the result of the lookup is not tested.
cPoint3 ObjectPosition(ILevelClient& client, uint32_t handle)
{
    cLevelObjectInfo info;
    client.GetObjectInfo(handle, info);
    return info.mPosition;
}

// Sends a basic attack without a target and arms the matching timer. The repeating form also drops
// the sticky target, because the attack is now meant for the ground.
void AttackPoint(ILevelClient& client, cPoint3 point, bool clamp, bool repeat)
{
    if (repeat)
    {
        gInput.mAttackRepeat = true;
        gInput.mAttackRepeatTime = 0.0f;
        gInput.mStickyTarget = 0;
    }
    else
    {
        gInput.mAttackOnce = true;
        gInput.mAttackOnceTime = 0.0f;
    }
    if (clamp)
        point = ClampToAbilityRange(kBasicSlot, point);
    client.UseAbility(kBasicSlot, point, point, 0, repeat, clamp, true);
}

// Like AttackPoint, but keeps the sticky target and sends two points, the pointer's and the
// object's. Clamping applies to both, so neither lies beyond the ability's range.
void AttackTarget(ILevelClient& client, cPoint3 point, uint32_t target, bool clamp, bool repeat)
{
    if (repeat)
    {
        gInput.mAttackRepeat = true;
        gInput.mAttackRepeatTime = 0.0f;
    }
    else
    {
        gInput.mAttackOnce = true;
        gInput.mAttackOnceTime = 0.0f;
    }
    cPoint3 targetPoint = ObjectPosition(client, target);
    if (clamp)
    {
        point = ClampToAbilityRange(kBasicSlot, point);
        targetPoint = ClampToAbilityRange(kBasicSlot, targetPoint);
    }
    client.UseAbility(kBasicSlot, point, targetPoint, target, repeat, clamp, true);
}

void InteractWith(ILevelClient& client, uint32_t handle)
{
    cLevelObjectInfo info;
    if (!client.GetObjectInfo(handle, info))
        return;
    // Loot comes before an interaction when an object has both and its lock has run out.
    if (info.mHasLootData && info.mPickUpLock <= 0.0f)
        client.PickUp(handle, info.mPosition, 255);
    else if (info.mInteractionId)
        client.Interact(handle);
}

// Moves at once and starts the clock and the reference point by which DragUpdate decides whether
// the click has become a drag.
void ClickMove(ILevelClient& client, const cPoint3& point)
{
    gInput.mClickMovePending = true;
    gInput.mClickMoveTime = 0.0f;
    gInput.mClickPoint = point;
    client.MoveTo(point, false);
    client.HandleClientEvent(kEventMoveMarker);
}

// Both flags must go together with the stop; a flag left set would let AttackUpdate send the
// attack again.
void StopAttacks(ILevelClient& client)
{
    gInput.mAttackOnce = false;
    gInput.mAttackRepeat = false;
    client.StopAbility();
}

// The true passed to MoveTo marks the continuous move, as in DragUpdate, which repeats it with the
// current ground point while mDragMove stays set.
void StartDrag(ILevelClient& client, const cPoint3& ground)
{
    gInput.mDragMove = true;
    gInput.mDragTime = 0.0f;
    client.MoveTo(ground, true);
}

void OpenDefinitionFile(ILevelClient& client, uint32_t handle)
{
    std::string path;
    if (!gDeveloperLayout || gDataFolder.empty() || !client.GetDefinitionFilePath(handle, path))
        return;
    Zo::IO::ShellOpenDataFile(path, gDataFolder);
}

// The part both clicks share: with Shift an attack on the ground point within range; else an
// attack on the attackable object under the pointer (not in the edge margin), which becomes the
// sticky target. False when neither applies.
bool ClickAttack(ILevelClient& client, const cPick& pick, bool shift)
{
    // Forgets the point of an earlier melee click, which would otherwise steer the repeats of this
    // one. RightClick stores a new one afterwards if needed.
    gInput.mUseRememberedPoint = false;
    if (shift)
    {
        AttackPoint(client, pick.mGround, true, false);
        return true;
    }
    if (IsAttackable(pick.mHovered, kBasicSlot) && !client.IsPointerInEdgeMargin())
    {
        AttackTarget(client, pick.mGround, pick.mHovered, false, false);
        gInput.mStickyTarget = pick.mHovered;
        return true;
    }
    return false;
}

void LeftClick(ILevelClient& client, const cPick& pick, bool shift)
{
    if (!ClickAttack(client, pick, shift))
    {
        if (IsInteractable(pick.mHovered))
        {
            InteractWith(client, pick.mHovered);
            // An interactable object becomes sticky too, so the hover panel stays on it while the
            // button is held, even if the pointer moves off.
            gInput.mStickyTarget = pick.mHovered;
        }
        else
        {
            // Repeats can still be running for a held right button; they have to end before the
            // creature is told to walk.
            if (gInput.mAttackRepeat)
                StopAttacks(client);
            gInput.mStickyTarget = 0;
            ClickMove(client, pick.mGround);
        }
    }
    gInput.mLastClick = cInLevelInputBlock::kClickLeft;
}

void RightClick(ILevelClient& client, const cPick& pick, bool shift, bool leftDown)
{
    if (!ClickAttack(client, pick, shift))
    {
        if (gInput.mDragMove || leftDown)
        {
            AttackPoint(client, pick.mGround, true, false);
        }
        else
        {
            cSlotAbility basic;
            // For a melee basic ability the clicked point is remembered, so the held button keeps
            // attacking towards that point and not wherever the pointer goes next.
            if (client.GetSlotAbility(kBasicSlot, basic) && (basic.mFlags & kAbilityFlagMelee))
            {
                gInput.mUseRememberedPoint = true;
                gInput.mRememberedPoint = pick.mGround;
            }
            AttackPoint(client, pick.mGround, false, false);
        }
    }
    gInput.mLastClick = cInLevelInputBlock::kClickRight;
}

// Handles presses before releases, and buttons before the release of Shift. Each branch compares
// the present state with the held flag and then updates the flag, so it runs once per change
// however long a key stays down.
void Buttons(ILevelClient& client, ITriggerSets& triggers, const cPick& pick)
{
    const bool shift = triggers.IsKeyDown(kKeyShift);
    const bool ctrl = triggers.IsKeyDown(kKeyCtrl);
    const bool left = triggers.IsButtonDown(kButtonLeft);
    const bool right = triggers.IsButtonDown(kButtonRight);

    if (shift && !gInput.mShiftHeld)
    {
        // Pressing Shift with a button down turns the running move or attack into a ground attack.
        // The flags are cleared first because AttackPoint sets mAttackOnce again.
        if (gInput.mRightHeld || gInput.mLeftHeld)
        {
            gInput.mClickMovePending = false;
            gInput.mDragMove = false;
            gInput.mAttackOnce = false;
            gInput.mAttackRepeat = false;
            AttackPoint(client, pick.mGround, true, false);
        }
        gInput.mShiftHeld = true;
    }
    if (right && !gInput.mRightHeld)
    {
        // An armed reticle slot takes the right click for itself: the ability is used, the slot
        // returns to -1, and no basic attack starts.
        if (gInput.mReticleSlot != -1)
        {
            UseAbilityAt(gInput.mReticleSlot, pick.mHovered, pick.mGround, pick.mAim, gInput.mDragMove);
            gInput.mReticleSlot = -1;
        }
        else
        {
            RightClick(client, pick, shift, left);
        }
        gInput.mRightHeld = true;
    }
    if (left && !gInput.mLeftHeld)
    {
        // The click still goes on to LeftClick, which treats it as a Shift attack.
        if (pick.mHovered && ctrl && shift)
            OpenDefinitionFile(client, pick.mHovered);
        LeftClick(client, pick, shift);
        gInput.mLeftHeld = true;
    }
    if (!left && gInput.mLeftHeld)
    {
        gInput.mLeftHeld = false;
        // The sticky target is dropped only if the left click was the last one; a later right
        // click owns it otherwise.
        if (gInput.mLastClick == cInLevelInputBlock::kClickLeft)
        {
            gInput.mLastClick = cInLevelInputBlock::kClickNone;
            gInput.mStickyTarget = 0;
        }
        gInput.mClickMovePending = false;
        // Only a drag is stopped. A click released before it became a drag sends no stop, so its
        // single move order stands.
        if (gInput.mDragMove)
        {
            gInput.mDragMove = false;
            if (client.GetLocalCreature())
                client.StopMove();
        }
        gInput.mAttackOnce = false;
        // The button still held takes over with repeating attacks and becomes the last click, so
        // its own release cleans up.
        if (gInput.mRightHeld)
        {
            AttackPoint(client, pick.mGround, true, true);
            gInput.mLastClick = cInLevelInputBlock::kClickRight;
        }
        else if (gInput.mAttackRepeat)
        {
            StopAttacks(client);
        }
    }
    if (!right && gInput.mRightHeld)
    {
        gInput.mRightHeld = false;
        if (gInput.mLastClick == cInLevelInputBlock::kClickRight)
        {
            gInput.mLastClick = cInLevelInputBlock::kClickNone;
            gInput.mStickyTarget = 0;
            gInput.mUseRememberedPoint = false;
        }
        gInput.mAttackOnce = false;
        // Must come before the left button takes over below, since it would clear the repeat flag
        // that AttackPoint sets there.
        if (gInput.mAttackRepeat)
            StopAttacks(client);
        if (gInput.mLeftHeld)
        {
            if (!shift)
                StartDrag(client, pick.mGround);
            else
                AttackPoint(client, pick.mGround, true, true);
            gInput.mLastClick = cInLevelInputBlock::kClickLeft;
        }
    }
    if (!shift && gInput.mShiftHeld)
    {
        gInput.mShiftHeld = false;
        // The releases above reset or hand over mLastClick, so a value other than none means that
        // button is still down and decides what follows Shift.
        if (gInput.mLastClick == cInLevelInputBlock::kClickLeft)
        {
            StopAttacks(client);
            StartDrag(client, pick.mGround);
        }
        else if (gInput.mLastClick == cInLevelInputBlock::kClickRight)
        {
            AttackPoint(client, pick.mAim, false, true);
        }
    }
}

void DragUpdate(ILevelClient& client, ITriggerSets& triggers, const cPick& pick, float step)
{
    if (gInput.mDragMove)
        client.MoveTo(pick.mGround, true);
    // At 0.03 s per step a still pointer turns the click into a drag on the seventeenth step (0.51
    // s); moving more than 5 units does so at once.
    if (gInput.mClickMovePending && triggers.IsButtonDown(kButtonLeft))
    {
        gInput.mClickMoveTime += step;
        if (gInput.mClickMoveTime > kClickMoveSeconds || Distance(pick.mGround, gInput.mClickPoint) > kClickMoveTravel)
        {
            gInput.mClickMovePending = false;
            gInput.mDragMove = true;
            client.MoveTo(pick.mGround, true);
        }
    }
}

// Chooses the target afresh on each step, then sends whatever attack is due. A held button thus
// moves on to a new target when the sticky one is no longer attackable.
void AttackUpdate(ILevelClient& client, const cPick& pick, float step)
{
    if (!gInput.mAttackOnce && !gInput.mAttackRepeat)
        return;
    uint32_t target = 0;
    // The sticky target wins over the hovered object, so the attack holds even when the pointer
    // slips off it. With Shift down only the object under the pointer counts.
    if (!gInput.mShiftHeld && gInput.mStickyTarget && IsAttackable(gInput.mStickyTarget, kBasicSlot))
        target = gInput.mStickyTarget;
    else if (IsAttackable(pick.mHovered, kBasicSlot))
        target = gInput.mStickyTarget = pick.mHovered;
    else
        gInput.mStickyTarget = 0;
    const cPoint3 aim = gInput.mUseRememberedPoint ? gInput.mRememberedPoint : pick.mGround;
    bool clamp = gInput.mShiftHeld;
    if (!target)
    {
        // A left-button attack that has lost its target stops but keeps the repeat armed, so
        // sweeping the held pointer over another attackable object resumes it.
        if (gInput.mLastClick == cInLevelInputBlock::kClickLeft && !gInput.mShiftHeld)
        {
            gInput.mAttackOnce = false;
            gInput.mAttackRepeat = true;
            client.StopAbility();
            return;
        }
        // Keeps right-button attacks on the ground within range. The remembered melee point is the
        // exception and is sent unclamped.
        if (gInput.mLastClick == cInLevelInputBlock::kClickRight && !gInput.mUseRememberedPoint)
            clamp = true;
    }
    auto attack = [&] {
        if (target)
            AttackTarget(client, pick.mGround, target, clamp, true);
        else
            AttackPoint(client, aim, clamp, true);
    };
    if (gInput.mAttackRepeat)
    {
        gInput.mAttackRepeatTime += step;
        if (gInput.mAttackRepeatTime > kAttackRepeatSeconds)
        {
            attack();
            gInput.mAttackRepeatTime = 0.0f;
        }
    }
    if (gInput.mAttackOnce)
    {
        gInput.mAttackOnceTime += step;
        if (gInput.mAttackOnceTime > kAttackOnceSeconds)
        {
            // Cleared before the attack, which goes out as a repeating one and sets mAttackRepeat.
            // A button held past 0.35 s therefore keeps attacking, while an earlier release clears
            // mAttackOnce and leaves the single attack.
            gInput.mAttackOnce = false;
            attack();
        }
    }
}

void UpdateCursor(ILevelClient& client, uint32_t hovered)
{
    ICursorManager* cursors = GetCursorManagerInterface();
    if (!cursors)
        return;
    uint32_t cursor = kCursorDefault;
    cLevelObjectInfo info;
    if (hovered && client.GetObjectInfo(hovered, info))
    {
        // Loot and interactions win over attacking. Locked loot shows the pick-up cursor too, and
        // an attackable friend keeps the default one.
        if (info.mHasLootData || info.mInteractionId == kInteractionPickUpCursor)
            cursor = kCursorPickUp;
        else if (info.mInteractionId)
            cursor = kCursorInteract;
        else if (IsAttackable(hovered, kBasicSlot) && info.mTeam != LocalTeam(client))
            cursor = kCursorAttack;
    }
    cursors->SetActiveCursor(cursor);
}

} // namespace

cInLevelInputBlock& InLevelInput()
{
    return gInput;
}

void ResetInLevelInput()
{
    gInput = cInLevelInputBlock();
    // Slot 0 is a real slot, the basic one, so "none" has to be -1 and can't come from zeroing.
    gInput.mReticleSlot = -1;
}

void SetDefinitionFileAccess(bool developerLayout, const std::string& dataFolder)
{
    gDeveloperLayout = developerLayout;
    gDataFolder = dataFolder;
}

// Passes only objects with combat data and hit points left, then applies the team rule and the
// blackboard flags. Handle 0 or an object that can't be looked up is not attackable, so callers
// may pass an empty hover.
bool IsAttackable(uint32_t handle, int32_t slot, bool anySlot)
{
    ILevelClient* client = Client();
    cLevelObjectInfo info;
    if (!client || !handle || !client->GetObjectInfo(handle, info))
        return false;
    if (!info.mHasCombatData || info.mHitPoints <= 0.0f)
        return false;
    if (info.mHasAttributeData && info.mAttribute29 > 0.0f)
        return false;
    if (info.mTeam == LocalTeam(*client) && !(anySlot ? MayTargetFriendsWithAnySlot() : SlotMayTargetFriends(slot)))
        return false;
    return info.mTargetable && info.mHasBlackboard && info.mBlackboardActive && !info.mBlackboardHidden;
}

bool IsInteractable(uint32_t handle)
{
    ILevelClient* client = Client();
    cLevelObjectInfo info;
    if (!client || !handle || !client->GetObjectInfo(handle, info))
        return false;
    // For loot the lock alone decides; an interaction on the same object does not make locked loot
    // interactable.
    if (info.mHasLootData)
        return info.mPickUpLock <= 0.0f;
    return info.mInteractionId != 0 && info.mInteractionAvailable;
}

uint32_t InLevelInputStep(float stepSeconds)
{
    ILevelClient* client = Client();
    ITriggerSets* triggers = LevelTriggerSets();
    if (!client || !triggers)
        return 0;
    // Taken once and shared, so keys, clicks, drag, attacks and cursor all act on the same pointer
    // position.
    const cPick pick = Pick(*client);
    UpdateAbilityKeys(pick.mHovered, pick.mGround, pick.mAim);
    // Runs before the two updates that use its flags, and before UpdateReticle, because a right
    // click may just have disarmed the slot.
    Buttons(*client, *triggers, pick);
    DragUpdate(*client, *triggers, pick, stepSeconds);
    AttackUpdate(*client, pick, stepSeconds);
    UpdateReticle();
    UpdateCursor(*client, pick.mHovered);
    return pick.mHovered;
}
