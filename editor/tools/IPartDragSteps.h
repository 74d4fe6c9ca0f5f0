#pragma once
// The editor model's steps around a part dragged over the creature's body: the undo snapshot
// the unmirrored move needs, the bookkeeping before, after and at the end of a move, the snap
// search and the two placements (on the body along a ray, free in front of the creature), the
// markers of the parts that want a place on the body, the model's radius, detaching and side
// changes, and the editor's sounds. The editor model provides the real set; cSurfaceDragTool
// only fixes the order of the calls and the values it passes.

#include "editor/model/EditorAllocation.h"

#include <cstdint>
#include <vector>

struct Matrix3;
class cEditorModel;
class cEditorRigblock;

// A marker the creature shows where a part may go; the tool only switches it off.
class IPartMarker
{
public:
    virtual ~IPartMarker() = default;
    virtual void Switch(bool on) = 0;
};

class IPartDragSteps
{
public:
    using Parts = tEditorVector<cEditorRigblock*>;

    virtual ~IPartDragSteps() = default;

    // The second snapshot step, run when the model does not mirror edits.
    virtual void SnapshotUnmirrored(cEditorRigblock* part, const Parts& moved) = 0;
    virtual void PreMove(cEditorRigblock* part, const Parts& moved) = 0;
    virtual void PostMoveUpdate(cEditorRigblock* part, const Parts& moved) = 0;
    virtual void EndMove(cEditorRigblock* part, const Parts& moved) = 0;
    // The follow-up of a part with flag 57 or 58 at the end of a move.
    virtual void Flag58FollowUp(cEditorRigblock* part, const Parts& moved) = 0;
    // Brings the model's derived state up to date after the part left its parent.
    virtual void Recompute(cEditorRigblock* part, const Parts& moved) = 0;
    // The snap of the part at the pose: a distance, -1 when nothing snaps; then the snapped
    // pose and placed-on-a-part byte.
    virtual float FindSnapPlacement(cEditorRigblock* part, const float position[3], const Matrix3& orientation,
                                    const Parts& moved, bool placedOnPart, float outPosition[3],
                                    Matrix3& outOrientation, bool& outPlacedOnPart) = 0;
    // Places the part on the body along the ray; whether it found a place, and then the change
    // of the grab offset.
    virtual bool PlaceOnBodySurface(cEditorRigblock* part, const float origin[3], const float direction[3],
                                    const Parts& moved, float outOffsetChange[3]) = 0;
    // Places the part free in front of the creature along the ray, pushed by the side vector.
    virtual void PlaceFree(cEditorRigblock* part, const float origin[3], const float direction[3],
                           const float offset[3], const float side[3]) = 0;
    // The markers of the model's parts with flag 44 or 45 (appended; none without a model).
    virtual void CollectMarkers(cEditorModel* model, std::vector<IPartMarker*>& out) = 0;
    virtual float GetModelRadius(const cEditorModel* model) = 0;
    // Takes the part off its parent.
    virtual void DetachFromParent(cEditorRigblock* part) = 0;
    // Moves the part to the side, mirrored.
    virtual void SetSideMirrored(cEditorRigblock* part, int32_t side) = 0;
    // Starts the editor sound of the id.
    virtual void PostAudioEvent(uint32_t id) = 0;
};
