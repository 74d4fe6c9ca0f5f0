/*
 * Moves one piece per group of a piece source along with an effect's placement, and makes the
 * empty descriptions that scripts and streams ask for. A source arrives through Attach or
 * SetObjectParam, and both end in SetPieceSource. Start acquires a slot for each group,
 * SetTransforms places those slots and Stop gives them back to the same store. The slot numbers
 * mean something only while mRunning is set.
 */
#include "graphics/objects/game_components/SplitController.h"

#include "graphics/objects/game_components/DescriptionCommands.h"

#include "graphics/objects/effects_renderer/EffectsDrawHelpers.h"

#include "effects/core/EffectParams.h"

#include "app/script/linescript/CommandBlock.h"

#include <new>
#include <string>

namespace GameComponents
{

namespace
{

// "splitController name [word template] ... end": an empty description under the name.
class cSplitControllerBlock final : public LineScript::CommandBlock
{
public:
    explicit cSplitControllerBlock(Plexa::IDescriptionParser* parser) : mParser(parser) {}

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* arguments = line.GetArgumentsRange(&count, 1, 3);
        // The name is kept until EndBlock, which does the registering.
        mName = arguments[0];
        if (count == 3 && mParser)
            mParser->FindNamedDescription(arguments, count, kSplitControllerType); // looked up, not used
        if (mpParser)
            mpParser->PushBlock(this);
    }

    void EndBlock(bool abandoned) override
    {
        if (!abandoned && mParser && !mName.empty()) {
            auto* description = new cSplitControllerDescription;
            // This reference covers the registration call only. After the Release the description
            // lives on only through references taken elsewhere.
            description->AddRef();
            mParser->RegisterNamedDescription(mName.c_str(), kSplitControllerType, description);
            description->Release();
        }
        mName.clear();
    }

private:
    Plexa::IDescriptionParser* mParser;
    std::string mName;
};

// Reads nothing from the line and returns the description with one reference for the caller.
Plexa::cDescription* BuildInlineController(LineScript::Parser&, Plexa::IDescriptionParser*, LineScript::Line&)
{
    auto* d = new cSplitControllerDescription;
    d->AddRef();
    return d;
}

} // namespace

cSplitController::~cSplitController()
{
    if (mSource)
        mSource->Release();
}

void cSplitController::Attach(Plexa::cEffectsWorld*, Plexa::cEffectsManager*, const Plexa::EffectParams* parameters)
{
    // Override 5 carries the same object as parameter id 5 in SetObjectParam.
    if (parameters && parameters->mOverrides[5])
        SetPieceSource(FindPieceSource(parameters->mOverrides[5]));
}

void cSplitController::SetPieceSource(cPieceSource* source)
{
    if (!source)
        return;
    // Slots belong to the old source's store, so they are given back before the switch and
    // acquired again from the new one. If the new source has no store, the controller stays
    // stopped.
    const bool wasRunning = mRunning;
    if (mRunning)
        Stop(1);
    for (int i = 0; i < 3; ++i)
        mPivot[i] = source->Pivot()[i];
    // The new source is referenced before the old one is released, so that passing the current
    // source again cannot destroy it midway.
    source->AddRef();
    if (mSource)
        mSource->Release();
    mSource = source;
    mPieces.clear();
    // Slot 0 is only a placeholder until Start writes the acquired slot.
    for (int32_t group : source->Groups())
        mPieces.push_back({group, 0});
    if (wasRunning)
        Start(0);
}

void cSplitController::Start(int32_t)
{
    if (mRunning || !mSource || !mSource->Store())
        return;
    // Pieces start at the last placement SetTransforms computed.
    for (Piece& piece : mPieces)
        piece.mSlot = mSource->Store()->Acquire(piece.mGroup, mPlacement, 0);
    mRunning = true;
}

void cSplitController::Stop(int32_t)
{
    if (!mRunning || !mSource)
        return;
    if (cPieceStore* store = mSource->Store())
        for (const Piece& piece : mPieces)
            store->Give(piece.mGroup, piece.mSlot);
    mRunning = false;
}

void cSplitController::SetTransforms(const Transform& local, const Transform& parent)
{
    Transform::Compose(mPlacement, local, parent);
    // The pivot offset is scaled by the parent's scale, then turned with the composed placement.
    // With pivot (1, 0, 0), parent scale 2 and no rotation, a position of (10, 0, 0) becomes (8,
    // 0, 0).
    float offset[3] = {-mPivot[0] * parent.mScale, -mPivot[1] * parent.mScale, -mPivot[2] * parent.mScale};
    Plexa::RotatePointByTransform(mPlacement, offset);
    float position[3] = {mPlacement.mPosition[0] + offset[0], mPlacement.mPosition[1] + offset[1],
                         mPlacement.mPosition[2] + offset[2]};
    mPlacement.SetPosition(position);
    // The placement is kept even while stopped, because the next Start acquires its pieces there.
    if (!mRunning || !mSource || !mSource->Store())
        return;
    for (const Piece& piece : mPieces)
        mSource->Store()->Place(piece.mGroup, piece.mSlot, mPlacement);
}

bool cSplitController::SetObjectParam(int32_t id, void* object)
{
    if (id != 5)
        return false;
    // An object that is no piece source leaves the current source in place, yet the call still
    // returns true.
    SetPieceSource(FindPieceSource(object));
    return true;
}

Plexa::IComponent* CreateSplitController(Plexa::cDescription* description)
{
    // A description of another type becomes null and the controller is still made. Null is
    // returned only when allocation fails.
    auto* controller = new (std::nothrow) cSplitController(dynamic_cast<cSplitControllerDescription*>(description));
    if (controller)
        controller->AddRef();
    return controller;
}

Plexa::cDescription* ReadSplitControllerDescription(Plexa::cStreamReader&, uint32_t)
{
    auto* d = new cSplitControllerDescription;
    d->AddRef();
    return d;
}

void RegisterSplitControllerScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // The block's context must be the description parser, as the cast is unchecked. The same word
    // is a named block at the top level and a single line inside an effect.
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("splitController", new cSplitControllerBlock(parser));
    effectBlock.AddCommand("splitController", new cGroupCommand(kSplitControllerType, &BuildInlineController));
}

} // namespace GameComponents
