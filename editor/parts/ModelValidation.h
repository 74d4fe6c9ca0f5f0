#pragma once
// Model validation: a saved model (its model data record) is checked against the rules of its
// model type, each failed rule setting one reason bit of a 128-bit result. Callers compare the
// result with the category masks of the validation configuration (Loadable, Editable,
// Playable, Warning) and show the reason of highest priority.
//
// Reasons (bit: rule): 0 a budget of the type exceeded, 1 part cost above the type's limit,
// 2 too few parts, 3 a paint missing, 4 name unacceptable (20 empty, 21 forbidden character),
// 5 no parts palette key, 6 parent links inconsistent, 7 a scale outside its range, 8 a part
// outside the placement volume, 9 model size out of range (22 narrow in x, 23 in y, 24 short
// in z, 25 top too low), 14 a part missing, 15 twin links not mutual, 17 too few body parts,
// 18 no paint palette key, 27 limb chain rule broken. Bits 10 to 13, 16, 19 and 26 are never
// produced (26 belongs to every category mask).
//
// The rules read the model type's configuration list, each block's part list (through the
// block data service), the App property list and the validation configuration list. Nothing
// is thrown or logged: the result is the only report.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>

class cEditorModelData;
class cPropertyList;

// A 128-bit set of reason bits (bit n of the set is bit n % 32 of word n / 32).
struct ValidationBits
{
    uint32_t mWords[4] = {};

    bool Test(uint32_t bit) const { return bit < 128 && (mWords[bit >> 5] >> (bit & 31) & 1u) != 0; }
    void Set(uint32_t bit)
    {
        if (bit < 128)
            mWords[bit >> 5] |= 1u << (bit & 31);
    }
    bool Shares(const ValidationBits& other) const
    {
        for (int i = 0; i < 4; ++i)
            if (mWords[i] & other.mWords[i])
                return true;
        return false;
    }
    ValidationBits& operator|=(const ValidationBits& other)
    {
        for (int i = 0; i < 4; ++i)
            mWords[i] |= other.mWords[i];
        return *this;
    }
    bool operator==(const ValidationBits&) const = default;
};
using ValidationResult = ValidationBits;
using ValidationMask = ValidationBits;

// The reason masks of the first word.
namespace ValidationReason {
inline constexpr uint32_t kBudget = 0x1;
inline constexpr uint32_t kCost = 0x2;
inline constexpr uint32_t kPartCount = 0x4;
inline constexpr uint32_t kPaints = 0x8;
inline constexpr uint32_t kName = 0x10;
inline constexpr uint32_t kPartsPalette = 0x20;
inline constexpr uint32_t kParentLinks = 0x40;
inline constexpr uint32_t kScaleRange = 0x80;
inline constexpr uint32_t kPlacementVolume = 0x100;
inline constexpr uint32_t kSize = 0x200;
inline constexpr uint32_t kPartsExist = 0x4000;
inline constexpr uint32_t kMutualTwins = 0x8000;
inline constexpr uint32_t kBodyCount = 0x20000;
inline constexpr uint32_t kPaintPalette = 0x40000;
inline constexpr uint32_t kNameEmpty = 0x100000;
inline constexpr uint32_t kNameForbidden = 0x200000;
inline constexpr uint32_t kNarrowX = 0x400000;
inline constexpr uint32_t kNarrowY = 0x800000;
inline constexpr uint32_t kShortZ = 0x1000000;
inline constexpr uint32_t kTopTooLow = 0x2000000;
inline constexpr uint32_t kEveryCategory = 0x4000000;
inline constexpr uint32_t kLimbChains = 0x8000000;
// The size test's four detail bits with its own.
inline constexpr uint32_t kSizeAll = kSize | kNarrowX | kNarrowY | kShortZ | kTopTooLow;
// The name test's two detail bits with its own.
inline constexpr uint32_t kNameAll = kName | kNameEmpty | kNameForbidden;
} // namespace ValidationReason

inline constexpr uint32_t kValidationReasonCount = 28;

// One row of the reason table: the text id in the localized string tables and the priority.
struct ValidationReasonInfo
{
    uint32_t mTextId;
    int32_t mPriority;
};
extern const ValidationReasonInfo kValidationReasons[kValidationReasonCount];

