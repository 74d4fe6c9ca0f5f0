// cAppModeEditorBase: the editor limits, the model's validity words, the print score, the usage
// categories and flags, and the conditions the editor screen asks about.

#include "editor/mode/AppModeEditorBase.h"

#include "editor/mode/ZCorpScore.h"
#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/ModelValidation.h"
#include "editor/tools/PartBudget.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"

#include <cmath>
#include <limits>

namespace {

// The budget counters' form of "no limit"; the stored count and cost limits use -1 instead, and
// ReadLimits converts between the two.
constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();

constexpr uint32_t kCfgLimit1 = 0x9187AEE3u;
constexpr uint32_t kCfgLimit2 = 0x047C1D1Bu;
constexpr uint32_t kCfgLimit3 = 0x04DBC51Fu;
constexpr uint32_t kCfgLimitComplexity = 0x066F72AEu;
// The option whose setting the screen's condition 0xB7B7ACEA reads.
constexpr uint32_t kOptionEditorCondition = 0x04EA96CBu;
constexpr uint32_t kCfgLimitCost = 0x0684A675u;
constexpr uint32_t kCfgPrintScale = 0x0542ED1Bu;

// Usage flag ids in flag order; flags 12 and 18 have none (0).
constexpr uint32_t kUsageFlagIds[34] = {
    0x014D1E0Fu, 0x161221CEu, 0x2430A336u, 0x6048FB3Du, 0x0B4CA6A9u, 0xF69266E2u, 0x9B2B681Cu,
    0x6D7524F9u, 0x7FED6BF3u, 0xFB1889CAu, 0x7A0819FBu, 0x60A3FD04u, 0u,          0x4ADE2E01u,
    0xDE0B3EA5u, 0xB10DAFECu, 0x017D4661u, 0xD0092BE3u, 0u,          0x1C06BC61u, 0xE433BDFFu,
    0xFD0E3743u, 0xF4E08DA8u, 0xF15525C4u, 0xF7D20932u, 0x23F2B3A5u, 0xECA69BADu, 0x7069B614u,
    0xF665CF0Cu, 0x33B98F05u, 0x6E1EFA9Du, 0x51B1FCF8u, 0x10378CC2u, 0xB6CE8F75u,
};

// Vehicles and UFOs match in either case; buildings match only when the flag asks for them.
bool IsVehicleBuildingOrUfo(uint32_t type, bool buildings)
{
    const uint32_t kind = GetModelKindForModelType(type);
    return kind == ModelKind::kVehicle || kind == ModelKind::kUfo || (buildings && kind == ModelKind::kBuilding);
}

// Maps the type in a creature information to a usage category from 0 to 5, or 6 when no row lists
// it. These ids are separate from the model types that CategoryOfModelType takes.
int32_t CategoryOfInfoType(uint32_t type)
{
    struct Row
    {
        int32_t category;
        std::initializer_list<uint32_t> types;
    };
    static const Row rows[] = {
        {0, {0x1D2EC0A0u, 0x1D2EC0A4u, 0x1D2EC0A5u, 0x1D2EC0A6u, 0x1D2EC0A7u, 0x3615A30Bu}},
        {1, {0x465C50BAu, 0x5BF8F774u, 0xB7AF8FF8u, 0x281F5960u, 0x290ADACEu, 0x312E9D6Au}},
        {2, {0xBDD15F3Du, 0xD817CD63u, 0x99E92F05u, 0x8707BE7Du, 0x4E3F7777u, 0x72C49181u}},
        {3, {0xBC1041E6u, 0x99F87089u, 0x9AD7D4AAu, 0x8F963DCBu, 0x96B24187u, 0x1A4E0708u, 0xC15695DAu, 0xF670AA43u,
             0x1F2A25B6u, 0x2090A11Bu, 0x2A5147A9u, 0x449C040Fu, 0x441CD3E6u, 0x7D433FADu}},
        {4, {0x156276D1u, 0x9ADF00A9u, 0xA56567F7u, 0x247E2615u, 0x37E82DA1u}},
        {5, {0xE46C381Eu, 0xFD4902BDu}},
    };
    for (const Row& row : rows)
        for (const uint32_t t : row.types)
            if (t == type)
                return row.category;
    return 6;
}

// Names the single types first and falls back to the model kind for vehicles and UFOs. A building
// type outside the five listed gives 6, and category 5 is never returned here: it comes only from
// a creature information.
int32_t CategoryOfModelType(uint32_t type)
{
    switch (type)
    {
    case ModelType::kCell: return 0;
    case ModelType::kAnimalCreature: return 1;
    case ModelType::kBuildingCityHall:
    case ModelType::kBuildingEntertainment:
    case ModelType::kBuildingFactory:
    case ModelType::kBuildingFarm:
    case ModelType::kBuildingHouse: return 2;
    case ModelType::kTribeCreature:
    case ModelType::kCivCreature:
    case ModelType::kSpaceCreature:
    case ModelType::kAdventurerCreature: return 4;
    default: break;
    }
    const uint32_t kind = GetModelKindForModelType(type);
    return kind == ModelKind::kVehicle || kind == ModelKind::kUfo ? 3 : 6;
}

} // namespace

