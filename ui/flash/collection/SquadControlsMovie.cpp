/*
 * Shows the player's squads in a Flash movie and remembers which one is picked. Load takes the
 * starting squad from the account and starts the movie; OnLoadComplete then sends both lists and
 * the initial id. Later picks arrive through OnSelectSquad, which stores only the id, and
 * UpdateSquadGS looks the squad up again from that id. Update runs each frame to pass on the
 * disabled state and place the clip. The object must stay in place from Load to Unload, because
 * the UI holds its address.
 */
#include "ui/flash/collection/SquadControlsMovie.h"

#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

namespace Collection {

namespace {

constexpr uint32_t kGearTable = 0x5D39BDBB;
constexpr uint32_t kGearText = 0x0B5A9E48;

// Builds the nine positional values of one list: id, name and gear-score text for each of three
// squads.
cFlashArguments SquadValues(cTarnAccountCatalogs::DeckList& squads)
{
    cFlashArguments values;
    // Only the first three of a longer list: the movie's lists have room for three.
    uint32_t sent = 0;
    for (AccountDeck& squad : squads) {
        if (sent == cSquadControlsMovie::kSquadsSent)
            break;
        values.Number(double(squad.mDeckId)).TextW(squad.mName.GetText()).TextW(cSquadControlsMovie::GearScoreText(squad));
        ++sent;
    }
    // Unused places are filled so that the movie gets nine values every time: one squad gives its
    // three values and six undefined ones, an empty list nine undefined.
    for (; sent < cSquadControlsMovie::kSquadsSent; ++sent)
        values.Undefined().Undefined().Undefined();
    return values;
}

} // namespace

std::u16string cSquadControlsMovie::GearScoreText(const AccountDeck& squad)
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    // Without a catalogue the text is still made, with a score of 0.
    const int32_t score = catalogs ? catalogs->GetDeckLevel(squad, gFlashScreenServices.mGameplay) : 0;
    return RoomText(kGearTable, kGearText, {{TokenId("gearScore"), FormatNumber("%d", score)}});
}

void cSquadControlsMovie::Load(const float anchor[3])
{
    // Copied, so the caller's array need not outlive the call; Update adds the tuning offset to it
    // each frame.
    for (int i = 0; i < 3; ++i)
        mAnchor[i] = anchor[i];
    // Set before the UI is checked, so the selection is valid even when no movie can be loaded.
    // Without a catalogue the earlier id stays.
    if (cTarnAccountCatalogs* catalogs = RoomCatalogs())
        mSelectedSquadId = catalogs->mAccount.mDefaultDeckPveId;
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return;
    ui->RegisterCallback(this, kSelectCallback, &OnSelectSquad);
    ui->LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
}

void cSquadControlsMovie::Unload()
{
    // The values go before the movie: the movie must not be left with references.
    mValues.Release();
    if (cFlashUI* ui = GetScreenFlashUI()) {
        ui->UnregisterCallback(kSelectCallback);
        ui->UnloadMovie(kMovieName);
    }
}

void cSquadControlsMovie::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* controls = static_cast<cSquadControlsMovie*>(handler);
    // Kept before the catalogue is checked: without one the lists aren't sent, but the movie still
    // counts as loaded and Update places it.
    controls->mValues.Keep(arguments, count);
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    if (!catalogs)
        return;
    SquadValues(catalogs->mPveSquads).InvokeOn(controls->mValues.mMovie, "SetPvESquads");
    SquadValues(catalogs->mPvpSquads).InvokeOn(controls->mValues.mMovie, "SetPvPSquads");
    cFlashArguments initial;
    initial.Number(double(catalogs->mAccount.mDefaultDeckPveId)).InvokeOn(controls->mValues.mMovie, "SetInitialSquad");
}

void cSquadControlsMovie::OnSelectSquad(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* controls = static_cast<cSquadControlsMovie*>(handler);
    const FlashValue& id = FlashArgument(arguments, count, 0);
    if (id.GetKind() != FlashKit::kValueNumber)
        return;
    // The movie's numbers are doubles, so the id is rounded to the nearest integer before the
    // lookup.
    const int32_t squadId = FlashNumberToInt(id.GetNumber(), eFlashRounding::kNearest);
    // An id that names no squad is ignored: the deck keeps the squad it shows.
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    if (!catalogs || !catalogs->FindDeck(squadId))
        return;
    controls->mSelectedSquadId = squadId;
}

void cSquadControlsMovie::UpdateSquadGS()
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    if (!mValues.mLoaded || !catalogs)
        return;
    // Looked up afresh, as the squad may have changed or gone since it was picked; if it is gone,
    // nothing is sent.
    const AccountDeck* squad = catalogs->FindDeck(mSelectedSquadId);
    if (!squad)
        return;
    cFlashArguments values;
    // The id goes along with the text to tell the movie which squad the new score belongs to.
    values.Number(double(mSelectedSquadId)).TextW(GearScoreText(*squad)).InvokeOn(mValues.mMovie, "UpdateSquadGS");
}

void cSquadControlsMovie::Update(bool disabled, const OV::SpaceshipTuning* tuning)
{
    if (!mValues.mLoaded)
        return;
    // mDisabled starts false and changes only once the movie is loaded, so a state that turned
    // true during loading is sent on the first frame after it.
    if (disabled != mDisabled) {
        mDisabled = disabled;
        cFlashArguments values;
        values.Bool(disabled).InvokeOn(mValues.mMovie, "SetDisabled");
    }
    // Without tuning the clip stays where it was last placed; the disabled state above has already
    // been sent.
    if (!tuning)
        return;
    // Worked out anew on each call, so a changed tuning value shows on the next frame: an anchor x
    // of 10 with an offset of 2 gives 12.
    const float position[3] = {mAnchor[0] + tuning->mSquad_controls_offset.x, mAnchor[1] + tuning->mSquad_controls_offset.y,
                               mAnchor[2] + tuning->mSquad_controls_offset.z};
    const float rotation[3] = {tuning->mSquad_controls_rotation.x, tuning->mSquad_controls_rotation.y,
                               tuning->mSquad_controls_rotation.z};
    PlaceRoomClip(mValues.mClip, position, rotation, tuning->mSquad_controls_scale);
}

} // namespace Collection
