/*
 * Keeps one reference to each distinct string table until cleared, and publishes one manager
 * through an atomic pointer that owns nothing.
 */
#include "ui/controls/framework/StringMan.h"

#include <algorithm>
#include <atomic>

#include "ui/controls/framework/StringTableXml.h"

namespace Zo::AxlWin {

namespace {
std::atomic<StringMan*> gCurrent{nullptr};
} // namespace

StringMan* SetStringManager(StringMan* manager)
{
    return gCurrent.exchange(manager);
}

StringMan* GetStringManager()
{
    return gCurrent.load();
}

StringMan::~StringMan()
{
    Clear();
}

void StringMan::Keep(StringTableXml* table)
{
    if (!table || std::find(mTables.begin(), mTables.end(), table) != mTables.end())
        return;
    table->AddRef();
    mTables.push_back(table);
}

void StringMan::Clear()
{
    std::vector<StringTableXml*> tables;
    // Emptied before the releases, so a call back into this object meets an empty list.
    tables.swap(mTables);
    for (StringTableXml* table : tables)
        table->Release();
}

} // namespace Zo::AxlWin
