#pragma once
// The deformation-table cache ("pctp", version 4): the procedural deformation tables that the
// deformation scripts fill, written big-endian with every map in ascending key order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DeformationRecord
{
    uint32_t id = 0;
    float a = 0.0f;
    float b = 0.0f;
    uint32_t flags = 0;
};

struct DeformationTables
{
    float globalValue = -0.1f;
    std::vector<std::pair<std::string, uint32_t>> names; // rows in their own order
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> triples;
    std::map<uint32_t, std::vector<uint32_t>> lists;
    std::map<uint32_t, std::vector<DeformationRecord>> records;
};

std::vector<uint8_t> WriteDeformationCache(const DeformationTables& tables);
