/*
 * Reads property text into a cPropertyList, and merges a changed list back into its text while
 * keeping the user's layout. For reading, ReadPropertyLine strips comments and gathers array
 * blocks, ApplyLine gathers tables and stores values, and DecodeHead finds a line's id and type.
 * MergeText walks the old text with the same DecodeHead, compares the values with the list's and
 * rewrites what differs. Both directions use the same members for comment depth, open blocks and
 * names declared in the text, so one reader must not interleave two texts, and Reset has to come
 * before a new one.
 */
#include "app/kernel/PropertyTextReader.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyText.h"
#include "app/kernel/VariantBinaryForm.h"
#include "app/kernel/ValueText.h"
#include "app/kernel/ValueTokens.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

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

// Names declared by one text must not resolve in the next, and a comment or block left open must
// not swallow the next text's first lines.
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

IPropertyManager* cPropertyTextReader::Manager() const
{
    return mpManager ? mpManager : GetPropertyManager();
}

// The lower-cased key makes lookups ignore ASCII case, while mFileNames keeps the spelling for
// writing. A later declaration replaces an earlier one under the same key.
void cPropertyTextReader::RegisterFileName(const std::string& name, uint32_t id)
{
    mFileNameIds[Zo::StdC::ToLowerAscii(name)] = id;
    mFileNames[id] = name;
}

const char* cPropertyTextReader::GetDeclaredName(uint32_t id) const
{
    IPropertyManager* manager = Manager();
    return manager ? manager->GetPropertyName(id) : nullptr;
}

// The pointer leads into the map's own string, so it holds only until the id is registered again
// or Reset runs.
const char* cPropertyTextReader::GetFileName(uint32_t id) const
{
    auto it = mFileNames.find(id);
    return it == mFileNames.end() ? nullptr : it->second.c_str();
}

// A token starting with a digit is the id itself. Names declared in the text win over the
// manager's, and 0 means that neither knows the name.
uint32_t cPropertyTextReader::FindPropertyID(const std::string& token) const
{
    if (StartsWithDigit(token))
        return Number(token);
    auto it = mFileNameIds.find(Zo::StdC::ToLowerAscii(token));
    if (it != mFileNameIds.end())
        return it->second;
    IPropertyManager* manager = Manager();
    return manager ? manager->GetPropertyID(token.c_str()) : 0;
}

void cPropertyTextReader::ReadText(const std::string& text, LineScript::Parser& parser, cPropertyList& list)
{
    Reset();
    size_t start = 0;
    while (start <= text.size())
    {
        // Splitting at either character turns the middle of "\r\n" into an empty line, which
        // ReadPropertyLine ignores. After the last piece start is size + 1, which ends the loop.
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
    // A non-empty mArrayText means that an array block is open. The lines "array Foo", "1", "2"
    // and "end" gather "Foo 1 2", which is applied as one line. It is emptied at the end so that
    // the next line is not taken for another element.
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

// Sets head to the number of tokens before the values: "property <name> <id> <type>" gives 4,
// "prop <type> <name>" gives 3, and a bare name or id gives 1. The first two register their name,
// so that later lines can use it alone. With too few tokens, "property" and "prop" are themselves
// looked up as property names.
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
        // An id of 0 means "not found" only for a name; a 0 written as a number is taken as it
        // stands.
        if (!id && !StartsWithDigit(tokens[0]))
            return false; // an unknown name
        IPropertyManager* manager = Manager();
        type = manager ? manager->GetPropertyType(id) : 0;
        if (type)
            return true;
        // The manager has no type for this id, so the value already in the list supplies it.
        const ZoVariant* current = nullptr;
        if (!list.GetProperty(id, current) || !current)
            return false; // no type to read the values with
        type = TypeOf(*current);
        typeFromList = true;
        return true;
    }
    type = TypeCodeFromName(tokens[1]);
    const std::string name = tokens[2];
    // No id is given in this form, so a name gets the case-insensitive FNV-1 hash of its text.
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
            // Each column grows into a property line of its own: "table A B" with the rows "1 2"
            // and "3 4" gives A "1" "3" and B "2" "4". The quotes keep a cell with blanks together
            // as one token. Cells beyond the last column are ignored.
            for (size_t i = 0; i < mTableColumns.size() && i < size_t(count); ++i)
                mTableColumns[i] += std::string(" \"") + tokens[i] + "\"";
            return;
        }
        // The table is closed and its columns are moved out before the recursion. Otherwise
        // ApplyLine would take each column for another row and append to the vector being walked.
        mbInTable = false;
        std::vector<std::string> columns;
        columns.swap(mTableColumns);
        for (std::string& column : columns)
            ApplyLine(column, parser, list);
        return;
    }
    if (Is(tokens[0], "array") && count >= 2)
    {
        // Only the name is kept. ReadPropertyLine adds the lines that follow and calls back here
        // without the word "array".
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
    // DecodeHead never reports a head above count, so this is not negative. A single value without
    // tokens is ignored in the strict syntax; in the lenient one a bool's name alone means true,
    // and other types get their default.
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
    // Also reached when the tokens did not fit, so a property new to the list still enters it,
    // with its type's default.
    list.SetProperty(id, value);
}

