/*
 * Wraps the output of a video encoder and an optional audio encoder into an AVI file. EncodeVideo
 * and EncodeAudio pass input to an encoder, whose output callback leads back into WriteChunk; that
 * appends the chunk to mBuffer and an entry to the in-memory index. The running sizes mRiffSize
 * and mMovieSize feed the size limit, the index offsets and the headers. Set the encoders first,
 * then call Init, Begin, the encode calls as NextStream directs, and Finish. The encoders must
 * stay the same from Begin to Finish, because both write the headers from them.
 */
#include "sharing/movie/MovieEncoderAvi.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cmath>
#include <cstring>

namespace Movie {

namespace {

constexpr uint32_t kEntryBytes = 16;

// Rounds down, so 15 fps gives 66666. A result of 0 marks an unusable rate, which Init refuses;
// rates above 1000000 fps end up there too.
uint32_t MicrosecondsFor(float fps)
{
    // The negated test also catches NaN, for which fps > 0 is false.
    if (!(fps > 0.0f) || !std::isfinite(fps))
        return 0;
    const double us = 1000000.0 / double(fps);
    return us >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(us);
}

// Stores the low byte first on any host, as AVI needs: 2048 becomes 00 08 00 00.
void Put32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value), at[1] = uint8_t(value >> 8), at[2] = uint8_t(value >> 16), at[3] = uint8_t(value >> 24);
}

} // namespace

MovieEncoderAvi::MovieEncoderAvi(uint32_t writeBufferBytes) : mBuffer(writeBufferBytes) {}

// Frees the index but does not finish the file: without an earlier Finish the headers keep their
// provisional counts. The allocator must still exist here.
MovieEncoderAvi::~MovieEncoderAvi()
{
    Shutdown();
}

int32_t MovieEncoderAvi::ReportError(const char* message)
{
    return mErrorCallback ? mErrorCallback(message, mpErrorUser) : 0;
}

bool MovieEncoderAvi::Init(Zo::ICoreAllocator* allocator)
{
    mpAllocator = allocator;
    if (!allocator) {
        ReportError(kNoAllocatorBuffer);
        return false;
    }
    if (mpVideo && mMicrosecondsPerFrame == 0) {
        ReportError(kNoFrameRate);
        return false;
    }
    // One minute of frames a block, and at least one entry.
    mEntriesPerBlock = mMicrosecondsPerFrame ? 60000000u / mMicrosecondsPerFrame : 60000000u / 66666u;
    // 66666 microseconds a frame give 900 entries, but a frame longer than a minute divides to 0.
    // Blocks are freed with a size computed from this count, so it must not change while any are
    // held.
    if (mEntriesPerBlock == 0)
        mEntriesPerBlock = 1;
    mInitialised = true;
    return true;
}

void MovieEncoderAvi::Shutdown()
{
    for (IndexBlock& block : mBlocks)
        if (block.mpEntries && mpAllocator)
            mpAllocator->Free(block.mpEntries, size_t(kEntryBytes) * mEntriesPerBlock);
    mBlocks.clear();
    mInitialised = false;
}

// Reads the frame rate now, so it must already be set on the encoder. Init has to follow, since it
// derives the index block size from it.
void MovieEncoderAvi::SetVideoEncoder(IVideoEncoder* encoder)
{
    mpVideo = encoder;
    mMicrosecondsPerFrame = encoder ? MicrosecondsFor(encoder->GetFrameRate()) : 0;
    if (encoder)
        encoder->SetOutputCallback(&WriteVideoChunk, this);
}

void MovieEncoderAvi::SetAudioEncoder(IAudioEncoder* encoder)
{
    mpAudio = encoder;
    if (encoder)
        encoder->SetOutputCallback(&WriteAudioChunk, this);
}

uint32_t MovieEncoderAvi::IndexBlockCount() const
{
    return uint32_t(mBlocks.size());
}

// With 33333 microseconds a frame, 100 ms of sound lifts the lead from 0 to 100000; three video
// frames bring it down to 1, and audio is due again.
uint32_t MovieEncoderAvi::NextStream() const
{
    return mpAudio && mAudioLead < int64_t(mMicrosecondsPerFrame) ? 1 : 2;
}

int32_t MovieEncoderAvi::EncodeAudio(const AudioSamples& samples)
{
    if (!mpAudio || mFull || Failed())
        return 0;
    const int32_t result = mpAudio->Encode(samples);
    if (result > 0) {
        mAudioFrames += samples.mFrames;
        if (samples.mSampleRate)
            mAudioLead += int64_t(double(samples.mFrames) / double(samples.mSampleRate) * 1000000.0);
    }
    return result;
}

int32_t MovieEncoderAvi::EncodeVideo(const VideoFrame& frame)
{
    if (!mpVideo || mFull || Failed())
        return 0;
    const int32_t result = mpVideo->EncodeFrame(frame);
    // A frame the encoder dropped is not counted: the headers state what the file holds.
    if (result > 0) {
        ++mVideoFrames;
        mAudioLead -= mMicrosecondsPerFrame;
    }
    return result;
}

