#pragma once
// A named set of render switches the game flips at run time (the "Tarn" set's "RenderUIOnly"
// tells the scene passes to draw only the user interface). Parameters are addressed by the
// lower-case FNV-1 hash of their names; one never set reads false.

#include <cstdint>
#include <unordered_map>

namespace Materials {

class cParameterSet
{
public:
    void SetBool(uint32_t parameter, bool value) { mBools[parameter] = value; }
    bool GetBool(uint32_t parameter) const
    {
        const auto found = mBools.find(parameter);
        return found != mBools.end() && found->second;
    }

private:
    std::unordered_map<uint32_t, bool> mBools;
};

} // namespace Materials
