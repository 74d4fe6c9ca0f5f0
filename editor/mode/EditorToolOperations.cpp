/*
 * Carries out the part edits that the editor's tools ask for, through two interfaces, by checking
 * the request and handing it to the model's placement functions. Pointers to parts are borrowed,
 * and the lists that tools pass in are copied where the placement functions want the editor's own
 * vector type. A drag runs from a twin refresh, through a move onto a surface, a plane or a
 * socket, to a validity refresh; ending the edit then removes parts that are still invalid. Two
 * things are kept between calls: the source of the live skins, and the list of which part is
 * seated in which socket. That list must be pruned after parts are removed, because it holds bare
 * addresses.
 */
#include "editor/mode/EditorToolOperations.h"

#include "bake/probe/CreatureProbe.h"
#include "editor/mode/PartDropPoint.h"
#include "editor/parts/IPartSkins.h"
#include "editor/mode/EditorChainAdapter.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/Attaching.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/model/placement/Picking.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/model/placement/SurfaceSnapping.h"
#include "editor/model/placement/SymmetricTwins.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The effects of a part arriving on the centre line and leaving it.
constexpr uint32_t kEffectOntoCentreLine = 0x03F1BF55u;
constexpr uint32_t kEffectOffCentreLine = 0x03F1BF56u;
// A socket part that stands in for one (flag 42) plays no effect when a part goes into it.
constexpr int kFlagStandIn = 42;
// The radius of a part per unit of scale, never below 0.04.
constexpr float kRadiusPerScale = 0.22453699f;
constexpr float kMinRadius = 0.04f;

// Copies the pointers only; the parts stay the same objects and no reference is added to them
// here.
tEditorVector<cEditorRigblock*> ToEditorVector(const std::vector<cEditorRigblock*>& parts)
{
    return tEditorVector<cEditorRigblock*>(parts.begin(), parts.end());
}

// A null part or a part without a model counts as not mirrored, so callers can ask before they
// check for a model.
bool MirroringModel(const cEditorRigblock* part)
{
    const cEditorModel* model = part ? part->GetModel() : nullptr;
    return model && model->GetMirrorEdits();
}

} // namespace

// The source is kept, not its result: Skins() asks it again at each use, and an empty source gives
// null skins. The skins pointer is used within one call and not stored.
cEditorToolOperations::cEditorToolOperations(SkinsSource skins) : mSkins(std::move(skins)) {}


// The clamp stops tiny parts from becoming impossible to centre and large ones from jumping to the
// centre from afar: a scale of 0.005 gives 0.01, 0.05 stays 0.05 and 1.0 gives 0.13. A null part
// gets the lower bound.
float cEditorToolOperations::PlaneTolerance(const cEditorRigblock* part)
{
    return part ? std::clamp(part->mScale, 0.01f, 0.13f) : 0.01f;
}

// Changes the caller's pose and the part's flag but does not move the part; the caller applies the
// pose. When the part is null or asymmetric, or its model is not mirroring edits, pose and flag
// both stay as they were.
bool cEditorToolOperations::FitToPlane(cEditorRigblock* part, float factor, float position[3], Matrix3& orientation)
{
    if (!part || !MirroringModel(part) || part->HasFlag(cEditorRigblock::kFlagAsymmetric))
        return false;
    // With scale 1.0 and factor 1.5 the limit is 1.5 * 0.13 = 0.195, so x = -0.19 fits and x = 0.2
    // does not. A position exactly on the limit fits.
    const bool fits = std::fabs(position[0]) <= factor * PlaneTolerance(part);
    if (!fits)
    {
        // Leaving the plane clears the flag in the whole subtree, while arriving below sets it on
        // this part alone.
        if (part->HasFlag(cEditorRigblock::kFlagOnPlane))
            SetFlag15InSubtree(part, false);
        return false;
    }
    position[0] = 0.0f;
    // The symmetric turn is built in its own matrix because the given orientation is still the
    // input of that call.
    Matrix3 symmetric;
    Placement::MakeOrientationSymmetric(symmetric, part, orientation);
    orientation = symmetric;
    if (!part->HasFlag(cEditorRigblock::kFlagOnPlane))
        part->SetFlag(cEditorRigblock::kFlagOnPlane, true);
    return true;
}

