/*
 * Builds the whole line in memory and hands it to the stream in a single Write, whose result is
 * returned; a null stream gives false before anything is built.
 */
#include "app/kernel/PropertyText.h"

#include "app/kernel/ValueText.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdio>
#include <string>

bool WritePropertyLine(const ZoVariant& value, uint32_t id, const char* name, Zo::IO::IStream* stream)
{
    if (!stream)
        return false;
    std::string text;
    ValueToText(value, text);
    std::string line;
    if (value.GetFlags() & kVariantFlagArray)
        line += "array ";
    if (name)
    {
        line += name;
        line += ' ';
    }
    else
    {
        // Without a name nothing declares the type: a single value says it, so that the
        // line reads back as what was written.
        if (!(value.GetFlags() & kVariantFlagArray))
        {
            std::string type;
            GetValueTypeName(value, type);
            line += "prop " + type + ' ';
        }
        char head[16];
        std::snprintf(head, sizeof head, "0x%08x ", id);
        line += head;
    }
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A CR directly before an LF is skipped because the LF brings its own: "a\r\nb" comes out
        // the same instead of gaining a second CR. A lone CR is copied.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            line += "\r\n";
        else
            line += text[i];
    }
    line += "\r\n";
    return stream->Write(line.data(), uint32_t(line.size()));
}
