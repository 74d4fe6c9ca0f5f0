#include "app/kernel/PropertyTextReader.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ValueText.h"
#include "app/kernel/ValueTokens.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdlib>
#include <strings.h>

namespace {

std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = Zo::StdC::ToLowerAscii(c);
    return out;
}

bool Is(const char* token, const char* word) { return token && ::strcasecmp(token, word) == 0; }

bool StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// A number text with base detection ("0x" hexadecimal, leading 0 octal, else decimal).
uint32_t Number(const std::string& text) { return uint32_t(std::strtoul(text.c_str(), nullptr, 0)); }

// The type code of the value (bit 31 for arrays).
uint32_t TypeOf(const ZoVariant& value)
{
    return value.GetType() | ((value.GetFlags() & kVariantFlagArray) ? kArrayTypeBit : 0);
}

} // namespace

void cPropertyTextReader::Reset()
{
    mLineText.clear();
    mCommentDepth = 0;
    mArrayText.clear();
    mTableColumns.clear();
    mbInTable = false;
    mFileNameIds.clear();
    mFileNames.clear();
}

void cPropertyTextReader::RegisterFileName(const std::string& name, uint32_t id)
{
    mFileNameIds[Lower(name)] = id;
    mFileNames[id] = name;
}

const char* cPropertyTextReader::GetFileName(uint32_t id) const
{
    auto it = mFileNames.find(id);
    return it == mFileNames.end() ? nullptr : it->second.c_str();
}

uint32_t cPropertyTextReader::FindPropertyID(const std::string& token) const
{
    if (StartsWithDigit(token))
        return Number(token);
    auto it = mFileNameIds.find(Lower(token));
    if (it != mFileNameIds.end())
        return it->second;
    IPropertyManager* manager = GetPropertyManager();
    return manager ? manager->GetPropertyID(token.c_str()) : 0;
}

void cPropertyTextReader::ReadText(const std::string& text, LineScript::Parser& parser, cPropertyList& list)
{
    Reset();
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        ReadPropertyLine(text.substr(start, end - start).c_str(), parser, list);
        start = end + 1;
    }
}

void cPropertyTextReader::ReadPropertyLine(const char* text, LineScript::Parser& parser, cPropertyList& list)
{
    if (!text || !LineScript::StripComments(text, mLineText, mCommentDepth) || mLineText.empty())
        return;
    std::string line = mLineText;
    if (!mArrayText.empty())
    {
        if (!Is(line.c_str(), "end"))
        {
            mArrayText += ' ';
            mArrayText += line;
            return;
        }
        line.swap(mArrayText);
        mArrayText.clear();
    }
    ApplyLine(std::move(line), parser, list);
}

bool cPropertyTextReader::DecodeHead(int32_t count, const char* const* tokens, LineScript::Parser& parser,
                                     const cPropertyList& list, uint32_t& id, uint32_t& type, int32_t& head,
                                     bool& typeFromList)
{
    typeFromList = false;
    head = 1;
    if (Is(tokens[0], "property") && count >= 4)
    {
        id = parser.ParseUInt(tokens[2]);
        RegisterFileName(tokens[1], id);
        type = TypeCodeFromName(tokens[3]);
        head = 4;
        return true;
    }
    if (!Is(tokens[0], "prop") || count < 3)
    {
        id = FindPropertyID(tokens[0]);
        if (!id && !StartsWithDigit(tokens[0]))
            return false; // an unknown name
        IPropertyManager* manager = GetPropertyManager();
        type = manager ? manager->GetPropertyType(id) : 0;
        if (type)
            return true;
        const ZoVariant* current = nullptr;
        if (!list.GetProperty(id, current) || !current)
            return false; // no type to read the values with
        type = TypeOf(*current);
        typeFromList = true;
        return true;
    }
    type = TypeCodeFromName(tokens[1]);
    const std::string name = tokens[2];
    id = StartsWithDigit(name) ? Number(name) : Zo::StdC::FNV1HashString8NoCase(name.c_str());
    RegisterFileName(name, id);
    head = 3;
    return true;
}

void cPropertyTextReader::ApplyLine(std::string text, LineScript::Parser& parser, cPropertyList& list)
{
    parser.ExpandVariables(text, true);
    LineScript::Line line(text.c_str());
    int32_t count = 0;
    const char* const* tokens = nullptr;
    line.GetAllArguments(&count, &tokens);
    if (count < 1)
        return;

    if (mbInTable)
    {
        if (!Is(tokens[0], "end"))
        {
            for (size_t i = 0; i < mTableColumns.size() && i < size_t(count); ++i)
                mTableColumns[i] += std::string(" \"") + tokens[i] + "\"";
            return;
        }
        mbInTable = false;
        std::vector<std::string> columns;
        columns.swap(mTableColumns);
        for (std::string& column : columns)
            ApplyLine(column, parser, list);
        return;
    }
    if (Is(tokens[0], "array") && count >= 2)
    {
        mArrayText = tokens[1];
        return;
    }
    if (Is(tokens[0], "table"))
    {
        mTableColumns.assign(tokens + 1, tokens + count);
        mbInTable = !mTableColumns.empty();
        return;
    }

    uint32_t id = 0;
    uint32_t type = 0;
    int32_t head = 1;
    bool typeFromList = false;
    if (!DecodeHead(count, tokens, parser, list, id, type, head, typeFromList))
        return;

    // The value the line starts from: the list's own, or the type's empty value.
    ZoVariant value;
    const ZoVariant* current = nullptr;
    if (typeFromList && list.GetProperty(id, current) && current)
        value = *current;
    else if (!MakeDefaultValue(type, value))
        return; // a type without a stored form
    const int32_t values = count - head;
    if (values == 0 && !(type & kArrayTypeBit))
    {
        if (!mbLenientSyntax)
            return;
        MakeDefaultValue(type, value);
        if (type == kVariantTypeBool)
            value.SetBool(true);
    }
    else
    {
        // Tokens that do not fit leave the starting value.
        ParseValueTokens(type, parser, values, tokens + head, value);
    }
    list.SetProperty(id, value);
}
