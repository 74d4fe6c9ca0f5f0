/*
 * Paint lives in two separate stores: region records and captures for region kinds, and three
 * model-wide slots for slot kinds. A capture files each part's paints under its asset key, while a
 * loaded list is filed by region number; applying the scheme searches the captures first and the
 * records after them. Group lists name the source regions whose paint may serve a region, which
 * lets building paint dress a vehicle and the reverse. The random fills cross the two families,
 * deriving slots from a region-painted model or region records from a slot-painted one.
 */
#include "editor/mode/PaintScheme.h"

#include "editor/model/EditorModel.h"
#include "editor/model/PaintMaterials.h"
#include "editor/model/files/ModelKinds.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/time/RandomLCG.h"

#include <algorithm>
#include <cmath>

namespace {

// Instances of the region group lists of the kinds.
constexpr uint32_t kBuildingGroups = 0xB3EF1246u;
constexpr uint32_t kBuildingGroupsB = 0x844C912Eu;
constexpr uint32_t kVehicleGroups = 0xB530694Cu;
constexpr uint32_t kVehicleGroupsB = 0x1625A584u;
// The three region lists of the model-wide randomisation, by kind.
constexpr uint32_t kBuildingRegionLists[3] = {0xC862F28Fu, 0x3A53CB54u, 0xB833BBDAu};
constexpr uint32_t kVehicleRegionLists[3] = {0xA294CAF0u, 0xB12297CFu, 0x4B7B4536u};
constexpr uint32_t kNoGroupEnd = 0xFFFFFFFFu;

// A held property list of the App's property manager (null when it has none).
class HeldList
{
public:
    // A successful lookup hands over a reference, which the destructor gives back. With fetch
    // false, no manager or a failed lookup the holder stays null and releases nothing.
    HeldList(uint32_t instance, uint32_t group, bool fetch = true)
    {
        if (IPropertyManager* manager = fetch ? GetPropertyManager() : nullptr)
            if (!manager->GetPropertyList(instance, group, mpList))
                mpList = nullptr;
    }
    ~HeldList()
    {
        if (mpList)
            mpList->Release();
    }
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;
    cPropertyList* get() const { return mpList; }

private:
    cPropertyList* mpList = nullptr;
};

bool IsVehicleKind(uint32_t kind)
{
    return kind == ModelKind::kVehicle || kind == ModelKind::kUfo;
}

void CopyColour(float out[3], const float in[3])
{
    std::copy(in, in + 3, out);
}

// A part's render object: the paint regions of its instance in its world.
class cPartRenderObject final : public IPaintRenderObject
{
public:
    // Keeps a bare pointer, so the part must outlive the object; callers build one on the stack
    // around a single ApplyToPart call.
    explicit cPartRenderObject(cEditorRigblock* part) : mpPart(part) {}
    void GetRenderRegions(std::vector<int32_t>& regions) override { mpPart->GetRenderRegions(regions); }
    void PaintRenderRegion(int32_t region, const RigblockPaint& paint) override
    {
        BuildPaintMaterial(paint.mPaintId, paint.mColor1, paint.mColor2, mpPart->mpModelWorld,
                           mpPart->mpModelInstance, region);
    }

private:
    cEditorRigblock* mpPart;
};

} // namespace

cPaintScheme::cPaintScheme() = default;

void* cPaintScheme::Cast(uint32_t typeId)
{
    if (typeId == kTypeId || typeId == 0xEE3F516Eu)
        return this;
    return nullptr;
}

bool cPaintScheme::IsRegionKind(uint32_t kind)
{
    return kind == ModelKind::kBuilding || kind == ModelKind::kVehicle || kind == ModelKind::kUfo;
}

bool cPaintScheme::IsSlotKind(uint32_t kind)
{
    return kind == ModelKind::kCreature || kind == ModelKind::kCell || kind == ModelKind::kFlora;
}

