#pragma once
// What the front end needs of the renderer's material manager: a float parameter of a named
// material. Published in the neighbour table once the renderer exists.

#include <cstdint>

class IMaterialManager
{
public:
    // Sets the parameter (FNV-1 id of its lower-case name) of the material; false when there
    // is no material of that id.
    virtual bool SetMaterialParameter(uint32_t materialId, uint32_t parameterId, float value) = 0;

protected:
    ~IMaterialManager() = default;
};
