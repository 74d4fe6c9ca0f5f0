/*
 * Turns a picked-up item into a fixed-size toast record and passes it through the UI state's toast
 * list as raw bytes. QueueLootToast looks the item up by handle, Make fills the record, and
 * ReadLootToast copies the bytes back into the same struct. Both ends therefore depend on one
 * layout, which has to stay free of pointers and owning members.
 */
#include "ui/flash/hud/LootToast.h"

#include "simulator/assets/LootHelpers.h"

#include "app/kernel/FrontEndText.h"
#include "ui/flash/UIState.h"
#include "ui/flash/hud/HudMatch.h"

#include <cstring>

namespace {

// Leaves room for the terminator: a 40-unit name in a 32-unit field keeps 31 units, or 30 when the
// 31st is the first half of a surrogate pair.
template <size_t tCapacity>
void CopyCut(char16_t (&field)[tCapacity], const std::u16string& text)
{
    size_t length = text.size() < tCapacity - 1 ? text.size() : tCapacity - 1;
    // A cut never leaves half of a surrogate pair behind.
    if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] < 0xDC00)
        --length;
    std::memcpy(field, text.data(), length * sizeof(char16_t));
    field[length] = 0;
}

int32_t LowestSetBit(uint32_t mask)
{
    for (int32_t bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            return bit;
    return 32;
}

} // namespace

// 0x1F and 0xFF both give -1, 0x14 gives 2 and 0 gives 32, so a reader has to expect values
// outside 0 to 31.
int32_t cLootToast::FirstCategory(uint32_t mask) { return (mask & 0x1Fu) == 0x1Fu ? -1 : LowestSetBit(mask); }

int32_t cLootToast::SecondCategory(uint32_t mask) { return LowestSetBit(mask); }

uint32_t cLootToast::RarityColour(int32_t rarity, bool plain)
{
    // A negative rarity becomes the largest index, which lies above the table.
    return OV::GetLootRarityColor(rarity < 0 ? ~0u : uint32_t(rarity), plain);
}

cLootToast cLootToast::Make(const cHudLootItem& item, const std::u16string& heading, const std::u16string& secondLine)
{
    cLootToast toast;
    CopyCut(toast.mHeading, heading);
    CopyCut(toast.mItemName, item.mName);
    CopyCut(toast.mSecondLine, secondLine);
    const size_t icon = item.mIcon.size() < sizeof toast.mIcon - 1 ? item.mIcon.size() : sizeof toast.mIcon - 1;
    std::memcpy(toast.mIcon, item.mIcon.data(), icon);
    toast.mIcon[icon] = 0;
    toast.mFirstCategory = FirstCategory(item.mFirstMask);
    toast.mSecondCategory = SecondCategory(item.mSecondMask);
    toast.mRarityColour = RarityColour(item.mRarity, item.mPlainColour);
    return toast;
}

bool QueueLootToast(cUIState& state, IHudMatch& match, uint32_t handle)
{
    cHudLootItem item;
    if (handle == 0 || !match.GetLootItem(handle, item))
        return false;
    const cLootToast toast =
        cLootToast::Make(item, FrontEndText(cLootToast::kTextTable, cLootToast::kHeadingString),
                         FrontEndText(cLootToast::kTextTable, cLootToast::kSecondLineString));
    cUIToast record;
    // The byte copies here and in ReadLootToast rely on equal sizes, so a new toast field must
    // also change the record.
    static_assert(sizeof record.mBytes == sizeof toast);
    std::memcpy(record.mBytes, &toast, sizeof toast);
    state.mToasts.push_back(record);
    return true;
}

cLootToast ReadLootToast(const cUIToast& record)
{
    cLootToast toast;
    std::memcpy(&toast, record.mBytes, sizeof toast);
    return toast;
}
