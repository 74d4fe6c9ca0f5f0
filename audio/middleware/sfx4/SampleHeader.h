#pragma once
// The legacy sample header: a list of numbered tags in one of two forms.
//   "PT" form:   'P' 'T' and two bytes, then the tag list.
//   "GSTR" form: 'G' 'S' 'T' 'R' and four bytes, then the tag list.
// Tag list: 252 = filler (no length), 255 = end, 253 and 254 = markers without length (254
// also ends a "GSTR" list); any other tag T is followed by a length byte L (255: a 4-byte
// big-endian length follows instead) and L value bytes. Values of 1 to 4 bytes are also
// read as big-endian integers, sign-extended for 1 to 3 bytes.
// The parser is bounded by the bytes it is given: a length running past them refuses the
// header; reaching their end between two tags ends the list.

#include <cstddef>
#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
}

namespace tz::audio::sfx4 {

constexpr uint32_t kMaxChannels = 6;
// Layout defaults: 16-bit values indexed by channel count x 6 + channel.
constexpr uint32_t kLayoutDefaultEntries = (kMaxChannels + 1) * kMaxChannels;

struct CodecParameters
{
    uint16_t sampleRate = 0;
    uint8_t channels = 0;
    uint8_t codecKind = 0;
};

struct SampleHeaderRecord
{
    uint8_t tag6 = 0;
    uint8_t fixed127 = 0; // two values no tag sets
    uint8_t fixed64 = 0;
    uint8_t tag19 = 0;
    uint8_t tag128 = 0;
    uint16_t perChannel[kMaxChannels] = {};
    // Copies owned by the record (FreeSampleHeader releases them).
    uint8_t* timeStretch[kMaxChannels] = {};
    uint32_t timeStretchBytes[kMaxChannels] = {};
    // Point into the header bytes.
    const uint8_t* userData[4] = {};
    uint32_t userDataBytes[4] = {};
    uint32_t userDataCount = 0;
};

struct SampleDescription
{
    // 0 total frames (tag 133), 1-4 tags 136, 137, 148, 149, 5 loop start (162), 6 loop end (163).
    uint32_t values[7] = {};
    // "PT" form: channel i's data at base + values[1 + i] (null beyond the channel count).
    const uint8_t* channelData[kMaxChannels] = {};

    uint32_t TotalFrames() const { return values[0]; }
    uint32_t LoopStart() const { return values[5]; }
    uint32_t LoopEnd() const { return values[6]; }
};

enum class HeaderForm : uint8_t
{
    Pt = 0,
    Gstr = 1,
};

// Errors of ParseSampleHeader.
constexpr int32_t kHeaderTruncated = -1;     // a length or value runs past the bytes, or no list
constexpr int32_t kHeaderBadChannels = -2;   // no channel or more than six
constexpr int32_t kHeaderNoMemory = -3;      // a time-stretch copy could not be allocated

// Parses size bytes of header into the three records (cleared first) and the form. base is
// the address data offsets of the "PT" form count from; layoutDefaults has
// kLayoutDefaultEntries entries. Time-stretch values are copied through allocator.
// Returns 0, or a negative error with nothing left allocated.
int32_t ParseSampleHeader(const uint8_t* base, const uint8_t* bytes, size_t size, const uint16_t* layoutDefaults,
                          core::AudioAllocator& allocator, CodecParameters& codec, SampleHeaderRecord& header,
                          SampleDescription& description, HeaderForm& form);

// Frees the time-stretch copies of header and clears their slots.
void FreeSampleHeader(SampleHeaderRecord& header, core::AudioAllocator& allocator);

} // namespace tz::audio::sfx4