namespace {

// Where each token occurs in raw, in order; a token whose occurrence is not preceded by white
// space takes in one more character on each side (quotes, brackets). False when one is missing.
bool FindTokenOffsets(const std::string& raw, int32_t count, const char* const* tokens,
                      std::vector<std::pair<size_t, size_t>>& spans)
{
    spans.clear();
    size_t from = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const size_t at = raw.find(tokens[i], from);
        if (at == std::string::npos)
            return false;
        size_t begin = at, end = at + std::strlen(tokens[i]);
        // In the raw text Name "hello world", the second token is found at 6 to 17 and widened to
        // 5 to 18, so that replacing the span replaces the quotes too. The next search starts at
        // the span's end, which maps repeated tokens to successive places.
        if (begin > 0 && raw[begin - 1] != ' ' && raw[begin - 1] != '\t')
        {
            --begin;
            end = std::min(end + 1, raw.size());
        }
        spans.emplace_back(begin, end);
        from = end;
    }
    return true;
}

// Gives the value in a form that fits on the property's own line. An array loses its closing "end"
// and its line feeds become blanks, so the elements 1 and 2, each indented by three blanks, come
// out as "1    2".
std::string ValueLineText(const ZoVariant& value)
{
    std::string text;
    ValueToText(value, text);
    if (value.GetFlags() & kVariantFlagArray)
    {
        if (text.size() >= 4 && text.compare(text.size() - 4, 4, "\nend") == 0)
            text.resize(text.size() - 4);
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        const size_t first = text.find_first_not_of(' ');
        text = first == std::string::npos ? std::string() : text.substr(first);
    }
    return text;
}

} // namespace

// The tokens come from out.mLine, so the Decoded must live as long as they are used. DecodeHead
// registers names on the way, which is why the lines of a text have to be decoded in order.
bool cPropertyTextReader::Decode(const std::string& logical, LineScript::Parser& parser, const cPropertyList& list,
                                 Decoded& out)
{
    std::string text = logical;
    parser.ExpandVariables(text, true);
    out.mLine.Tokenize(text.c_str());
    out.mLine.GetAllArguments(&out.mCount, &out.mTokens);
    return out.mCount >= 1 &&
           DecodeHead(out.mCount, out.mTokens, parser, list, out.mId, out.mType, out.mHead, out.mTypeFromList);
}

// Compares parsed values, not text, so two spellings that parse alike count as unchanged. Tokens
// that do not fit the type count as changed.
bool cPropertyTextReader::Unchanged(const Decoded& line, LineScript::Parser& parser, const ZoVariant& current)
{
    ZoVariant old;
    MakeDefaultValue(line.mType, old);
    return ParseValueTokens(line.mType, parser, line.mCount - line.mHead, line.mTokens + line.mHead, old) &&
           VariantsEqual(old, current);
}