// Loads the limits from the configuration and fills budget counters 1 to 5 with the full
// allowance. UpdateLimits later replaces these with what is left, so it relies on this having run.
// Counter 0, the money of the edit, is not touched.
void cAppModeEditorBase::ReadLimits()
{
    const cPropertyList* list = mpConfiguration;
    // For the three counts a zero means no limit and becomes -1, which also keeps zero from being
    // a divisor in UpdateLimits.
    const auto readCount = [list](uint32_t id) {
        int32_t value = 0;
        cPropertyList::GetInt32(list, id, value);
        return value == 0 ? -1 : value;
    };
    mSettings.mLimitCount1 = readCount(kCfgLimit1);
    mSettings.mLimitCount2 = readCount(kCfgLimit2);
    mSettings.mLimitCount3 = readCount(kCfgLimit3);
    // Complexity marks "no limit" differently: any value that is not above 0 means none, while the
    // cost below starts from -1.
    mLimitComplexity = 0.0f;
    cPropertyList::GetFloat(list, kCfgLimitComplexity, mLimitComplexity);
    mLimitCost = -1;
    cPropertyList::GetInt32(list, kCfgLimitCost, mLimitCost);
    if (!mpBudget)
        return;
    const auto counter = [](int32_t limit) { return limit == -1 ? kNoLimit : limit; };
    mpBudget->SetCount(1, counter(mSettings.mLimitCount1));
    mpBudget->SetCount(2, counter(mSettings.mLimitCount2));
    mpBudget->SetCount(3, counter(mSettings.mLimitCount3));
    // The counter holds whole numbers, so a complexity limit of 12.7 starts it at 12.
    mpBudget->SetCount(4, mLimitComplexity > 0.0f ? int32_t(std::floor(mLimitComplexity)) : kNoLimit);
    mpBudget->SetCount(5, counter(mLimitCost));
}

// The outputs are cleared first, so without a model the caller reads zeros rather than old values.
void cAppModeEditorBase::GetModelMeasures(int32_t& m1, int32_t& m2, int32_t& m3, float& m4, int32_t& m5)
{
    m1 = m2 = m3 = m5 = 0;
    m4 = 0.0f;
    if (mpModel)
        mpModel->GetStatistics(&m1, &m2, &m3, &m4, &m5);
}

