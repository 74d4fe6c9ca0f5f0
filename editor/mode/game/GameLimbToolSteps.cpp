/*
 * Carries out the steps of dragging a limb part or a weapon: finding what lies along a ray, moving
 * or re-parenting the part, and bringing links and twins up to date afterwards. Much of the model
 * work goes to the cEditorToolOperations object in mpOperations, which the caller may share. The
 * two searches differ: FindSlotTarget already attaches the part to what it finds, while
 * FindSocketTarget only reports a socket and leaves the seating to SnapToSocket. TakePlace sets a
 * part aside until GiveBack brings it back, so the two belong together. Placement results are 0
 * for valid and kInvalidPlacement otherwise.
 */
#include "editor/mode/game/GameLimbToolSteps.h"

#include "editor/mode/EditorToolOperations.h"
#include "editor/mode/game/LimbEndTool.h"
#include "editor/model/EditorModel.h"
#include "editor/model/placement/Attaching.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/ui/HintManager.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"

#include "app/kernel/AppServiceTables.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Both searches call this before their first early return, so a caller that passes an array reads
// zeros even when nothing is found.
void ZeroOffset(float offset[3])
{
    if (offset)
        offset[0] = offset[1] = offset[2] = 0.0f;
}

// The entries are flag numbers handed to HasFlag one by one, not a combined mask; a count of 0
// gives false.
bool HasAnyBit(const cEditorRigblock* part, const int* bits, size_t count)
{
    return std::any_of(bits, bits + count, [part](int bit) { return part->HasFlag(bit); });
}

// A part outside any model counts as not mirrored. The part itself must not be null.
bool Mirroring(const cEditorRigblock* part)
{
    const cEditorModel* model = part->GetModel();
    return model && model->GetMirrorEdits();
}

} // namespace

cGameLimbToolSteps::cGameLimbToolSteps(std::shared_ptr<cEditorToolOperations> operations)
    : mpOperations(std::move(operations))
{
    // Tests the member, since the parameter was just moved from. With this default in place the
    // methods use mpOperations without a null check.
    if (!mpOperations)
        mpOperations = std::make_shared<cEditorToolOperations>();
}

bool cGameLimbToolSteps::HasSocket(const cEditorRigblock* part, uint32_t socketId)
{
    return cEditorToolOperations::HasSocket(part, socketId);
}

void cGameLimbToolSteps::PrepareTwins(cEditorRigblock* part, const Parts& touched)
{
    if (!part)
        return;
    Parts parts{part};
    parts.insert(parts.end(), touched.begin(), touched.end());
    mpOperations->PrepareUnmirroredMove(parts);
}

void cGameLimbToolSteps::PlaceOnSupportPlane(cEditorRigblock* part, const Parts&, const float* origin,
                                             const float* direction)
{
    // A part that has a parent is left where it is; only a root part is put on the plane.
    if (!part || part->GetParent() || !origin || !direction)
        return;
    // Starting plane: normal along +z, passing through the part's present position.
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float point[3] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
    mpOperations->ComputeSupportPlane(part, direction, normal, point);
    mpOperations->PlaceOnSupportPlane(part, origin, direction, normal, point);
    // The part and its twin float when the part is left above the plane.
    float height = 0.0f;
    // Signed height along the normal: with normal (0, 0, 1), plane point z 0 and part z 0.5 it is
    // 0.5. A part below the plane gets a negative height and so has its floating state cleared.
    for (int i = 0; i < 3; ++i)
        height += (part->mPosition[i] - point[i]) * normal[i];
    part->SetFloating(height > kRaisedTolerance);
}

float cGameLimbToolSteps::EvaluatePlacement(cEditorRigblock* part)
{
    return part && part->IsPlacementValid(nullptr) ? 0.0f : kInvalidPlacement;
}