// ---- ray queries and re-parenting

cEditorRigblock* cEditorToolOperations::FindPartUnderRay(const float origin[3], const float direction[3],
                                                         const cEditorRigblock* ignored,
                                                         const std::vector<cEditorRigblock*>& alsoIgnored,
                                                         float hit[3])
{
    // The ignored part is the one being dragged: it supplies the model to search, the rule for
    // what it may rest on and the surface kind. Without it there is nothing to pick from.
    const cEditorModel* model = ignored ? ignored->GetModel() : nullptr;
    if (!model)
        return nullptr;
    tEditorVector<cEditorRigblock*> candidates;
    for (cEditorRigblock* part : model->GetRigblocks())
    {
        if (part == ignored || !part->IsShown())
            continue;
        if (std::find(alsoIgnored.begin(), alsoIgnored.end(), part) != alsoIgnored.end())
            continue;
        // Only a part that can take the dragged one as a child.
        if (!ignored->CanRestOn(part))
            continue;
        candidates.push_back(part);
    }
    // This return also skips the skin test, since a skin owner would have to be one of the
    // candidates anyway.
    if (candidates.empty())
        return nullptr;
    float normal[3];
    // The result may be null here and the search still goes on, because the ray can meet the skin
    // where it meets no part's own model.
    cEditorRigblock* found = PickPartAlongRay(candidates, origin, direction, hit, normal, nullptr, nullptr, nullptr);
    // The body is drawn as its skin over the segments: where the ray meets the skin the dragged
    // part lands on (by its surface kind; none for kind 3) before any part's own model, the part
    // that owns the skin there is hit.
    IPartSkins* skins = Skins();
    const int32_t surfaceKind = ignored->GetSurfaceKind();
    if (!skins || surfaceKind == 3)
        return found;
    float skinPoint[3], skinNormal[3], distance = 0;
    // Starts as the surface kind, goes through the skin pick and is then what FindPartInSkins gets
    // to look up the owner.
    int32_t index = surfaceKind;
    const bool onSkin =
        PickSkinsOfKind(skins, surfaceKind, origin, direction, skinPoint, skinNormal, distance, index);
    if (!SkinHitComesFirst(onSkin, distance, found, origin, hit))
        return found;
    cEditorRigblock* owner = skins->FindPartInSkins(index, skinPoint);
    // The skin's owner must pass the same filter as a directly picked part; otherwise the dragged
    // part itself, a hidden part or one that cannot carry it could be returned as the new parent.
    if (!owner || std::find(candidates.begin(), candidates.end(), owner) == candidates.end())
        return found;
    // The hit point is replaced only once the owner is accepted, so that on the earlier returns it
    // still belongs to the part found by its model.
    std::copy(skinPoint, skinPoint + 3, hit);
    return owner;
}

// Does nothing when the part already hangs on the new parent. Otherwise the old parent lets go
// before the new one takes the part, both through the mirrored calls. The attached list and the
// point are not used.
void cEditorToolOperations::ReattachPart(cEditorRigblock* part, const std::vector<cEditorRigblock*>&,
                                         cEditorRigblock* newParent, const float[3])
{
    // The attached parts hang below the part and follow it.
    if (!part || !newParent || part->GetParent() == newParent)
        return;
    if (cEditorRigblock* old = part->GetParent())
        old->RemoveChildMirrored(part);
    newParent->AddChildMirrored(part);
}

// The snapped flag goes first, so that the detach works on a part that no longer counts as
// snapped.
void cEditorToolOperations::ClearFlag12State(cEditorRigblock* part)
{
    if (!part)
        return;
    part->SetFlag(cEditorRigblock::kFlagSnapped, false);
    // The detach shows a part docked there again or makes the parent's replacement.
    Detach(part, nullptr);
}

