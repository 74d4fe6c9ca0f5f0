#pragma once
// The collection carousel's filter: which creatures of the account's catalogue stand in the
// row, by genre and by whether creatures the player does not own are shown.
//
// A creature's genre (0 to 4) is the first catalogue value of its class, its second category
// (0 to 2) the second; each genre has its filter kind and its exit and entry effects.

#include <cstdint>
#include <string>
#include <vector>

struct AccountCreature;
class cTarnAccountCatalogs;

namespace Collection {

constexpr int32_t kFilterAll = 0;
constexpr int32_t kFilterText = 6;
constexpr int32_t kGenreCount = 5;

// The filter kind of a genre (0 to 4); -1 outside.
int32_t FilterKindOfGenre(int32_t genre);
// The genre's exit or entry effect asset; null outside 0 to 4.
const char* GenreExitEffect(int32_t genre);
const char* GenreEntryEffect(int32_t genre);

// Kind 0 passes; kind 6 when text occurs in the lower-cased name; kinds 1 to 5 when the
// creature's genre maps to the kind (a genre above 4 passes any kind; other kinds pass nothing).
// A category other than 0 further asks the second category: 0 passes only category 2, 1 only 1,
// 2 only 3. A creature that passed is then kept only when owned, when hideLocked.
bool CreatureMatchesFilter(const AccountCreature& creature, int32_t kind, int32_t category,
                           const std::u16string& text, bool hideLocked);

// The keys of the catalogue's creature list, in its order, that pass kind (category 0, no
// text), hiding the creatures not owned unless showLocked.
void BuildCreatureList(cTarnAccountCatalogs& catalogs, int32_t kind, bool showLocked, std::vector<uint32_t>& out);

} // namespace Collection
