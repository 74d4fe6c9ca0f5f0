#include "ui/flash/host/FlashTranslator.h"

#include "app/kernel/LocalizedAssetString.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

bool cFlashTranslator::Translate(const char16_t* text, std::u16string& result)
{
    if (!text || text[0] != u'^')
        return false;
    Zo::ResourceKey key{};
    if (!ResourceKeyFromString(key, text + 1, 0, 0))
        return false;
    // The key's group names the string table and its instance the string.
    cLocalizedAssetString localized;
    if (!localized.Set(key.mGroup, key.mInstance))
        return false;
    const char16_t* translated = localized.GetText();
    result = translated ? translated : u"";
    return true;
}
