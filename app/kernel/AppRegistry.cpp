/*
 * Answers registry-style reads and writes from the settings store. Sub key and value name are
 * folded into one setting name, which is looked up as text and then parsed or widened. The readers
 * that take a combined path only split it and pass the pieces on to ReadRegistryText. The root is
 * accepted but does not affect which setting is used.
 */
#include "app/kernel/AppRegistry.h"

#include "app/kernel/AppSettings.h"

#include "Core/AxlKernel/text/HexDigit.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>

namespace {

cAppSettings* gRegistrySettings = nullptr;

cAppSettings& Settings() { return gRegistrySettings ? *gRegistrySettings : GetAppSettings(); }

// A REG_SZ value of at most 1024 bytes: 511 characters and the terminator.
constexpr size_t kMaxTextCharacters = 511;

// Accepts bare digits only: a sign, a space or an empty text fails and leaves value untouched.
// "0x1F" gives 31, while "0x" alone is too short for the prefix test and fails at the 'x'.
bool ParseDword(const std::string& text, uint32_t& value)
{
    if (text.empty())
        return false;
    uint64_t result = 0;
    size_t i = 0;
    uint32_t base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        i = 2;
    }
    for (; i < text.size(); ++i)
    {
        const int digit = Zo::HexDigitValue(static_cast<unsigned char>(text[i]));
        if (digit < 0 || uint32_t(digit) >= base)
            return false;
        result = result * base + uint32_t(digit);
        // Testing after each digit keeps result within 32 bits before the next multiplication, so
        // the 64-bit sum cannot wrap. "4294967295" passes and "4294967296" fails.
        if (result > 0xFFFFFFFFull)
            return false;
    }
    value = uint32_t(result);
    return true;
}

} // namespace

void SetRegistrySettings(cAppSettings* settings) { gRegistrySettings = settings; }

std::string RegistrySettingName(const char16_t* subKey, const char16_t* valueName)
{
    if (!subKey || !valueName || !*valueName)
        return std::string();
    std::u16string key = subKey;
    // Without this, the program's own key written with a final '\' would miss the length
    // comparison below.
    while (!key.empty() && key.back() == u'\\')
        key.pop_back();
    std::u16string own = kAppRegistryKey;
    bool isOwn = key.size() == own.size();
    // Ignores case for A to Z only; other characters must match exactly.
    for (size_t i = 0; isOwn && i < key.size(); ++i)
    {
        char16_t a = (key[i] >= u'A' && key[i] <= u'Z') ? char16_t(key[i] + 32) : key[i];
        char16_t b = (own[i] >= u'A' && own[i] <= u'Z') ? char16_t(own[i] + 32) : own[i];
        isOwn = a == b;
    }
    // Sub key "Software\Other" with value "Size" becomes "Software/Other/Size"; under the own key
    // it is just "Size".
    std::u16string name = isOwn ? std::u16string(valueName) : key + u"/" + valueName;
    for (char16_t& c : name)
        if (c == u'\\')
            c = u'/';
    std::string text = ::ConvertToString8FromString16(name);
    return cAppSettings::IsValidName(text) ? text : std::string();
}

bool ReadRegistryDword(RegistryRoot, const char16_t* subKey, const char16_t* valueName, uint32_t& value)
{
    std::string name = RegistrySettingName(subKey, valueName);
    std::string text;
    if (name.empty() || !Settings().Get(name, text))
        return false;
    return ParseDword(text, value);
}

bool WriteRegistryDword(RegistryRoot, const char16_t* subKey, const char16_t* valueName, uint32_t value)
{
    std::string name = RegistrySettingName(subKey, valueName);
    if (name.empty() || !Settings().Set(name, std::to_string(value)))
        return false;
    return Settings().Save();
}

bool ReadRegistryText(RegistryRoot, const char16_t* subKey, const char16_t* valueName, std::u16string& text)
{
    std::string name = RegistrySettingName(subKey, valueName);
    std::string value;
    if (name.empty() || !Settings().Get(name, value))
        return false;
    std::u16string wide = ::ConvertToString16FromString8(value);
    // Counts UTF-16 units, so a character outside the basic plane uses two of the 511.
    if (wide.size() > kMaxTextCharacters)
        return false;
    text = wide;
    return true;
}

bool ReadRegistryValueAt(RegistryRoot root, const char16_t* keyAndValue, std::u16string& text)
{
    if (!keyAndValue)
        return false;
    std::u16string all = keyAndValue;
    // Splitting at the last '\' means a value name given this way cannot contain one.
    size_t slash = all.find_last_of(u'\\');
    if (slash == std::u16string::npos)
        return false;
    std::u16string subKey = all.substr(0, slash);
    std::u16string valueName = all.substr(slash + 1);
    return ReadRegistryText(root, subKey.c_str(), valueName.c_str(), text);
}

bool ReadRegistryPath(const char16_t* fullPath, std::u16string& text)
{
    if (!fullPath)
        return false;
    std::u16string all = fullPath;
    size_t slash = all.find(u'\\');
    if (slash == std::u16string::npos)
        return false;
    static const struct
    {
        const char16_t* mName;
        RegistryRoot mRoot;
    } kRoots[] = {
        {u"HKEY_CLASSES_ROOT", RegistryRoot::kClassesRoot},   {u"HKEY_CURRENT_USER", RegistryRoot::kCurrentUser},
        {u"HKEY_LOCAL_MACHINE", RegistryRoot::kLocalMachine}, {u"HKEY_USERS", RegistryRoot::kUsers},
        {u"HKEY_CURRENT_CONFIG", RegistryRoot::kCurrentConfig},
    };
    std::u16string rootName = all.substr(0, slash);
    // The root name is compared case-sensitively, and short forms such as "HKCU" match nothing.
    // The rest, after the first '\', still needs a '\' of its own.
    for (const auto& root : kRoots)
        if (rootName == root.mName)
            return ReadRegistryValueAt(root.mRoot, all.c_str() + slash + 1, text);
    return false;
}
