#pragma once
// The one-line primary stat of an ability shown under its icon in the editor ("12-18 DMG",
// "4 SEC"), with the token keys and the unit it was built from. The ability's display kind
// picks the tokens and the unit; an ability that displays as another formats that one's
// tokens, and its keys carry that ability's name.

#include <cstdint>
#include <string>

// The unit texts' string table.
inline constexpr uint32_t kAbilityUnitTable = 0x068BDBB3;

struct cAbilityDisplay
{
    uint32_t mId = 0;
    std::string mName;
    uint32_t mDisplayAs = 0; // 0 = itself
    uint32_t mDisplayKind = 0;
};

// What the stat line needs of the game: abilities by id and the ability token translator,
// whose context (the ability, the creature's attribute snapshot, the ability's rank in the
// class record, count 1, word 0, the class value, flag 0) is set before each use.
class IAbilityStatSource
{
public:
    virtual const cAbilityDisplay* FindAbility(uint32_t abilityId) = 0;
    virtual void SetTranslatorContext(const cAbilityDisplay& ability) = 0;
    // The token's formatted value; false when it has none.
    virtual bool TranslateToken(const std::u16string& token, std::u16string& out) = 0;

protected:
    ~IAbilityStatSource() = default;
};

// The stat line of the ability into out (left untouched when the ability, or the one it
// displays as, is unknown; cleared for a kind without a line).
void FormatAbilityStatLine(std::u16string& out, uint32_t abilityId, IAbilityStatSource& source,
                           std::u16string* tokenKeys, std::u16string* unit);