// Works on copies of the pose, so a part that does not fit keeps its place and turn; its on-plane
// flag may still be cleared by the failed fit.
bool cEditorToolOperations::PlaceFloating(cEditorRigblock* part, float factor)
{
    if (!part)
        return false;
    float position[3] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
    Matrix3 orientation = part->mOrientation;
    if (!FitToPlane(part, factor, position, orientation))
        return false;
    part->MoveTo(position, orientation, true);
    return true;
}

// Answers -1 when the plane does not apply or is too far, otherwise the distance from it, with 0 a
// valid success. For a part of scale 0.05, x = -0.03 returns 0.03 and clears both x values; x =
// 0.06 returns -1 and changes nothing. Unlike FitToPlane it takes no factor and leaves the flags
// alone.
float cEditorToolOperations::SymmetryTest(cEditorRigblock* part, float point[3], const Matrix3&, float target[3],
                                          bool& floating)
{
    if (!part || !MirroringModel(part) || part->HasFlag(cEditorRigblock::kFlagAsymmetric))
        return -1.0f;
    // Measured before the point is put on the plane, as afterwards it would be 0.
    const float distance = std::fabs(point[0]);
    if (distance > PlaneTolerance(part))
        return -1.0f;
    // On the plane: both the proposed point and the target go onto it; the part keeps floating.
    point[0] = 0.0f;
    target[0] = 0.0f;
    (void)floating;
    return distance;
}

void cEditorToolOperations::MoveAlongRay(const std::vector<cEditorRigblock*>& parts, const float displacement[3],
                                         bool floorClamp)
{
    // One displacement serves all the parts, so their places relative to each other are kept. With
    // the clamp, parts at heights 0.5 and 0.2 asked to sink by 0.4 both sink by 0.2. The height
    // change can only rise in the loop, so a later part cannot push an earlier one below the
    // floor; x and y are not held back.
    float d[3] = {displacement[0], displacement[1], displacement[2]};
    if (floorClamp)
    {
        // The displacement held back so that no part's position goes below the floor.
        for (const cEditorRigblock* part : parts)
            if (part && part->mPosition[2] + d[2] < 0.0f)
                d[2] = -part->mPosition[2];
    }
    // A displacement that is zero, or was clamped to zero, touches no part.
    if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f)
        return;
    for (cEditorRigblock* part : parts)
    {
        if (!part)
            continue;
        const float moved[3] = {part->mPosition[0] + d[0], part->mPosition[1] + d[1], part->mPosition[2] + d[2]};
        part->SetPosition(moved);
    }
}

// Asymmetric parts and parts of a model that is not mirroring edits are passed over, by the same
// test as in PreMove.
void cEditorToolOperations::UpdateLinks(const std::vector<cEditorRigblock*>& parts)
{
    for (cEditorRigblock* part : parts)
        if (part && MirroringModel(part) && !part->HasFlag(cEditorRigblock::kFlagAsymmetric))
            UpdateTwinVisibility(part, false);
}

void cEditorToolOperations::UpdatePlacement(const std::vector<cEditorRigblock*>& parts, const float*)
{
    // The skins are fetched once, so that all the parts of this call are judged against the same
    // set.
    IPartSkins* skins = Skins();
    for (cEditorRigblock* part : parts)
        if (part)
            RefreshPlacementValidity(part, nullptr, skins, false, false, true);
}

void cEditorToolOperations::SnapshotTransforms(cEditorRigblock* part, const std::vector<cEditorRigblock*>& parts)
{
    SnapshotRigblockTransforms(part, ToEditorVector(parts));
}

void cEditorToolOperations::PrepareUnmirroredMove(const std::vector<cEditorRigblock*>& parts)
{
    if (parts.empty())
        return;
    // The first part leads and the others go along as the rest. The empty check above is what
    // makes begin() + 1 valid.
    const tEditorVector<cEditorRigblock*> rest(parts.begin() + 1, parts.end());
    ClearTwinLinks(parts.front(), &rest);
}

