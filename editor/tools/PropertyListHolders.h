#pragma once
// Two small holders of property-list data for user-interface code.
//
// cPropertyListSet keeps every property list of one property group loaded while it lives (one
// reference on each), for the editor's preview world.
// cLocalizedTextList reads the fixed list of text references of the settings screen's text
// panel and turns an entry into display text.

#include "editor/model/EditorAllocation.h"
#include "editor/parts/ICastRefCount.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class cPropertyList;

class cPropertyListSet : public ICastRefCount, public cEditorAllocated
{
public:
    static constexpr uint32_t kClassId = 0x7150F635u;
    // The group LoadGroup keeps, and the type of property lists.
    static constexpr uint32_t kPreloadGroup = 0x40606300u;
    static constexpr uint32_t kPropertyListType = 0x00B1B104u;

    cPropertyListSet() = default;
    cPropertyListSet(const cPropertyListSet&) = delete;
    cPropertyListSet& operator=(const cPropertyListSet&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    // The new count; the Release that brings it to 0 deletes the set.
    int32_t Release() override;
    int32_t GetRefCount() const { return mRefCount; }
    // The interface for 0xEE3F516E, the set for kClassId, else null.
    void* Cast(uint32_t typeId) override;

    // Appends every property list of kPreloadGroup that the resource manager lists and the
    // property manager has (keys without a list are skipped).
    void LoadGroup();
    const std::vector<cPropertyList*>& GetLists() const { return mLists; }

protected:
    // Releases each held list once.
    ~cPropertyListSet() override;

private:
    int32_t mRefCount = 0;
    std::vector<cPropertyList*> mLists; // each counted
};

class cLocalizedTextList
{
public:
    // Where the entries live: list (instance, group) and its key-array property.
    static constexpr uint32_t kListInstance = 0x80A8E567u;
    static constexpr uint32_t kListGroup = 0x0463D0B7u;
    static constexpr uint32_t kEntriesProperty = 0x0463D294u;
    // Table ids of marker entries.
    static constexpr uint32_t kTableBlank = 1;
    static constexpr uint32_t kTableBlankWhenNoString = 0xABE0CC37u;

    cLocalizedTextList() = default;
    ~cLocalizedTextList();
    cLocalizedTextList(const cLocalizedTextList&) = delete;
    cLocalizedTextList& operator=(const cLocalizedTextList&) = delete;

    // Drops the held list and its entries, then takes the list and its entries again; true when
    // the entries property exists as a key array (otherwise the count keeps its old value and
    // there are no entries).
    bool Load();
    // The string table id of the entry; 0 without entries or past the count.
    uint32_t GetTableId(uint16_t index) const;
    // The display text of the entry: " " for table 0 or 1 and for table 0xABE0CC37 with string
    // 0, else the localized text ("***" when it is missing). Without entries, or past the
    // count, the text of the last call. Valid until the next call or the list's end.
    const char16_t* GetText(uint16_t index);
    uint32_t GetCount() const { return mCount; }
    bool HasEntries() const { return mpEntries != nullptr; }

private:
    void ReleaseList();

    cPropertyList* mpList = nullptr; // counted
    uint32_t mCount = 0;
    const Zo::ResourceKey* mpEntries = nullptr; // the list's own data
    std::u16string mText;
};
