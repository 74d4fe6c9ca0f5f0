#pragma once
// The collection room's squad picker: a movie beside the deck listing the player's PvE and PvP
// squads with their names and gear scores. The squad the player picks is the one whose
// creatures the deck then shows.

#include "ui/flash/collection/RoomMovieSupport.h"

#include <cstdint>

struct AccountDeck;
namespace OV {
struct SpaceshipTuning;
}

namespace Collection {

class cSquadControlsMovie
{
public:
    static constexpr const char* kMovieName = "CollectionSquadControls";
    static constexpr const char* kMovieFile = "Collection_SquadControls.swf";
    static constexpr double kDepth = 151;
    static constexpr const char* kSelectCallback = "CollectionSquadControls.SelectSquad";
    // Each list sends three squads of three values.
    static constexpr uint32_t kSquadsSent = 3;

    // Keeps the anchor, starts from the catalogue's selected squad and loads the movie.
    void Load(const float anchor[3]);
    void Unload();
    // Sends the selected squad's gear score again (after an edit of its members).
    void UpdateSquadGS();
    // Every frame: "SetDisabled" on a change, then the clip at the anchor plus the offset.
    void Update(bool disabled, const OV::SpaceshipTuning* tuning);

    // The gear-score text of a squad.
    static std::u16string GearScoreText(const AccountDeck& squad);

    float mAnchor[3] = {};
    int32_t mSelectedSquadId = 0;
    cMovieValues mValues;
    bool mDisabled = false;

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnSelectSquad(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
};

} // namespace Collection