void cEditorToolOperations::EndPartEdit(cEditorRigblock* part)
{
    // The part (and its twin) that the gesture left in a valid place counts as placed, a new
    // one too; what is left hidden goes, refunded.
    if (part && part->IsShown())
    {
        part->SetFlag(cEditorRigblock::kFlagHidden, false);
        if (cEditorRigblock* twin = part->GetTwin(); twin && twin->IsShown())
            twin->SetFlag(cEditorRigblock::kFlagHidden, false);
    }
    // Fetched before the removal, because the part itself may be among those removed and is not
    // touched after that.
    cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model)
        return;
    // The reference keeps the model alive while parts are taken out of it and while its part list
    // is read for the links.
    model->AddRef();
    RemoveInvalidParts(model);
    // Must follow the removal: only then are the removed parts missing from the model's list.
    ForgetRemovedSocketLinks(*model);
    model->Release();
}

void cEditorToolOperations::ForgetRemovedSocketLinks(const cEditorModel& model)
{
    // A removed part's address may be taken by a new part: links to parts no longer in the
    // model go, so that the new part never counts as seated.
    const auto& live = model.GetRigblocks();
    // Compares addresses and does not read through them, so a link to a part already deleted can
    // be tested.
    const auto inModel = [&live](const cEditorRigblock* part) {
        return std::find(live.begin(), live.end(), part) != live.end();
    };
    // A link goes when either end is gone, so a part that stays in the model loses its seat if its
    // socket part is removed.
    std::erase_if(mSocketLinks, [&inModel](const SocketLink& link) {
        return !inModel(link.mpPart) || !inModel(link.mpSocket);
    });
}

// ---- placement over the body surface

void cEditorToolOperations::MoveTo(cEditorRigblock* part, const float position[3], const Matrix3& orientation)
{
    if (part)
        part->MoveTo(position, orientation, true);
}

// The skins come from the source given at construction; the skin set in the parameters is not
// used. The ignored parts are passed on as the ones moving along with the part.
cEditorRigblock* cEditorToolOperations::PickSurfaceUnderRay(cEditorRigblock* part, const float origin[3],
                                                            const float direction[3], ISpineSkinSet*,
                                                            const std::vector<cEditorRigblock*>& ignored,
                                                            float point[3])
{
    if (!part)
        return nullptr;
    const tEditorVector<cEditorRigblock*> moving = ToEditorVector(ignored);
    float normal[3];
    return FindSurface(part, origin, direction, Skins(), point, normal, &moving, nullptr, nullptr);
}

bool cEditorToolOperations::PlaceRigblockOnSurface(cEditorRigblock* part,
                                                   const std::vector<cEditorRigblock*>& attached,
                                                   const float origin[3], const float direction[3], ISpineSkinSet*,
                                                   float point[3], float normal[3])
{
    if (!part)
        return false;
    const tEditorVector<cEditorRigblock*> moving = ToEditorVector(attached);
    // PlaceOnSurface answers true when the part was left free, the opposite of what this method
    // returns. The floating state is therefore cleared only when a surface took the part.
    const bool leftFree = PlaceOnSurface(part, &moving, origin, direction, Skins(), point, normal);
    if (leftFree)
        return false;
    part->SetFloating(false);
    return true;
}

// The outputs are normal then point here, but point then normal in the call below; the two have
// the same type, so the compiler would not notice a swap. A null part leaves both unwritten.
void cEditorToolOperations::ComputeSupportPlane(cEditorRigblock* part, const float direction[3], float normal[3],
                                                float point[3])
{
    if (part)
        Placement::GetPlacementNormal(part, direction, point, normal);
}

void cEditorToolOperations::PlaceOnSupportPlane(cEditorRigblock* part, const float origin[3],
                                                const float direction[3], const float normal[3],
                                                const float point[3])
{
    if (!part)
        return;
    // The part stops floating before the drop. Here too, point and normal change order between the
    // parameters and the call.
    part->SetFloating(false);
    part->DropOntoPlane(origin, direction, point, normal, true);
}

