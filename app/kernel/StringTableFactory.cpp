/*
 * Connects database records to string tables by checking the type and handing the record's stream
 * to the table's own Read or Write. Creating makes a new table, while reading refills one that
 * already exists.
 */
#include "app/kernel/StringTableFactory.h"

#include "app/kernel/StringTable.h"
#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/io/IStream.h"

bool cStringTableFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t type)
{
    if (!object || !record || type != cStringTable::kTypeId)
        return false;
    auto* table = new cStringTable; // one reference
    // The caller's pointer is set only after a successful read; on failure the Release gives up
    // the sole reference.
    if (!table->Read(record->GetStream()))
    {
        table->Release();
        return false;
    }
    table->SetResourceKey(record->GetKey());
    *object = table;
    return true;
}

bool cStringTableFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t type)
{
    // The cast gives null for a null object as well as for one of another class, so one test
    // covers both.
    auto* table = dynamic_cast<cStringTable*>(object);
    if (!table || !record || type != cStringTable::kTypeId)
        return false;
    // Parsing replaces the old contents, so bad data leaves the table empty; a null stream is
    // refused before anything is cleared.
    return table->Read(record->GetStream());
}

bool cStringTableFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t type)
{
    const auto* table = dynamic_cast<cStringTable*>(object);
    if (!table || !record || type != cStringTable::kTypeId)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    return stream && table->Write(stream);
}

// The count is returned even when nothing is stored, so a caller can pass null to learn the size
// it needs.
uint32_t cStringTableFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (types && capacity > 0)
        types[0] = cStringTable::kTypeId;
    return 1;
}
