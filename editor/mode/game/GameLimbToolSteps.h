#pragma once
// The grasper, foot and weapon tools' steps over the editor model: each step the model's part
// operations already carry goes through them (the twin links, the detach, the end-of-move
// refreshes, the placement test, the end of an edit and the sounds). The steps the model has no
// counterpart for yet answer "nothing": no socket, no slot or socket target, no holder part, no
// floating place (a value below -1, so the tool never applies it), and no change to the parts.

#include "editor/mode/game/ILimbToolSteps.h"

#include <memory>

class cEditorToolOperations;

class cGameLimbToolSteps final : public ILimbToolSteps
{
public:
    // The placement value of a part that may not stand where it is (and of "no place").
    static constexpr float kInvalidPlacement = -2.0f;

    explicit cGameLimbToolSteps(std::shared_ptr<cEditorToolOperations> operations);

    bool HasSocket(const cEditorRigblock* part, uint32_t socketId) override;
    void PrepareTwins(cEditorRigblock* part, const Parts& touched) override;
    void PlaceOnSupportPlane(cEditorRigblock* part, const Parts& touched) override;
    float EvaluatePlacement(cEditorRigblock* part) override;
    cEditorRigblock* FindSlotTarget(cEditorRigblock* part, const Parts& touched, const float origin[3],
                                    const float direction[3], float outOffset[3], bool restricted,
                                    const Zo::ResourceKey* slotKey) override;
    void TakePlace(cEditorRigblock* dragged, cEditorRigblock* replaced) override;
    void GiveBack(cEditorRigblock* dragged, cEditorRigblock* replaced) override;
    void Detach(cEditorRigblock* part) override;
    float PlaceFloating(cEditorRigblock* part, const float direction[3], bool apply) override;
    void FinishMove(cEditorRigblock* part, const Parts& touched) override;
    cEditorRigblock* FindSocketTarget(cEditorRigblock* weapon, const float origin[3], const float direction[3],
                                      const Zo::ResourceKey* holderKey, float outOffset[3]) override;
    void SnapToSocket(cEditorRigblock* weapon, cEditorRigblock* target) override;
    cEditorRigblock* LoadHolderPart(const Zo::ResourceKey& holderKey, cEditorRigblock* weapon,
                                    cEditorRigblock* parent) override;
    void EndPartEdit(cEditorRigblock* part) override;
    void ShowHint(uint32_t hintId) override;
    void PostAudioEvent(uint32_t id) override;

private:
    std::shared_ptr<cEditorToolOperations> mpOperations;
};
