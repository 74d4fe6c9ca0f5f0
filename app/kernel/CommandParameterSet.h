#pragma once
// cCommandParameterSet: the arguments or results of an App command, an ordered map from a
// 32-bit parameter id to a typed value. Positional parameters use the ids 0, 1, 2, ...; the
// int32 answer of a command sits under kCommandResultParameter in the output set.
// Reference counted; a new set has count 0.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdint>
#include <map>
#include <string>

inline constexpr uint32_t kCommandResultParameter = 0x2B999D2B;
// The id for which Matches tests every parameter.
inline constexpr uint32_t kCommandAnyParameter = 0xFFFFFFFE;
inline constexpr uint32_t kCommandNoParameter = 0xFFFFFFFF;

class cCommandParameterSet : public Zo::RefCounted
{
public:
    static constexpr uint32_t kTypeId = 0x4B8C39E4;

    void* Cast(uint32_t typeId);

    uint32_t GetCount() const { return uint32_t(mValues.size()); }
    // Appends empty values, or removes the highest ids, until there are n entries.
    void Resize(uint32_t n);
    // The value of id, or an empty value.
    ZoVariant& GetOrEmpty(uint32_t id);
    // The value of id, or null.
    ZoVariant* Find(uint32_t id);
    const ZoVariant* Find(uint32_t id) const;
    void Set(uint32_t id, const ZoVariant& value);
    // Set under the highest id + 1 (0 when empty).
    void Append(const ZoVariant& value);
    void Remove(uint32_t id);
    void Clear() { mValues.clear(); }
    void SetResult(int32_t result);
    // The value of id as 16-bit text compared with text (exact: case-sensitive; otherwise
    // both lower-cased); false when id is absent. kCommandAnyParameter: true when any matches.
    bool Matches(uint32_t id, const char16_t* text, bool exact) const;
    // True when id is present and type is 255.
    bool Has(uint32_t id, uint32_t type) const;
    // The lowest id, or the next higher id; kCommandNoParameter when there is none.
    uint32_t GetFirstId() const;
    uint32_t GetNextId(uint32_t id) const;

private:
    std::map<uint32_t, ZoVariant> mValues;
    ZoVariant mEmptyValue;
};

// Any value as 16-bit text (a string16 value as it is).
std::u16string CommandValueText(const ZoVariant& value);
