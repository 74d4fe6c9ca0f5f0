/*
 * Keeps texts in one zero-separated pool, with a vector of id and offset pairs sorted by id so
 * that lookups can use a binary search. Read collects a stream into memory and passes it to Parse,
 * which feeds SetString entry by entry; Write walks the sorted entries to produce the file form.
 * Pointers from GetString point into the pool, so they hold only until the table is next changed.
 */
#include "app/kernel/StringTable.h"
#include "Core/AxlKernel/text/HexDigit.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cstdio>

namespace {

// Codes 9 to 13 include both line-end characters, so skipping white space also crosses lines.
bool IsSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::u16string_view TextAt(const std::u16string& buffer, uint32_t offset)
{
    const char16_t* text = buffer.c_str() + offset;
    return std::u16string_view(text);
}

} // namespace

// The accepted ids do not include kTypeId, and no reference is added for the caller.
void* cStringTable::QueryInterface(uint32_t typeId)
{
    switch (typeId)
    {
    case 0x02269ED1u:
    case 0x030410FCu:
    case 0x0355D6F5u:
    case 0xEE3F516Eu:
        return this;
    default:
        return nullptr;
    }
}

void cStringTable::Clear()
{
    mTextBuffer.clear();
    mEntries.clear();
}

// New text goes to the end of the pool. A replaced entry just gets the new offset, and its old
// text stays in the pool, unreachable by id, until Clear.
void cStringTable::SetString(uint32_t id, const std::u16string& text)
{
    const auto offset = uint32_t(mTextBuffer.size());
    mTextBuffer.append(text);
    mTextBuffer.push_back(0);
    // The lower bound is both the place of an existing id and the place to insert a new one, which
    // keeps the vector sorted.
    auto it = std::lower_bound(mEntries.begin(), mEntries.end(), id,
                               [](const std::pair<uint32_t, uint32_t>& e, uint32_t v) { return e.first < v; });
    if (it != mEntries.end() && it->first == id)
        it->second = offset;
    else
        mEntries.insert(it, {id, offset});
}

// "0x10 Hello" followed by a line "World" gives id 16 "Hello" and id 17 "World". The old contents
// are dropped before the new data is looked at.
bool cStringTable::Parse(const char* data, size_t size)
{
    Clear();
    mTextBuffer.reserve(size / 2);
    mEntries.reserve(16);
    // A byte 0 ends the file.
    size = std::find(data, data + size, '\0') - data;
    size_t at = 0;
    if (size > 0 && uint8_t(data[0]) == 0xEF)
    {
        if (size < 3 || uint8_t(data[1]) != 0xBB || uint8_t(data[2]) != 0xBF)
            return false;
        at = 3;
    }
    // Adding one wraps this to 0, the id of a first line that names none.
    uint32_t lastId = 0xFFFFFFFFu;
    while (true)
    {
        while (at < size && IsSpace(data[at]))
            ++at;
        if (at >= size)
            return true;
        if (data[at] == '#')
        {
            while (at < size && !IsLineEnd(data[at]))
                ++at;
            continue;
        }
        uint32_t id = lastId + 1;
        if (data[at] == '0')
        {
            if (at + 1 >= size || (data[at + 1] != 'x' && data[at + 1] != 'X'))
            {
                Clear();
                return false;
            }
            at += 2;
            id = 0;
            // Stops after 8 digits or at the first other character, so a text starting with a hex
            // digit needs white space before it: "0x1 Add" is id 1, but "0x1Add" is id 0x1ADD
            // without a text yet.
            for (int digits = 0; digits < 8 && at < size && Zo::HexDigitValue(data[at]) >= 0; ++digits, ++at)
                id = (id << 4) | uint32_t(Zo::HexDigitValue(data[at]));
            while (at < size && IsSpace(data[at]))
                ++at;
            if (at >= size)
                return true; // an id without a text is dropped
        }
        // After an id the text is taken as it stands, so a leading "#" or "0" here is part of the
        // text.
        const size_t begin = at;
        while (at < size && !IsLineEnd(data[at]))
            ++at;
        SetString(id, ConvertToString16(data + begin, int32_t(at - begin)));
        lastId = id;
    }
}

bool cStringTable::Read(Zo::IO::IStream* stream)
{
    if (!stream)
        return false;
    std::string bytes;
    char chunk[512];
    while (const uint32_t got = stream->Read(chunk, sizeof chunk))
        bytes.append(chunk, got);
    return Parse(bytes.data(), bytes.size());
}

std::string cStringTable::Write() const
{
    std::string out = "\xEF\xBB\xBF";
    // Going by entries rather than through the pool leaves out replaced texts.
    for (const auto& [id, offset] : mEntries)
    {
        // An empty text has no line of its own: written, the next id line would be read as
        // its text. Left out, the id reads back as missing, which shows the same.
        if (mTextBuffer[offset] == 0)
            continue;
        char line[16];
        std::snprintf(line, sizeof line, "0x%08X\r\n", id);
        out += line;
        const std::u16string_view text = TextAt(mTextBuffer, offset);
        for (const char c : ConvertToString8(text.data(), int32_t(text.size())))
        {
            if (c == '\n')
                out += "\\n";
            else
                out += c;
        }
        out += "\r\n";
    }
    return out;
}

bool cStringTable::Write(Zo::IO::IStream* stream) const
{
    if (!stream)
        return false;
    const std::string bytes = Write();
    return stream->Write(bytes.data(), uint32_t(bytes.size()));
}

const char16_t* cStringTable::GetString(uint32_t id) const
{
    auto it = std::lower_bound(mEntries.begin(), mEntries.end(), id,
                               [](const std::pair<uint32_t, uint32_t>& e, uint32_t v) { return e.first < v; });
    if (it == mEntries.end() || it->first != id)
        return u"";
    return mTextBuffer.c_str() + it->second;
}

// Compares texts one by one, as only ids are sorted. An empty text matches an entry whose text is
// empty.
uint32_t cStringTable::FindIdByText(const char16_t* text) const
{
    if (!text)
        return kNotFound;
    const std::u16string_view wanted(text);
    for (const auto& [id, offset] : mEntries)
        if (TextAt(mTextBuffer, offset) == wanted)
            return id;
    return kNotFound;
}
