// Fuzz target: a palette page's property list and its item lists, made from the input, go to
// cPalettePage::Load; the page is then walked with the item iterator. The input gives the
// grid (present or not, any value), then for each item list its page id, its keys with their
// types and its column and row arrays (present or not, any length).
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "editor/ui/Palette.h"
#include "editor/ui/PaletteItemIterator.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePage.h"
#include "editor/ui/PaletteRoot.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

// Reader turns the input into values, and Manager holds the property lists made from them and
// stands in as the global property manager while the page loads. The loaded page is put into a
// palette and that into a root, which the iterator then walks. The run aborts if the load fails,
// if the cell count differs from the size of the cell array, or if an item walked is not the one
// at its reported cell.
constexpr uint32_t kListType = 0x00B1B104u;
constexpr uint32_t kPageGroup = 0x40000000u;
constexpr uint32_t kItemGroup = 0x40006D00u;
constexpr uint32_t kPageId = 7;

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    // First byte highest: 01 02 03 04 gives 0x01020304. Input that ends midway fills the low bytes
    // with zeros.
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return value;
    }
    // Past the end this gives 0 without moving on, so callers need not check More() before a read.
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    bool More() const { return mAt < mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

// Holds one reference to each list from Make until the destructor, so it must outlive the use of
// the pointers Make returns.
class Manager : public IPropertyManager
{
public:
    ~Manager()
    {
        for (auto& entry : mLists)
            entry.second->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        const auto it = mLists.find({instance, group});
        if (it == mLists.end())
            return false;
        // The caller gets a reference of its own to release; on a miss above, its pointer stays
        // untouched.
        list = it->second;
        list->AddRef();
        return true;
    }
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        instances.clear();
        // The map sorts by instance first, so the ids come out in ascending order.
        for (const auto& entry : mLists)
            if (entry.first.second == group)
                instances.push_back(entry.first.first);
        return !instances.empty();
    }
    cPropertyList* Make(uint32_t instance, uint32_t group)
    {
        // A repeated instance and group gives back the existing list, and the pointer returned
        // carries no extra reference.
        auto& slot = mLists[{instance, group}];
        if (!slot)
        {
            slot = new cPropertyList;
            slot->AddRef();
            slot->SetResourceKey({instance, kListType, group});
        }
        return slot;
    }

private:
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mLists;
};

void SetInt32s(cPropertyList* list, uint32_t id, const std::vector<int32_t>& values)
{
    ZoVariant array;
    array.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values.data(), 4,
                 uint32_t(values.size()));
    list->SetProperty(id, array);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    Manager manager;
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&manager);

    cPropertyList* page = manager.Make(kPageId, kPageGroup);
    // Bits 0 and 1 say which grid values are present, bits 2 and 3 which of them are wide. With
    // 0x05 only the first is set, from four bytes; a narrow byte 0xFF gives -1.
    const uint8_t gridFlags = in.Byte();
    // Small grids most of the time, any value when the flag asks.
    auto gridValue = [&](bool wide) { return wide ? int32_t(in.Word()) : int32_t(int8_t(in.Byte())); };
    if (gridFlags & 1)
        page->SetProperty(0x30A95517u, ZoVariant(gridValue(gridFlags & 4)));
    if (gridFlags & 2)
        page->SetProperty(0x033A8EC2u, ZoVariant(gridValue(gridFlags & 8)));

    for (uint32_t listIndex = 1; in.More() && listIndex <= 4; ++listIndex)
    {
        cPropertyList* list = manager.Make(listIndex, kItemGroup);
        const uint8_t flags = in.Byte();
        // The word is read only when bit 0 is clear, so the flag also shifts what later reads see.
        ZoVariant::Key pageKey{{(flags & 1) ? kPageId : in.Word(), 0, 0}};
        ZoVariant key;
        key.SetKey(pageKey);
        list->SetProperty(0x1F7D3CF3u, key);
        const uint32_t n = in.Byte() % 24;
        std::vector<Zo::ResourceKey> keys;
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint8_t kind = in.Byte();
            // A kind of 0x81 is 129, divisible by 3, so the type is 0, while its top bit picks the
            // item group.
            const uint32_t type = kind % 3 == 0 ? 0u : kind % 3 == 1 ? 0x3D97A8E4u : in.Word();
            keys.push_back({in.Byte(), type, kind & 0x80 ? kItemGroup : 0});
        }
        cPropertyList::SetArrayKey(list, 0xEEEAD734u, uint32_t(keys.size()), keys.data());
        for (uint32_t id : {0xF8E99C4Fu, 0x22C47931u})
            if (flags & (id == 0xF8E99C4Fu ? 2 : 4))
            {
                // This length is drawn apart from the key count, so the arrays may be shorter or
                // longer than the keys.
                std::vector<int32_t> positions(in.Byte() % 24);
                for (int32_t& position : positions)
                    position = int32_t(int8_t(in.Byte()));
                SetInt32s(list, id, positions);
            }
    }

    auto* palettePage = new cPalettePage;
    palettePage->AddRef();
    const bool loaded = palettePage->Load({kPageId, kListType, kPageGroup}, 0);
    const int32_t cells = palettePage->GetCellCount();
    // The sign is tested before the cast, which would turn a negative count into a huge size.
    if (!loaded || cells < 0 || size_t(cells) != palettePage->GetCells().size())
        std::abort(); // one set of cells, as the grid gives
    auto* palette = new cPalette;
    palette->AddRef();
    palette->AddPage(palettePage);
    // The walk still uses this raw pointer, so the palette has to keep the page alive until the
    // root is released.
    palettePage->Release();
    auto* root = new cPaletteRoot;
    root->AddRef();
    root->AddPalette(palette);
    palette->Release();
    auto* iterator = new cPaletteItemIterator;
    iterator->AddRef();
    iterator->Reset(root);
    int32_t walked = 0;
    int32_t column = 0, row = 0;
    // Counting past the number of cells aborts, which also ends a walk that would loop forever.
    // With 4 columns, column 1 and row 2 must name cell 9.
    for (cPaletteItemRecord* item = iterator->First(nullptr, &column, &row, nullptr); item;
         item = iterator->Next(nullptr, &column, &row, nullptr))
        if (++walked > cells || palettePage->GetCell(column + row * palettePage->mColumns) != item)
            std::abort(); // every item once, at its cell
    iterator->Release();
    root->Release();
    // Must come before the return, where the local manager is destroyed and the global pointer
    // would dangle.
    SetPropertyManager(previous);
    return 0;
}