bool cEditorToolOperations::ProbeSurface(cEditorRigblock* part, const float from[3], const float direction[3],
                                         float hit[3])
{
    if (!part)
        return false;
    // Along the ray and against it, against the creature's shapes, the floor and the walls;
    // the nearer hit wins.
    const float against[3] = {-direction[0], -direction[1], -direction[2]};
    float ahead[3], behind[3];
    const bool hitAhead = ProbeCreature(part->GetModel(), part, from, direction, ahead);
    const bool hitBehind = ProbeCreature(part->GetModel(), part, from, against, behind);
    if (!hitAhead && !hitBehind)
        return false;
    // Squared distances are enough for a comparison: hits 2 ahead and 1 behind compare as 4 and 1,
    // and the one behind wins. A tie goes to the hit ahead. The distances are worked out only when
    // both probes hit, so an unset point is not read.
    const float* nearest =
        !hitBehind || (hitAhead && Vector3DistanceSquared(ahead, from) <= Vector3DistanceSquared(behind, from)) ? ahead
                                                                                                        : behind;
    for (int i = 0; i < 3; ++i)
        hit[i] = nearest[i];
    return true;
}

// The model has no socket binding, fit on the parent or upright turn of its own yet: these
// leave the part as it stands.
void cEditorToolOperations::BindToSurfacePoint(cEditorRigblock*, const float[3]) {}
bool cEditorToolOperations::TakesPartsOnTop(const cEditorRigblock*) { return false; }
void cEditorToolOperations::FitOnParent(cEditorRigblock*, bool) {}

// The position is a scratch copy for the fit, so the part is not moved; the caller gets the
// orientation back, and the on-plane flag follows the result.
void cEditorToolOperations::SetTransformScaled(cEditorRigblock* part, float tolerance, Matrix3& orientation)
{
    if (!part)
        return;
    float position[3] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
    FitToPlane(part, tolerance, position, orientation);
}

void cEditorToolOperations::AlignUpright(cEditorRigblock*) {}
// Any kind other than the limb-end socket is answered with no, whatever the part's flags.
bool cEditorToolOperations::HasSocket(const cEditorRigblock* part, uint32_t kind)
{
    return part && kind == kLimbEndSocket && (part->HasFlag(kFlagGrasper) || part->HasFlag(kFlagFoot));
}

bool cEditorToolOperations::TakesIntoSocket(const cEditorRigblock* part, const cEditorRigblock* socket)
{
    if (!part || !socket || socket == part || socket == part->GetTwin() || !socket->IsShown())
        return false;
    if (socket->GetModel() != part->GetModel())
        return false;
    return part->RelatesTo(socket, 43) && HasSocket(socket, kLimbEndSocket);
}

// The distance is written even when the socket is out of reach. The socket must not be null;
// FindSocketPart makes sure of that by asking TakesIntoSocket first.
bool cEditorToolOperations::SocketReaches(const cEditorRigblock* socket, const float point[3], float& distance)
{
    distance = Vector3Distance(point, socket->mPosition);
    return socket->IsNearCentre2(distance, 1.0f);
}

cEditorRigblock* cEditorToolOperations::FindSocketPart(cEditorRigblock* part, const float position[3])
{
    const cEditorModel* model = part ? part->GetModel() : nullptr;
    if (!model || !position)
        return nullptr;
    // The nearest socket whose reach holds the position.
    cEditorRigblock* best = nullptr;
    float bestDistance = 0;
    for (cEditorRigblock* socket : model->GetRigblocks())
    {
        float distance = 0;
        // The order matters: the first test rules out null and unfit sockets, the second fills in
        // the distance and the third reads it. Sockets in reach at 0.3, 0.2 and 0.2 give the
        // second, as an equal distance does not replace the best.
        if (!TakesIntoSocket(part, socket) || !SocketReaches(socket, position, distance) ||
            (best && distance >= bestDistance))
            continue;
        best = socket;
        bestDistance = distance;
    }
    return best;
}

void cEditorToolOperations::SnapToSocket(cEditorRigblock* part, cEditorRigblock* socket)
{
    // A null socket is passed on, which lets the part out of the socket it was in and leaves it
    // where it stands.
    if (!part || !socket)
    {
        SeatInSocket(part, socket);
        return;
    }
    // The part takes the socket part's place and turn and hangs where it hangs.
    const float position[3] = {socket->mPosition[0], socket->mPosition[1], socket->mPosition[2]};
    // Two moves to one place carry over both of the socket part's orientations, first the base one
    // and then the user's. Only the second passes true, as the other moves in this class do.
    part->MoveTo(position, socket->mBaseOrientation, false);
    part->MoveTo(position, socket->mUserOrientation, true);
    // AddChild takes the part from its old parent, and refuses a parent that hangs below it.
    if (cEditorRigblock* parent = socket->GetParent(); parent && part->GetParent() != parent)
        parent->AddChild(part);
    // Comes last, so that an attach effect starts with the part already in the socket's place.
    SeatInSocket(part, socket);
}