// Returns the largest used share of the limits and writes the remainders to the budget. With 30 of
// 40 used on the first limit and 50 of 200 on the cost, the shares are 0.75 and 0.25 and the
// result is 0.75; above 1 a limit is exceeded. A limit that does not apply leaves its share at 0.
float cAppModeEditorBase::UpdateLimits()
{
    if (!mpModel)
        return 0.0f;
    // This switch lifts limits 1, 2 and 4 only; the third count and the cost still apply.
    const bool off = AppPropertyList().GetBool(kAppLimitsOff);
    int32_t m1 = 0, m2 = 0, m3 = 0, m5 = 0;
    float m4 = 0.0f;
    GetModelMeasures(m1, m2, m3, m4, m5);
    const int32_t l1 = mSettings.mLimitCount1, l2 = mSettings.mLimitCount2, l3 = mSettings.mLimitCount3;
    const float l4 = mLimitComplexity;
    const int32_t l5 = mLimitCost;
    float f[5] = {};
    if (!off && l1 != -1 && (mComplexityFlags & 1))
        f[0] = float(m1) / float(l1);
    if (!off && l2 != -1 && (mComplexityFlags & 2))
        f[1] = float(m2) / float(l2);
    if (l3 != -1 && (mComplexityFlags & 4))
        f[2] = float(m3) / float(l3);
    if (!off && l4 > 0.0f && (mComplexityFlags & 8))
        f[3] = m4 / l4;
    if (l5 != -1)
        f[4] = float(m5) / float(l5);
    // The complexity flags mask the shares above but not these counters. A skipped counter keeps
    // its earlier count, and an overrun goes negative: 43 used of 40 leaves -3.
    if (mpBudget)
    {
        if (!off && l1 != -1)
            mpBudget->SetCount(1, l1 - m1);
        if (!off && l2 != -1)
            mpBudget->SetCount(2, l2 - m2);
        if (l3 != -1)
            mpBudget->SetCount(3, l3 - m3);
        // Rounding down makes a slight overrun visible: 10.0 - 10.4 = -0.4 becomes -1, where a
        // plain cast would give 0.
        if (!off && l4 > 0.0f)
            mpBudget->SetCount(4, int32_t(std::floor(l4 - m4)));
        if (l5 != -1)
            mpBudget->SetCount(5, l5 - m5);
    }
    return *std::max_element(std::begin(f), std::end(f));
}

bool cAppModeEditorBase::MeasurePartForPrint(const cEditorRigblock& part, cZCorpPartMeasure& out)
{
    // The limb and spine thickness and the part's size value come with the part code's
    // geometry measures; until then no part gives a measure.
    (void)part;
    (void)out;
    return false;
}

// Passes the longest side of the model's bounding box to the score, so a box of 2 by 3 by 5 counts
// as 5. Without a model the result is 255. The scale stays 1 unless the configuration sets it.
int32_t cAppModeEditorBase::GetZCorpScore()
{
    if (!mpModel)
        return 255;
    float scale = 1.0f;
    cPropertyList::GetFloat(mpConfiguration, kCfgPrintScale, scale);
    const PartBox box = mpModel->GetBoundingBox(false);
    float largest = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        largest = std::max(largest, box.mMax[axis] - box.mMin[axis]);
    std::vector<cZCorpPartMeasure> parts;
    for (cEditorRigblock* part : mpModel->GetRigblocks())
    {
        cZCorpPartMeasure measure;
        if (part && MeasurePartForPrint(*part, measure))
            parts.push_back(measure);
    }
    return ComputeZCorpScore(parts, largest, scale);
}

// The creature information's own mask without the warning bits, so warnings alone never block:
// 0111 with warning 0100 leaves 0011. Without a creature information every word is 0.
void cAppModeEditorBase::ValidationMasks(uint32_t out[4]) const
{
    const ValidationMask& warning = GetValidationConfig().mWarning;
    for (int i = 0; i < 4; ++i)
        out[i] = mpCreatureInfo ? mpCreatureInfo->mMasks[i] & ~warning.mWords[i] : 0;
}

// The configured playable bits, less the warnings and less those ValidationMasks already covers.
// CheckModel can therefore tell a playable failure from a failure of the creature's own mask.
void cAppModeEditorBase::PlayableMasks(uint32_t out[4]) const
{
    const ValidationConfig& config = GetValidationConfig();
    uint32_t own[4];
    ValidationMasks(own);
    for (int i = 0; i < 4; ++i)
    {
        out[i] = config.mPlayable.mWords[i] & ~config.mWarning.mWords[i];
        if (mpCreatureInfo)
            out[i] &= ~own[i];
    }
}

