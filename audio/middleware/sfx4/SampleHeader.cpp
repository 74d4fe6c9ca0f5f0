/*
 * Turns a tagged sample header into codec parameters, a header record and a sample description.
 * ParseSampleHeader clears the records, picks the form from the first bytes and hands over to that
 * form's parser, which draws tags from a TagReader and applies defaults once the list has ended.
 * User data stays as pointers into the input, so those bytes must outlive the record, while
 * time-stretch values are copied and must be released with FreeSampleHeader.
 */
#include "audio/middleware/sfx4/SampleHeader.h"

#include "audio/middleware/core/AudioAllocator.h"

#include <cstring>

namespace tz::audio::sfx4 {

namespace {

constexpr uint8_t kFiller = 252;
constexpr uint8_t kMarker = 253;
constexpr uint8_t kGstrEnd = 254;
constexpr uint8_t kEnd = 255;

struct Tag
{
    uint8_t number = 0;
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    // 0 when the value is empty or longer than four bytes; such tags are used through value and
    // length.
    int32_t integer = 0;
};

// Walks a tag list within [position, end).
class TagReader
{
public:
    TagReader(const uint8_t* position, const uint8_t* end) : mPosition(position), mEnd(end) {}

    // 1 with the next valued tag, 0 at the end of the list, or kHeaderTruncated.
    int32_t Next(Tag& tag, bool gstr)
    {
        while (mPosition < mEnd) {
            const uint8_t number = *mPosition++;
            if (number == kEnd || (gstr && number == kGstrEnd))
                return 0;
            // These carry no length byte, so reading one here would throw the rest of the list out
            // of step. 254 gets this far only in the "PT" form.
            if (number == kFiller || number == kMarker || number == kGstrEnd)
                continue;
            if (mPosition >= mEnd)
                return kHeaderTruncated;
            uint32_t length = *mPosition++;
            if (length == 255) {
                if (mEnd - mPosition < 4)
                    return kHeaderTruncated;
                // The bytes 255, 0, 0, 1, 0 give a length of 256.
                length = uint32_t(mPosition[0]) << 24 | uint32_t(mPosition[1]) << 16 | uint32_t(mPosition[2]) << 8 |
                         mPosition[3];
                mPosition += 4;
            }
            // Compares with the bytes left instead of adding length to the pointer, which a huge
            // length could carry out of range.
            if (size_t(mEnd - mPosition) < length)
                return kHeaderTruncated;
            tag.number = number;
            tag.value = mPosition;
            tag.length = length;
            tag.integer = Integer(mPosition, length);
            mPosition += length;
            return 1;
        }
        return 0;
    }

private:
    static int32_t Integer(const uint8_t* value, uint32_t length)
    {
        // Also keeps the sign shift below from being formed for a length of 0.
        if (length == 0 || length > 4)
            return 0;
        uint32_t v = 0;
        for (uint32_t i = 0; i < length; ++i)
            v = v << 8 | value[i];
        if (length < 4) {
            // Flipping the sign bit and subtracting it extends the sign: 0xFE becomes 0x7E, then
            // -2, while 0x05 becomes 0x85, then 5 again.
            const uint32_t sign = 1u << (8 * length - 1);
            v = (v ^ sign) - sign;
        }
        return int32_t(v);
    }

