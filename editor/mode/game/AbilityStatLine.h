#pragma once
// The one-line primary stat of an ability shown under its icon in the editor ("12-18 DMG",
// "4 SEC"), with the token keys and the unit it was built from. The ability's display kind
// picks the tokens and the unit; an ability that displays as another formats that one's
// tokens, and its keys carry that ability's name. And the key/value list of the tokens that
// the descriptions of a creature's abilities expand, as the web service's creature update
// sends it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
    // Expands the ability's description in the context last set, the translator recording
    // every token it expands: their names and value texts, in order, into tokens; recording
    // stops afterwards. False (nothing recorded) without a description.
    using RecordedTokens = std::vector<std::pair<std::u16string, std::u16string>>;
    virtual bool RecordDescriptionTokens(const cAbilityDisplay& ability, RecordedTokens& tokens)
    {
        (void)ability, (void)tokens;
        return false;
    }

protected:
    ~IAbilityStatSource() = default;
};

// The stat line of the ability into out (left untouched when the ability, or the one it
// displays as, is unknown; cleared for a kind without a line).
void FormatAbilityStatLine(std::u16string& out, uint32_t abilityId, IAbilityStatSource& source,
                           std::u16string* tokenKeys, std::u16string* unit);

// A creature class's abilities, one per ability slot (0 = none).
inline constexpr int kClassAbilitySlots = 5;

// out becomes "id!token,value" (the ability's 32-bit id in decimal) for every token the
// description of each known ability expands, slot by slot, joined by ";".
void AppendAbilityKeyValues(const uint32_t (&abilityIds)[kClassAbilitySlots], IAbilityStatSource& source,
                            std::string& out);