std::string cPropertyTextReader::MergeText(const std::string& oldText, LineScript::Parser& parser,
                                           const cPropertyList& list)
{
    Reset();
    // Starts with the list's ids and loses each one that a decoded line or table column names;
    // what remains at the end is appended as new lines.
    std::vector<uint32_t> pendingIds;
    list.GetPropertyIds(pendingIds);
    std::vector<std::string> out;
    std::vector<std::string> blockRaw;
    std::string stripped;
    bool inArray = false;
    bool inTable = false;

    // Applies one logical line (or array block) to the output; true when it was understood.
    auto merge = [&](const std::string& logical, const std::vector<std::string>& raw, bool arrayBlock) {
        Decoded d;
        if (!Decode(logical, parser, list, d))
        {
            out.insert(out.end(), raw.begin(), raw.end()); // kept as the user wrote it
            return;
        }
        const uint32_t id = d.mId;
        const int32_t count = d.mCount, head = d.mHead;
        const char* const* tokens = d.mTokens;
        std::erase(pendingIds, id);
        if (!list.HasProperty(id))
        {
            out.emplace_back(); // a removed property leaves an empty line
            return;
        }
        const ZoVariant& current = list.GetPropertyValue(id);
        if (Unchanged(d, parser, current))
        {
            out.insert(out.end(), raw.begin(), raw.end());
            return;
        }
        // Here raw holds just the first and last line of the block. The value text brings its own
        // line feeds, and its "end" is cut off so that the user's last line closes the block.
        // Everything goes into a single entry of out, which the caller counts on.
        if (arrayBlock)
        {
            std::string text2;
            ValueToText(current, text2);
            if (text2.size() >= 3 && text2.compare(text2.size() - 3, 3, "end") == 0)
                text2.resize(text2.size() - 3);
            out.push_back(raw.front() + text2 + raw.back());
            return;
        }
        std::vector<std::pair<size_t, size_t>> spans;
        const std::string& rawLine = raw.front();
        const std::string value = ValueLineText(current);
        if (FindTokenOffsets(rawLine, count, tokens, spans))
        {
            // Only the values are replaced: with "Foo 1 // note" and a current value of 2, the
            // span 4 to 5 is swapped and the result is "Foo 2 // note". A line without values gets
            // a blank and the value after its head.
            const size_t begin = count > head ? spans[size_t(head)].first : spans[size_t(head) - 1].second;
            const size_t end = spans.back().second;
            out.push_back(rawLine.substr(0, begin) + (count > head ? "" : " ") + value + rawLine.substr(end));
            return;
        }
        // The tokens cannot be found in the raw text (variables, quoting): a fresh line.
        const char* name = GetFileName(id);
        char head16[16];
        std::snprintf(head16, sizeof head16, "0x%08x", id);
        out.push_back(std::string(name ? name : head16) + " " + value);
    };

    size_t start = 0;
    while (start <= oldText.size())
    {
        size_t end = oldText.find('\n', start);
        if (end == std::string::npos)
            end = oldText.size();
        std::string raw = oldText.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const bool last = end == oldText.size();
        start = end + 1;
        // A text ending in a line feed leaves an empty last piece that is not a line; keeping it
        // would add a blank line on every merge.
        if (last && raw.empty())
            break;
        // Blank and comment lines stay where they are. Inside a block they go to blockRaw, in
        // order with the block's other lines.
        if (!LineScript::StripComments(raw.c_str(), stripped, mCommentDepth) || stripped.empty())
        {
            (inArray || inTable ? blockRaw : out).push_back(raw);
            continue;
        }
        if (inTable)
        {
            blockRaw.push_back(raw);
            LineScript::Line row(stripped.c_str());
            if (row.GetArgumentCount() < 1 || !Is(row.GetArgument(0), "end"))
            {
                for (int32_t i = 0; i < row.GetArgumentCount() && size_t(i) < mTableColumns.size(); ++i)
                    mTableColumns[size_t(i)] += std::string(" \"") + row.GetArgument(i) + "\"";
                continue;
            }
            inTable = false;
            MergeTable(parser, list, blockRaw, out, pendingIds);
            blockRaw.clear();
            mTableColumns.clear();
            continue;
        }
        if (inArray)
        {
            blockRaw.push_back(raw);
            if (!Is(stripped.c_str(), "end"))
            {
                mArrayText += ' ' + stripped;
                continue;
            }
            inArray = false;
            std::vector<std::string> rawLines;
            rawLines.swap(blockRaw);
            std::string logical;
            logical.swap(mArrayText);
            // The block is rewritten as a whole: first line, elements, last line.
            std::vector<std::string> joined{rawLines.front() , rawLines.back()};
            const size_t before = out.size();
            merge(logical, joined, true);
            // Two new entries equal to the lines passed in mean that merge kept them; a rewritten
            // or removed block adds only one entry. The complete raw block then takes their place,
            // with its inner comments.
            if (out.size() == before + 2 && out[before] == rawLines.front() && out[before + 1] == rawLines.back())
            {
                out.resize(before); // unchanged: every raw line as it was
                out.insert(out.end(), rawLines.begin(), rawLines.end());
            }
            continue;
        }
        LineScript::Line probe(stripped.c_str());
        if (probe.GetArgumentCount() >= 2 && Is(probe.GetArgument(0), "array"))
        {
            inArray = true;
            mArrayText = probe.GetArgument(1);
            blockRaw.assign(1, raw);
            continue;
        }
        if (probe.GetArgumentCount() >= 2 && Is(probe.GetArgument(0), "table"))
        {
            inTable = true;
            mTableColumns.clear();
            for (int32_t i = 1; i < probe.GetArgumentCount(); ++i)
                mTableColumns.emplace_back(probe.GetArgument(i));
            blockRaw.assign(1, raw);
            continue;
        }
        merge(stripped, {raw}, false);
    }
    // An unfinished block stays as written.
    out.insert(out.end(), blockRaw.begin(), blockRaw.end());

    std::string result;
    for (const std::string& line : out)
    {
        for (const char c : line) // a rewritten block holds its lines in one entry
        {
            if (c == '\n')
                result += '\r';
            result += c;
        }
        result += "\r\n";
    }
    bool first = true;
    // Properties that no decoded line named follow after one blank line. The manager's name is
    // preferred, then one declared in the text; with neither, WritePropertyLine gets null and
    // writes the id.
    for (uint32_t id : pendingIds)
    {
        if (first)
            result += "\r\n";
        first = false;
        Zo::IO::MemoryStream stream;
        stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        const char* name = GetDeclaredName(id);
        WritePropertyLine(list.GetPropertyValue(id), id, name ? name : GetFileName(id), &stream);
        if (const auto* bytes = static_cast<const char*>(stream.GetData()))
            result.append(bytes, stream.GetSize());
    }
    return result;
}

