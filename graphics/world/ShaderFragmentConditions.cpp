/*
 * Turns an ordered list of shader rules into the fragment ids for the current draw.
 * SelectShaderFragments walks the list once and carries a word of selection bits from rule to
 * rule, so a rule sees what the passing rules before it provided, and reordering the list can
 * change the result. Conditions read the shader data table, the driver's requested textures and
 * the stage flags kept here, so all of these must be set before the selection runs. The class
 * method wraps that walk and caps the list for the generator.
 */
#include "graphics/world/ShaderFragmentConditions.h"

#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>
#include <vector>

using Materials::cShaderRule;

namespace {

constexpr uint32_t kIdPassSelector = 514;
constexpr uint32_t kIdLevel = 567;
constexpr uint32_t kIdBoneCount = 3;
constexpr uint32_t kIdFeatureMask = 590;

uint8_t gStageFlags[tz::graphics::kStageCount] = {};

const void* Value(uint32_t id) { return id < kShaderDataIdCount ? GetShaderData(id) : nullptr; }
bool IsSet(uint32_t id) { return Value(id) != nullptr; }
// Dereferences without a check, as WordOf does, so callers test IsSet on the same id first.
uint8_t ByteOf(uint32_t id) { return *static_cast<const uint8_t*>(Value(id)); }
uint32_t WordOf(uint32_t id)
{
    uint32_t word = 0;
    std::memcpy(&word, Value(id), sizeof(word));
    return word;
}

// The stage's newest raster: a request, or a texture bound at once (which updates the request).
bool StageBound(uint32_t stage)
{
    return stage < tz::graphics::kStageCount && tz::graphics::Driver().requested.textures[stage];
}

uint32_t DeclarationUsages()
{
    const tz::graphics::VertexDeclaration* declaration = tz::graphics::Driver().shadow.declaration;
    // With no declaration the mask is 0, so rules that require a vertex usage fail and the others
    // are still considered.
    return declaration ? declaration->kindMask : 0;
}

bool LevelAllows(uint8_t stored)
{
    // The stored byte is read as signed: 0xFF becomes -1, which means no limit. With a limit of 2,
    // level bytes 0 to 2 pass and 3 fails.
    const int8_t limit = int8_t(stored);
    if (limit < 0)
        return true;
    return IsSet(kIdLevel) ? int32_t(ByteOf(kIdLevel)) <= limit : limit == 0;
}

// Whether the rule's condition passes; offset gets the value it adds.
bool ConditionPasses(const cShaderRule& rule, uint32_t& offset)
{
    const uint32_t a = rule.mArguments[0], b = rule.mArguments[1], c = rule.mArguments[2];
    offset = 0;
    switch (rule.mKind)
    {
    case 0: return true;
    case 1: return IsSet(a);
    case 2: return IsSet(kIdPassSelector) && WordOf(kIdPassSelector) == a;
    case 4:
        if (!IsSet(a))
            return false;
        offset = ByteOf(a);
        return true;
    case 5: return IsSet(a) && IsSet(b);
    case 6: return IsSet(a) && IsSet(b) && IsSet(c);
    case 7: return IsSet(a) && ByteOf(a) == b;
    case 8: return IsSet(a) && ByteOf(a) != b;
    case 9:
        // Id b is just a gate here; the offset comes from a alone.
        if (!IsSet(a) || !IsSet(b))
            return false;
        offset = ByteOf(a);
        return true;
    // StageBound also checks the range of a, so it has to come before the flag lookup.
    case 10: return StageBound(a) && gStageFlags[a] != 0;
    case 11:
    {
        if (!IsSet(kIdBoneCount))
            return false;
        const int32_t bones = GetSkinInfluenceLimit();
        if (bones < 1)
            return false;
        // One bone selects the base fragment and four bones the one 3 ids after it.
        offset = uint32_t(bones - 1);
        return true;
    }
    // The masked word is cut to 16 bits before the comparison, so a b above 0xFFFF cannot match.
    case 12: return IsSet(kIdFeatureMask) && uint16_t(WordOf(kIdFeatureMask) & a) == b;
    case 13: return StageBound(a);
    default: return false; // 3 and unknown types never pass
    }
}

} // namespace

uint32_t SelectShaderFragments(uint32_t count, const cShaderRule* rules, uint16_t* out)
{
    uint32_t selection = 0;
    uint32_t written = 0;
    const uint32_t usages = DeclarationUsages();
    for (uint32_t i = 0; i < count; ++i)
    {
        const cShaderRule& rule = rules[i];
        if ((selection & rule.mRequiredBits) != rule.mRequiredBits || (selection & rule.mExcludedBits) != 0 ||
            (usages & rule.mRequiredStateMask) != rule.mRequiredStateMask || !LevelAllows(rule.mMinimumLevel))
            continue;
        uint32_t offset = 0;
        if (!ConditionPasses(rule, offset))
            continue;
        // Bits are added even when the fragment id is 0, so a rule can write nothing and still
        // enable or block later ones.
        selection |= rule.mProvidedBits;
        if (rule.mFragmentId != 0)
            out[written++] = uint16_t(rule.mFragmentId + offset);
    }
    return written;
}

void SetShaderFragmentStageFlag(uint32_t stage, uint8_t flag)
{
    if (stage < tz::graphics::kStageCount)
        gStageFlags[stage] = flag;
}

uint8_t GetShaderFragmentStageFlag(uint32_t stage)
{
    return stage < tz::graphics::kStageCount ? gStageFlags[stage] : 0;
}

uint32_t cShaderFragmentSelector::SelectFragments(uint32_t ruleCount, const cShaderRule* rules, uint16_t* ids)
{
    // The generator's key has room for 31 ids; a longer list is evaluated whole and cut.
    std::vector<uint16_t> chosen(ruleCount);
    // The walk may write one id per rule, which is why it fills a buffer of ruleCount entries and
    // not ids directly.
    const uint32_t n = std::min(SelectShaderFragments(ruleCount, rules, chosen.data()), Materials::kMaxSelectedFragments);
    std::copy_n(chosen.begin(), n, ids);
    return n;
}
