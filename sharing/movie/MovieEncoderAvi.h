#pragma once
// MovieEncoder_Avi: writes a motion-JPEG AVI file with one video stream and, when an audio
// encoder is set, one 16-bit PCM stream. Begin writes provisional headers whose chunk data
// starts at offset 2048; the encoders' outputs become "00dc" and "01wb" chunks (odd ones padded
// with 0xFF) and in-memory index entries, kept in blocks of one minute of frames; Finish writes
// "idx1" and rewrites the headers with the final counts.
//
// The file's 32-bit sizes are watched: a chunk that would take the RIFF size (with its index)
// past the limit is refused and the writer reports Full, so that the caller finishes the file.
// A failed write is reported once and makes the writer Failed; nothing is written after it.

#include "sharing/movie/AviWriteBuffer.h"
#include "sharing/movie/MovieEncoder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Movie {

class AviIndexStore;

class MovieEncoderAvi
{
public:
    static constexpr uint32_t kHeaderBytes = 2048;
    static constexpr uint32_t kVideoFlags = 0x10;
    static constexpr uint32_t kAudioFlags = 0x110;
    static constexpr const char* kWriteFailed = "MovieEncoder_Avi: a write to the file failed; the recording stops.";
    static constexpr const char* kNoFrameRate = "MovieEncoder_Avi: the frame rate gives no whole microsecond per frame.";
    static constexpr const char* kNoAllocatorBlock = "MovieEncoder_Avi: Allocator is NULL - unable to allocate index block.";
    static constexpr const char* kNoAllocatorBuffer = "MovieEncoder_Avi: Allocator is NULL - unable to allocate compression buffer.";

    explicit MovieEncoderAvi(uint32_t writeBufferBytes = 16384);
    ~MovieEncoderAvi();
    MovieEncoderAvi(const MovieEncoderAvi&) = delete;
    MovieEncoderAvi& operator=(const MovieEncoderAvi&) = delete;

    // False (with its message) without an allocator or without a usable frame rate.
    bool Init(Zo::ICoreAllocator* allocator);
    void Shutdown();
    void Begin();
    void Finish();

    void SetErrorCallback(EncoderErrorCallback callback, void* user)
    {
        mErrorCallback = callback;
        mpErrorUser = user;
    }
    void SetOutput(AviOutputCallback output, void* user) { mBuffer.SetOutput(output, user); }
    AviOutputCallback GetOutput() const { return mBuffer.GetOutput(); }

    void SetVideoEncoder(IVideoEncoder* encoder);
    IVideoEncoder* GetVideoEncoder() const { return mpVideo; }
    void SetAudioEncoder(IAudioEncoder* encoder);
    IAudioEncoder* GetAudioEncoder() const { return mpAudio; }

    // 1 when audio is due (an audio encoder exists and its lead is below one frame), else 2.
    uint32_t NextStream() const;
    int32_t EncodeAudio(const AudioSamples& samples);
    int32_t EncodeVideo(const VideoFrame& frame);

    uint32_t MicrosecondsPerFrame() const { return mMicrosecondsPerFrame; }
    uint32_t EntriesPerIndexBlock() const { return mEntriesPerBlock; }
    uint32_t IndexBlockCount() const;
    uint32_t TotalIndexEntries() const { return mTotalEntries; }
    uint32_t VideoFramesWritten() const { return mVideoFrames; }
    uint32_t AudioFramesWritten() const { return mAudioFrames; }
    uint32_t RiffSize() const { return uint32_t(mRiffSize); }
    uint32_t MovieListSize() const { return uint32_t(mMovieSize); }
    // The largest RIFF size a file may reach (0xFFFFFFFF; tests lower it).
    void SetSizeLimit(uint64_t limit) { mSizeLimit = limit; }
    bool Full() const { return mFull; }
    bool Failed() const { return mBuffer.Failed(); }

private:
    static int32_t WriteVideoChunk(const uint8_t* data, uint32_t size, uint32_t frame, void* user);
    static int32_t WriteAudioChunk(const uint8_t* data, uint32_t size, void* user);
    int32_t WriteChunk(const char id[4], uint32_t flags, const uint8_t* data, uint32_t size);
    void WriteHeaders();
    bool AddIndexEntry(const char id[4], uint32_t flags, uint32_t offset, uint32_t size);
    void ReportWriteFailure();
    int32_t ReportError(const char* message);

    struct IndexBlock
    {
        uint8_t* mpEntries = nullptr; // 16 bytes each
        uint32_t mCount = 0;
    };

    Zo::ICoreAllocator* mpAllocator = nullptr;
    EncoderErrorCallback mErrorCallback = nullptr;
    void* mpErrorUser = nullptr;
    AviWriteBuffer mBuffer;
    IAudioEncoder* mpAudio = nullptr;
    IVideoEncoder* mpVideo = nullptr;
    uint32_t mMicrosecondsPerFrame = 0;
    int64_t mAudioLead = 0; // microseconds
    uint32_t mVideoFrames = 0;
    uint32_t mAudioFrames = 0;
    std::vector<IndexBlock> mBlocks;
    uint32_t mTotalEntries = 0;
    uint32_t mEntriesPerBlock = 0;
    uint64_t mRiffSize = 0;
    uint64_t mMovieSize = 4;
    uint64_t mSizeLimit = 0xFFFFFFFFull;
    bool mFull = false;
    bool mFailureReported = false;
    bool mInitialised = false;
};

} // namespace Movie
