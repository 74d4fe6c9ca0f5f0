#pragma once
// cImagePayload: a byte payload carried in the low bits of a picture's pixel bytes.
//
// Positions: with k = floor(log2 M) for M pixel bytes, a k-bit Galois shift register
// (next = x >> 1, exclusive-or the feedback mask when x was odd) visits 1 .. 2^k - 1 once
// per plane, starting and ending at the mask. Plane 1 carries bit 0 of each visited byte,
// plane 2 bit 1, plane 3 bit 2: 3 * (2^k - 1) bits in all; byte 0 and bytes at or above
// 2^k are never touched.
// Whitening: before each bit the word w (from 0x811C9DC5) becomes w * 16777619, exclusive-or
// the low byte of the visited byte with its data planes replaced by the position's bits;
// the data bit is exclusive-ored with bit 15 of w. The whitening ignores the data planes, so
// writer and reader see the same keystream. Older pictures whiten with only bit 0 masked;
// the reader tries both.
// Stream, in position order, bytes least significant bit first: marker 0x02450D16, length N
// (both u32 LE), N payload bytes, the marker again, the CRC-64 (ECMA-182 from all ones,
// not inverted) of the payload (u64 LE), then optional zero bits to the end of the plane.
//
// State: empty -> ready (LoadImage, CreateImage) -> writing (BeginWrite) or reading
// (BeginRead) -> ready (End*, or any failure). Calls in the wrong state fail.

#include <cstdint>
#include <vector>

namespace Zo::IO {
class IStream;
}

class cImagePayload
{
public:
    enum State : int32_t
    {
        kStateEmpty = 0,
        kStateReady = 1,
        kStateWriting = 2,
        kStateReading = 3,
    };
    static constexpr uint32_t kMarker = 0x02450D16;
    // The largest edge of a picture that LoadImage accepts.
    static constexpr uint32_t kMaxEdge = 4096;

    // Reads a PNG picture of 8-bit RGB or RGBA (24 or 32 bits per pixel); other pictures,
    // damaged data and a short stream fail and leave the object empty.
    bool LoadImage(Zo::IO::IStream* stream);
    // A picture of width x height pixels of 24 or 32 bits (32 bits carry alpha); the pixel
    // bytes for the caller to fill, or null when refused.
    uint8_t* CreateImage(int32_t width, int32_t height, int32_t bitsPerPixel, bool alpha);
    // Kind 0: PNG (RGB, or RGBA for 32 bits so that every pixel byte is kept); the other
    // kinds name codecs this program does not have and fail. False also on a refused write.
    bool SaveImage(Zo::IO::IStream* stream, int32_t kind);

    bool BeginWrite();
    bool WriteBytes(const void* data, uint32_t size);
    // The trailer, then with pad zero bits to the end of the current plane, then the length
    // over the placeholder.
    bool EndWrite(bool pad);

    // The length is reported when asked (length may be null).
    bool BeginRead(uint32_t* length);
    // Bytes extracted (cut to what the payload has left), or -1.
    int32_t ReadBytes(void* buffer, uint32_t count);
    // Reads past what is left, then checks the trailer and the CRC over all N bytes; with
    // checkPad the rest of the plane must read as zeros, and the payload must not have ended
    // in the last plane.
    bool EndRead(bool checkPad);

    int32_t GetState() const { return mState; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetBytesPerPixel() const { return mBytesPerPixel; }
    bool HasAlpha() const { return mAlpha; }
    std::vector<uint8_t>& Pixels() { return mPixels; }
    // Bits the picture carries in all: 3 * (2^k - 1).
    uint32_t CapacityBits() const;

private:
    bool ReadPng(void* png, void* info);
    bool WritePng(void* png, void* info);
    void Reset(uint32_t hashMask);
    bool Usable() const;
    bool Embed(uint32_t bit);
    bool Extract(uint32_t& bit);
    bool EmbedByte(uint8_t value);
    bool ExtractByte(uint8_t& value);
    bool EmbedBytes(const uint8_t* data, uint32_t size);
    bool ExtractBytes(uint8_t* data, uint32_t size);
    // The keystream bit of the current position, with the hash moved past it.
    uint32_t KeyBit();
    void Advance();
    bool Full() const { return mPlaneMask >= mPlaneLimit; }

    std::vector<uint8_t> mPixels;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mBytesPerPixel = 0;
    bool mAlpha = false;
    int32_t mState = kStateEmpty;
    uint64_t mCrc = 0;
    uint32_t mHash = 0;
    uint32_t mLength = 0;
    uint32_t mBytesRead = 0;
    uint32_t mPosition = 0;
    uint32_t mPixelBytes = 0;
    uint32_t mPlaneMask = 1;
    uint32_t mHashMask = 0;
    uint32_t mPlaneLimit = 8;
    uint32_t mFeedbackMask = 0;
};
