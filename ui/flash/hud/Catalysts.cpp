/*
 * Carries crystal drags from the movie to the game server and the server's answers back to the
 * movie. A drag callback only packs and sends a request; the slot flags change when Update decodes
 * a queued answer and Apply accepts it. On load, the grid is created first and then filled from
 * the match, which also resets the flags.
 */
#include "ui/flash/hud/Catalysts.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "simulator/core/ActionCommands.h"
#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/hud/HudMatch.h"

namespace {

bool InGrid(int32_t slot) { return slot >= 0 && slot < cCatalysts::kSlots; }

} // namespace

cCrystalEvent cCrystalEvent::FromBytes(const uint8_t (&bytes)[kSize])
{
    // Fields are read at fixed offsets; bytes 9 to 12 and 17 to 20 are skipped. The casts to
    // int32_t turn a stored 0xFFFFFFFF into -1, which Apply accepts as a destination outside the
    // grid.
    cCrystalEvent event;
    event.mKind = bytes[0];
    event.mSlot = int32_t(Zo::IO::LoadLittle32(bytes + 1));
    event.mAssetId = Zo::IO::LoadLittle32(bytes + 5);
    event.mValue = Zo::IO::LoadLittle32(bytes + 13);
    event.mSource = int32_t(Zo::IO::LoadLittle32(bytes + 21));
    event.mDestination = int32_t(Zo::IO::LoadLittle32(bytes + 25));
    return event;
}

cCrystalDragBytes cCrystalDragBytes::Make(int32_t source, uint32_t kind, int32_t destination)
{
    // The buffer starts zeroed, so bytes 8 to 19 need no write. A drag from slot 2 to slot 5
    // stores 2 at offset 0, kind 2 at offset 4 and 5 at offset 20.
    cCrystalDragBytes request;
    Zo::IO::StoreLittle32(request.mBytes, uint32_t(source));
    Zo::IO::StoreLittle32(request.mBytes + 4, kind);
    Zo::IO::StoreLittle32(request.mBytes + 20, kind == kIntoSlot ? uint32_t(destination) : 0u);
    return request;
}

void cCatalysts::Load(int32_t depth)
{
    // The unqualified names are the callback strings of cCatalysts; the request kinds of the same
    // names belong to cCrystalDragBytes.
    mUI.RegisterCallback(this, kIntoWorld, &OnIntoWorld);
    mUI.RegisterCallback(this, kIntoSlot, &OnIntoSlot);
    LoadMovie(kMovieFile, depth, &OnGridLoaded);
}

void cCatalysts::Unload()
{
    mUI.UnregisterCallback(kIntoWorld);
    mUI.UnregisterCallback(kIntoSlot);
    UnloadCommon();
}

void cCatalysts::OnGridLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count)
{
    auto* grid = static_cast<cCatalysts*>(handler);
    StoreMovieValues(handler, name, arguments, count);
    // Set before the Invoke calls that build the grid. From here on, Update may also drain the
    // queue.
    grid->SetLoaded(true);
    int32_t unlocked = 0;
    bool diagonal = false;
    if (grid->mMatch)
        grid->mMatch->GetCrystalUnlocks(unlocked, diagonal);
    // Covers both a missing match and one that reports no unlocked slots: the grid then starts
    // with three.
    if (unlocked == 0)
        unlocked = kDefaultUnlocked;
    cFlashArguments create;
    create.Number(3).Number(3).Number(kSlots).Number(double(unlocked)).Bool(diagonal);
    grid->Invoke("createGrid", create);
    cHudLocalStatus status;
    // The status itself is not used; the call only tells whether there is a local player. Without
    // one, every slot is marked empty.
    const bool player = grid->mMatch && grid->mMatch->GetLocalStatus(status);
    for (int32_t slot = 0; slot < kSlots; ++slot)
    {
        double value = kNoCrystalData;
        grid->mSlotFilled[slot] = player && grid->mMatch->GetCrystalSlot(slot, value);
        if (!grid->mSlotFilled[slot])
            continue;
        cFlashArguments contents;
        contents.Number(double(slot)).Number(value).Number(kNoCrystalData);
        grid->Invoke("setSlotContents", contents);
    }
}

// Changes no slot flag, since the server may still reject the move. Without a match the drag is
// dropped.
void cCatalysts::SendDrag(const cCrystalDragBytes& request)
{
    if (mMatch)
        mMatch->SendToGameServer(kGmsCrystalDragMessage, request.mBytes, uint32_t(cCrystalDragBytes::kSize));
}

void cCatalysts::OnIntoSlot(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    const int32_t source = FlashArgumentInt(arguments, count, 0, eFlashRounding::kNearest);
    const int32_t destination = FlashArgumentInt(arguments, count, 1, eFlashRounding::kNearest);
    static_cast<cCatalysts*>(handler)->SendDrag(
        cCrystalDragBytes::Make(source, cCrystalDragBytes::kIntoSlot, destination));
}

void cCatalysts::OnIntoWorld(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    const int32_t source = FlashArgumentInt(arguments, count, 0, eFlashRounding::kNearest);
    static_cast<cCatalysts*>(handler)->SendDrag(cCrystalDragBytes::Make(source, cCrystalDragBytes::kIntoWorld, 0));
}

// Uses mMatch without a check, so the caller must have made sure of it, as Update does.
void cCatalysts::Apply(const cCrystalEvent& event)
{
    switch (event.mKind)
    {
    case cCrystalEvent::kSlotFilled:
    {
        double second = 0.0;
        // An asset the match cannot find is dropped like a slot outside the grid, before the flag
        // or the movie changes.
        if (!InGrid(event.mSlot) || !mMatch->FindCrystalAsset(event.mAssetId, second))
            return;
        mSlotFilled[event.mSlot] = true;
        cFlashArguments arguments;
        arguments.Number(double(event.mSlot)).Number(double(event.mValue)).Number(second + 1.0);
        Invoke("setSlotContents", arguments);
        return;
    }
    case cCrystalEvent::kMoveAccepted:
    case cCrystalEvent::kMoveRejected:
    {
        // Only the destination may be -1, for a crystal that leaves the grid. Rejected moves are
        // checked in the same way before the movie hears of them.
        if (!InGrid(event.mSource) || !(event.mDestination == -1 || InGrid(event.mDestination)))
            return;
        const bool accepted = event.mKind == cCrystalEvent::kMoveAccepted;
        cFlashArguments arguments;
        arguments.Bool(accepted);
        Invoke("moveAccepted", arguments);
        if (!accepted)
            return;
        // The source is cleared before the destination is set, so a move from slot 4 to slot 4
        // leaves it filled. With destination -1, only the source changes.
        mSlotFilled[event.mSource] = false;
        if (event.mDestination != -1)
            mSlotFilled[event.mDestination] = true;
        return;
    }
    default:
        return;
    }
}

void cCatalysts::Update()
{
    cHudLocalStatus status;
    if (!mLoaded || !mMatch || !mMatch->GetLocalStatus(status))
        return;
    // Answers are applied in the order they were queued, as a later move may build on an earlier
    // one. Until the checks above pass, the queue is kept.
    for (const cUICrystalMove& move : mState.mCrystalMoves)
        Apply(cCrystalEvent::FromBytes(move.mBytes));
    mState.mCrystalMoves.clear();
}