// Existing slots are not refreshed here. ApplyToModel recognises an unset slot colour by comparing
// it with the current default, so set the default before Reset or SetKind copies it into the
// slots.
void cPaintScheme::SetDefaultColour(const float colour[3])
{
    CopyColour(mDefaultColour, colour);
}

RigblockPaint cPaintScheme::DefaultRecord() const
{
    RigblockPaint record;
    CopyColour(record.mColor1, mDefaultColour);
    CopyColour(record.mColor2, mDefaultColour);
    return record;
}

void cPaintScheme::ClearRegions()
{
    mPartPaints.clear();
    mRegions.clear();
    mbResetByte = 0;
    mResetWord = 0;
}

// Leaves the scheme's kind, the captured kind and the group list as they were. A paint id of 0
// marks a slot as empty, and ApplyToModel skips it.
void cPaintScheme::Reset()
{
    ClearRegions();
    mSourceInstance = 0;
    for (ModelSlot& slot : mSlots)
    {
        slot.mPaintId = 0;
        slot.mWord = kSlotWord;
        CopyColour(slot.mColour, mDefaultColour);
    }
}

void cPaintScheme::SetKind(uint32_t kind)
{
    mKind = kind;
    Reset();
}

const RigblockPaint* cPaintScheme::FindRegion(uint32_t region) const
{
    const auto it = std::lower_bound(mRegions.begin(), mRegions.end(), region,
                                     [](const auto& entry, uint32_t key) { return entry.first < key; });
    if (it == mRegions.end() || it->first != region)
        return nullptr;
    return &it->second;
}

// A missing record is inserted at its sorted position, which keeps the binary searches valid.
// Insertion may move the storage, so a reference from an earlier call must not be used after a
// later one.
RigblockPaint& cPaintScheme::GetRegion(uint32_t region)
{
    auto it = std::lower_bound(mRegions.begin(), mRegions.end(), region,
                               [](const auto& entry, uint32_t key) { return entry.first < key; });
    if (it == mRegions.end() || it->first != region)
        it = mRegions.insert(it, {region, DefaultRecord()});
    return it->second;
}

bool cPaintScheme::Load(uint32_t instance)
{
    // Clearing comes before the lookup, so a failed load leaves no region paint, while the slots
    // and the source instance keep their values.
    ClearRegions();
    HeldList list(instance, mPaintGroup);
    if (!list.get())
        return false;
    uint32_t idCount = 0, countA = 0, countB = 0;
    const Zo::ResourceKey* ids = nullptr;
    const float* coloursA = nullptr;
    const float* coloursB = nullptr;
    cPropertyList::GetArrayKey(list.get(), kPropPaintIds, idCount, ids);
    if (!cPropertyList::GetArrayVector3(list.get(), kPropColoursA, countA, coloursA))
        countA = 0;
    if (!cPropertyList::GetArrayVector3(list.get(), kPropColoursB, countB, coloursB))
        countB = 0;
    // The array index is the region number. With ids {5, 0, 9}, regions 0 and 2 get records and
    // region 1 gets none; region 2 takes its first colour, if given, from floats 6 to 8 of the
    // packed array.
    for (uint32_t i = 0; i < idCount; ++i)
    {
        const uint32_t paintId = ids[i].mInstance;
        if (paintId == 0 || paintId == kNoPaint)
            continue;
        RigblockPaint& record = GetRegion(i);
        record.mPaintId = paintId;
        // Colours the list does not give stay the default.
        if (i < countA)
            CopyColour(record.mColor1, coloursA + 3 * i);
        if (i < countB)
            CopyColour(record.mColor2, coloursB + 3 * i);
    }
    mSourceInstance = instance;
    LoadGroups(mKind, mKind);
    return true;
}