int32_t MovieEncoderAvi::WriteVideoChunk(const uint8_t* data, uint32_t size, uint32_t, void* user)
{
    return static_cast<MovieEncoderAvi*>(user)->WriteChunk("00dc", kVideoFlags, data, size);
}

int32_t MovieEncoderAvi::WriteAudioChunk(const uint8_t* data, uint32_t size, void* user)
{
    return static_cast<MovieEncoderAvi*>(user)->WriteChunk("01wb", kAudioFlags, data, size);
}

int32_t MovieEncoderAvi::WriteChunk(const char id[4], uint32_t flags, const uint8_t* data, uint32_t size)
{
    if (mFull || Failed())
        return 0;
    // RIFF chunks start at even offsets, so an odd size takes one byte more; 64 bits keep the sum
    // from wrapping.
    const uint64_t padded = uint64_t(size) + (size & 1);
    // The RIFF size after this chunk, with the index of every entry so far and this one.
    const uint64_t after = mRiffSize + 8 + padded + 8 + uint64_t(kEntryBytes) * (mTotalEntries + 1);
    // Tested before anything is written, so that Finish can still add the index within the limit.
    // In a fresh file mRiffSize is 2040, and 1001 bytes give 2040 + 8 + 1002 + 8 + 16 = 3074.
    if (after > mSizeLimit) {
        mFull = true;
        return 0;
    }
    // Index offsets count from the "movi" code, whose 4 bytes mMovieSize already includes, so the
    // first chunk is at 4. This must be read before the size grows below.
    const uint32_t offset = uint32_t(mMovieSize);
    mBuffer.WriteCode(id);
    mBuffer.Write32(size);
    mBuffer.Write(data, size);
    if (size & 1)
        mBuffer.Fill(0xFF, 1);
    AddIndexEntry(id, flags, offset, size);
    mMovieSize += 8 + padded;
    mRiffSize += 8 + padded;
    if (Failed()) {
        ReportWriteFailure();
        return 0;
    }
    return 1;
}

bool MovieEncoderAvi::AddIndexEntry(const char id[4], uint32_t flags, uint32_t offset, uint32_t size)
{
    if (!mpAllocator) {
        ReportError(kNoAllocatorBlock);
        return false;
    }
    if (mBlocks.empty() || mBlocks.back().mCount == mEntriesPerBlock)
        mBlocks.push_back({});
    IndexBlock& block = mBlocks.back();
    // A block whose allocation failed stays in the list with a count of 0, and the next entry
    // tries again to get its memory.
    if (!block.mpEntries) {
        block.mpEntries = static_cast<uint8_t*>(
            mpAllocator->Alloc(size_t(kEntryBytes) * mEntriesPerBlock, "AVI Index Buffer", 0));
        if (!block.mpEntries)
            return false;
    }
    uint8_t* entry = block.mpEntries + size_t(kEntryBytes) * block.mCount;
    std::memcpy(entry, id, 4);
    Put32(entry + 4, flags);
    Put32(entry + 8, offset);
    Put32(entry + 12, size);
    ++block.mCount;
    ++mTotalEntries;
    return true;
}

void MovieEncoderAvi::ReportWriteFailure()
{
    if (!mFailureReported) {
        mFailureReported = true;
        ReportError(kWriteFailed);
    }
}

void MovieEncoderAvi::Begin()
{
    mAudioLead = 0;
    mVideoFrames = 0;
    mAudioFrames = 0;
    mTotalEntries = 0;
    mRiffSize = 0;
    mMovieSize = 4;
    mFull = false;
    for (IndexBlock& block : mBlocks)
        if (block.mpEntries && mpAllocator)
            mpAllocator->Free(block.mpEntries, size_t(kEntryBytes) * mEntriesPerBlock);
    mBlocks.clear();
    if (mpVideo) {
        WriteHeaders();
        // The RIFF size leaves out the "RIFF" code and the size field itself, so 2048 header bytes
        // count as 2040.
        mRiffSize = kHeaderBytes - 8;
        mpVideo->Reset();
    }
    if (mpAudio)
        mpAudio->Reset();
    if (Failed())
        ReportWriteFailure();
}

void MovieEncoderAvi::Finish()
{
    if (!mpVideo)
        return;
    if (!Failed()) {
        mBuffer.WriteCode("idx1");
        mBuffer.Write32(kEntryBytes * mTotalEntries);
        for (const IndexBlock& block : mBlocks)
            if (block.mpEntries)
                mBuffer.Write(block.mpEntries, kEntryBytes * block.mCount);
        // The index lies after the "movi" list, so only the RIFF size grows: 100 entries add 1608.
        // This has to happen before the headers are rewritten.
        mRiffSize += uint64_t(kEntryBytes) * mTotalEntries + 8;
        mBuffer.Seek(0, kOriginStart);
        WriteHeaders();
        mBuffer.Flush();
        if (Failed())
            ReportWriteFailure();
    }
    for (IndexBlock& block : mBlocks)
        if (block.mpEntries && mpAllocator)
            mpAllocator->Free(block.mpEntries, size_t(kEntryBytes) * mEntriesPerBlock);
    mBlocks.clear();
}

