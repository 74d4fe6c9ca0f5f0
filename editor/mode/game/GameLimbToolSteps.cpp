#include "editor/mode/game/GameLimbToolSteps.h"

#include "editor/mode/EditorToolOperations.h"
#include "editor/parts/EditorRigblock.h"

#include <utility>

namespace {

void ZeroOffset(float offset[3])
{
    if (offset)
        offset[0] = offset[1] = offset[2] = 0.0f;
}

} // namespace

cGameLimbToolSteps::cGameLimbToolSteps(std::shared_ptr<cEditorToolOperations> operations)
    : mpOperations(std::move(operations))
{
    if (!mpOperations)
        mpOperations = std::make_shared<cEditorToolOperations>();
}

bool cGameLimbToolSteps::HasSocket(const cEditorRigblock*, uint32_t) { return false; }

void cGameLimbToolSteps::PrepareTwins(cEditorRigblock* part, const Parts& touched)
{
    if (!part)
        return;
    Parts parts{part};
    parts.insert(parts.end(), touched.begin(), touched.end());
    mpOperations->PrepareUnmirroredMove(parts);
}

void cGameLimbToolSteps::PlaceOnSupportPlane(cEditorRigblock*, const Parts&) {}

float cGameLimbToolSteps::EvaluatePlacement(cEditorRigblock* part)
{
    return part && part->IsPlacementValid(nullptr) ? 0.0f : kInvalidPlacement;
}

cEditorRigblock* cGameLimbToolSteps::FindSlotTarget(cEditorRigblock*, const Parts&, const float[3], const float[3],
                                                    float outOffset[3], bool, const Zo::ResourceKey*)
{
    ZeroOffset(outOffset);
    return nullptr;
}

void cGameLimbToolSteps::TakePlace(cEditorRigblock*, cEditorRigblock*) {}
void cGameLimbToolSteps::GiveBack(cEditorRigblock*, cEditorRigblock*) {}

void cGameLimbToolSteps::Detach(cEditorRigblock* part)
{
    if (!part)
        return;
    mpOperations->DetachFromParent(part);
    part->SetFloating(false);
}

float cGameLimbToolSteps::PlaceFloating(cEditorRigblock*, const float[3], bool) { return kInvalidPlacement; }

void cGameLimbToolSteps::FinishMove(cEditorRigblock* part, const Parts& touched)
{
    if (!part)
        return;
    mpOperations->RebuildTwinBelowParent(part);
    mpOperations->UpdateLinks(touched);
    mpOperations->UpdatePlacement(touched, nullptr);
}

cEditorRigblock* cGameLimbToolSteps::FindSocketTarget(cEditorRigblock* weapon, const float origin[3],
                                                      const float[3], const Zo::ResourceKey*, float outOffset[3])
{
    ZeroOffset(outOffset);
    return weapon ? mpOperations->FindSocketPart(weapon, origin) : nullptr;
}

void cGameLimbToolSteps::SnapToSocket(cEditorRigblock* weapon, cEditorRigblock* target)
{
    if (weapon && target)
        mpOperations->SnapToSocket(weapon, target);
}

cEditorRigblock* cGameLimbToolSteps::LoadHolderPart(const Zo::ResourceKey&, cEditorRigblock*, cEditorRigblock*)
{
    return nullptr;
}

void cGameLimbToolSteps::EndPartEdit(cEditorRigblock* part)
{
    if (part)
        mpOperations->EndPartEdit(part);
}

void cGameLimbToolSteps::ShowHint(uint32_t) {}

void cGameLimbToolSteps::PostAudioEvent(uint32_t id) { mpOperations->PostAudioEvent(id); }