// kind1, where the paint comes from, picks the pair of lists; kind2, the kind being painted, picks
// one of the pair. Vehicle paint on a building reads kVehicleGroups, and vehicle on vehicle reads
// kVehicleGroupsB. For other kinds the list stays empty, and FindRegionPaint then searches by the
// region itself.
void cPaintScheme::LoadGroups(uint32_t kind1, uint32_t kind2)
{
    mGroups.clear();
    uint32_t pair[2];
    if (kind1 == ModelKind::kBuilding)
        pair[0] = kBuildingGroups, pair[1] = kBuildingGroupsB;
    else if (IsVehicleKind(kind1))
        pair[0] = kVehicleGroups, pair[1] = kVehicleGroupsB;
    else
        return;
    uint32_t instance;
    if (kind2 == ModelKind::kBuilding)
        instance = pair[0];
    else if (IsVehicleKind(kind2))
        instance = pair[1];
    else
        return;
    HeldList list(instance, kGroupListGroup);
    uint32_t count = 0;
    const int32_t* data = nullptr;
    if (cPropertyList::GetArrayInt32(list.get(), kPropGroups, count, data))
        mGroups.assign(data, data + count);
}

// Finds the n-th run in a flat array whose runs end with kNoGroupEnd. For {4, 6, end, 8, end}, n =
// 1 skips to index 3 and yields the single id 8, while n = 2 reaches the array's end and fails. An
// empty run succeeds with count 0. The pointer leads into mGroups and lapses when that changes.
bool cPaintScheme::GetGroup(int32_t n, const int32_t*& ids, uint32_t& count) const
{
    if (n < 0)
        return false;
    size_t at = 0;
    for (int32_t skipped = 0; skipped < n; ++skipped)
    {
        while (at < mGroups.size() && uint32_t(mGroups[at]) != kNoGroupEnd)
            ++at;
        if (at >= mGroups.size())
            return false;
        ++at; // past the run's end
    }
    if (at >= mGroups.size())
        return false;
    size_t end = at;
    while (end < mGroups.size() && uint32_t(mGroups[end]) != kNoGroupEnd)
        ++end;
    ids = mGroups.data() + at;
    count = uint32_t(end - at);
    return true;
}

bool cPaintScheme::LoadSlotDefaults(uint32_t instance, bool useColours)
{
    HeldList list(instance, mPaintGroup);
    if (!list.get())
        return false;
    uint32_t idCount = 0, colourCount = 0;
    const Zo::ResourceKey* ids = nullptr;
    const float* colours = nullptr;
    cPropertyList::GetArrayKey(list.get(), kPropPaintIds, idCount, ids);
    if (!cPropertyList::GetArrayVector3(list.get(), kPropColoursA, colourCount, colours))
        colourCount = 0;
    // An id of 0 leaves its slot exactly as it was. A filled slot without a list colour takes the
    // default, which makes ApplyToModel leave the model's own colour alone.
    for (uint32_t i = 0; i < 3 && i < idCount; ++i)
    {
        if (ids[i].mInstance == 0)
            continue;
        mSlots[i].mPaintId = ids[i].mInstance;
        mSlots[i].mWord = kSlotWord;
        CopyColour(mSlots[i].mColour, useColours && i < colourCount ? colours + 3 * i : mDefaultColour);
    }
    return true;
}

bool cPaintScheme::SetGroupSecondColour(const float colour[3], uint32_t instance)
{
    HeldList list(instance, kRegionListGroup);
    if (!list.get())
        return false;
    uint32_t count = 0;
    const bool* enabled = nullptr;
    // A list without the flag array changes nothing yet counts as success. Otherwise only existing
    // records are recoloured; an enabled region without a record gets none.
    if (!cPropertyList::GetArrayBool(list.get(), kPropEnabledRegions, count, enabled))
        return true;
    for (uint32_t i = 0; i < count; ++i)
        if (enabled[i])
            for (auto& entry : mRegions)
                if (entry.first == i)
                    CopyColour(entry.second.mColor2, colour);
    return true;
}