void cEditorToolOperations::SeatInSocket(cEditorRigblock* part, cEditorRigblock* socket)
{
    if (!part)
        return;
    // The list holds at most one link per part: an existing link is redirected or erased, and one
    // is added only when none was found.
    const auto link = std::find_if(mSocketLinks.begin(), mSocketLinks.end(),
                                   [part](const SocketLink& held) { return held.mpPart == part; });
    if (!socket)
    {
        // Letting a part out plays no effect and leaves its on-plane flag as it is. With the link
        // erased, going back into the same socket counts as a new arrival.
        if (link != mSocketLinks.end())
            mSocketLinks.erase(link);
        return;
    }
    // The part keeps to the centre line as the socket part does; the effect marks its arrival
    // in this socket, not each move that finds it there again.
    part->SetFlag(cEditorRigblock::kFlagOnPlane, socket->HasFlag(cEditorRigblock::kFlagOnPlane));
    // This return stands after the flag update, so a part that stays seated still follows a change
    // of the socket part's centre-line flag.
    if (link != mSocketLinks.end() && link->mpSocket == socket)
        return;
    if (link != mSocketLinks.end())
        link->mpSocket = socket;
    else
        mSocketLinks.push_back({part, socket});
    if (!socket->HasFlag(kFlagStandIn))
        StartEffectAtPart(kEffectPartAttach, part, nullptr);
}

// Plays only on a change, so the caller must read the flag before the edit and pass it in; the
// current state is read here.
void cEditorToolOperations::PlayCentreEffect(cEditorRigblock* part, bool wasOnCentreLine)
{
    if (!part)
        return;
    const bool now = part->HasFlag(cEditorRigblock::kFlagOnPlane);
    if (now && !wasOnCentreLine)
        StartEffectAtPart(kEffectOntoCentreLine, part, nullptr);
    else if (!now && wasOnCentreLine)
        StartEffectAtPart(kEffectOffCentreLine, part, nullptr);
}

void cEditorToolOperations::GetFreeFacing(cEditorRigblock*) {}

void cEditorToolOperations::FreeOrientation(cEditorRigblock* part, const float[3], const float[3],
                                            float rotation[4])
{
    // A part off its parent keeps its own orientation.
    Matrix3ToQuaternion(rotation, part ? part->mOrientation : Matrix3{}, 0.0f);
}

void cEditorToolOperations::ChangeSide(cEditorRigblock*) {}
void cEditorToolOperations::UpdateAttachment(cEditorRigblock*) {}
void cEditorToolOperations::RefreshFacingOnParent(cEditorRigblock*) {}

// ---- limb chains: the model builds no chains for the tools yet.

IRigblockChain* cEditorToolOperations::BuildChain(cEditorRigblock* part, bool findLimbRoot)
{
    return cEditorChainAdapter::Make(part, findLimbRoot);
}

void cEditorToolOperations::ReapplyPlacementStates(cEditorRigblock* part, ISpineSkinSet*)
{
    // This call takes the model and not the part, which serves only to find it.
    if (part && part->GetModel())
        RefreshPlacementValidity(part->GetModel(), Skins());
}

void cEditorToolOperations::RebuildTwinBelowParent(cEditorRigblock* part)
{
    if (part && part->TestFlags57Or58())
        CreateMirrorOnParentTwin(part);
}

// These leave the pose lists untouched, so a list that was empty stays empty.
void cEditorToolOperations::RecordChildPoses(cEditorRigblock*, std::vector<RecordedChildPose>&) {}
void cEditorToolOperations::RestoreChildPoses(const std::vector<RecordedChildPose>&) {}
void cEditorToolOperations::MirrorChildPoses(const std::vector<RecordedChildPose>&,
                                             const std::vector<RecordedChildPose>&)
{
}

