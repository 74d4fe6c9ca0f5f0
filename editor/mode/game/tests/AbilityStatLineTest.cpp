/*
 * Checks how an ability's stat line, key list and unit are built, and how the key/value text of a
 * class's slots is put together, without any game data. A recording source supplies abilities by
 * id, answers each token with text that contains the token's own name, and logs the contexts,
 * tokens and descriptions it is asked for. The expected strings therefore show which tokens a
 * display kind uses and where they go, while the logs show which ability they were asked for. Each
 * test builds its own source, and the tables build one per row, so no log carries over.
 */
#include "editor/mode/game/AbilityStatLine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Abilities by id, and a translator that answers "<ability>:<token>" and records its context.
class cRecordingStatSource final : public IAbilityStatSource
{
public:
    const cAbilityDisplay* FindAbility(uint32_t id) override
    {
        // The returned pointer refers to an entry inside the map. It stays valid when more
        // abilities are added, because std::map does not move its nodes.
        const auto it = mAbilities.find(id);
        return it == mAbilities.end() ? nullptr : &it->second;
    }
    void SetTranslatorContext(const cAbilityDisplay& ability) override { mContexts.push_back(ability.mId); }
    bool TranslateToken(const std::u16string& token, std::u16string& out) override
    {
        // The prefix is "v" whichever ability is the context, so a line alone cannot tell whose
        // tokens were read. The tests check mContexts or the key prefix for that.
        out = std::u16string(mName.begin(), mName.end()) + u":" + token;
        mTokens.push_back(token);
        return true;
    }
    // A description expands each of the ability's listed tokens (to "<token>=<id>").
    bool RecordDescriptionTokens(const cAbilityDisplay& ability, RecordedTokens& tokens) override
    {
        mDescribed.push_back(ability.mId);
        const auto it = mDescriptionTokens.find(ability.mId);
        // An ability with no entry answers false, while one with an empty list answers true and
        // adds nothing. Ability 8 in the key/value test uses the second case.
        if (it == mDescriptionTokens.end())
            return false;
        // The value ends in the last digit of the id, so 3000000001 gives "minDamage=1" and 7
        // gives "radius=7".
        for (const std::u16string& token : it->second)
            tokens.emplace_back(token, token + u"=" + std::u16string(1, char16_t(u'0' + ability.mId % 10)));
        return true;
    }
    void Add(uint32_t id, const char* name, uint32_t kind, uint32_t displayAs = 0)
    {
        // The kind comes before the display-as id in the parameters but after it in the struct, so
        // the two are swapped here.
        mAbilities[id] = {id, name, displayAs, kind};
        mName = "v";
    }

    std::map<uint32_t, cAbilityDisplay> mAbilities;
    std::vector<uint32_t> mContexts;
    std::vector<std::u16string> mTokens;
    std::string mName = "v";
    std::map<uint32_t, std::vector<std::u16string>> mDescriptionTokens;
    std::vector<uint32_t> mDescribed;
};

TEST(AbilityKeyValuesTest, EveryExpandedTokenOfEachSlotsAbilityInSlotOrder)
{
    cRecordingStatSource source;
    // This id is above 2147483647, so text written through a signed 32-bit number would come out
    // negative.
    source.Add(3000000001u, "bite", 1);
    source.Add(7, "roar", 2, 3000000001u); // displays as another: the key/values stay its own
    source.Add(8, "nap", 3);               // a description without tokens
    source.mDescriptionTokens[3000000001u] = {u"minDamage", u"maxDamage"};
    source.mDescriptionTokens[7] = {u"radius"};
    source.mDescriptionTokens[8] = {};
    std::string out = "old";
    // Slot 2 is empty and slot 4 names an unknown ability.
    const uint32_t slots[kClassAbilitySlots] = {7, 3000000001u, 0, 8, 55};
    AppendAbilityKeyValues(slots, source, out);
    EXPECT_EQ(out, "7!radius,radius=7;3000000001!minDamage,minDamage=1;3000000001!maxDamage,maxDamage=1");
    // The empty slot and the unknown ability never reach the source's context or description
    // calls. The ability without tokens does, and simply adds no entry.
    EXPECT_EQ(source.mContexts, (std::vector<uint32_t>{7, 3000000001u, 8}));
    EXPECT_EQ(source.mDescribed, (std::vector<uint32_t>{7, 3000000001u, 8}));

    // Nothing expanded: the text is emptied.
    const uint32_t none[kClassAbilitySlots] = {0, 8, 55, 0, 0};
    AppendAbilityKeyValues(none, source, out);
    EXPECT_EQ(out, "");
}