// Ids the validation reads.
namespace ValidationProperty {
// App property list: every model is valid; the alternative scale limits apply.
inline constexpr uint32_t kAppValidationOff = 0x055d7ca1;
inline constexpr uint32_t kAppAlternativeScale = 0x0b3979bf;
// The validation configuration list (instance, group 0) and its properties.
inline constexpr uint32_t kConfigInstance = 0xcc271289;
inline constexpr uint32_t kMinimumPartCount = 0x0530593e;
inline constexpr uint32_t kForbiddenCharacters = 0x05304e04;
inline constexpr uint32_t kEditableMask = 0x056c4407;
inline constexpr uint32_t kPlayableMask = 0x056c4408;
inline constexpr uint32_t kWarningMask = 0x056c440a;
inline constexpr uint32_t kIgnoreMask = 0x056c440b;
inline constexpr uint32_t kLoadableMask = 0x06779140;
// Model-type configuration list.
inline constexpr uint32_t kPartsPaletteKey = 0xf5cbe065;
inline constexpr uint32_t kPaintPaletteKey = 0x7a926123;
inline constexpr uint32_t kPaintsUnchecked = 0x300de90b;
inline constexpr uint32_t kCostLimit = 0xb1b76a19;
// Part list.
inline constexpr uint32_t kPartCost = 0x02166464;
inline constexpr uint32_t kIsBody = 0xafff3a14;
} // namespace ValidationProperty

// The group of the paints' part lists.
inline constexpr uint32_t kPaintGroup = 0x406a0200;

// The process-wide validation configuration, filled once by InitValidationConfig.
struct ValidationConfig
{
    ValidationMask mLoadable;
    ValidationMask mEditable;
    ValidationMask mPlayable;
    ValidationMask mWarning;
    // Removed by the editor mode from the current model's result and from the Warning mask.
    ValidationMask mIgnore;
    // Every test: all bits but the name test's.
    ValidationMask mAllTests;
    int32_t mMinimumPartCount = 0;
    std::u16string mForbiddenCharacters;
    bool mbDone = false;
};

// The configuration (read-only; empty masks until InitValidationConfig ran).
const ValidationConfig& GetValidationConfig();
// Fills the configuration from the validation configuration list once and loads the palettes
// of every model type; later calls do nothing.
void InitValidationConfig();
// For tests: forgets the configuration, so the next InitValidationConfig reads it again.
void ResetValidationConfig();

// Runs the tests whose bits are set in the first word of mask, in the fixed order; with
// stopAtFirst the first failing test ends the run. Empty when the App switch turns validation
// off.
ValidationResult ValidateModel(const cEditorModelData& data, const ValidationMask& mask, bool stopAtFirst);
// The editor mode's form: the result of every requested test into out.
void ComputeModelValidation(ValidationResult& out, const cEditorModelData& data, const ValidationMask& mask);

// Of the reasons 0 to 27 set in both, the one of highest priority (the lowest bit on a tie);
// 28 when there is none.
uint32_t FindTopValidationReason(const ValidationResult& result, const ValidationMask& mask);
inline uint32_t SelectValidationMessage(const ValidationResult& result, const ValidationMask& mask)
{
    return FindTopValidationReason(result, mask);
}
// True when the result shares no bit with the mask (the model passes that category).
bool ValidationMasksDisjoint(const ValidationResult& result, const ValidationMask& mask);
inline bool ValidationPasses(const ValidationResult& result, const ValidationMask& mask)
{
    return ValidationMasksDisjoint(result, mask);
}

// False when the character is in the forbidden list (true when the list is empty).
bool IsNameCharAllowed(char16_t character);
// The name rule: empty sets 0x100010 in flags, a forbidden character among the first 256 sets
// 0x200010 (false for both); an acceptable name clears 0x100000, 0x200000 and 0x10. Flags
// may be null.
bool IsValidModelName(const std::u16string& name, uint32_t* flags);

// The model's cost: each block's part cost, halved for a block with a twin.
float GetModelCost(const cEditorModelData& data);
bool IsModelCostWithin(const cEditorModelData& data, int32_t limit);
// The part list of block index (one reference for the caller); null outside the block list or
// for a block whose part is not known.
cPropertyList* GetBlockPart(uint32_t blockIndex, const cEditorModelData& data);

// Each test alone: sets (failure) or clears (pass) its bits in result when given and returns
// whether the model passed.
bool TestPartsExist(const cEditorModelData& data, uint32_t* result);
bool TestPaints(const cEditorModelData& data, uint32_t* result);
bool TestMutualTwins(const cEditorModelData& data, uint32_t* result);
bool TestParentLinks(const cEditorModelData& data, uint32_t* result);
bool TestLimbChains(const cEditorModelData& data, uint32_t* result);
bool TestScaleRange(const cEditorModelData& data, uint32_t* result);
bool TestPartsPalette(const cEditorModelData& data, uint32_t* result);
bool TestPaintPalette(const cEditorModelData& data, uint32_t* result);
bool TestBodyCount(const cEditorModelData& data, uint32_t* result);
bool TestPartCount(const cEditorModelData& data, uint32_t* result);
bool TestBudgets(const cEditorModelData& data, uint32_t* result);
bool TestName(const cEditorModelData& data, uint32_t* result);
bool TestPlacementVolume(const cEditorModelData& data, uint32_t* result);
bool TestSize(const cEditorModelData& data, uint32_t* result);
bool TestCost(const cEditorModelData& data, uint32_t* result);