void cEditorToolOperations::GetGroundOffset(cEditorRigblock* part, float offset[3])
{
    // Cleared first, so that a null part gives a zero offset and not leftover values.
    offset[0] = offset[1] = offset[2] = 0.0f;
    if (part)
        Placement::GetStackOffset(offset, part);
}

// The answer says only whether there was a part to measure; for a null part neither point is
// written.
bool cEditorToolOperations::RayThroughPart(cEditorRigblock* part, const float origin[3], const float direction[3],
                                           float nearPoint[3], float farPoint[3])
{
    if (!part)
        return false;
    GetBodySpanAlongRay(part, origin, direction, nearPoint, farPoint);
    return true;
}

bool cEditorToolOperations::SideChanged(int32_t before, int32_t after)
{
    return PartSideChanged(before, after);
}

// The test looks through the part's subtree, so a part counts as soon as one carrying flag 45, the
// foot flag, is found there.
bool cEditorToolOperations::IsLimbRoot(cEditorRigblock* part)
{
    return cEditorRigblock::FindFlag45InSubtree(part) != nullptr;
}

// ---- parts on the skin

void cEditorToolOperations::MoveWithAttached(cEditorRigblock* part, const std::vector<cEditorRigblock*>&,
                                             const float position[3], const Matrix3& orientation)
{
    // The attached parts hang below the part; the move carries its children.
    if (part)
        part->MoveTo(position, orientation, true);
}

bool cEditorToolOperations::SurfaceFrame(cEditorRigblock*, const float[3], const float[3], float[3], Matrix3&,
                                         int32_t& slot)
{
    // The slot of -1 goes with the answer false, and BindToSlot ignores negative slots, so passing
    // it on changes nothing.
    slot = -1;
    return false;
}

void cEditorToolOperations::FitOnParentAt(cEditorRigblock*, float[3], Matrix3&) {}

void cEditorToolOperations::BindToSlot(cEditorRigblock* part, int32_t slot)
{
    if (part && slot >= 0)
        part->SetParentSurfaceIndex(slot);
}

float cEditorToolOperations::GetPartRadius(const cEditorRigblock* part)
{
    // Scale 1.0 gives about 0.225, while scale 0.1 would give 0.022 and is raised to 0.04. The
    // lower bound takes over below a scale of about 0.178.
    return part ? std::max(kMinRadius, part->mScale * kRadiusPerScale) : kMinRadius;
}

IRotationHandle* cEditorToolOperations::FindRotationHandle(cEditorRigblock*, int32_t) { return nullptr; }
const char* cEditorToolOperations::GetSoundText(const cEditorRigblock*) { return ""; }

// A unit axis with no x part, so FlattenFreeAxis leaves it unchanged.
void cEditorToolOperations::GetFreeRotationAxis(const cEditorRigblock*, float axis[3])
{
    axis[0] = 0.0f;
    axis[1] = -1.0f;
    axis[2] = 0.0f;
}

void cEditorToolOperations::FlattenFreeAxis(const cEditorRigblock*, float axis[3]) { axis[0] = 0.0f; }
void cEditorToolOperations::RealignToLinkPoint(cEditorRigblock*, const float[3], const float[3]) {}

// ---- a part dragged over the body

void cEditorToolOperations::SnapshotUnmirrored(cEditorRigblock* part, const Parts& moved)
{
    // The same clearing of twin links as in PrepareUnmirroredMove, but here the leading part is
    // already separate from the list.
    ClearTwinLinks(part, &moved);
}

void cEditorToolOperations::PreMove(cEditorRigblock* part, const Parts&)
{
    if (part && MirroringModel(part) && !part->HasFlag(cEditorRigblock::kFlagAsymmetric))
        UpdateTwinVisibility(part, false);
}

void cEditorToolOperations::PostMoveUpdate(cEditorRigblock* part, const Parts& moved)
{
    // Unlike UpdatePlacement, this passes the parts moved along with the part, where that one
    // passes null.
    if (part)
        RefreshPlacementValidity(part, &moved, Skins(), false, false, true);
}

