#pragma once
// Headless DirectSound: the calls, records and numeric values the audio output uses, with
// the values of the real interface. A buffer is real ring memory; its play cursor is the
// number of frames elapsed since Play on the clock seam's performance counter, modulo the
// ring, and the write cursor runs a configurable gap ahead of it. Test controls live in
// DSoundControl.h. With the sound-card back end started (SoundCard.h) the card moves the
// play cursor instead, as it takes the mix.

#include <cstdint>

#ifndef QM_COMPAT_HRESULT_DEFINED
#define QM_COMPAT_HRESULT_DEFINED
using HRESULT = int32_t;
#endif

struct HWND__;
using HWND = HWND__*;

struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

// Result codes.
inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT DSERR_GENERIC = int32_t(0x80004005u);
inline constexpr HRESULT DSERR_OUTOFMEMORY = int32_t(0x8007000Eu);
inline constexpr HRESULT DSERR_INVALIDPARAM = int32_t(0x80070057u);
inline constexpr HRESULT DSERR_BADFORMAT = int32_t(0x88780064u);
inline constexpr HRESULT DSERR_INVALIDCALL = int32_t(0x88780032u);
inline constexpr HRESULT DSERR_NODRIVER = int32_t(0x88780078u);
inline constexpr HRESULT DSERR_UNSUPPORTED = int32_t(0x80004001u);
constexpr bool DSFailed(HRESULT hr) { return hr < 0; }

// Cooperative levels.
inline constexpr uint32_t DSSCL_NORMAL = 1;
inline constexpr uint32_t DSSCL_PRIORITY = 2;
inline constexpr uint32_t DSSCL_EXCLUSIVE = 3;
inline constexpr uint32_t DSSCL_WRITEPRIMARY = 4;

// Buffer flags.
inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr uint32_t DSBCAPS_STATIC = 0x00000002;
inline constexpr uint32_t DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
inline constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x00008000;

// Play and lock flags.
inline constexpr uint32_t DSBPLAY_LOOPING = 0x00000001;
inline constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x00000002;

// Buffer status bits.
inline constexpr uint32_t DSBSTATUS_PLAYING = 0x00000001;
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x00000004;

// Sizes of secondary buffers.
inline constexpr uint32_t DSBSIZE_MIN = 4;
inline constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

// Wave formats.
inline constexpr uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
inline constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Speaker positions of the channel mask.
inline constexpr uint32_t SPEAKER_FRONT_LEFT = 0x1;
inline constexpr uint32_t SPEAKER_FRONT_RIGHT = 0x2;
inline constexpr uint32_t SPEAKER_FRONT_CENTER = 0x4;
inline constexpr uint32_t SPEAKER_LOW_FREQUENCY = 0x8;
inline constexpr uint32_t SPEAKER_BACK_LEFT = 0x10;
inline constexpr uint32_t SPEAKER_BACK_RIGHT = 0x20;
inline constexpr uint32_t KSAUDIO_SPEAKER_MONO = SPEAKER_FRONT_CENTER;
inline constexpr uint32_t KSAUDIO_SPEAKER_STEREO = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
inline constexpr uint32_t KSAUDIO_SPEAKER_QUAD =
    SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
inline constexpr uint32_t KSAUDIO_SPEAKER_5POINT1 = KSAUDIO_SPEAKER_QUAD | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY;

// {00000001-0000-0010-8000-00aa00389b71}
inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {0x00000001, 0x0000, 0x0010,
                                                  {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

#pragma pack(push, 1)
struct WAVEFORMATEX
{
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
struct WAVEFORMATEXTENSIBLE
{
    WAVEFORMATEX Format;
    uint16_t wValidBitsPerSample; // the union of the real record: valid bits, samples per block
    uint32_t dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

struct DSBUFFERDESC
{
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwBufferBytes;
    uint32_t dwReserved;
    WAVEFORMATEX* lpwfxFormat;
    GUID guid3DAlgorithm;
};

struct DSCAPS
{
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwMinSecondarySampleRate;
    uint32_t dwMaxSecondarySampleRate;
    uint32_t dwPrimaryBuffers;
    uint32_t dwMaxHwMixingAllBuffers;
    uint32_t dwMaxHwMixingStaticBuffers;
    uint32_t dwMaxHwMixingStreamingBuffers;
    uint32_t dwFreeHwMixingAllBuffers;
    uint32_t dwFreeHwMixingStaticBuffers;
    uint32_t dwFreeHwMixingStreamingBuffers;
    uint32_t dwMaxHw3DAllBuffers;
    uint32_t dwMaxHw3DStaticBuffers;
    uint32_t dwMaxHw3DStreamingBuffers;
    uint32_t dwFreeHw3DAllBuffers;
    uint32_t dwFreeHw3DStaticBuffers;
    uint32_t dwFreeHw3DStreamingBuffers;
    uint32_t dwTotalHwMemBytes;
    uint32_t dwFreeHwMemBytes;
    uint32_t dwMaxContigFreeHwMemBytes;
    uint32_t dwUnlockTransferRateHwBuffers;
    uint32_t dwPlayCpuOverheadSwBuffers;
    uint32_t dwReserved1;
    uint32_t dwReserved2;
};
static_assert(sizeof(DSCAPS) == 96);

class IDirectSoundBuffer
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Play and write cursors in bytes; either pointer may be null.
    virtual HRESULT GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) = 0;
    virtual HRESULT GetStatus(uint32_t* status) = 0;
    // bytes at offset, as one region or two across the wrap (the second null when not needed).
    virtual HRESULT Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                         uint32_t* bytes2, uint32_t flags) = 0;
    virtual HRESULT Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) = 0;
    virtual HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    virtual HRESULT Stop() = 0;
    // Primary buffers only.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) = 0;
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
    // A null window stands for the desktop window.
    virtual HRESULT SetCooperativeLevel(HWND window, uint32_t level) = 0;

protected:
    virtual ~IDirectSound() = default;
};

// The default device when device is null.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, void* outer);
