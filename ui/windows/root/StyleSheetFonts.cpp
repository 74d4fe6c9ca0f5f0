#include "ui/windows/root/StyleSheetFonts.h"

#include "ui/windows/core/ResourceStreams.h"

#include "text/TextEngine.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <string>

namespace StyleSheetFonts {

Zo::ResourceKey FontKey(std::u16string_view value, uint32_t type)
{
    const size_t dot = value.find(u'.');
    const std::u16string name(value.substr(0, dot));
    const std::string utf8 = ConvertToString8FromString16(name);
    const uint32_t instance =
        Zo::StdC::FNV1HashString8(utf8.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    return Zo::ResourceKey{instance, type, kFontGroup};
}

bool OnStyleSheetFont(int32_t argumentCount, std::u16string_view name, std::u16string_view value, bool localized)
{
    if (argumentCount < 2 || name.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        char16_t c = name[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (c != u"font"[i])
            return false;
    }
    Zo::IO::IStream* stream = nullptr;
    int32_t handle = OpenResourceStreamLocalized(localized, FontKey(value, kFontType), stream);
    if (handle == -1)
        handle = OpenResourceStreamLocalized(localized, FontKey(value, kFontTypeAlternative), stream);
    if (handle == -1)
        return false;
    ZoText::ITextEngine* text = ZoText::GetTextEngine();
    ZoText::IFontServer* fonts = text ? text->GetCurrentFontServer() : nullptr;
    const bool taken = fonts && stream && fonts->AddFontStream(stream, 2) != 0;
    // The font server keeps what it took (the record stays open under its handle).
    if (!taken)
        CloseResourceStream(handle);
    return taken;
}

} // namespace StyleSheetFonts
