#pragma once
// The editor model's steps that the game's grasper, foot and weapon tools call in their order:
// the socket test of a part, the twin preparation and the support-plane placement of a press,
// the placement evaluation (-1 or more is valid), the slot and socket searches under the pointer
// ray, taking another limb end's place and giving it back, the floating placement in front of
// the camera, the end-of-move updates, loading a default holder part and the tools' hints and
// sounds. The editor model provides the real set; the tools fix the calls and their arguments.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cEditorRigblock;

class ILimbToolSteps
{
public:
    using Parts = std::vector<cEditorRigblock*>;

    virtual ~ILimbToolSteps() = default;

    virtual bool HasSocket(const cEditorRigblock* part, uint32_t socketId) = 0;
    // The twin preparation of a press while the model does not mirror edits.
    virtual void PrepareTwins(cEditorRigblock* part, const Parts& touched) = 0;
    // Places a part without a parent on its support plane under the press ray (origin and
    // direction null: no ray, the part stays).
    virtual void PlaceOnSupportPlane(cEditorRigblock* part, const Parts& touched, const float* origin,
                                     const float* direction) = 0;
    // The placement value of the part where it stands: -1 or more is valid.
    virtual float EvaluatePlacement(cEditorRigblock* part) = 0;
    // The part whose slot the part may take under the ray (null: none) and the grab offset
    // change; the slot key (null: any) narrows the search.
    virtual cEditorRigblock* FindSlotTarget(cEditorRigblock* part, const Parts& touched, const float origin[3],
                                            const float direction[3], float outOffset[3], bool restricted,
                                            const Zo::ResourceKey* slotKey) = 0;
    // The dragged part takes the pose and the link of the replaced one (the twins follow);
    // the replaced part is set aside meanwhile.
    virtual void TakePlace(cEditorRigblock* dragged, cEditorRigblock* replaced) = 0;
    // The replaced part comes back to its place (the twins alike).
    virtual void GiveBack(cEditorRigblock* dragged, cEditorRigblock* replaced) = 0;
    // Takes the part off its parent, clears the floating bytes and recomputes its limb state.
    virtual void Detach(cEditorRigblock* part) = 0;
    // Places the part floating in front of the ray origin along the horizontal direction at the
    // model's placement distance and answers the placement value there; apply makes a valid
    // placement stick.
    virtual float PlaceFloating(cEditorRigblock* part, const float origin[3], const float direction[3],
                                bool apply) = 0;
    // Flag 58, the links and the placement of the touched parts after a move.
    virtual void FinishMove(cEditorRigblock* part, const Parts& touched) = 0;
    // The socket part under the ray for the weapon (null: none) and the offset change.
    virtual cEditorRigblock* FindSocketTarget(cEditorRigblock* weapon, const float origin[3],
                                              const float direction[3], const Zo::ResourceKey* holderKey,
                                              float outOffset[3]) = 0;
    // Seats the weapon in the target's socket: the target's centre-line flag and the socket
    // link, with its effect when the link is new. The weapon is neither moved nor re-parented:
    // the weapon tool puts it in the target's place and hangs it on the target.
    virtual void SnapToSocket(cEditorRigblock* weapon, cEditorRigblock* target) = 0;
    // A new part loaded from the holder key, attached to the parent where the weapon was (one
    // reference for the caller; null when it cannot be loaded).
    virtual cEditorRigblock* LoadHolderPart(const Zo::ResourceKey& holderKey, cEditorRigblock* weapon,
                                            cEditorRigblock* parent) = 0;
    virtual void EndPartEdit(cEditorRigblock* part) = 0;
    virtual void ShowHint(uint32_t hintId) = 0;
    virtual void PostAudioEvent(uint32_t id) = 0;
};
