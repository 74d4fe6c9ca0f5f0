/*
 * Cuts buffered AVI bytes into chunks and reads the movie's properties from the header block.
 * ParseAviChunk keeps no state between calls: it scans from the start of the given bytes, so these
 * must begin where the last returned chunk ended. The two Is functions tell from a chunk's id
 * which consumer it belongs to. The block starting with "RIFF" counts as video, so the video
 * consumer is the one that can hand it to ParseAviHeader.
 */
#include "sharing/movie/AviContainer.h"

#include <cstring>

namespace Movie {

namespace {

constexpr uint32_t kRecordHeaderBytes = 8;
constexpr uint32_t kListHeaderBytes = 12;

bool EndsWith(const uint8_t* id, char first, char second)
{
    return id[2] == first && id[3] == second;
}

bool IsStreamChunkId(const uint8_t* id)
{
    return EndsWith(id, 'd', 'b') || EndsWith(id, 'd', 'c') || EndsWith(id, 'p', 'c') || EndsWith(id, 'w', 'b');
}

// Waiting for needed bytes: more data, or the end when they can never be buffered at once.
int NeedBytes(uint64_t needed, const ChunkSplitContext& context, uint32_t* chunkLength)
{
    // A need of 70000 bytes with a 65536-byte buffer can never be met, so the movie ends instead
    // of asking for more forever. With a buffer size of 0 the limit is unknown and more data is
    // asked for.
    if (context.mBufferSize != 0 && needed > context.mBufferSize)
    {
        *chunkLength = 0;
        return kChunkEnd;
    }
    return kChunkNeedMore;
}

} // namespace

int ParseAviChunk(const uint8_t* data, uint32_t available, const ChunkSplitContext& context, uint32_t* chunkLength)
{
    if (available < 4)
        return kChunkNeedMore;
    // A refusal gives the same answer as missing bytes and leaves chunkLength untouched.
    if (context.mAccept != nullptr && !context.mAccept(data, context.mpUser))
        return kChunkNeedMore;
    uint64_t at = 0;
    while (true)
    {
        if (at + kRecordHeaderBytes > available)
            return NeedBytes(at + kRecordHeaderBytes, context, chunkLength);
        const uint8_t* id = data + at;
        uint32_t code = ReadLe32(id);
        uint64_t size = ReadLe32(id + 4);
        if (code == FourCC("RIFF") || code == FourCC("LIST"))
        {
            if (at + kListHeaderBytes > available)
                return NeedBytes(at + kListHeaderBytes, context, chunkLength);
            // Lists are entered, not skipped: only the 12 header bytes are passed, so the records
            // inside the list come next.
            at += kListHeaderBytes;
            if (ReadLe32(id + 8) == FourCC("movi"))
            {
                *chunkLength = static_cast<uint32_t>(at);
                return kChunkReady;
            }
            continue;
        }
        if (code == FourCC("idx1"))
        {
            // Skipped records go out first; the next call then finds "idx1" at 0 and ends the
            // movie.
            if (at != 0)
            {
                *chunkLength = static_cast<uint32_t>(at);
                return kChunkReady;
            }
            *chunkLength = 0;
            return kChunkEnd;
        }
        // Records are padded to an even length: a size of 5 becomes 6, which makes 14 bytes with
        // the header. In 64 bits the largest size can't wrap to 0.
        uint64_t padded = (size + 1) & ~uint64_t{1};
        // With a 12-byte "LIST" header before a "00dc" chunk, at is 12 here: this call returns 12
        // and the next one finds the stream chunk at 0.
        if (IsStreamChunkId(id) && at != 0)
        {
            // The records skipped before this chunk go out first, on their own.
            *chunkLength = static_cast<uint32_t>(at);
            return kChunkReady;
        }
        uint64_t end = at + kRecordHeaderBytes + padded;
        if (end > available)
            return NeedBytes(end, context, chunkLength);
        if (IsStreamChunkId(id))
        {
            *chunkLength = static_cast<uint32_t>(end);
            return kChunkReady;
        }
        at = end;
    }
}

// A "##pc" chunk is split off by ParseAviChunk but matches neither this test nor the audio one.
bool IsAviVideoChunk(const uint8_t* chunk, uint32_t size)
{
    if (size < 4)
        return false;
    return ReadLe32(chunk) == FourCC("RIFF") || EndsWith(chunk, 'd', 'b') || EndsWith(chunk, 'd', 'c');
}

bool IsAviAudioChunk(const uint8_t* chunk, uint32_t size)
{
    return size >= 4 && EndsWith(chunk, 'w', 'b');
}

bool ParseAviHeader(const uint8_t* chunk, uint32_t size, AviHeaders* headers, MovieVideoInfo* info)
{
    *headers = AviHeaders{};
    *info = MovieVideoInfo{};
    // An "strf" record does not say which kind of stream it describes, so the type from the "strh"
    // before it is remembered.
    uint32_t lastStreamType = 0;
    uint64_t at = 0;
    auto fits = [&](uint64_t count) { return at + count <= size; };
    while (true)
    {
        if (!fits(kRecordHeaderBytes))
            return false;
        uint32_t code = ReadLe32(chunk + at);
        uint32_t recordSize = ReadLe32(chunk + at + 4);
        at += kRecordHeaderBytes;
        if (code == FourCC("RIFF") || code == FourCC("LIST"))
        {
            if (!fits(4))
                return false;
            uint32_t type = ReadLe32(chunk + at);
            at += 4;
            if (type == FourCC("movi"))
                break;
            continue;
        }
        if (code == FourCC("avih"))
        {
            if (!fits(sizeof(AviMainHeader)))
                return false;
            std::memcpy(&headers->mMain, chunk + at, sizeof(AviMainHeader));
            at += sizeof(AviMainHeader);
            continue;
        }
        if (code == FourCC("strh"))
        {
            if (!fits(sizeof(AviStreamHeader)))
                return false;
            AviStreamHeader stream;
            std::memcpy(&stream, chunk + at, sizeof(stream));
            at += sizeof(AviStreamHeader);
            lastStreamType = stream.mType;
            if (stream.mType == FourCC("vids"))
            {
                headers->mVideo = stream;
                headers->mHasVideoStream = true;
            }
            else if (stream.mType == FourCC("auds"))
            {
                headers->mAudio = stream;
                headers->mHasAudioStream = true;
            }
            continue;
        }
        if (code == FourCC("strf") && lastStreamType == FourCC("vids"))
        {
            if (!fits(sizeof(AviBitmapHeader)))
                return false;
            std::memcpy(&headers->mBitmap, chunk + at, sizeof(AviBitmapHeader));
            at += sizeof(AviBitmapHeader);
            continue;
        }
        if (code == FourCC("strf") && lastStreamType == FourCC("auds"))
        {
            if (!fits(sizeof(AviWaveFormat)))
                return false;
            std::memcpy(&headers->mWave, chunk + at, sizeof(AviWaveFormat));
            at += sizeof(AviWaveFormat);
            continue;
        }
        if (!fits(recordSize))
            return false;
        at += recordSize;
    }
    info->mWidth = headers->mMain.mWidth;
    info->mHeight = headers->mMain.mHeight;
    info->mFrameCount = headers->mMain.mTotalFrames;
    info->mRate = headers->mVideo.mRate;
    info->mScale = headers->mVideo.mScale;
    // The result is still true for a movie without video: info is cleared, while headers keeps
    // what was read.
    if (!info->HasVideo())
        *info = MovieVideoInfo{};
    return true;
}

} // namespace Movie
