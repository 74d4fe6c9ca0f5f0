#pragma once
// The grasper, foot and weapon tools' steps over the editor model. The limb ends (parts with
// the grasper or foot slot bit) carry the limb-end socket; the slot search picks the part under
// the pointer ray and answers the part that holds a limb end there, the dragged part hanging on
// it from then on; taking another limb end's place copies its pose and scale and sets the
// other aside until it is given back; the support plane, the floating placement in front of the
// camera, the default holder part a weapon leaves behind and the hints go through the model's
// part operations and the editor's hint manager. Steps the model has no counterpart for answer
// "nothing": no socket target for a weapon beyond the operations' own answer.

#include "editor/mode/game/ILimbToolSteps.h"

#include <memory>

class cEditorToolOperations;

class cGameLimbToolSteps final : public ILimbToolSteps
{
public:
    // The placement value of a part that may not stand where it is (and of "no place").
    static constexpr float kInvalidPlacement = -2.0f;
    // How far above its support plane a part counts as raised (floating).
    static constexpr float kRaisedTolerance = 0.001f;

    explicit cGameLimbToolSteps(std::shared_ptr<cEditorToolOperations> operations);

    bool HasSocket(const cEditorRigblock* part, uint32_t socketId) override;
    void PrepareTwins(cEditorRigblock* part, const Parts& touched) override;
    void PlaceOnSupportPlane(cEditorRigblock* part, const Parts& touched, const float* origin,
                             const float* direction) override;
    float EvaluatePlacement(cEditorRigblock* part) override;
    cEditorRigblock* FindSlotTarget(cEditorRigblock* part, const Parts& touched, const float origin[3],
                                    const float direction[3], float outOffset[3], bool restricted,
                                    const Zo::ResourceKey* slotKey) override;
    void TakePlace(cEditorRigblock* dragged, cEditorRigblock* replaced) override;
    void GiveBack(cEditorRigblock* dragged, cEditorRigblock* replaced) override;
    void Detach(cEditorRigblock* part) override;
    float PlaceFloating(cEditorRigblock* part, const float origin[3], const float direction[3], bool apply) override;
    void FinishMove(cEditorRigblock* part, const Parts& touched) override;
    cEditorRigblock* FindSocketTarget(cEditorRigblock* weapon, const float origin[3], const float direction[3],
                                      const Zo::ResourceKey* holderKey, float outOffset[3]) override;
    void SnapToSocket(cEditorRigblock* weapon, cEditorRigblock* target) override;
    cEditorRigblock* LoadHolderPart(const Zo::ResourceKey& holderKey, cEditorRigblock* weapon,
                                    cEditorRigblock* parent) override;
    void EndPartEdit(cEditorRigblock* part) override;
    void ShowHint(uint32_t hintId) override;
    void PostAudioEvent(uint32_t id) override;

    // The distance in front of the ray origin at which a part floats: the horizontal distance
    // from the origin to the model's upright centre line (x = y = 0).
    static float PlacementDistance(const float origin[3]);

private:
    std::shared_ptr<cEditorToolOperations> mpOperations;
};
