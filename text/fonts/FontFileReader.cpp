/*
 * Breaks the text of a font file into lines, keys, values, records and numbers for the font
 * loaders. The reader works over one block of bytes and hands out views into it, so a line and the
 * pieces cut from it must not outlive the reader or the bytes it was given. NextLine moves the
 * cursor; the other helpers are static and keep no state. Single values are read leniently and
 * fall back to 0, while a list record fails as a whole when one number is bad.
 */
#include "text/fonts/FontFileReader.h"

#include "Core/AxlKernel/io/IStream.h"

#include <charconv>

namespace ZoText {

namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

FontFileReader::FontFileReader(Zo::IO::IStream* stream, bool binaryLines) : mBinaryLines(binaryLines)
{
    if (stream) {
        const int32_t start = stream->GetPosition();
        char chunk[4096];
        for (;;) {
            const uint32_t got = stream->Read(chunk, sizeof chunk);
            if (got == 0 || got == Zo::IO::kSizeTypeError)
                break;
            mOwned.append(chunk, got);
        }
        if (start >= 0)
            stream->SetPosition(start);
    }
    // The view points into mOwned, so it is taken after the last append, which may move the
    // string's storage.
    mBytes = mOwned;
}

FontFileReader::FontFileReader(std::string_view bytes, bool binaryLines) : mBytes(bytes), mBinaryLines(binaryLines) {}

bool FontFileReader::NextLine(std::string_view* line)
{
    if (mPosition >= mBytes.size())
        return false;
    if (mBinaryLines && mBytes[mPosition] == '\t') {
        // TAB, eight digits, then the line's bytes; a length past the end keeps what is there.
        size_t length = 0;
        // TAB, 00000005 and five more bytes give those five as the line, even with a line feed
        // among them. A character that is no digit adds nothing to the length but still uses up
        // one of the eight places.
        size_t p = mPosition + 1;
        for (size_t i = 0; i < 8 && p < mBytes.size(); ++i, ++p) {
            const char c = mBytes[p];
            if (c >= '0' && c <= '9')
                length = length * 10 + size_t(c - '0');
        }
        const size_t available = mBytes.size() - p;
        if (length > available)
            length = available;
        *line = mBytes.substr(p, length);
        // A line end after the counted bytes is not consumed here; the next call returns it as an
        // empty line.
        mPosition = p + length;
        return true;
    }
    size_t end = mPosition;
    while (end < mBytes.size() && mBytes[end] != '\r' && mBytes[end] != '\n')
        ++end;
    std::string_view text = mBytes.substr(mPosition, end - mPosition);
    // Only the view handed out is cut. The scan has already reached the real line end, so the rest
    // of a long line is dropped and not read as a new line.
    if (text.size() > kMaxTextLine)
        text = text.substr(0, kMaxTextLine);
    *line = text;
    if (end < mBytes.size()) {
        // After a CR the next byte belongs to the line end when it is a LF.
        if (mBytes[end] == '\r' && end + 1 < mBytes.size() && mBytes[end + 1] == '\n')
            ++end;
        ++end;
    }
    mPosition = end;
    return true;
}

bool FontFileReader::SplitKeyValue(std::string_view line, std::string_view* key, std::string_view* value)
{
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    *key = line.substr(0, colon);
    size_t start = colon + 1;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    *value = line.substr(start);
    return true;
}

bool FontFileReader::KeyIs(std::string_view key, std::string_view name)
{
    if (key.size() != name.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (Fold(key[i]) != Fold(name[i]))
            return false;
    return true;
}

bool FontFileReader::KeyStartsWith(std::string_view key, std::string_view prefix)
{
    return key.size() >= prefix.size() && KeyIs(key.substr(0, prefix.size()), prefix);
}

bool FontFileReader::Contains(std::string_view value, std::string_view word)
{
    if (word.empty())
        return true;
    // The sum is compared because value.size() - word.size() would wrap when the word is the
    // longer one.
    for (size_t i = 0; i + word.size() <= value.size(); ++i)
        if (KeyIs(value.substr(i, word.size()), word))
            return true;
    return false;
}

double FontFileReader::Number(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n' || text[i] == '\r'))
        ++i;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over by hand.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

int64_t FontFileReader::Integer(double value)
{
    constexpr double kLimit = 281474976710656.0;
    if (!(value == value))
        return 0;
    // Converting a double that does not fit the integer type is undefined, so the value is clamped
    // to 2^48 either way first. NaN would pass both comparisons, hence the test above.
    return int64_t(value < -kLimit ? -kLimit : value > kLimit ? kLimit : value);
}

std::vector<std::string_view> FontFileReader::ListRecords(std::string_view value, bool continuing, bool* continues)
{
    std::vector<std::string_view> records;
    size_t end = value.size();
    // Trailing blanks go first, so that a line ending in a comma and spaces is still seen to
    // continue.
    while (end > 0 && IsBlank(value[end - 1]))
        --end;
    value = value.substr(0, end);
    *continues = !value.empty() && value.back() == ',';
    if (!continuing) {
        // With "12 1 2, 3 4" the word "12" is dropped and the records are "1 2" and " 3 4". A
        // value without a space is all first word and gives no records.
        const size_t space = value.find(' ');
        if (space == std::string_view::npos)
            return records;
        value = value.substr(space + 1);
    }
    size_t start = 0;
    // After a trailing comma start equals the size, and the empty record this gives is dropped as
    // blank.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string_view::npos)
            comma = value.size();
        const std::string_view record = value.substr(start, comma - start);
        if (record.find_first_not_of(" \t") != std::string_view::npos)
            records.push_back(record);
        start = comma + 1;
    }
    return records;
}

bool FontFileReader::RecordNumbers(std::string_view record, double* out, size_t count)
{
    size_t i = 0;
    size_t n = 0;
    while (i < record.size()) {
        while (i < record.size() && IsBlank(record[i]))
            ++i;
        if (i >= record.size())
            break;
        // A number too many fails here, before out would be written past count.
        if (n == count)
            return false;
        size_t j = i;
        if (record[j] == '+')
            ++j;
        double value = 0.0;
        const auto result = std::from_chars(record.data() + j, record.data() + record.size(), value);
        if (result.ec != std::errc())
            return false;
        out[n++] = value;
        i = size_t(result.ptr - record.data());
        // A number must end at a blank or the end of the record, so "12x" fails and does not pass
        // as 12.
        if (i < record.size() && !IsBlank(record[i]))
            return false;
    }
    return n == count;
}

bool FontFileReader::ReadFaceKey(std::string_view key, std::string_view value, const char* pitchWord,
                                 FontDescription& description, FontMetrics& metrics)
{
    const float number = float(Number(value));
    if (KeyIs(key, "Family")) {
        size_t i = 0;
        // Going through unsigned char keeps bytes from 0x80 up at U+0080 to U+00FF; a signed char
        // would be sign-extended.
        for (; i < value.size() && i < 31; ++i)
            description.mFamily[i] = char16_t(static_cast<unsigned char>(value[i]));
        description.mFamily[i] = 0;
    } else if (KeyIs(key, "Size"))
        description.mSize = number;
    else if (KeyIs(key, "Style"))
        description.mStyle = Contains(value, "italic") ? 2 : Contains(value, "oblique") ? 1 : 0;
    else if (KeyIs(key, "Weight"))
        description.mWeight = number;
    else if (KeyIs(key, "Stretch"))
        description.mStretch = number;
    else if (KeyIs(key, "Smooth"))
        description.mSmooth = Contains(value, "Yes") ? 1 : 0;
    else if (KeyIs(key, "Variant"))
        description.mSmallCaps = Contains(value, "SmallCaps") ? 1 : 0;
    else if (KeyIs(key, "FixedPitch"))
        description.mFixedPitch = metrics.mFixedPitch = Contains(value, pitchWord) ? 0 : 1;
    else if (KeyIs(key, "HAdvanceXMax"))
        metrics.mMaxHorizontalAdvance = number;
    else if (KeyIs(key, "VAdvanceYMax"))
        metrics.mMaxVerticalAdvance = number;
    else if (KeyIs(key, "Ascent"))
        metrics.mAscent = number;
    else if (KeyIs(key, "Descent"))
        metrics.mDescent = number;
    else if (KeyIs(key, "Leading"))
        metrics.mLeading = number;
    else if (KeyIs(key, "Baseline"))
        metrics.mBaseline = number;
    else if (KeyIs(key, "LineHeight"))
        metrics.mLineHeight = number;
    else if (KeyIs(key, "XHeight"))
        metrics.mXHeight = number;
    else if (KeyIs(key, "CapsHeight"))
        metrics.mCapsHeight = number;
    else if (KeyIs(key, "UnderlinePosition"))
        metrics.mUnderlinePosition = number;
    else if (KeyIs(key, "UnderlineThickness"))
        metrics.mUnderlineThickness = number;
    else
        return false;
    return true;
}

} // namespace ZoText