// The reset comes first, so a null model or a kind of the other family leaves an empty scheme.
// Within a family the kinds may differ, as when a vehicle scheme captures a building.
bool cPaintScheme::CaptureFromModel(const cEditorModel* model)
{
    Reset();
    if (!model)
        return false;
    const uint32_t kind = GetModelKindForModelType(model->mModelType);
    if (IsRegionKind(kind) && IsRegionKind(mKind))
    {
        mCapturedKind = kind;
        for (const cEditorRigblock* part : model->GetRigblocks())
        {
            if (!part)
                continue;
            const auto& paints = part->GetPaints();
            // Parts of one asset share a key, so each adds its own array under it and
            // MostFrequentPaint can take a vote among them.
            AddPartRegions(PartKey(*part), RegionArray(paints.begin(), paints.end()));
        }
        LoadGroups(mCapturedKind, mKind);
        return true;
    }
    if (IsSlotKind(kind) && IsSlotKind(mKind))
    {
        mCapturedKind = kind;
        for (int i = 0; i < 3; ++i)
        {
            const ModelColor colour = model->GetSkinColor(i);
            mSlots[i].mColour[0] = colour.r;
            mSlots[i].mColour[1] = colour.g;
            mSlots[i].mColour[2] = colour.b;
            mSlots[i].mPaintId = model->GetSkinEffect(i);
            mSlots[i].mWord = model->GetSkinEffectSeed(i);
        }
        return true;
    }
    return false;
}

void cPaintScheme::ApplyToModel(cEditorModel* model, uint32_t instance)
{
    if (!model)
        return;
    const uint32_t kind = GetModelKindForModelType(model->mModelType);
    if (IsRegionKind(kind))
    {
        // With kNoList nothing is fetched. A null list makes ApplyToPart filter no regions, and a
        // list that cannot be found has the same effect.
        HeldList held(instance, mPartPaintGroup, instance != kNoList);
        const cPropertyList* list = held.get();
        for (cEditorRigblock* part : model->GetRigblocks())
            if (part)
            {
                cPartRenderObject object(part);
                ApplyToPart(&object, PartKey(*part), list, part);
            }
    }
    else if (IsSlotKind(kind))
    {
        for (int i = 0; i < 3; ++i)
        {
            const ModelSlot& slot = mSlots[i];
            if (slot.mPaintId == 0)
                continue;
            // A colour exactly equal to the default counts as unset: the model keeps its skin
            // colour but still receives the effect and seed.
            if (!std::equal(slot.mColour, slot.mColour + 3, mDefaultColour))
                model->SetSkinColor(i, slot.mColour[0], slot.mColour[1], slot.mColour[2]);
            model->SetSkinEffect(i, slot.mPaintId);
            model->SetSkinEffectSeed(i, slot.mWord);
        }
    }
}

int32_t cPaintScheme::ApplyToPart(IPaintRenderObject* object, uint64_t partKey, const cPropertyList* list,
                                  cEditorRigblock* part)
{
    uint32_t enabledCount = 0;
    const bool* enabled = nullptr;
    const bool haveEnabled = list && cPropertyList::GetArrayBool(list, kPropEnabledRegions, enabledCount, enabled);
    std::vector<int32_t> regions;
    if (object)
        object->GetRenderRegions(regions);
    int32_t visited = 0;
    for (int32_t region : regions)
    {
        if (haveEnabled && (region < 0 || uint32_t(region) >= enabledCount || !enabled[region]))
            continue;
        // Counted before the search, so the result includes enabled regions for which no paint was
        // found.
        ++visited;
        RigblockPaint record = DefaultRecord();
        if (!FindRegionPaint(record, region, partKey))
            continue;
        if (part)
        {
            // A record with id 0 changes the colours only; the id comes from the part itself.
            // RandomizeForKind makes such records when it has no candidate paints.
            if (record.mPaintId == 0)
                record.mPaintId = part->GetPaintOrDefault(region).mPaintId;
            part->SetPaint(record, region);
        }
        else if (object)
        {
            object->PaintRenderRegion(region, record);
        }
    }
    return visited;
}

