/*
 * Gathers what the room's movies need from the rest of the client: the catalogue, the new-player
 * flow, front-end texts and clip placement. The services are looked up on every call and may be
 * absent, in which case the getters give null or 0 and the setters do nothing. A movie's
 * cMovieValues is filled by Keep on load and emptied by Release before unloading; mLoaded tells
 * which state it is in.
 */
#include "ui/flash/collection/RoomMovieSupport.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "ui/flash/FlashScreenServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstdio>

namespace Collection {

void cMovieValues::Keep(const FlashValue* arguments, uint32_t count)
{
    // The callback's first argument is the clip, used for labels and placement; the second is the
    // movie object, on which functions are invoked.
    mClip = FlashArgument(arguments, count, 0);
    mMovie = FlashArgument(arguments, count, 1);
    mLoaded = true;
}

void cMovieValues::Release()
{
    // After this the senders that test mLoaded stop, so the null values below aren't used.
    mLoaded = false;
    mClip.SetNull();
    mMovie.SetNull();
}

void PlayShownLabel(cMovieValues& values, bool& shown, bool show, const char* intro, const char* outro)
{
    if (!values.mLoaded)
        return;
    if (show && !shown)
        values.mClip.GotoAndPlay(intro);
    else if (!show && shown)
        values.mClip.GotoAndPlay(outro);
    // Not reached before the load, so a change asked for too early is neither played nor
    // remembered; the caller has to ask again.
    shown = show;
}

cTarnAccountCatalogs* RoomCatalogs()
{
    return gNeighbourServices.mGameClient ? gNeighbourServices.mGameClient->GetItemCatalogs() : nullptr;
}

int32_t RoomNewPlayerStep()
{
    return gFlashScreenServices.mNewPlayer ? gFlashScreenServices.mNewPlayer->GetNewPlayerStep() : 0;
}

void SetRoomNewPlayerStep(int32_t step)
{
    if (gFlashScreenServices.mNewPlayer)
        gFlashScreenServices.mNewPlayer->SetNewPlayerStep(step);
}

void ShowRoomNewPlayerTip(int32_t index)
{
    if (gFlashScreenServices.mNewPlayer)
        gFlashScreenServices.mNewPlayer->ShowNewPlayerTip(index);
}

int32_t PlayerLevel(const cTarnAccountCatalogs& catalogs) { return catalogs.mAccount.mLevel; }

uint32_t UnlockAllowance(const cTarnAccountCatalogs& catalogs)
{
    // Without the test a negative count would wrap: -1 would become 4294967295.
    return catalogs.mAccount.mCreatureRewards > 0 ? uint32_t(catalogs.mAccount.mCreatureRewards) : 0u;
}

void CountCreatures(const cTarnAccountCatalogs& catalogs, uint32_t& owned, uint32_t& total)
{
    // Starts from 0 whatever the caller passed in, so an empty catalogue gives 0 and 0.
    owned = 0;
    total = 0;
    for (const auto& entry : catalogs.mHeroes) {
        ++total;
        if (entry.second.mOwned)
            ++owned;
    }
}

std::u16string RoomText(uint32_t table, uint32_t stringId, const std::vector<cStringDetokenizer::Override>& tokens)
{
    std::u16string text;
    if (!LoadFrontEndText(table, stringId, text))
        return {};
    std::u16string out;
    DetokenizeFrontEndText(text, tokens, out);
    return out;
}

std::u16string FormatNumber(const char* format, int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<long long>(value));
    // Widens each character as it stands, which suits the plain ASCII that number formats give;
    // the buffer holds at most 31 characters.
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

uint32_t TokenId(const char* name)
{
    // Case doesn't matter: "gearScore" and "GEARSCORE" give the same id.
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

void PlaceRoomClip(const FlashValue& clip, const float position[3], const float rotation[3], float scale)
{
    FlashSet3DTransform(clip, position, rotation, scale);
}

} // namespace Collection
