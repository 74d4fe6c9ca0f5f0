#pragma once
// What the collection room's movies share: the two values a load completes with, the account's
// catalogue, the creature counts, the room's texts and the placement of a clip in 3D.

#include "app/kernel/StringDetokenizer.h"
#include "compat/flashkit/FlashValue.h"

#include <cstdint>
#include <string>
#include <vector>

class cFlashUI;
class cTarnAccountCatalogs;

namespace Collection {

constexpr uint32_t kCollectionTable = 0xAE63D045; // the string table "collection"

// The clip and the movie object of a load-complete callback, and whether the load completed.
struct cMovieValues
{
    FlashValue mClip;
    FlashValue mMovie;
    bool mLoaded = false;

    // Keeps the callback's two values and sets the loaded flag.
    void Keep(const FlashValue* arguments, uint32_t count);
    // Clears the flag and makes both values null.
    void Release();
};

// The clip plays the intro label when show turns on and the outro label when it turns off; the
// state follows show (nothing before the load completes).
void PlayShownLabel(cMovieValues& values, bool& shown, bool show, const char* intro, const char* outro);

// The account's catalogue from the game client; null without one.
cTarnAccountCatalogs* RoomCatalogs();
// The new-player flow through the screens' services: the step (0 without the flow), a new
// step, a tip to show (nothing without the flow).
int32_t RoomNewPlayerStep();
void SetRoomNewPlayerStep(int32_t step);
void ShowRoomNewPlayerTip(int32_t index);
// The player's level and unlock allowance of the catalogue.
int32_t PlayerLevel(const cTarnAccountCatalogs& catalogs);
uint32_t UnlockAllowance(const cTarnAccountCatalogs& catalogs);
// Owned: the creature entries whose owned flag is set; total: every entry.
void CountCreatures(const cTarnAccountCatalogs& catalogs, uint32_t& owned, uint32_t& total);

// The text of the table with tokens (by id) filled; empty when missing.
std::u16string RoomText(uint32_t table, uint32_t stringId, const std::vector<cStringDetokenizer::Override>& tokens);
// printf of one integer into a 16-bit text.
std::u16string FormatNumber(const char* format, int64_t value);
// A token's id: the FNV-1 of its lower-cased name.
uint32_t TokenId(const char* name);

// The clip placed at position, turned by rotation degrees, at scale (FlashSet3DTransform).
void PlaceRoomClip(const FlashValue& clip, const float position[3], const float rotation[3], float scale);

} // namespace Collection