bool cPaintScheme::ApplyToNewPart(cEditorRigblock* part, uint32_t instance)
{
    if (!part)
        return false;
    HeldList held(instance, mPartPaintGroup, instance != kNoList);
    cPartRenderObject object(part);
    ApplyToPart(&object, PartKey(*part), held.get(), part);
    return true;
}

// Votes by paint id alone: records with the same id but other colours count together, and the
// first one seen supplies the colours. Ids 9, 5, 9 for a region give 9 with a count of 2. On a
// miss the count is 0 and out holds the default record.
int32_t cPaintScheme::MostFrequentPaint(RigblockPaint& out, const std::vector<RegionArray>& arrays,
                                        int32_t region) const
{
    // Paint id -> (count, first record seen).
    std::map<uint32_t, std::pair<int32_t, RigblockPaint>> counts;
    for (const RegionArray& array : arrays)
        for (const auto& entry : array)
            if (entry.first == region)
            {
                auto [it, inserted] = counts.try_emplace(entry.second.mPaintId, 0, entry.second);
                ++it->second.first;
            }
    out = DefaultRecord();
    int32_t best = 0;
    // Ascending paint ids: a tie keeps the smaller id.
    for (const auto& [id, entry] : counts)
        if (entry.first > best)
        {
            best = entry.first;
            out = entry.second;
        }
    return best;
}

// Compares the best count of each asset without adding counts across assets: an id seen twice
// under each of two keys loses to one seen three times under a third. Equal counts keep the lower
// key, and out is untouched when nothing is found.
bool cPaintScheme::MostFrequentPaintAll(RigblockPaint& out, int32_t region) const
{
    int32_t best = 0;
    for (const auto& [key, arrays] : mPartPaints)
    {
        RigblockPaint found;
        const int32_t count = MostFrequentPaint(found, arrays, region);
        if (count > best)
        {
            best = count;
            out = found;
        }
    }
    return best >= 1;
}

// Goes from the most specific source to the least: captures of the same asset, captures of any
// asset, then the region record.
bool cPaintScheme::FindPaintFor(RigblockPaint& out, int32_t region, uint64_t partKey) const
{
    const auto it = mPartPaints.find(partKey);
    if (it != mPartPaints.end() && MostFrequentPaint(out, it->second, region) > 0)
        return true;
    if (MostFrequentPaintAll(out, region))
        return true;
    if (region >= 0)
        if (const RigblockPaint* record = FindRegion(uint32_t(region)))
        {
            out = *record;
            return true;
        }
    return false;
}

bool cPaintScheme::FindRegionPaint(RigblockPaint& out, int32_t region, uint64_t partKey) const
{
    const int32_t* ids = nullptr;
    uint32_t count = 0;
    // A group run replaces the region: its ids are tried in order, and the region's own number is
    // tried here only if the run lists it.
    if (GetGroup(region, ids, count))
    {
        for (uint32_t i = 0; i < count; ++i)
            if (FindPaintFor(out, ids[i], partKey))
                return true;
    }
    else if (FindPaintFor(out, region, partKey))
    {
        return true;
    }
    // Last resort: the lowest-numbered region with any paint supplies it, so a region without a
    // match of its own still gets something the scheme holds.
    for (int32_t r = 0; r < kSearchedRegions; ++r)
        if (FindPaintFor(out, r, partKey))
            return true;
    return false;
}

