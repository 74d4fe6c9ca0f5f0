// Fuzz target of the XML token stream readers: the first byte chooses the read flags, the
// rest is a binary token stream or XML text. A list that reads must write and read back the
// same; the single string and token readers also run over the bytes.
#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace Zo::Xml;

Zo::IO::MemoryStream* MakeStream(const uint8_t* data, size_t size)
{
    auto* stream = new Zo::IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size)
        stream->Write(data, uint32_t(size));
    stream->SetPosition(0);
    return stream;
}

std::u16string Describe(const cXmlToken* list)
{
    std::u16string out;
    auto add = [&](const char16_t* text) {
        out += text ? text : u"\uFFFF";
        out += u'|';
    };
    for (const cXmlToken* t = list; t; t = t->mpNext) {
        if (t->mnKind < 1 || t->mnKind > 6)
            std::abort();
        out += char16_t(t->mnKind);
        out += char16_t(t->mnDepth);
        add(t->mpName);
        add(t->mpValue);
        for (uint32_t i = 0; i < 2 * t->mnAttributeCount; ++i)
            add(t->mpAttributes[i]);
        if (t->mnKind == kTokenCharacterData)
            out += char16_t(t->mnTextLength);
        if (t->mnKind == kTokenDocumentType) {
            add(t->mpSystemId);
            add(t->mpPublicId);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const uint32_t flags = (data[0] & 1) ? kTokenReadSkipBlankText : 0;
    ++data;
    --size;

    {
        cTokenIOContext context;
        Zo::IO::MemoryStream* in = MakeStream(data, size);
        cXmlToken* list = nullptr;
        if (ReadTokenStream(in, list, flags, context)) {
            const std::u16string before = Describe(list);
            context.ResetMaps();
            Zo::IO::MemoryStream* out = MakeStream(nullptr, 0);
            // Embedded zero characters shorten interned strings, so the copy is compared
            // with the list as interned, not with the input.
            if (!WriteTokenStream(out, list, 0, context))
                std::abort();
            out->SetPosition(0);
            cTokenIOContext other;
            cXmlToken* copy = nullptr;
            if (!ReadTokenStream(out, copy, 0, other) || Describe(copy) != before)
                std::abort();
            out->Release();
        }
        in->Release();
    }
    {
        cTokenIOContext context;
        Zo::IO::MemoryStream* in = MakeStream(data, size);
        const char16_t* text = nullptr;
        while (ReadTokenString(in, text, context)) {
        }
        in->SetPosition(0);
        cXmlToken* token = nullptr;
        while (ReadToken(in, token, context)) {
        }
        in->Release();
    }
    return 0;
}