TEST(AbilityStatLineTest, EachDisplayKindWritesItsTokensAndUnit)
{
    // For kinds with two tokens the values are joined by a hyphen in the line, while the token
    // names are joined by a comma in the keys.
    const struct
    {
        uint32_t kind;
        const char16_t* line;
        const char16_t* keys;
        const char16_t* unit;
    } cases[] = {
        {1, u"v:minDamage-v:maxDamage DMG", u"minDamage,maxDamage", u"DMG"},
        {2, u"v:radius RAD", u"radius", u"RAD"},
        {4, u"v:minHealing-v:maxHealing HEAL", u"minHealing,maxHealing", u"HEAL"},
        {7, u"v:channelDuration SEC", u"channelDuration", u"SEC"},
        {8, u"v:petMinDamage-v:petMaxDamage DMG", u"petMinDamage,petMaxDamage", u"DMG"},
        {11, u"v:duration SEC", u"duration", u"SEC"},
        {12, u"v:duration SEC", u"duration", u"SEC"},
        {13, u"v:damage DMG", u"damage", u"DMG"},
        {14, u"v:healing HEAL", u"healing", u"HEAL"},
        {15, u"v:damage DPS", u"damage", u"DPS"},
        {16, u"v:healing HPS", u"healing", u"HPS"},
    };
    for (const auto& c : cases)
    {
        cRecordingStatSource source;
        source.Add(7, "Bite", c.kind);
        std::u16string line = u"old", keys, unit;
        FormatAbilityStatLine(line, 7, source, &keys, &unit);
        EXPECT_EQ(line, c.line) << c.kind;
        EXPECT_EQ(keys, c.keys) << c.kind;
        EXPECT_EQ(unit, c.unit) << c.kind;
    }
}

TEST(AbilityStatLineTest, KindsWithoutALineClearTheOutputOnly)
{
    // These are the numbers missing from the table above, with 0 and 17 just outside its range.
    for (uint32_t kind : {3u, 5u, 6u, 9u, 10u, 0u, 17u})
    {
        cRecordingStatSource source;
        source.Add(7, "Bite", kind);
        std::u16string line = u"old", keys = u"keys", unit = u"unit";
        FormatAbilityStatLine(line, 7, source, &keys, &unit);
        EXPECT_TRUE(line.empty()) << kind;
        EXPECT_EQ(keys, u"keys") << kind;
        EXPECT_EQ(unit, u"unit") << kind;
        EXPECT_TRUE(source.mTokens.empty()) << kind;
    }
}

TEST(AbilityStatLineTest, ARedirectedAbilityFormatsTheTargetsTokensUnderItsName)
{
    cRecordingStatSource source;
    // Kind 3 has no line of its own, so the text below can only come from the target's kind 1.
    source.Add(7, "Bite", 3, 9);
    source.Add(9, "Maul", 1);
    std::u16string line, keys;
    FormatAbilityStatLine(line, 7, source, &keys, nullptr);
    EXPECT_EQ(line, u"v:minDamage-v:maxDamage DMG");
    EXPECT_EQ(keys, u"Maul.minDamage,Maul.maxDamage");
    EXPECT_EQ(source.mContexts, (std::vector<uint32_t>{9}));

    source.Add(11, "Roar", 13, 9);
    source.mAbilities[9].mDisplayKind = 14;
    // The ability's own kind 13 would give "damage". The target's kind 14 decides, and the key
    // list left from the first call is replaced.
    FormatAbilityStatLine(line, 11, source, &keys, nullptr);
    EXPECT_EQ(keys, u"Maul.healing");

    // An unknown ability, or an unknown target, leaves the output as it was.
    source.Add(12, "Howl", 1, 99);
    line = u"kept";
    FormatAbilityStatLine(line, 12, source, nullptr, nullptr);
    FormatAbilityStatLine(line, 55, source, nullptr, nullptr);
    EXPECT_EQ(line, u"kept");
}

} // namespace
