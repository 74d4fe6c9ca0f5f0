#pragma once
// The crystal info object of the movies: "name", "level" (the level template with the level)
// and "description" (detokenized with the ability token translator set to the crystal and
// its level, colorize and the hero-name suppression on), all 16-bit strings.

#include <cstdint>
#include <string>

class FlashValue;
class cFlashUI;
class cAbilityTokenTranslator;

struct cCrystalTexts
{
    std::u16string mName;
    std::u16string mLevel;
    std::u16string mDescription;
};

// False when the game data has no definition of the crystal.
bool BuildCrystalTexts(cAbilityTokenTranslator& translator, uint32_t crystalId, int32_t level, cCrystalTexts& out);
// out = the object made through the host; left undefined for an unknown crystal or without a
// host. True when the object was made.
bool BuildCrystalInfo(cFlashUI* flash, cAbilityTokenTranslator& translator, uint32_t crystalId, int32_t level,
                      FlashValue& out);
