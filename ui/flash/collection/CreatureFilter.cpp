/*
 * Filters the account's creatures for the carousel through one table that gives each genre its
 * filter kind and its exit and entry effects. CreatureMatchesFilter applies the kind, then the
 * category, then ownership, and BuildCreatureList runs it over the catalogue's list without a
 * category or text. Nothing is kept between calls.
 */
#include "ui/flash/collection/CreatureFilter.h"

#include "client/account/TarnAccountCatalogs.h"

namespace Collection {

namespace {

struct cGenre
{
    const char* mExit;
    const char* mEntry;
    int32_t mKind;
};

// Indexed by genre, so the row order matters: genre 0 has kind 5, genre 2 has kind 1.
constexpr cGenre kGenres[kGenreCount] = {
    {"character_filter_exit_cyber.ServerEventDef", "character_filter_entry_cyber.ServerEventDef", 5},
    {"character_filter_exit_spacetime.ServerEventDef", "character_filter_entry_spacetime.ServerEventDef", 3},
    {"character_filter_exit_bio.ServerEventDef", "character_filter_entry_bio.ServerEventDef", 1},
    {"character_filter_exit_plasma_electric.ServerEventDef", "character_filter_entry_plasma_electric.ServerEventDef",
     4},
    {"character_filter_exit_necro.ServerEventDef", "character_filter_entry_necro.ServerEventDef", 2},
};

bool IsGenre(int32_t genre) { return genre >= 0 && genre < kGenreCount; }

// Lowers only A to Z; other letters, accented ones included, stay as they are.
std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return text;
}

bool KindPasses(const AccountCreature& creature, int32_t kind, const std::u16string& text)
{
    if (kind == kFilterAll)
        return true;
    // Only the name is lowered, so text must come in lower case; an empty text matches every name.
    if (kind == kFilterText)
        return Lower(creature.mDisplayName).find(text) != std::u16string::npos;
    if (kind < 1 || kind > 5)
        return false;
    if (creature.mCreatureType >= kGenreCount)
        return true;
    return IsGenre(creature.mCreatureType) && kGenres[creature.mCreatureType].mKind == kind;
}

// A class above 2 passes no category.
bool CategoryPasses(const AccountCreature& creature, int32_t category)
{
    switch (creature.mCreatureClass) {
    case 0: return category == 2;
    case 1: return category == 1;
    case 2: return category == 3;
    default: return false;
    }
}

} // namespace

int32_t FilterKindOfGenre(int32_t genre) { return IsGenre(genre) ? kGenres[genre].mKind : -1; }
const char* GenreExitEffect(int32_t genre) { return IsGenre(genre) ? kGenres[genre].mExit : nullptr; }
const char* GenreEntryEffect(int32_t genre) { return IsGenre(genre) ? kGenres[genre].mEntry : nullptr; }

bool CreatureMatchesFilter(const AccountCreature& creature, int32_t kind, int32_t category,
                           const std::u16string& text, bool hideLocked)
{
    bool passed = KindPasses(creature, kind, text);
    if (passed && category != 0)
        passed = CategoryPasses(creature, category);
    // Ownership can only remove a creature that passed, never bring one back.
    return passed && hideLocked ? creature.mOwned : passed;
}

void BuildCreatureList(cTarnAccountCatalogs& catalogs, int32_t kind, bool showLocked, std::vector<uint32_t>& out)
{
    // Cleared first, so an unknown kind leaves an empty list.
    out.clear();
    for (uint32_t key : catalogs.mHeroList)
        if (CreatureMatchesFilter(catalogs.FindCachedEntry(key), kind, 0, {}, !showLocked))
            out.push_back(key);
}

} // namespace Collection