void cPaintScheme::ChooseDominantColours(const cEditorModel* model)
{
    if (!model || !IsRegionKind(GetModelKindForModelType(model->mModelType)))
        return;
    // Colour -> summed area, walked in ascending (x, y, z) order.
    std::map<std::array<float, 3>, float> totals;
    auto add = [&totals](const float colour[3], float area) {
        // A colour that is not a number has no place in the order.
        if (!std::isfinite(colour[0]) || !std::isfinite(colour[1]) || !std::isfinite(colour[2]))
            return;
        totals[{colour[0], colour[1], colour[2]}] += area;
    };
    for (const cEditorRigblock* part : model->GetRigblocks())
    {
        if (!part)
            continue;
        const PartBox box = part->GetBoundingBox(0, false, false);
        float area = 0;
        if (!box.IsEmpty())
        {
            const float x = box.mMax[0] - box.mMin[0], y = box.mMax[1] - box.mMin[1], z = box.mMax[2] - box.mMin[2];
            // Surface area of the box: sides 1, 2 and 3 give 2 * (2 + 6 + 3) = 22. Colours of a
            // part with an empty box still enter the totals, with area 0.
            area = 2.0f * (x * y + y * z + x * z);
        }
        // The whole part's area is added for each painted region, so a colour used on two regions
        // counts it twice. The weights act as switches: a positive one admits its colour, and its
        // size is not multiplied in.
        for (const auto& [region, paint] : part->GetPaints())
        {
            HeldList list(paint.mPaintId, mPaintGroup);
            float weightA = 0, weightB = 0;
            cPropertyList::GetFloat(list.get(), kPropWeightA, weightA);
            cPropertyList::GetFloat(list.get(), kPropWeightB, weightB);
            if (weightA > 0)
                add(paint.mColor1, area);
            if (weightB > 0)
                add(paint.mColor2, area);
        }
    }
    std::vector<std::array<float, 3>> chosen;
    float threshold = 0.3f;
    // Each slot takes the largest total among colours at least threshold away from those chosen.
    // If none qualifies, the slot is retried with a lower threshold, which then stays low. Say
    // black totals 10, (0.15, 0, 0) totals 8 and (1, 0, 0) totals 2: black comes first, then (1,
    // 0, 0), and the near-black fills slot 2 once the threshold has dropped to about 0.1.
    for (int slot = 0; slot < 3;)
    {
        // Without a candidate at any distance the remaining slots keep their colours.
        if (threshold < 0)
            return;
        const std::array<float, 3>* best = nullptr;
        float bestTotal = 0;
        for (const auto& [colour, total] : totals)
        {
            bool farEnough = true;
            for (const auto& other : chosen)
            {
                const float dx = colour[0] - other[0], dy = colour[1] - other[1], dz = colour[2] - other[2];
                if (std::sqrt(dx * dx + dy * dy + dz * dz) < threshold)
                    farEnough = false;
            }
            if (farEnough && (!best || total > bestTotal))
            {
                best = &colour;
                bestTotal = total;
            }
        }
        if (!best)
        {
            threshold -= 0.1f;
            continue;
        }
        chosen.push_back(*best);
        CopyColour(mSlots[slot].mColour, best->data());
        ++slot;
    }
}

