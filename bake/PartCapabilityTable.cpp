/*
 * Keeps a static table of capability rows and answers look-ups by id or by name. Each look-up
 * first has the rows sorted through Initialize; after that one sort the rows never move, so
 * returned pointers stay valid.
 */
#include "bake/PartCapabilityTable.h"

#include <algorithm>
#include <mutex>

namespace PartCapabilities {
namespace {

sCapability gRows[] = {
#include "bake/PartCapabilityTable.inc"
};
static_assert(sizeof(gRows) / sizeof(gRows[0]) == kCount, "the capability table has 100 rows");

std::once_flag gSorted;

} // namespace

void Initialize()
{
    std::call_once(gSorted, [] {
        std::stable_sort(std::begin(gRows), std::end(gRows),
                         [](const sCapability& a, const sCapability& b) { return a.mId < b.mId; });
    });
}

std::span<const sCapability> Rows()
{
    return {gRows, static_cast<size_t>(kCount)};
}

const sCapability* FindById(uint32_t id)
{
    Initialize();
    // Rows with id 0 sort to the front, and without this check the search would return the first
    // of them.
    if (id == 0)
        return nullptr;
    const sCapability* begin = gRows;
    const sCapability* end = gRows + kCount;
    const sCapability* found =
        std::lower_bound(begin, end, id, [](const sCapability& row, uint32_t value) { return row.mId < value; });
    return found != end && found->mId == id ? found : nullptr;
}

const sCapability* FindByName(std::string_view name)
{
    Initialize();
    // A linear scan, since the rows are ordered by id; of rows sharing a name, the lowest id wins.
    for (const sCapability& row : gRows)
        if (name == row.mpName)
            return &row;
    return nullptr;
}

uint32_t GetCode(uint32_t id)
{
    const sCapability* row = FindById(id);
    return row ? row->mCode : 0;
}

const char* GetName(uint32_t id)
{
    const sCapability* row = FindById(id);
    return row ? row->mpName : kUnknownName;
}

} // namespace PartCapabilities
