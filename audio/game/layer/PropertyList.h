// Audio::IPropertyList: typed properties by 32-bit name id, the way every configurable object
// of the audio layer reads its settings. A lookup that misses in a list continues in the list
// it inherits from. Getters return false, and leave their output alone, for a missing id or a
// value of another type.
//
// The operations keep their numbered order: other parts of the layer refer to them by number.
#pragma once

#include <cstdint>
#include <set>
#include <string>

class ZoVariant;

namespace Zo
{
struct ResourceKey;
}

namespace Audio
{

class IPropertyList
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The list's own key instance is the id, or a list it inherits from has it.
    virtual bool InheritsFrom(uint32_t instance) const = 0;
    // Inserts the id of every property, inherited ones included; `clear` empties the set first.
    virtual void CollectIds(std::set<uint32_t>& ids, bool clear) const = 0;
    virtual void SetValue(uint32_t id, const ZoVariant& value) = 0;
    virtual void RemoveValue(uint32_t id) = 0;
    virtual bool HasValue(uint32_t id) const = 0;
    virtual bool FindValue(uint32_t id, ZoVariant*& out) = 0;
    virtual bool FindValueConst(uint32_t id, const ZoVariant*& out) const = 0;
    virtual bool GetBool(uint32_t id, bool& out) const = 0;
    virtual bool GetInt32(uint32_t id, int32_t& out) const = 0;
    virtual bool GetUInt32(uint32_t id, uint32_t& out) const = 0;
    virtual bool GetFloat(uint32_t id, float& out) const = 0;
    virtual bool GetKey(uint32_t id, Zo::ResourceKey& out) const = 0;
    virtual bool GetKeyInstance(uint32_t id, uint32_t& out) const = 0;
    // A text value turned into a name id (the lower-cased FNV-1 hash of the text).
    virtual bool GetNameId(uint32_t id, uint32_t& out) const = 0;
    virtual bool GetString16(uint32_t id, std::u16string& out) const = 0;
    virtual bool GetString8(uint32_t id, std::string& out) const = 0;
    virtual const char16_t* GetString16Chars(uint32_t id) const = 0;
    virtual const char* GetString8Chars(uint32_t id) const = 0;
    virtual bool GetFloatArray(uint32_t id, uint32_t& count, const float*& data) const = 0;
    virtual bool GetUInt32Array(uint32_t id, uint32_t& count, const uint32_t*& data) const = 0;
    virtual bool GetKeyArray(uint32_t id, uint32_t& count, const Zo::ResourceKey*& data) const = 0;

protected:
    virtual ~IPropertyList() = default;
};

} // namespace Audio
