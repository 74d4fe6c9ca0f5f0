#pragma once
// cStringTable: the localized texts of one table, keyed by a 32-bit string id.
//
// Text file (UTF-8, a byte 0 ends it):
//   - an optional byte-order mark EF BB BF; EF followed by anything else fails the file;
//   - white space (space, 9..13) between entries is skipped; "#" there starts a comment
//     that runs to the end of its line;
//   - an entry is "0x"/"0X" with up to 8 hex digits, then the text: from the next character
//     that is not white space (possibly on a later line) to the end of that line;
//   - a line without an id takes the previous id plus one (the first one takes 0);
//   - "0" followed by anything but "x"/"X" where an entry starts fails the file;
//   - an id followed by the end of the file is dropped; a later text for an id wins.
// Written form: EF BB BF, then per entry in ascending id order "0x%08X\r\n", the text in
// UTF-8 with each line feed as the two characters "\n", "\r\n". Empty texts are left out.

#include "app/kernel/CachedObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zo::IO {
class IStream;
}

class cStringTable : public cCachedObject
{
public:
    static constexpr uint32_t kTypeId = 0x02FAC0B6u;
    static constexpr uint32_t kGroupId = 0x02FABF01u;
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

    cStringTable() = default;

    // This object for the ids a string table answers to, else null.
    void* QueryInterface(uint32_t typeId);

    // Replaces the contents with the file in data. False (and the table empty) on a bad
    // byte-order mark or a "0" that does not open an id.
    bool Parse(const char* data, size_t size);
    // Parse of everything the stream holds from its position on.
    bool Read(Zo::IO::IStream* stream);
    // The written form of the table.
    std::string Write() const;
    // Writes the written form at the stream's position; false when a write fails.
    bool Write(Zo::IO::IStream* stream) const;

    // The text of the entry, or an empty text when the id is not in the table.
    const char16_t* GetString(uint32_t id) const;
    // The id of the first entry in id order whose text is exactly text; kNotFound when none.
    uint32_t FindIdByText(const char16_t* text) const;
    // Adds or replaces one entry.
    void SetString(uint32_t id, const std::u16string& text);
    size_t GetCount() const { return mEntries.size(); }
    // The entries {id, offset of the text in the pool} in id order, and the pool of texts,
    // each ended by a 0.
    const std::vector<std::pair<uint32_t, uint32_t>>& GetEntries() const { return mEntries; }
    const std::u16string& GetTextPool() const { return mTextBuffer; }
    void Clear();

protected:
    ~cStringTable() override = default;

private:
    std::u16string mTextBuffer;                          // every text, each ended by a 0
    std::vector<std::pair<uint32_t, uint32_t>> mEntries; // sorted id -> offset in mTextBuffer
};