    const uint8_t* mPosition;
    const uint8_t* mEnd;
};

void AddUserData(SampleHeaderRecord& header, const Tag& tag)
{
    // A fifth and later user data tag is dropped without an error.
    if (header.userDataCount >= 4)
        return;
    header.userData[header.userDataCount] = tag.value;
    header.userDataBytes[header.userDataCount] = tag.length;
    ++header.userDataCount;
}

int32_t ChannelsChecked(const CodecParameters& codec)
{
    // Must pass before the count is used as an index: with six channels the last layout default
    // read is entry 41 of 42.
    return codec.channels == 0 || codec.channels > kMaxChannels ? kHeaderBadChannels : 0;
}

int32_t ParseGstr(const uint8_t* bytes, size_t size, const uint16_t* layoutDefaults, CodecParameters& codec,
                  SampleHeaderRecord& header, SampleDescription& description)
{
    if (size < 8)
        return kHeaderTruncated;
    // Tags up to 42 and from 128 to 173 are collected by number; only a few are used.
    int32_t collected[174] = {};
    // Tells an absent tag from one with value 0: without tag 130 the sound is mono, but an
    // explicit 0 is refused.
    bool present[174] = {};
    TagReader reader(bytes + 8, bytes + size);
    Tag tag;
    int32_t result;
    while ((result = reader.Next(tag, true)) > 0) {
        if (tag.number == 20)
            AddUserData(header, tag);
        if (tag.number <= 42 || (tag.number >= 128 && tag.number <= 173)) {
            // A repeated tag overwrites the earlier value, so the last one counts.
            collected[tag.number] = tag.integer;
            present[tag.number] = true;
        }
    }
    if (result < 0)
        return result;
    codec.channels = present[130] ? uint8_t(collected[130]) : 1;
    // A two-byte 48000 (0xBB80) arrives sign-extended as a negative number; the cast to 16 bits
    // restores it.
    codec.sampleRate = present[132] ? uint16_t(collected[132]) : 48000;
    codec.codecKind = present[160] ? uint8_t(collected[160]) : 10;
    description.values[0] = present[133] ? uint32_t(collected[133]) : 0;
    if (int32_t bad = ChannelsChecked(codec))
        return bad;
    // Set whatever the list says: a tag 128 in this form is collected but not used.
    header.tag128 = 2;
    // Stereo takes entries 12 and 13 of the defaults.
    for (uint32_t i = 0; i < codec.channels; ++i)
        header.perChannel[i] = layoutDefaults[codec.channels * kMaxChannels + i];
    return 0;
}

int32_t CopyTimeStretch(SampleHeaderRecord& header, uint32_t channel, const Tag& tag,
                        core::AudioAllocator& allocator)
{
    static const char* const kNames[kMaxChannels] = {
        "Time Stretch Data Chan 0", "Time Stretch Data Chan 1", "Time Stretch Data Chan 2",
        "Time Stretch Data Chan 3", "Time Stretch Data Chan 4", "Time Stretch Data Chan 5",
    };
    // A repeated tag replaces the earlier copy. The slot is cleared before the new allocation, so
    // if that fails FreeSampleHeader does not free the old block again.
    if (header.timeStretch[channel]) {
        allocator.Free(header.timeStretch[channel], 0);
        header.timeStretch[channel] = nullptr;
        header.timeStretchBytes[channel] = 0;
    }
    // An empty value still asks for one byte, so a tag that was present leaves a copy with length
    // 0.
    auto* copy = static_cast<uint8_t*>(allocator.Alloc(tag.length ? tag.length : 1, kNames[channel], 1, 16, 0));
    if (!copy)
        return kHeaderNoMemory;
    if (tag.length)
        std::memcpy(copy, tag.value, tag.length);
    header.timeStretch[channel] = copy;
    header.timeStretchBytes[channel] = tag.length;
    return 0;
}

int32_t ParsePt(const uint8_t* base, const uint8_t* bytes, size_t size, const uint16_t* layoutDefaults,
                core::AudioAllocator& allocator, CodecParameters& codec, SampleHeaderRecord& header,
                SampleDescription& description)
{
    if (size < 4)
        return kHeaderTruncated;
    // Values for tags the list leaves out; the rate differs from the 48000 of the "GSTR" form.
    codec.sampleRate = 22050;
    codec.channels = 1;
    codec.codecKind = 10;
    TagReader reader(bytes + 4, bytes + size);
    Tag tag;
    int32_t result;
    while ((result = reader.Next(tag, false)) > 0) {
        const int32_t v = tag.integer;
        switch (tag.number) {
        case 6: header.tag6 = uint8_t(v); break;
        case 19: header.tag19 = uint8_t(v); break;
        case 128: header.tag128 = uint8_t(v); break;
        case 20: AddUserData(header, tag); break;
        case 130: codec.channels = uint8_t(v); break;
        case 132: codec.sampleRate = uint16_t(v); break;
        case 160: codec.codecKind = uint8_t(v); break;
        case 133: description.values[0] = uint32_t(v); break;
        case 136: description.values[1] = uint32_t(v); break;
        case 137: description.values[2] = uint32_t(v); break;
        case 148: description.values[3] = uint32_t(v); break;
        case 149: description.values[4] = uint32_t(v); break;
        case 162: description.values[5] = uint32_t(v); break;
        case 163: description.values[6] = uint32_t(v); break;
        case 156: case 157: case 158: case 159:
            // Channels 0 to 3 use tags 156 to 159 and channels 4 and 5 use 166 and 167, so tag 167
            // lands in slot 5.
            header.perChannel[tag.number - 156] = uint16_t(v);
            break;
        case 166: case 167:
            header.perChannel[tag.number - 166 + 4] = uint16_t(v);
            break;
        case 152: case 153: case 154: case 155:
            // Reuses result so that a failed copy leaves through the check after the switch; for
            // the other tags it is still the 1 from Next.
            result = CopyTimeStretch(header, tag.number - 152u, tag, allocator);
            break;
        case 164: case 165:
            result = CopyTimeStretch(header, tag.number - 164u + 4, tag, allocator);
            break;
        default: break;
        }
        if (result < 0)
            return result;
    }
    if (result < 0)
        return result;
    if (int32_t bad = ChannelsChecked(codec))
        return bad;
    // Waits for the end of the list because tag 130 may come after the per-channel tags. The tag
    // value is added to the default, and the sum wraps at 16 bits.
    for (int32_t i = codec.channels - 1; i >= 0; --i) {
        header.perChannel[i] = uint16_t(header.perChannel[i] + layoutDefaults[codec.channels * kMaxChannels + i]);
        // The values stay offsets; the channel's data pointer is formed beside them.
        description.channelData[i] = base ? base + description.values[1 + i] : nullptr;
    }
    return 0;
}

} // namespace

int32_t ParseSampleHeader(const uint8_t* base, const uint8_t* bytes, size_t size, const uint16_t* layoutDefaults,
                          core::AudioAllocator& allocator, CodecParameters& codec, SampleHeaderRecord& header,
                          SampleDescription& description, HeaderForm& form)
{
    codec = CodecParameters{};
    // Overwrites the pointers without freeing them, so a record that holds copies must go through
    // FreeSampleHeader before it is parsed into again.
    header = SampleHeaderRecord{};
    header.fixed127 = 127;
    header.fixed64 = 64;
    description = SampleDescription{};
    // Null input then fails as truncated in ParsePt.
    if (!bytes)
        size = 0;
    const bool pt = size >= 2 && bytes[0] == 'P' && bytes[1] == 'T';
    const bool gstr = !pt && size >= 4 && std::memcmp(bytes, "GSTR", 4) == 0;
    // Bytes with neither signature are reported and parsed as the "PT" form.
    form = gstr ? HeaderForm::Gstr : HeaderForm::Pt;
    const int32_t result = gstr ? ParseGstr(bytes, size, layoutDefaults, codec, header, description)
                                : ParsePt(base, bytes, size, layoutDefaults, allocator, codec, header, description);
    // Releases copies made before the error; codec and description may keep values already read.
    if (result < 0)
        FreeSampleHeader(header, allocator);
    return result;
}

void FreeSampleHeader(SampleHeaderRecord& header, core::AudioAllocator& allocator)
{
    // Visits all six slots whatever the channel count, since a time-stretch tag can name a channel
    // beyond it. Cleared slots make a second call harmless.
    for (uint32_t i = 0; i < kMaxChannels; ++i) {
        if (header.timeStretch[i])
            allocator.Free(header.timeStretch[i], 0);
        header.timeStretch[i] = nullptr;
        header.timeStretchBytes[i] = 0;
    }
}

} // namespace tz::audio::sfx4