// Judges the stored validity words and does not validate the model again. With unsaved changes the
// answer is 0 when all passes, 1 when only the playable mask fails and 2 when the own mask fails;
// without changes it is 3 for a pass and 4 for a failure. Switching validation off gives the
// passing answer, 0 or 3.
int32_t cAppModeEditorBase::CheckModel()
{
    const bool validationOff = AppPropertyList().GetBool(ValidationProperty::kAppValidationOff);
    ValidationBits validity;
    std::copy(std::begin(mValidity), std::end(mValidity), validity.mWords);
    ValidationBits own;
    ValidationMasks(own.mWords);
    if (HasUnsavedChanges())
    {
        if (validationOff)
            return 0;
        if (!ValidationPasses(validity, own))
            return 2;
        ValidationBits playable;
        PlayableMasks(playable.mWords);
        return ValidationPasses(validity, playable) ? 0 : 1;
    }
    if (validationOff)
        return 3;
    return ValidationPasses(validity, own) ? 3 : 4;
}

// A creature information takes precedence over the model, even when its type is unknown and the
// result is 6.
int32_t cAppModeEditorBase::GetCategory() const
{
    if (mpCreatureInfo)
        return CategoryOfInfoType(uint32_t(mpCreatureInfo->mModelType));
    return mpModel ? CategoryOfModelType(mpModel->mModelType) : 6;
}

// Row 0 of the flags covers all categories and row 1 + category a single one, so category 3 writes
// row 4 as well. That second write needs a creature information with usage counters on. The
// category is returned even when the flag number is out of range.
int32_t cAppModeEditorBase::SetUsageFlag(uint32_t n, uint8_t value)
{
    const int32_t category = GetCategory();
    if (n >= 35)
        return category;
    mUsageFlags[0][n] = value;
    if (category < 6 && mpCreatureInfo && mpCreatureInfo->mbUsageCounters)
    {
        // The old value of flag 6 must be kept before the next assignment overwrites it.
        if (n == 6)
            mCategorySavedFlag6[category] = mUsageFlags[1 + category][6];
        mUsageFlags[1 + category][n] = value;
    }
    return category;
}

bool cAppModeEditorBase::EvaluateCondition(uint32_t conditionId)
{
    // Without a model the type is all ones, so the comparisons with single model types fail
    // without a null test of their own.
    const uint32_t type = mpModel ? mpModel->mModelType : 0xFFFFFFFFu;
    switch (conditionId)
    {
    case 0x29930BB7u: return true;
    case 0xB7B7ACEAu:
    {
        ConfigManager* config = GetConfigManager();
        return config && config->GetOption(kOptionEditorCondition) != 0;
    }
    case 0x32D61D9Fu: return type == ModelType::kCell;
    case 0xAA9B2BD0u: return type == ModelType::kAnimalCreature;
    case 0x7579B23Bu: return type == ModelType::kCell || type == ModelType::kAnimalCreature;
    case 0x5CAF038Cu: return mpModel && IsVehicleBuildingOrUfo(type, true);
    case 0xBB107ABDu: return mpModel && IsVehicleBuildingOrUfo(type, false);
    case 0xEEF0EA70u: return mSubMode == 0;
    case 0x0724EB5Au: return mSubMode == 1;
    case 0x2AD85C42u: return mSubMode == 1 && mbPaintPaletteShown;
    case 0xE3E13884u: return mSubMode == 2;
    case 0xB801A2E9u: return IsBuildMode(mSubMode) || IsPaintMode(mSubMode);
    // Counter 0 drops by the price of each added part, so a budget of 100 and a part costing 120
    // leave -20 and make this true.
    case 0x83BF2549u: return mpBudget && mpBudget->GetCount(0) < 0;
    // These thresholds are cumulative: at a count of 3 this condition and the next hold, and the
    // later ones do not.
    case 0x1FADF1CEu: return mEnterCount > 1;
    case 0x3929810Fu: return mEnterCount > 2;
    case 0xE6BC4398u: return mEnterCount > 3;
    case 0x0417CCE9u: return mEnterCount > 4;
    case 0x9040BA0Au: return mEnterCount > 5;
    case 0x2546DF79u: return mUsageFlags[0][9] || mUsageFlags[0][10] || mUsageFlags[0][12];
    default: break;
    }
    // The position in the table is the flag number. Zero entries are skipped, or condition 0 would
    // match flag 12. An id found nowhere is false.
    for (uint32_t n = 0; n < std::size(kUsageFlagIds); ++n)
        if (kUsageFlagIds[n] != 0 && kUsageFlagIds[n] == conditionId)
            return mUsageFlags[0][n] != 0;
    return false;
}
