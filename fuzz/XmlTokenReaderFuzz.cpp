// Fuzz target of the XML token reader: the first byte chooses the options and how the nodes
// are walked (Next, SkipElement, ReadElementText into an arena or the reader's own); the rest
// is the document, opened with OpenBuffer. Every node must be well formed.
#include "Core/AxlKernel/io/ExpatTokenReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(const Zo::IO::TokenReader& reader)
{
    const int32_t type = reader.GetNodeType();
    if (type < Zo::IO::kTokenStartElement || type > Zo::IO::kTokenDocumentType)
        std::abort();
    for (int32_t i = 0; i < reader.GetAttributeCount(); ++i)
        if (reader.GetAttributeName(i) == nullptr || reader.GetAttributeValue(i) == nullptr)
            std::abort();
    if (type == Zo::IO::kTokenText && std::char_traits<char16_t>::length(reader.GetValue()) > size_t(reader.GetTextLength()))
        std::abort();
    if ((type == Zo::IO::kTokenStartElement || type == Zo::IO::kTokenEndElement) && reader.GetName() == nullptr)
        std::abort();
    if (type == Zo::IO::kTokenStartElement && reader.GetAttributeCount() > 0)
        (void)reader.FindAttribute(reader.GetAttributeName(reader.GetAttributeCount() - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    Zo::IO::ExpatTokenReader reader;
    reader.SetOptions(mode & 0x0B);
    if (!reader.OpenBuffer(data + 1, uint32_t(size - 1), u"fuzz.xml"))
        return 0;
    Zo::StackAllocator arena(nullptr, 512);
    for (int step = 0; step < 100000; ++step)
    {
        bool moved = false;
        switch ((mode >> 4) + step % 3)
        {
        case 1:
            if (reader.GetNodeType() == Zo::IO::kTokenStartElement)
            {
                reader.SkipElement();
                moved = true;
            }
            break;
        case 2:
            if (reader.GetNodeType() == Zo::IO::kTokenStartElement)
            {
                int32_t count = 0;
                const char16_t* text = (mode & 4) ? reader.ReadElementText() : reader.ReadElementText(&arena, &count);
                if (text != nullptr && (mode & 4) == 0 && std::char_traits<char16_t>::length(text) != size_t(count))
                    std::abort();
                moved = true;
            }
            break;
        default: break;
        }
        if (!moved && !reader.Next())
            break;
        if (reader.GetNodeType() == Zo::IO::kTokenNone)
        {
            // Without a node the reader has ended: at the end of its input or on an error.
            if (reader.GetError() == 0)
                std::abort();
            break;
        }
        Check(reader);
    }
    return 0;
}
