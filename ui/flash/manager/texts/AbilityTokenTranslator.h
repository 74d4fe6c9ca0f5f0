#pragma once
// cAbilityTokenTranslator: the translator of ability descriptions. For a token it asks the
// ability script (nAbility.TranslateToken: ability name, token, rank, second value) for the
// token's raw number, scales damage, healing and channel-time values by the caster's
// attributes (without a caster, by the attributes it is given), rounds them by the token's kind and writes the whole number, damage and healing
// wrapped in "<colorized>" markers when colorize is set (a low-end token followed by its
// high-end token makes one coloured span). "Name.token" takes the named ability when the game
// data knows it. The hero-name token answers the localized name of a creature. With record
// set, every translated token and its text are logged.
//
// The game UI manager holds one shared instance; the ability text helpers set its fields
// before each use, and fields a use does not name keep the previous use's values. The caster
// is kept as a handle and looked up at each use, so a creature destroyed meanwhile is never
// read (it is then no creature).

#include "ui/flash/manager/texts/CountedTokenTranslator.h"

#include <cstdint>
#include <string>
#include <vector>

class cAttributeData;
namespace OV {
struct ability;
}

// The gameplay estimates by token kind, for the caster's attributes (or null), the first value
// (the scaling attribute), the script's number and the ability.
float ComputeDamage(cAttributeData* attributes, int32_t firstValue, float v, const OV::ability* ability);
float ComputePetDamage(cAttributeData* attributes, int32_t firstValue, float v, const OV::ability* ability);
float ComputeHealing(cAttributeData* attributes, int32_t firstValue, float v, const OV::ability* ability);
// With attributes, (1 - attribute 92) x v; without, v. The first value and the ability are not
// used.
float ScaleByCreatureAttribute(cAttributeData* attributes, int32_t firstValue, float v, const OV::ability* ability);

class cAbilityTokenTranslator final : public cCountedTokenTranslator
{
public:
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/cAbilityTokenTranslator";
    static constexpr uint32_t kHeroNameToken = 0x7C60DA29;

    // One reference, the caller's; null when it could not be allocated.
    static cAbilityTokenTranslator* Create();

    bool Translate(const std::u16string& token, std::u16string& out) override;

    const OV::ability* mAbility = nullptr;
    uint32_t mCreature = 0; // the caster's handle, 0 for none
    // The attributes read when there is no caster (a creature shown outside the game world,
    // such as the editor's); the caller's, null for none.
    cAttributeData* mAttributes = nullptr;
    int32_t mFirstValue = -1;
    int32_t mRank = 1;
    int32_t mSecondValue = 0;
    int32_t mThirdValue = 0; // the hero name's string id, 0 for the current creature's
    bool mRecord = false;
    bool mColorize = true;
    bool mSuppressHeroName = false;
    std::vector<std::u16string> mTokenLog;
    std::vector<std::u16string> mValueLog;

private:
    cAbilityTokenTranslator();
    bool TranslateHeroName(std::u16string& out);
};
