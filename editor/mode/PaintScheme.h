#pragma once
// cPaintScheme: how the editor paints a model. Per region of a part: a paint id and two colours
// (for buildings, vehicles and ships, painted region by region); for the other kinds three
// model-wide slots of a paint id, a slot word and a colour. The editor mode sets the scheme's
// kind when an edit starts, captures it from every model it adopts and applies it to every part
// it makes; a scheme can also be loaded from a paint list and filled at random. Property lists
// come from the App's property manager; the groups of the editor's paint lists are editor data
// and are set by the owner.
//
// One plain reference count (the last Release deletes); main thread only.

#include "editor/mode/EditorModeInterfaces.h"
#include "editor/parts/EditorRigblock.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class cEditorModel;
class cPropertyList;

// A part's render object as the scheme paints it: its paintable regions, and painting one of
// them directly (for render objects without a part).
class IPaintRenderObject
{
public:
    virtual void GetRenderRegions(std::vector<int32_t>& regions) = 0;
    virtual void PaintRenderRegion(int32_t region, const RigblockPaint& paint) = 0;

protected:
    ~IPaintRenderObject() = default;
};

class cPaintScheme : public Zo::tCounted<ICastObject, int32_t>
{
public:
    static constexpr uint32_t kTypeId = 0x0C5A1E4Du;
    // The slot word of a filled model slot.
    static constexpr uint32_t kSlotWord = 1234;
    // A paint id the paint lists use for "no paint".
    static constexpr uint32_t kNoPaint = 0xE960ADD1u;
    // Properties of the paint lists.
    static constexpr uint32_t kPropPaintIds = 0xB0E066A7u;      // key array
    static constexpr uint32_t kPropColoursA = 0xB0E066A8u;      // vector3 array
    static constexpr uint32_t kPropColoursB = 0xB0E066A9u;      // vector3 array
    static constexpr uint32_t kPropEnabledRegions = 0xF21A7BDCu; // bool array
    static constexpr uint32_t kPropGroups = 0x052C57AAu;        // int32 array
    static constexpr uint32_t kPropWeightA = 0x025E49BBu;       // float
    static constexpr uint32_t kPropWeightB = 0x0265FB07u;       // float
    static constexpr uint32_t kGroupListGroup = 0x40607F00u;
    static constexpr uint32_t kRegionListGroup = 0x406A6F00u;
    // The entries of a paint group that name model slot paints, and part paints.
    static constexpr uint32_t kSlotPaintEntryType = 0xDEE3D8A8u;
    static constexpr uint32_t kPartPaintEntryType = 0xBD110A25u;
    // Regions the fall-back search walks.
    static constexpr int32_t kSearchedRegions = 34;
    // The part paint list instance that names no list: every region is enabled.
    static constexpr uint32_t kNoList = 0xFFFFFFFFu;

    using RegionArray = std::vector<std::pair<int32_t, RigblockPaint>>;

    cPaintScheme();
    cPaintScheme(const cPaintScheme&) = delete;
    cPaintScheme& operator=(const cPaintScheme&) = delete;

    void* Cast(uint32_t typeId) override;

    // The editor's default paint colour (both colours of the default record).
    void SetDefaultColour(const float colour[3]);
    // The groups of the paint lists and of the part paint lists (editor data).
    void SetPaintGroups(uint32_t paintGroup, uint32_t partPaintGroup)
    {
        mPaintGroup = paintGroup;
        mPartPaintGroup = partPaintGroup;
    }
    RigblockPaint DefaultRecord() const;

    void Reset();
    void ClearRegions();
    void SetKind(uint32_t kind);
    uint32_t GetKind() const { return mKind; }
    uint32_t GetCapturedKind() const { return mCapturedKind; }
    uint32_t GetSourceInstance() const { return mSourceInstance; }
    bool Load(uint32_t instance);
    void LoadGroups(uint32_t kind1, uint32_t kind2);
    bool GetGroup(int32_t n, const int32_t*& ids, uint32_t& count) const;
    bool LoadSlotDefaults(uint32_t instance, bool useColours);
    bool SetGroupSecondColour(const float colour[3], uint32_t instance);
    bool CaptureFromModel(const cEditorModel* model);
    void ApplyToModel(cEditorModel* model, uint32_t instance);
    // Paints the enabled regions of the render object from the scheme: into the part when one
    // is given, else into the render object itself. Answers the number of regions visited (none
    // without a render object).
    int32_t ApplyToPart(IPaintRenderObject* object, uint64_t partKey, const cPropertyList* list,
                        cEditorRigblock* part);
    // ApplyToPart on the part's own render object, with the enabled regions of the part paint
    // list of the instance (kNoList: all regions); false without a part.
    bool ApplyToNewPart(cEditorRigblock* part, uint32_t instance);
    void ChooseDominantColours(const cEditorModel* model);
    void Randomize(cEditorModel* model, uint32_t group, uint32_t seed);
    void RandomizeForKind(cEditorModel* model, uint32_t group, uint32_t seed);

    // The search for a region's paint.
    bool FindRegionPaint(RigblockPaint& out, int32_t region, uint64_t partKey) const;
    bool FindPaintFor(RigblockPaint& out, int32_t region, uint64_t partKey) const;
    int32_t MostFrequentPaint(RigblockPaint& out, const std::vector<RegionArray>& arrays, int32_t region) const;
    bool MostFrequentPaintAll(RigblockPaint& out, int32_t region) const;

    // The region records, ordered by region.
    const RigblockPaint* FindRegion(uint32_t region) const;
    RigblockPaint& GetRegion(uint32_t region);
    size_t GetRegionCount() const { return mRegions.size(); }
    // Captured region arrays of a part asset.
    void AddPartRegions(uint64_t partKey, const RegionArray& regions) { mPartPaints[partKey].push_back(regions); }
    const std::vector<int32_t>& GetGroups() const { return mGroups; }
    void SetGroups(std::vector<int32_t> groups) { mGroups = std::move(groups); }

    struct ModelSlot
    {
        uint32_t mPaintId = 0;
        uint32_t mWord = kSlotWord;
        float mColour[3] = {1, 1, 1};
    };
    const ModelSlot& GetSlot(int i) const { return mSlots[i]; }
    ModelSlot& GetSlot(int i) { return mSlots[i]; }

    // The key of a part's asset: its block instance and group.
    static uint64_t PartKey(const cEditorRigblock& part)
    {
        return (uint64_t(part.mBlockGroupId) << 32) | part.mBlockInstanceId;
    }
    static bool IsRegionKind(uint32_t kind);
    static bool IsSlotKind(uint32_t kind);

protected:
    virtual ~cPaintScheme() = default;

private:
    std::vector<std::pair<uint32_t, RigblockPaint>> mRegions;
    std::map<uint64_t, std::vector<RegionArray>> mPartPaints;
    uint8_t mbResetByte = 0;
    uint32_t mResetWord = 0;
    uint32_t mSourceInstance = 0;
    uint32_t mKind = 0;
    uint32_t mCapturedKind = 0;
    std::vector<int32_t> mGroups;
    std::array<ModelSlot, 3> mSlots{};
    float mDefaultColour[3] = {1, 1, 1};
    uint32_t mPaintGroup = 0x40626F00u;
    uint32_t mPartPaintGroup = kRegionListGroup;
};