// Writes exactly kHeaderBytes with or without audio, so the second pass from Finish covers the
// same bytes and leaves the chunks alone. The literal list sizes are sums of the fields written,
// so a new field means changing each enclosing size and junkAt.
void MovieEncoderAvi::WriteHeaders()
{
    AviWriteBuffer& b = mBuffer;
    const bool audio = mpAudio != nullptr;
    const uint32_t width = mpVideo->GetWidth();
    const uint32_t height = mpVideo->GetHeight();
    const uint32_t videoMax = mpVideo->GetMaxFrameSize();
    uint32_t suggested = videoMax;
    if (audio && mpAudio->GetBufferHint() > suggested)
        suggested = mpAudio->GetBufferHint();

    b.WriteCode("RIFF");
    b.Write32(uint32_t(mRiffSize));
    b.WriteCode("AVI ");
    b.WriteCode("LIST");
    b.Write32(audio ? 292 : 192);
    b.WriteCode("hdrl");
    b.WriteCode("avih");
    b.Write32(56);
    b.Write32(mMicrosecondsPerFrame);
    b.Write32(0);
    b.Write32(0);
    b.Write32(audio ? 0x20110 : 0x20010);
    b.Write32(mVideoFrames);
    b.Write32(0);
    b.Write32(audio ? 2 : 1);
    b.Write32(suggested);
    b.Write32(width);
    b.Write32(height);
    b.Fill(0, 16);

    b.WriteCode("LIST");
    b.Write32(116);
    b.WriteCode("strl");
    b.WriteCode("strh");
    b.Write32(56);
    b.WriteCode("vids");
    b.WriteCode("mjpg");
    b.Write32(0);
    b.Write16(0);
    b.Write16(0);
    b.Write32(0);
    // This scale and the next value, the rate, give the frame rate as a quotient: 1000000 / 66666
    // is about 15.
    b.Write32(mMicrosecondsPerFrame);
    b.Write32(1000000);
    b.Write32(0);
    b.Write32(mVideoFrames);
    b.Write32(videoMax);
    b.Write32(mpVideo->GetQuality());
    b.Write32(0);
    b.Write16(0);
    b.Write16(0);
    b.Write16(uint16_t(width));
    b.Write16(uint16_t(height));
    b.WriteCode("strf");
    b.Write32(40);
    b.Write32(40);
    b.Write32(width);
    b.Write32(height);
    b.Write16(uint16_t(mpVideo->GetPlanes()));
    b.Write16(uint16_t(mpVideo->GetBitsPerPixel()));
    b.WriteCode("MJPG");
    b.Write32(uint32_t(uint64_t(width) * height * 3));
    b.Fill(0, 16);

    uint32_t junkAt = 212;
    if (audio) {
        const uint32_t align = mpAudio->GetBlockAlign();
        const uint32_t rate = mpAudio->GetSampleRate();
        b.WriteCode("LIST");
        b.Write32(92);
        b.WriteCode("strl");
        b.WriteCode("strh");
        b.Write32(56);
        b.WriteCode("auds");
        b.Write32(0);
        b.Write32(0);
        b.Write16(0);
        b.Write16(0);
        b.Write32(0);
        b.Write32(align);
        // Divided by the align written before it, this gives the sample rate: 176400 / 4 = 44100.
        b.Write32(align * rate);
        b.Write32(0);
        b.Write32(mAudioFrames);
        b.Write32(mpAudio->GetBufferHint());
        b.Write32(mpAudio->GetQuality());
        b.Write32(align);
        b.Fill(0, 8);
        b.WriteCode("strf");
        b.Write32(16);
        b.Write16(1);
        b.Write16(uint16_t(mpAudio->GetChannels()));
        b.Write32(rate);
        b.Write32(mpAudio->GetBitsPerSample() * mpAudio->GetChannels() * rate / 8);
        b.Write16(uint16_t(mpAudio->GetBitsPerSample() * mpAudio->GetChannels() / 8));
        b.Write16(uint16_t(mpAudio->GetBitsPerSample()));
        junkAt = 312;
    }
    b.WriteCode("JUNK");
    // Pads up to the 12-byte "movi" list header: 2048 - 12 - 220 = 1816 bytes without audio, 1716
    // with it.
    const uint32_t junk = kHeaderBytes - 12 - (junkAt + 8);
    b.Write32(junk);
    b.Fill(0, junk);
    b.WriteCode("LIST");
    b.Write32(uint32_t(mMovieSize));
    b.WriteCode("movi");
}

} // namespace Movie
