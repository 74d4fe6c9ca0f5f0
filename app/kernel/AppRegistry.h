#pragma once
// The registry values with which the start-up code finds its folders and settings. They live
// in the program's settings store (cAppSettings): a value under the program's own key
// "Software\Vantrel\Quillmoor" is the setting of its bare name ("AppDir", "Locale"); any other
// one is the setting "<sub key>/<value name>" with '\' written as '/'. All root keys share
// the one store. A DWORD is the value's decimal text (or 0x and hexadecimal digits).

#include <cstdint>
#include <string>

class cAppSettings;

enum class RegistryRoot : uint32_t
{
    kClassesRoot,
    kCurrentUser,
    kLocalMachine,
    kUsers,
    kCurrentConfig,
};

// The program's own key.
inline constexpr const char16_t* kAppRegistryKey = u"Software\\Vantrel\\Quillmoor";

// The settings name of (sub key, value name); empty when either part makes no valid name.
std::string RegistrySettingName(const char16_t* subKey, const char16_t* valueName);

// The store used (GetAppSettings when null). Tests point it at their own store.
void SetRegistrySettings(cAppSettings* settings);

// True only when the value exists and is a whole 32-bit number.
bool ReadRegistryDword(RegistryRoot root, const char16_t* subKey, const char16_t* valueName, uint32_t& value);
// Stores the value as decimal text and saves the store; true on success.
bool WriteRegistryDword(RegistryRoot root, const char16_t* subKey, const char16_t* valueName, uint32_t value);
// The value's text (at most 511 characters); false when missing or longer.
bool ReadRegistryText(RegistryRoot root, const char16_t* subKey, const char16_t* valueName, std::u16string& text);
// "sub key\value name", split at the last '\'; false when there is none.
bool ReadRegistryValueAt(RegistryRoot root, const char16_t* keyAndValue, std::u16string& text);
// "HKEY_...\sub key\value name" with an exact root name; false for other roots or no '\'.
bool ReadRegistryPath(const char16_t* fullPath, std::u16string& text);
