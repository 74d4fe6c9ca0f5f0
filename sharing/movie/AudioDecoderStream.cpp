#include "sharing/movie/AudioDecoderStream.h"

#include "sharing/movie/MovieChunks.h"

#include "audio/middleware/sfx4/MovieSound.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

namespace Movie {

namespace {

constexpr uint32_t kEndChunk = FourCC("SCEl");

} // namespace

bool AudioDecoder_Stream::Open(Zo::ICoreAllocator* allocator, IMovieChunkStream* stream)
{
    Close();
    if (allocator == nullptr || stream == nullptr || !tz::audio::sfx4::MovieSoundRunning())
        return false;
    mWorkBytes = tz::audio::sfx4::MovieVoiceMemory(kReadBytes);
    mpWork = allocator->Alloc(mWorkBytes, "tapOverhead", 0, 16);
    if (mpWork == nullptr)
        return false;
    mpAllocator = allocator;
    mVoice = tz::audio::sfx4::CreateMovieVoice(mpWork, mWorkBytes);
    if (mVoice < 0)
    {
        Close();
        return false;
    }
    mpStream = stream;
    return true;
}

void AudioDecoder_Stream::Pump()
{
    if (mpStream == nullptr)
        return;
    MovieChunk chunk;
    bool end = false;
    while (mpStream->NextChunk(chunk))
    {
        if (!mQueued && !mTooLarge)
        {
            if (mSound.size() + chunk.mSize > kMaxSoundBytes)
            {
                mTooLarge = true;
                mSound.clear();
                mSound.shrink_to_fit();
            }
            else
            {
                mSound.insert(mSound.end(), chunk.mpData, chunk.mpData + chunk.mSize);
                end = end || (chunk.mSize >= 4 && ReadLe32(chunk.mpData) == kEndChunk);
            }
        }
        mpStream->ReleaseChunk(chunk);
    }
    if (!mQueued && !mTooLarge && !mSound.empty() && (end || mpStream->Ended()))
        QueueSound();
}

void AudioDecoder_Stream::QueueSound()
{
    mQueued = true;
    if (mVoice >= 0)
        tz::audio::sfx4::QueueMovieSound(mVoice, mSound.data(), mSound.size());
}

void AudioDecoder_Stream::Close()
{
    if (mVoice >= 0)
        tz::audio::sfx4::ReleaseMovieVoice(mVoice);
    mVoice = -1;
    if (mpWork != nullptr && mpAllocator != nullptr)
        mpAllocator->Free(mpWork, mWorkBytes);
    mpWork = nullptr;
    mWorkBytes = 0;
    mpStream = nullptr;
    mQueued = false;
    mTooLarge = false;
    mSound.clear();
}

} // namespace Movie
