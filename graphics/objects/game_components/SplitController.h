#pragma once
// The split controller (component type 41, no parameters): placed in the child effect of a game
// model's "control" split, it takes the pieces of the model's piece groups that object
// parameter 5 offers (a piece source) and moves them with the effect's placement, less the
// source's pivot. Pieces are held only between Start and Stop.
//
// Its description has no fields; nothing is stored and any version reads an empty one.

#include "graphics/objects/game_components/GameComponentCodes.h"
#include "graphics/objects/game_components/PieceStore.h"

#include "effects/Description.h"
#include "effects/EffectStream.h"
#include "effects/IComponent.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

namespace LineScript
{
class CommandBlock;
class Parser;
} // namespace LineScript

namespace GameComponents
{

class cSplitControllerDescription final : public Plexa::cDescription
{
public:
    static constexpr uint32_t kComponentType = kSplitControllerType;
    static constexpr uint32_t kBlockId = 0x30AA211;
};

class cSplitController final : public Plexa::IComponent
{
public:
    struct Piece
    {
        int32_t mGroup;
        int32_t mSlot;
    };

    explicit cSplitController(const cSplitControllerDescription* description) : mDescription(description) {}

    void Attach(Plexa::cEffectsWorld* world, Plexa::cEffectsManager* resources,
                const Plexa::EffectParams* parameters) override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void SetTransforms(const Transform& local, const Transform& parent) override;
    // 5: a piece source (true); any other id: false.
    bool SetObjectParam(int32_t id, void* object) override;

    // Nothing for null; a running controller moves its pieces to the new source.
    void SetPieceSource(cPieceSource* source);

    const cSplitControllerDescription* Description() const { return mDescription; }
    cPieceSource* Source() const { return mSource; }
    const std::vector<Piece>& Pieces() const { return mPieces; }
    const Transform& Placement() const { return mPlacement; }

private:
    ~cSplitController() override;

    const cSplitControllerDescription* mDescription;
    bool mRunning = false;
    cPieceSource* mSource = nullptr;
    std::vector<Piece> mPieces;
    Transform mPlacement;
    float mPivot[3] = {};
};

Plexa::IComponent* CreateSplitController(Plexa::cDescription* description);
Plexa::cDescription* ReadSplitControllerDescription(Plexa::cStreamReader& in, uint32_t version);
// The "splitController" block and line.
void RegisterSplitControllerScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);

} // namespace GameComponents
