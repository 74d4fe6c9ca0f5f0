/*
 * Ties the string-table factory, the detokenizer and the set of live localized strings to one
 * lifetime. The constructor registers the factory and publishes the detokenizer through
 * cLocalizedAssetString; the destructor undoes both before it lets go of the objects. The set
 * holds plain pointers without owning them, so a string must unregister before it dies.
 */
#include "app/kernel/StringManager.h"

#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringDetokenizer.h"
#include "app/kernel/StringTable.h"
#include "app/kernel/StringTableExport.h"
#include "app/kernel/StringTableFactory.h"
#include "app/kernel/IResourceManager.h"

#include <vector>

cStringManager::cStringManager() : mStrings(1)
{
    mStrings.max_load_factor(1.0f);
    mTableFactory = new cStringTableFactory();
    mTableFactory->AddRef();
    if (IResourceManager* manager = IResourceManager::Get())
        manager->RegisterFactory(true, mTableFactory, 0);
    mDetokenizer = new cStringDetokenizer();
    cLocalizedAssetString::SetDetokenizer(mDetokenizer);
}

cStringManager::~cStringManager()
{
    if (IResourceManager* manager = IResourceManager::Get())
        manager->RegisterFactory(false, mTableFactory, 0);
    mTableFactory->Release();
    // The shared pointer is cleared only if it still names this detokenizer, so one installed
    // later by other code survives.
    if (cLocalizedAssetString::GetDetokenizer() == mDetokenizer)
        cLocalizedAssetString::SetDetokenizer(nullptr);
    delete mDetokenizer;
}

void cStringManager::Register(cLocalizedAssetString* string)
{
    // The set ignores a second registration of the same string, so one Unregister is enough.
    if (string)
        mStrings.insert(string);
}

void cStringManager::Unregister(cLocalizedAssetString* string) { mStrings.erase(string); }

bool cStringManager::ResetAll()
{
    // A reset may create or destroy strings: work on a copy.
    std::vector<cLocalizedAssetString*> strings(mStrings.begin(), mStrings.end());
    bool all = true;
    // An earlier reset may have destroyed a string in the copy, so membership is checked before
    // the pointer is used. Strings registered during the loop are not visited.
    for (cLocalizedAssetString* string : strings)
        if (mStrings.count(string))
            all = string->Set(cLocalizedAssetString::kNoId, cLocalizedAssetString::kNoId) && all;
    return all;
}

bool cStringManager::ExportStringTable(const StringTableResource& record)
{
    if (record.type != cStringTable::kTypeId || !record.table)
        return false;
    const std::u16string& pool = record.table->GetTextPool();
    const auto& entries = record.table->GetEntries();
    return ExportStringTableText(entries.data(), entries.size(), pool.data(), pool.size(), record.output);
}