void cEditorToolOperations::EndMove(cEditorRigblock* part, const Parts&)
{
    EndPartEdit(part);
}

void cEditorToolOperations::Flag58FollowUp(cEditorRigblock* part, const Parts&)
{
    RebuildTwinBelowParent(part);
}

// Runs the steps on both sides of a move without a move between them: the twin's visibility first,
// then the validity check.
void cEditorToolOperations::Recompute(cEditorRigblock* part, const Parts& moved)
{
    PreMove(part, moved);
    PostMoveUpdate(part, moved);
}

float cEditorToolOperations::FindSnapPlacement(cEditorRigblock* part, const float[3], const Matrix3& orientation,
                                               const Parts& moved, bool placedOnPart, float outPosition[3],
                                               Matrix3& outOrientation, bool& outPlacedOnPart)
{
    // Set before the null check, so the caller's state is carried through on each path. The
    // proposed position is not used.
    outPlacedOnPart = placedOnPart;
    if (!part)
        return -1.0f;
    return SnapToRelatedParts(part, &moved, orientation, outPosition, outOrientation, false);
}

bool cEditorToolOperations::PlaceOnBodySurface(cEditorRigblock* part, const float origin[3],
                                               const float direction[3], const Parts& moved,
                                               float outOffsetChange[3])
{
    if (!part)
        return false;
    // Kept because the placement changes the part's position, and the reported change is the old
    // position minus the new: from height 2 to 1.5 gives 0.5. It is written only when a surface
    // took the part.
    const float before[3] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
    float fallback[3] = {before[0], before[1], before[2]};
    float normal[3] = {0, 0, 1};
    if (PlaceOnSurface(part, &moved, origin, direction, Skins(), fallback, normal))
        return false;
    for (int i = 0; i < 3; ++i)
        outOffsetChange[i] = before[i] - part->mPosition[i];
    return true;
}

void cEditorToolOperations::PlaceFree(cEditorRigblock* part, const float origin[3], const float direction[3],
                                      const float offset[3], const float side[3])
{
    if (!part)
        return;
    // The offset shifts the start of the ray before it meets the ground, while the side shift is
    // added to the point found. If the ray misses the ground, the part stays where it is.
    const float start[3] = {origin[0] + offset[0], origin[1] + offset[1], origin[2] + offset[2]};
    float point[3];
    if (!Placement::IntersectGroundPlane(start, direction, point))
        return;
    for (int i = 0; i < 3; ++i)
        point[i] += side[i];
    // Clamped after the side shift, so that the shift cannot carry the part out of the build
    // volume. A model with no width has no bounds to hold to.
    if (const cEditorModel* model = part->GetModel(); model && model->GetBoundsWidth() > 0.0f)
        Placement::ClampToBuildVolume(point, model->GetBoundsWidth(), model->GetBoundsFloor(),
                                      model->GetBoundsCeiling(), nullptr);
    part->MoveTo(point, part->mOrientation, true);
}

void cEditorToolOperations::CollectMarkers(cEditorModel*, std::vector<IPartMarker*>&)
{
    // The creature shows no part markers yet.
}

float cEditorToolOperations::GetModelRadius(const cEditorModel* model)
{
    return model ? model->GetBoundsWidth() * 0.5f : 0.0f;
}

// The same detach as in ClearFlag12State, but the snapped flag is not cleared here.
void cEditorToolOperations::DetachFromParent(cEditorRigblock* part)
{
    if (part)
        Detach(part, nullptr);
}

void cEditorToolOperations::SetSideMirrored(cEditorRigblock* part, int32_t side)
{
    if (!part)
        return;
    part->SetSide(side);
    // The twin takes the opposite sign, so side 1 gives it -1 and side 0 stays 0. While the model
    // is not mirroring edits the twin keeps its side.
    if (cEditorRigblock* twin = part->GetTwin(); twin && MirroringModel(part))
        twin->SetSide(-side);
}

void cEditorToolOperations::PostAudioEvent(uint32_t id)
{
    PostEditorAudioEvent(id);
}