cEditorRigblock* cGameLimbToolSteps::FindSlotTarget(cEditorRigblock* part, const Parts& touched, const float origin[3],
                                                    const float direction[3], float outOffset[3], bool restricted,
                                                    const Zo::ResourceKey*)
{
    ZeroOffset(outOffset);
    const int* bits = nullptr;
    size_t count = 0;
    if (!part || !origin || !direction || !cLimbEndTool::SlotBits(part, restricted, bits, count))
        return nullptr;
    float hit[3] = {0.0f, 0.0f, 0.0f};
    cEditorRigblock* under = mpOperations->FindPartUnderRay(origin, direction, part, touched, hit);
    if (!under)
        return nullptr;
    // The ray over a limb end stands for the part that holds it; else the part under the ray
    // must hold one itself.
    cEditorRigblock* target = nullptr;
    // A limb end without a parent falls through to the second branch and is searched for ends
    // among its own children. There the dragged part is skipped, so it can't make its present
    // parent a target by itself.
    if (HasAnyBit(under, bits, count) && under->GetParent())
        target = under->GetParent();
    else
        for (const cEditorRigblock* child : under->GetChildren())
            if (child != part && HasAnyBit(child, bits, count))
            {
                target = under;
                break;
            }
    // A part must not become its own parent, which could come up if the ray met an end that the
    // dragged part holds.
    if (!target || target == part)
        return nullptr;
    mpOperations->ReattachPart(part, touched, target, hit);
    // The attachment may not have taken, so success is read from the part's actual parent. A null
    // result can therefore also follow a call to ReattachPart.
    return part->GetParent() == target ? target : nullptr;
}

void cGameLimbToolSteps::TakePlace(cEditorRigblock* dragged, cEditorRigblock* replaced)
{
    if (!dragged || !replaced || dragged == replaced)
        return;
    // The replaced part (and its twin with it) is set aside while the dragged one stands there.
    float position[3];
    Matrix3 base;
    if (!TakePlaceOf(dragged, replaced, position, base))
        return;
    dragged->MoveTo(position, base, false);
    dragged->SetScale(replaced->mScale, false, false);
    cEditorRigblock* draggedTwin = dragged->GetTwin();
    cEditorRigblock* replacedTwin = replaced->GetTwin();
    // The twins swap only under mirrored editing and when both exist and differ. This call fills
    // position and base anew, so the dragged part's own move has to be done before it.
    if (Mirroring(dragged) && draggedTwin && replacedTwin && draggedTwin != replacedTwin &&
        TakePlaceOf(draggedTwin, replacedTwin, position, base))
    {
        draggedTwin->MoveTo(position, base, false);
        draggedTwin->SetScale(replacedTwin->mScale, false, false);
    }
}

void cGameLimbToolSteps::GiveBack(cEditorRigblock* dragged, cEditorRigblock* replaced)
{
    if (!dragged || !replaced || dragged == replaced)
        return;
    // Every part set aside in the model comes back to its place.
    float position[3];
    Matrix3 base;
    // With null as the replaced part nothing new is set aside. The position, base and result are
    // not used here, and replaced serves only the guard above.
    TakePlaceOf(dragged, nullptr, position, base);
}

void cGameLimbToolSteps::Detach(cEditorRigblock* part)
{
    if (!part)
        return;
    mpOperations->DetachFromParent(part);
    mpOperations->SeatInSocket(part, nullptr);
    // Clears the state that PlaceFloating or PlaceOnSupportPlane may have left on the part.
    part->SetFloating(false);
}

// Horizontal distance from the z axis, ignoring height: (3, 4, 10) gives 5.
float cGameLimbToolSteps::PlacementDistance(const float origin[3])
{
    return std::sqrt(origin[0] * origin[0] + origin[1] * origin[1]);
}

// Puts the part at the origin's height, moved along the ray's horizontal heading by
// PlacementDistance. Origin (3, 4, 10) with direction (0, 2, -1) gives (3, 9, 10). Without apply
// it only tests the spot and moves nothing.
float cGameLimbToolSteps::PlaceFloating(cEditorRigblock* part, const float origin[3], const float direction[3],
                                        bool apply)
{
    if (!part || !origin || !direction)
        return kInvalidPlacement;
    float flat[3] = {direction[0], direction[1], 0.0f};
    const float length = std::sqrt(flat[0] * flat[0] + flat[1] * flat[1]);
    // A vertical ray has no horizontal heading and would divide by zero below; the negated test
    // also turns away NaN.
    if (!(length > 0.0f))
        return kInvalidPlacement;
    const float distance = PlacementDistance(origin);
    const float position[3] = {origin[0] + flat[0] / length * distance, origin[1] + flat[1] / length * distance,
                               origin[2]};
    if (!part->IsPlacementValid(position))
        return kInvalidPlacement;
    if (apply)
    {
        part->MoveTo(position, part->mOrientation, true);
        part->SetFloating(true);
    }
    return 0.0f;
}

