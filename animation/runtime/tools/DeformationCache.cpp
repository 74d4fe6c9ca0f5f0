#include "animation/runtime/tools/DeformationCache.h"

#include <bit>

namespace {

void Put(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    Put(out, std::bit_cast<uint32_t>(value));
}

} // namespace

std::vector<uint8_t> WriteDeformationCache(const DeformationTables& tables)
{
    std::vector<uint8_t> out;
    Put(out, 0x70637470u); // "pctp"
    Put(out, 4);
    PutFloat(out, tables.globalValue);
    Put(out, uint32_t(tables.names.size()));
    for (const auto& [name, value] : tables.names)
    {
        Put(out, uint32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        Put(out, value);
    }
    Put(out, uint32_t(tables.triples.size()));
    for (const auto& [key, values] : tables.triples)
    {
        Put(out, key);
        Put(out, values.first);
        Put(out, values.second);
    }
    Put(out, uint32_t(tables.lists.size()));
    for (const auto& [key, values] : tables.lists)
    {
        Put(out, key);
        Put(out, uint32_t(values.size()));
        for (uint32_t value : values)
            Put(out, value);
    }
    Put(out, uint32_t(tables.records.size()));
    for (const auto& [key, records] : tables.records)
    {
        Put(out, key);
        Put(out, uint32_t(records.size()));
        for (const DeformationRecord& record : records)
        {
            Put(out, record.id);
            PutFloat(out, record.a);
            PutFloat(out, record.b);
            Put(out, record.flags);
        }
    }
    return out;
}
