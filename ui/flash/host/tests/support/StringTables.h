#pragma once
// A resource manager that serves string tables, parsed from their text form, by instance id.

#include "app/kernel/StringTable.h"
#include "app/resources/ResourceManager.h"

#include <string>
#include <vector>

// Serves the string tables by instance id.
class cTableManager : public ResourceManager
{
public:
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        for (cStringTable* table : mTables)
            if (table->GetResourceKey().mInstance == key.mInstance && key.mType == cStringTable::kTypeId)
            {
                table->AddRef();
                *object = table;
                return true;
            }
        return false;
    }
    void Add(uint32_t instance, const std::string& file)
    {
        auto* table = new cStringTable;
        table->Parse(file.c_str(), file.size());
        table->SetResourceKey({instance, cStringTable::kTypeId, cStringTable::kGroupId});
        mTables.push_back(table);
    }
    ~cTableManager() override
    {
        for (cStringTable* table : mTables)
            table->Release();
    }
    std::vector<cStringTable*> mTables;
};
