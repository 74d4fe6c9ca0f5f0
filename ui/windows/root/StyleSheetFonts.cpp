/*
 * Loads the UI's style sheets into a style manager and, as their directives are parsed, hands the
 * fonts they name to the font server. LoadUIStyleSheets runs LoadStyleSheet over a fixed table;
 * the parser started there calls OnDirective, which unpacks the words for OnStyleSheetFont, and
 * that builds its record keys with FontKey. The localized flag reaches the font lookup through the
 * parser's context pointer, so a localized sheet also looks for localized fonts. Records are read
 * into memory and closed before their bytes are used.
 */
#include "ui/windows/root/StyleSheetFonts.h"

#include "ui/windows/core/ResourceStreams.h"

#include "text/TextEngine.h"
#include "text/layout/StyleSheetParser.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <string>
#include <vector>

namespace StyleSheetFonts {

Zo::ResourceKey FontKey(std::u16string_view value, uint32_t type)
{
    // Without a dot, find returns npos and substr takes the whole value. The first dot counts, not
    // the last: "a.b.ttf" is hashed as "a".
    const size_t dot = value.find(u'.');
    const std::u16string name(value.substr(0, dot));
    const std::string utf8 = ConvertToString8FromString16(name);
    const uint32_t instance =
        Zo::StdC::FNV1HashString8(utf8.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    return Zo::ResourceKey{instance, type, kFontGroup};
}

bool OnStyleSheetFont(int32_t argumentCount, std::u16string_view name, std::u16string_view value, bool localized)
{
    // The count includes the directive's name, so 2 means the name and one value. The length test
    // also keeps name[i] in range in the loop below.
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
    // The font server keeps a copy of the record's bytes, so the record closes here: a record
    // left open under its handle would outlive the packages it came from.
    std::vector<uint8_t> bytes;
    // Without a font server or a stream the size takes the error value, so the next test fails
    // before it touches the stream and bytes stays empty.
    const uint32_t size = fonts && stream ? stream->GetSize() : Zo::IO::kSizeTypeError;
    if (size != Zo::IO::kSizeTypeError && size > 0 && stream->SetPosition(0)) {
        bytes.resize(size);
        // A short read empties the buffer, so a partly read font counts as a failure and never
        // reaches the server.
        bytes.resize(stream->Read(bytes.data(), size) == size ? size : 0);
    }
    CloseResourceStream(handle);
    // Bytes can only be filled when fonts was not null, so this return also guards the
    // AddFontStream call below.
    if (bytes.empty())
        return false;
    auto* copy = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), false);
    // This count keeps the stream alive through the call; releasing it afterwards leaves the
    // stream to whatever counts remain.
    copy->AddRef();
    const bool taken = fonts->AddFontStream(copy, 2) != 0;
    copy->Release();
    return taken;
}

namespace {

// The parser's directive callback: the directive's words, the first its name.
void OnDirective(uint32_t wordCount, const char16_t* const* words, void* context)
{
    if (wordCount == 0 || !words || !context)
        return;
    // A string view must not be built from a null pointer, so a missing word becomes an empty
    // view.
    const std::u16string_view value = wordCount > 1 && words[1] ? std::u16string_view(words[1]) : std::u16string_view();
    OnStyleSheetFont(int32_t(wordCount), words[0] ? std::u16string_view(words[0]) : std::u16string_view(), value,
                     *static_cast<const bool*>(context));
}

} // namespace

SheetLoad LoadStyleSheet(uint32_t instance, bool localized, ZoText::StyleManager* styles)
{
    Zo::IO::IStream* stream = nullptr;
    const int32_t handle =
        OpenResourceStreamLocalized(localized, Zo::ResourceKey{instance, kStyleSheetType, kStyleSheetGroup}, stream);
    if (handle == -1)
        return SheetLoad::kMissing;
    std::vector<char> text;
    if (stream) {
        stream->SetPosition(0);
        text.resize(stream->GetSize());
        // The text is cut to the count that Read returns. An empty record skips the read and is
        // parsed as an empty range.
        text.resize(text.empty() ? 0 : stream->Read(text.data(), uint32_t(text.size())));
    }
    CloseResourceStream(handle);

    ZoText::StyleSheetParser parser(styles, text.data(), text.data() + text.size());
    // The parser holds pointers to this local and to text, so both must stay in scope until Parse
    // returns.
    bool context = localized;
    parser.mAtRuleCallback = &OnDirective;
    parser.mAtRuleContext = &context;
    const bool parsed = parser.Parse();
    return parsed && parser.mLastError == 0 ? SheetLoad::kLoaded : SheetLoad::kFailed;
}

uint32_t LoadUIStyleSheets(ZoText::StyleManager* styles)
{
    // A localized sheet comes after its plain one and goes into the same style manager. A sheet
    // that is missing or fails doesn't stop the rest, so the result runs from 0 to 4.
    static constexpr struct
    {
        uint32_t mInstance;
        bool mLocalized;
    } kSheets[] = {{kBaseStyleSheet, false}, {kBaseStyleSheet, true}, {kUITextStyleSheet, false},
                   {kUITextStyleSheet, true}};
    uint32_t loaded = 0;
    for (const auto& sheet : kSheets)
        if (LoadStyleSheet(sheet.mInstance, sheet.mLocalized, styles) == SheetLoad::kLoaded)
            ++loaded;
    return loaded;
}

} // namespace StyleSheetFonts
