/*
 * Helpers for loot and item attributes: colours, codes, display values, sums over attribute
 * blocks, rarity weights and marker values. An attribute block is a header followed by sets of
 * floats, each set indexed by attribute id, and the functions that take a block expect a pointer
 * to its header. Most work on their arguments and constant tables alone; GetWeaponDamageScaler
 * reads a catalog record, and ParseMarkerValueText passes its work to the shared field parser.
 */
#include "simulator/assets/LootHelpers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/LootParts.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/FieldValueText.h"

#include <cmath>
#include <cstring>

namespace OV {

namespace {

struct cAbbreviation
{
    uint32_t mAttribute;
    const char* mCode;
};

// Searched from the front by id, so the rows need no order. Ids without a row, such as 3 and 6,
// have no code.
constexpr cAbbreviation kAbbreviations[] = {
    {4, "HLTH"},     {5, "MANA"},    {0, "STR"},     {1, "DEX"},    {2, "MIND"},   {7, "PDEF"},   {9, "EDEF"},
    {10, "CRTR"},    {22, "CRTD"},   {26, "PROS"},   {24, "COOL"},  {37, "AOEDMG"}, {27, "AOERES"}, {48, "MOV"},
    {35, "LFSTL"},   {52, "MNSTL"},  {23, "ATTSP"},  {62, "AOERAD"}, {63, "PETD"},  {64, "PETH"},   {65, "CRYS"},
    {66, "DNA"},     {68, "ORB"},    {67, "RANGE"},  {70, "ODDUR"}, {69, "ODBLD"},  {40, "LFDMG"},  {38, "TCHDMG"},
    {39, "QNTDMG"},  {42, "NCRDMG"}, {41, "PLSDMG"}, {45, "LFRES"}, {43, "TCHRES"}, {44, "QNTRES"}, {47, "NCRRES"},
    {46, "PLSRES"},  {71, "LOOT"},   {72, "SURE"},   {50, "BUFD"},  {51, "DBUFD"},  {53, "DBUFI"},  {73, "ISTUN"},
    {60, "IBANISH"}, {61, "IKNCKB"}, {75, "ISLEEP"}, {76, "ITAUNT"}, {77, "ITERROR"}, {78, "ISLNCE"}, {79, "ICURSE"},
    {80, "IPOIS"},   {81, "IBURN"},  {82, "IROOT"},  {83, "ISLOW"}, {84, "IPULL"},  {85, "DOTDMG"}, {86, "AGGROI"},
    {87, "AGGROD"},  {88, "PYDMG"},  {89, "PYADMG"}, {90, "EYDMG"}, {91, "EYADMG"}, {92, "CHAN"},   {93, "CCD"},
    {94, "DOTDUR"},  {95, "AOEDUR"}, {96, "HEAL"},   {101, "DPYINV"}, {102, "PYFLAT"}, {103, "EYFLAT"},
    {104, "MINWD"},  {105, "MAXWD"}, {106, "MINWDP"}, {107, "MAXWDP"}, {108, "ATTD"}, {109, "ATTDP"}, {111, "XP"},
};
// Catches a row lost or added by accident; change the number together with the table.
static_assert(std::size(kAbbreviations) == 76);

// The base stats that the totals keep.
constexpr uint32_t kKeptTotals[] = {0, 1, 2, 4, 5, 7, 9, 10, 102, 103, 104, 105, 108};

// True for the attributes whose totals AddAttributeSets must leave as they are.
bool Kept(uint32_t attribute)
{
    for (uint32_t kept : kKeptTotals)
        if (kept == attribute)
            return true;
    return false;
}

// Skips the header itself, so block is the start of the whole block: set 2 begins two set lengths
// behind the header.
const float* Set(const float* block, uint32_t set)
{
    return block + kAttributeBlockHeaderWords + set * kAttributeSetFloats;
}

// The loot references used here, by their place in the loot component's list.
enum : uint32_t
{
    kLootPreferencesRef = 2,
};

} // namespace

uint32_t GetLootRarityColor(uint32_t rarity, bool forceWhite)
{
    static constexpr uint32_t kColours[] = {0xFFFFFF, 0x3BE50D, 0x3468E7, 0x950EE0, 0xFFFE00, 0xFFB400, 0xA85421};
    // The bound check comes before the table access; rarity 7 and above are white.
    if (forceWhite || rarity >= std::size(kColours))
        return 0xFFFFFF;
    return kColours[rarity];
}

// Decides which values GetAttributeDisplayValue scales. The ranges have deliberate-looking gaps
// that matter: 49, 64 and 70 are not percentages.
bool IsPercentAttribute(uint32_t a)
{
    return a == 22 || a == 23 || a == 24 || a == 26 || a == 27 || a == 35 || (a >= 37 && a <= 48) ||
           (a >= 50 && a <= 53) || a == 62 || a == 63 || (a >= 65 && a <= 69) || a == 71 || a == 72 ||
           (a >= 85 && a <= 96) || a == 106 || a == 107 || a == 109 || a == 111;
}

// Reads the first set of the block only. A stored 25 is returned as 0.25 for attribute 22 when
// asPercent is set, but stays 25 for attribute 0.
float GetAttributeDisplayValue(uint32_t attribute, const float* valueSet, bool asPercent)
{
    if (!valueSet || attribute >= kAttributeSlotCount)
        return 0.0f;
    const float value = valueSet[kAttributeBlockHeaderWords + attribute];
    return asPercent && IsPercentAttribute(attribute) ? value * 0.01f : value;
}

const char* GetAttributeAbbreviation(uint32_t attribute)
{
    for (const cAbbreviation& a : kAbbreviations)
        if (a.mAttribute == attribute)
            return a.mCode;
    return nullptr;
}

// An attribute counts by the sum of its first three sets, so -5, 3 and 2 add up to 0 and are not
// counted. A null block gives 0.
uint32_t CountPositiveAttributeTotals(const float* block)
{
    uint32_t count = 0;
    for (uint32_t i = 0; block && i < kAttributeSlotCount; ++i)
        if (Set(block, 0)[i] + Set(block, 1)[i] + Set(block, 2)[i] > 0.0f)
            ++count;
    return count;
}

// Folds all sets of block into the first set of totals and leaves the header of totals alone. Sets
// that hold 5 and 3 for attribute 22, and zero otherwise, raise a total of 10 to 18. Repeated
// calls accumulate.
void AddAttributeSets(float* totals, const float* block, bool enabled)
{
    if (!enabled || !totals || !block)
        return;
    float* values = totals + kAttributeBlockHeaderWords;
    for (uint32_t set = 0; set < kAttributeSetCount; ++set)
        for (uint32_t i = 0; i < kAttributeSlotCount; ++i)
            if (!Kept(i))
                values[i] += Set(block, set)[i];
}

// The order of out is suffix, first prefix, second prefix, standard. Rarities 4, 5 and 6 share the
// weights of 1, 2 and 3, and rarity 0 gets no prefix weight. Any other rarity leaves out
// untouched, so the caller has to fill it beforehand if that can occur.
void GetRarityDistribution(const LootPreferences& p, uint32_t rarity, float (&out)[4])
{
    switch (rarity) {
    case 0:
        out[0] = p.mBasic_SuffixDist;
        out[1] = 0.0f;
        out[2] = 0.0f;
        out[3] = p.mBasic_StandardDist;
        break;
    case 1:
    case 4:
        out[0] = p.mUncommon_SuffixDist;
        out[1] = p.mUncommon_Prefix1Dist;
        out[2] = p.mUncommon_Prefix2Dist;
        out[3] = p.mUncommon_StandardDist;
        break;
    case 2:
    case 5:
        out[0] = p.mRare_SuffixDist;
        out[1] = p.mRare_Prefix1Dist;
        out[2] = p.mRare_Prefix2Dist;
        out[3] = p.mRare_StandardDist;
        break;
    case 3:
    case 6:
        out[0] = p.mEpic_SuffixDist;
        out[1] = p.mEpic_Prefix1Dist;
        out[2] = p.mEpic_Prefix2Dist;
        out[3] = p.mEpic_StandardDist;
        break;
    default:
        break;
    }
}

// Both pointers must cover kLootValueTableFloats floats, and the two ranges must not overlap.
void CopyLootValueTable(float* destination, const float* source)
{
    std::memcpy(destination, source, sizeof(float) * kLootValueTableFloats);
}

float GetWeaponDamageScaler()
{
    cAssetLock lock;
    const auto* preferences = static_cast<const LootPreferences*>(AssetCatalog::LockForRead(gLootRefs[kLootPreferencesRef], lock));
    // The value is copied while the lock is held, as the record must not be read after the
    // release. Without a record the scaler is the neutral 1.
    const float scaler = preferences ? preferences->mWeaponDamage_Scaler : 1.0f;
    lock.Release();
    return scaler;
}

// In the default rounding mode ties go to the even number: 3 gives 2, and 5 gives 2 as well.
int32_t HalfRounded(int32_t value)
{
    return int32_t(std::nearbyint(double(value) * 0.5));
}

void ParseMarkerValueText(void* destination, const char* text, uint32_t typeId, const EnumPair* enums,
                          uint32_t enumCount, uint32_t charCount)
{
    static const uint32_t kAsset = Zo::StdC::FNV1HashString8NoCase("asset");
    // A null text leaves the destination as it is, whereas ParseFieldValueText would treat it as
    // empty and could write a zero. Asset fields are skipped, so a marker value never binds an
    // asset name.
    if (!destination || !text || typeId == kAsset)
        return;
    // The temporary descriptor carries just the members that the parser reads; the rest stay zero.
    FieldDescriptor field{};
    field.mTypeId = typeId;
    field.mEnumValues = enums;
    field.mEnumCount = enumCount;
    // The shared parser copies count - 1 characters and the terminator.
    field.mCount = charCount;
    // A char field of no bytes has no room even for the terminator.
    if (typeId == Zo::StdC::FNV1HashString8NoCase("char") && charCount == 0)
        return;
    ParseFieldValueText(text, field, destination);
}

} // namespace OV
