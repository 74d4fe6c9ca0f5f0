#pragma once
// The key of a resource (three 32-bit ids) and the one reader of its text form.
//
// Text form: group "!" instance "." type. Each part is a hexadecimal number (see
// IsHexKeyPart) or a name whose id is the FNV-1 hash of its lower-cased 16-bit characters;
// 0xFFFFFFFF in a field means that the part was not given. A group part with "@" in it is
// group 0. A type name is first looked up in the installed type-name table (the resource
// manager's), and hashed only when the table does not know it.

#include <cstdint>
#include <string_view>

namespace Zo {

struct ResourceKey
{
    uint32_t mInstance = 0;
    uint32_t mType = 0;
    uint32_t mGroup = 0;

    bool operator==(const ResourceKey&) const = default;
};

// The field value of a part that was not given.
inline constexpr uint32_t kKeyPartNone = 0xFFFFFFFFu;

// The type-name table consulted for type names, both ways.
class IResourceTypeNames
{
public:
    // The id registered for the name (compared without case), or 0xFFFFFFFF.
    virtual uint32_t FindTypeIdByName(const char16_t* name) const = 0;
    // The name registered for the id, or null.
    virtual const char16_t* GetTypeName(uint32_t typeId) const = 0;

protected:
    ~IResourceTypeNames() = default;
};

// Installs the table (null: none, every type name is hashed); returns the previous one.
IResourceTypeNames* SetResourceTypeNames(IResourceTypeNames* table);
IResourceTypeNames* GetResourceTypeNames();

// Hexadecimal test of a key part. With afterUnderscore the test starts after the part's last
// "_". From there the text needs at least 8 characters, must begin with "0x"/"0X" (skipped)
// or a decimal digit, and the rest must be exactly 8 hexadecimal digits (or 16 with
// allowSixteen). On success stores the value (16 digits above 32 bits give 0xFFFFFFFF).
bool IsHexKeyPart(std::u16string_view part, bool afterUnderscore, bool allowSixteen, uint32_t* value);

// The id of a name part: FNV-1 over the lower-cased 16-bit characters of the whole part.
uint32_t HashKeyName(std::u16string_view part);

} // namespace Zo

// Reads the text form into key; the type starts as defaultType and, without "!", the group
// as defaultGroup. False (key untouched) only for a null or empty text: every other text
// yields a key.
bool ResourceKeyFromString(Zo::ResourceKey& key, const char16_t* text, uint32_t defaultType, uint32_t defaultGroup);
