#pragma once
// The line reader of the .bmpFont and .polygonFont texts. A line is a key, a colon and a
// value (from the first character after the colon that is neither a space nor a tab). Text
// lines end in CR, LF or CR LF and keep at most 511 bytes. Where binary lines are allowed, a
// line that starts with a TAB holds 8 decimal digits n and then exactly n bytes of any value.
// Lists skip their first word, separate records by commas and continue on the next line
// when a line ends in a comma.

#include "text/fonts/FontDescription.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zo::IO {
class IStream;
}

namespace ZoText {

class FontFileReader
{
public:
    static constexpr size_t kMaxTextLine = 511;

    // Reads the stream from its position to its end and puts the position back.
    explicit FontFileReader(Zo::IO::IStream* stream, bool binaryLines);
    // Over bytes the caller keeps (fuzzing and tests).
    FontFileReader(std::string_view bytes, bool binaryLines);

    // The next line; false at the end.
    bool NextLine(std::string_view* line);

    // Splits a line at its first colon; false when it has none.
    static bool SplitKeyValue(std::string_view line, std::string_view* key, std::string_view* value);
    static bool KeyIs(std::string_view key, std::string_view name);
    static bool KeyStartsWith(std::string_view key, std::string_view prefix);
    static bool Contains(std::string_view value, std::string_view word);
    // A decimal number at the start of text (after spaces); 0 when there is none.
    static double Number(std::string_view text);
    // A number as a whole value, clamped to 48 bits (NaN gives 0), so its low bits can be kept.
    static int64_t Integer(double value);
    // The records of a list value (first word skipped unless continuing); sets *continues when
    // the text ends in a comma.
    static std::vector<std::string_view> ListRecords(std::string_view value, bool continuing, bool* continues);
    // The space-separated numbers of a record; false unless exactly count of them parse.
    static bool RecordNumbers(std::string_view record, double* out, size_t count);

    // The description and metrics keys both formats share ("Family" to "UnderlineThickness");
    // a "FixedPitch" value containing pitchWord gives fixed pitch 0, as the font files were
    // made. False for another key.
    static bool ReadFaceKey(std::string_view key, std::string_view value, const char* pitchWord,
                            FontDescription& description, FontMetrics& metrics);

private:
    std::string mOwned;
    std::string_view mBytes;
    size_t mPosition = 0;
    bool mBinaryLines;
};

} // namespace ZoText