// Works on the column lines the caller gathered in mTableColumns, while raw is the same table as
// written. A property no longer in the list loses its column, and a changed value causes the whole
// table to be written anew.
void cPropertyTextReader::MergeTable(LineScript::Parser& parser, const cPropertyList& list,
                                     const std::vector<std::string>& raw, std::vector<std::string>& out,
                                     std::vector<uint32_t>& pendingIds)
{
    struct Column
    {
        uint32_t mId;
        std::vector<std::string> mElements;
    };
    std::vector<Column> kept;
    bool changed = false;
    bool understood = true;
    for (const std::string& column : mTableColumns)
    {
        Decoded d;
        if (!Decode(column, parser, list, d))
        {
            understood = false;
            continue;
        }
        const uint32_t id = d.mId;
        std::erase(pendingIds, id);
        if (!list.HasProperty(id))
        {
            changed = true;
            continue;
        }
        const ZoVariant& current = list.GetPropertyValue(id);
        if (!Unchanged(d, parser, current))
            changed = true;
        Column made{id, {}};
        std::string all;
        ValueToText(current, all);
        size_t at = 0;
        while ((at = all.find('\n', at)) != std::string::npos)
        {
            // Takes the text between one line feed and the next as an element. For "\n   1\n
            // 2\nend" this gives "   1" and "   2"; what follows the last line feed is the closing
            // "end" and is not pushed.
            const size_t next = all.find('\n', at + 1);
            const std::string element = all.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            if (next != std::string::npos)
                made.mElements.push_back(element);
            at = at + 1;
        }
        kept.push_back(std::move(made));
    }
    if (!changed || !understood)
    {
        // Unchanged, or holding columns this reader does not know: left as written.
        out.insert(out.end(), raw.begin(), raw.end());
        return;
    }
    if (kept.empty())
    {
        out.emplace_back();
        return;
    }
    std::string head = "table";
    for (const Column& column : kept)
    {
        // The spelling used in the text comes first, then the manager's name, then the id in
        // hexadecimal, which FindPropertyID can read back.
        const char* name = GetFileName(column.mId);
        if (!name)
            name = GetDeclaredName(column.mId);
        char number[16];
        std::snprintf(number, sizeof number, "0x%08x", column.mId);
        head += ' ';
        head += name ? name : number;
    }
    out.push_back(head);
    for (size_t row = 0;; ++row)
    {
        std::string line;
        for (const Column& column : kept)
        {
            if (row >= column.mElements.size())
            {
                line.clear();
                break;
            }
            // The elements still carry the indentation from ValueToText, and that is what
            // separates the cells: "   1" and "   4" join to "   1   4".
            line += column.mElements[row];
        }
        if (line.empty())
            break;
        out.push_back(line);
    }
    out.push_back("end");
}