void cPaintScheme::Randomize(cEditorModel* model, uint32_t group, uint32_t seed)
{
    if (!model)
        return;
    const uint32_t kind = GetModelKindForModelType(model->mModelType);
    if (!IsRegionKind(kind))
    {
        if (IsSlotKind(kind))
            CaptureFromModel(model);
        return;
    }
    ChooseDominantColours(model);
    Zo::StdC::RandomLCG random;
    random.Seed(0xFFFFFFFFu);
    random.Seed(seed);
    std::vector<uint32_t> lists[3];
    std::vector<uint32_t> instances;
    if (IPropertyManager* manager = GetPropertyManager())
        manager->GetPropertyListIDs(group, instances);
    for (uint32_t instance : instances)
    {
        HeldList entry(instance, group);
        if (!entry.get() || entry.get()->GetResourceKey().mType != kSlotPaintEntryType)
            continue;
        HeldList paint(instance, mPaintGroup);
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        if (!cPropertyList::GetArrayKey(paint.get(), kPropPaintIds, count, keys) || count != 3)
            continue;
        // An entry is a candidate only when it fills exactly one slot, and for that slot alone.
        // Ids {0, 7, 0} put 7 in lists[1]; {3, 7, 0} is passed over.
        const bool set[3] = {keys[0].mInstance != 0, keys[1].mInstance != 0, keys[2].mInstance != 0};
        for (int s = 0; s < 3; ++s)
            if (set[s] && !set[(s + 1) % 3] && !set[(s + 2) % 3])
                lists[s].push_back(keys[s].mInstance);
    }
    for (int s = 0; s < 3; ++s)
    {
        if (lists[s].empty())
            continue;
        mSlots[s].mPaintId = lists[s][random.RandomLimit(uint32_t(lists[s].size()))];
        mSlots[s].mWord = kSlotWord;
    }
}

void cPaintScheme::RandomizeForKind(cEditorModel* model, uint32_t group, uint32_t seed)
{
    if (!model)
        return;
    const uint32_t kind = GetModelKindForModelType(model->mModelType);
    if (IsRegionKind(kind))
    {
        CaptureFromModel(model);
        return;
    }
    if (!IsSlotKind(kind))
        return;
    // The lists follow the scheme's kind, not the model's; a scheme of another kind gets no lists
    // and so no new records.
    const uint32_t* instances = nullptr;
    if (mKind == ModelKind::kBuilding)
        instances = kBuildingRegionLists;
    else if (IsVehicleKind(mKind))
        instances = kVehicleRegionLists;
    // Holds one reference per list until the release loop at the end, so a return added in between
    // would leak them.
    std::vector<cPropertyList*> lists;
    if (instances)
        if (IPropertyManager* manager = GetPropertyManager())
            for (int i = 0; i < 3; ++i)
            {
                cPropertyList* list = nullptr;
                if (manager->GetPropertyList(instances[i], kRegionListGroup, list) && list)
                    lists.push_back(list);
            }
    Zo::StdC::RandomLCG random;
    random.Seed(0xFFFFFFFFu);
    random.Seed(seed);
    std::vector<uint32_t> paints;
    std::vector<uint32_t> entries;
    if (IPropertyManager* manager = GetPropertyManager())
        manager->GetPropertyListIDs(group, entries);
    for (uint32_t instance : entries)
    {
        HeldList entry(instance, group);
        if (entry.get() && entry.get()->GetResourceKey().mType == kPartPaintEntryType)
            paints.push_back(instance);
    }
    for (size_t k = 0; k < lists.size(); ++k)
    {
        // Neighbouring skin colours are paired and the last list wraps round: three lists get
        // colours 0 and 1, 1 and 2, 2 and 0. k counts the lists that were found, so a missing one
        // shifts the pairing.
        const ModelColor first = model->GetSkinColor(int(k));
        const ModelColor second = model->GetSkinColor(int((k + 1) % lists.size()));
        const uint32_t paint = paints.empty() ? 0 : paints[random.RandomLimit(uint32_t(paints.size()))];
        uint32_t count = 0;
        const bool* enabled = nullptr;
        if (!cPropertyList::GetArrayBool(lists[k], kPropEnabledRegions, count, enabled))
            continue;
        for (uint32_t i = 0; i < count; ++i)
            if (enabled[i])
            {
                // A region enabled in several lists ends with the values of the last one; regions
                // enabled in none keep any earlier record.
                RigblockPaint& record = GetRegion(i);
                record.mPaintId = paint;
                record.mColor1[0] = first.r, record.mColor1[1] = first.g, record.mColor1[2] = first.b;
                record.mColor2[0] = second.r, record.mColor2[1] = second.g, record.mColor2[2] = second.b;
            }
    }
    for (cPropertyList* list : lists)
        list->Release();
}
