/*
 * Shows the edited creature's name plate as a Flash movie. Create starts the load and hands the
 * plate to the UI as callback context; OnLoadComplete stores the movie's two values and LoadData
 * fills in the creature and places the clip. From then on SetVisible and UpdateGearScore act on
 * those values, until Destroy releases them and unloads the movie.
 */
#include "editor/mode/game/EditorNamePlacard.h"

#include "editor/mode/game/EditorScreenHooks.h"

#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "gameplay/rules/CharacterClasses.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <new>

cTarnEditorNamePlacard* cTarnEditorNamePlacard::Create()
{
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return nullptr;
    auto* placard = new (std::nothrow) cTarnEditorNamePlacard(*ui);
    if (!placard)
        return nullptr;
    // The raw pointer goes along as the handler, so the plate has to outlive the load; Destroy
    // unloads the movie before deleting it.
    ui->LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, placard);
    AddScreenToGameUI(placard);
    return placard;
}

void cTarnEditorNamePlacard::Destroy(cTarnEditorNamePlacard* placard)
{
    if (!placard)
        return;
    RemoveScreenFromGameUI(placard);
    // The movie's values go before the movie does.
    placard->mMovieClip.SetNull();
    placard->mMovieObject.SetNull();
    placard->mUI.UnloadMovie(kMovieName);
    placard->mLoaded = false;
    placard->mVisible = false;
    delete placard;
}

void cTarnEditorNamePlacard::SetVisible(bool show)
{
    // A call before the load completes is dropped, and OnLoadComplete then marks the plate
    // visible.
    if (!mLoaded)
        return;
    FlashSetVisible(mMovieClip, show);
    mVisible = show;
}

void cTarnEditorNamePlacard::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* placard = static_cast<cTarnEditorNamePlacard*>(handler);
    placard->mMovieClip = FlashArgument(arguments, count, 0);
    placard->mMovieObject = FlashArgument(arguments, count, 1);
    placard->mLoaded = true;
    placard->mVisible = true;
    // Must come last: LoadData calls into the movie object and transforms the clip stored just
    // above.
    placard->LoadData();
}

void cTarnEditorNamePlacard::LoadData()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    const sEditorScreenHooks& hooks = EditorScreenHooks();
    OV::cAsset* creature = hooks.mEditedCreatureAsset ? hooks.mEditedCreatureAsset() : nullptr;
    const uint32_t creatureId = EditedCreatureId();
    if (client && creatureId != 0)
    {
        const AccountCreature& record = client->FindCachedEntry(creatureId);
        // Remembered so that UpdateGearScore with this same score makes no call into the movie.
        mShownGearScore = record.mGearScore;
        // The plate names the creature's kind, as its class names it in the current locale.
        cLocalizedAssetString name;
        Gameplay::GetClassDisplayName(creature, name, Gameplay::kClassFullName);
        const char16_t* text = name.GetText();
        // InitData takes its arguments by position: score, type, class, then name, which is empty
        // text when there is none.
        cFlashArguments()
            .Number(record.mGearScore)
            .Number(record.mCreatureType)
            .Number(record.mCreatureClass)
            .TextW(text ? std::u16string(text) : std::u16string())
            .InvokeOn(mMovieObject, "InitData");
    }
    const cPropertyList* config =
        EditorScreenHooks().mEditorPropertyList ? EditorScreenHooks().mEditorPropertyList() : nullptr;
    // Starting values for the three reads below: origin, no rotation, scale 1. The placement is
    // applied even when no creature was found.
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    float scale = 1.0f;
    cPropertyList::GetVector3(config, kPositionProperty, position);
    cPropertyList::GetVector3(config, kRotationProperty, rotation);
    cPropertyList::GetFloat(config, kScaleProperty, scale);
    FlashSet3DTransform(mMovieClip, position, rotation, scale);
}

// Forwards a score only when it differs from the last one shown, by exact comparison.
void cTarnEditorNamePlacard::UpdateGearScore(float score)
{
    if (score == mShownGearScore)
        return;
    if (mMovieObject.IsUndefined() || mMovieObject.IsNull())
        return;
    // Stored only once the movie object exists. A score of 120 arriving earlier is not recorded as
    // shown, so passing 120 again after the load still reaches the movie unless LoadData already
    // showed it.
    mShownGearScore = score;
    cFlashArguments().Number(score).InvokeOn(mMovieObject, "UpdateGearScore");
}