void cGameLimbToolSteps::FinishMove(cEditorRigblock* part, const Parts& touched)
{
    if (!part)
        return;
    // The twin is rebuilt first, so the link and placement updates run with it in place. Those two
    // cover just the touched parts; part is not added to them as it is in PrepareTwins.
    mpOperations->RebuildTwinBelowParent(part);
    mpOperations->UpdateLinks(touched);
    mpOperations->UpdatePlacement(touched, nullptr);
}

cEditorRigblock* cGameLimbToolSteps::FindSocketTarget(cEditorRigblock* weapon, const float origin[3],
                                                      const float direction[3], const Zo::ResourceKey*,
                                                      float outOffset[3])
{
    ZeroOffset(outOffset);
    const cEditorModel* model = weapon ? weapon->GetModel() : nullptr;
    if (!model || !origin || !direction)
        return nullptr;
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (length <= 0.0f)
        return nullptr;
    // With unit length, the dot product below is a true distance along the ray. For origin (0, 0,
    // 0), direction (0, 0, 2) and a socket at (1, 0, 5), along is 5 and the nearest point is (0,
    // 0, 5).
    const float unit[3] = {direction[0] / length, direction[1] / length, direction[2] / length};
    // Of the sockets that take the weapon, the first along the ray that passes within its reach.
    cEditorRigblock* best = nullptr;
    float bestAlong = 0;
    for (cEditorRigblock* socket : model->GetRigblocks())
    {
        if (!cEditorToolOperations::TakesIntoSocket(weapon, socket))
            continue;
        const float* p = socket->mPosition;
        const float toSocket[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        const float along = Vector3Dot(toSocket, unit);
        // Drops sockets behind the origin and those no nearer than the best so far; on a tie the
        // earlier one in the list stays.
        if (along < 0.0f || (best && along >= bestAlong))
            continue;
        const float nearest[3] = {origin[0] + along * unit[0], origin[1] + along * unit[1],
                                  origin[2] + along * unit[2]};
        float distance = 0;
        if (!cEditorToolOperations::SocketReaches(socket, nearest, distance))
            continue;
        // Recorded only after the reach test, so a near socket that the ray misses does not hide a
        // farther one that it passes.
        best = socket;
        bestAlong = along;
    }
    return best;
}

void cGameLimbToolSteps::SnapToSocket(cEditorRigblock* weapon, cEditorRigblock* target)
{
    if (weapon && target)
        mpOperations->SeatInSocket(weapon, target);
}

// Makes the holder at the weapon's place and attaches it under parent, or returns null if it can't
// be created. The weapon itself is not seated here.
cEditorRigblock* cGameLimbToolSteps::LoadHolderPart(const Zo::ResourceKey& holderKey, cEditorRigblock* weapon,
                                                    cEditorRigblock* parent)
{
    if (!weapon || !parent)
        return nullptr;
    cEditorRigblock* holder = CreateRigblockFromKey(holderKey, weapon->mPosition, parent->mpModelWorld,
                                                    parent->mpObserver, parent->GetModelValue());
    if (!holder)
        return nullptr;
    if (cEditorModel* model = parent->GetModel())
        model->AddRigblock(holder);
    // Where the weapon was, on its side and on the centre line when it was there.
    holder->SetSide(weapon->GetSide());
    // Side and centre-line flag are set before AddChildMirrored, so the holder already carries
    // them when it is attached.
    holder->SetFlag(cEditorRigblock::kFlagOnPlane, weapon->HasFlag(cEditorRigblock::kFlagOnPlane));
    parent->AddChildMirrored(holder);
    holder->MoveTo(weapon->mPosition, weapon->mOrientation, true);
    holder->SetScale(weapon->mScale, false, false);
    return holder;
}

void cGameLimbToolSteps::EndPartEdit(cEditorRigblock* part)
{
    if (part)
        mpOperations->EndPartEdit(part);
}

void cGameLimbToolSteps::ShowHint(uint32_t hintId)
{
    if (HintManager* hints = GetHintManager())
        hints->ActivateHint(hintId);
}

void cGameLimbToolSteps::PostAudioEvent(uint32_t id) { mpOperations->PostAudioEvent(id); }
