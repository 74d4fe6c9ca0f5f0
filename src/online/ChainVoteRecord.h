#pragma once
// The records of a chain vote, as the game server sends them.
//
// Vote payload (338 bytes): the 78-byte level record, then the 260-byte chain record.
//   level record: 4 planet (1-based), 8 level on the planet, 16 vote seconds (float), 20
//   chain position (byte), 21 eight asset ids to preload (unaligned; 0 none), 61 interlevel
//   camera id, 73 arrival feedback event id (0 none).
//   chain record: 140 interlevel camera override (0 none).
// Cash-out record (708 bytes): kept as received for the cash-out screen.
// Every field is little-endian; a message shorter than its record is not taken.

#include <array>
#include <cstddef>
#include <cstdint>

class cChainVotePayload
{
public:
    static constexpr size_t kLevelSize = 78;
    static constexpr size_t kChainSize = 260;
    static constexpr size_t kSize = kLevelSize + kChainSize;
    static_assert(kSize == 338);
    static constexpr int32_t kPreloadCount = 8;
    static constexpr size_t kPlanetOffset = 4;
    static constexpr size_t kLevelOffset = 8;
    static constexpr size_t kVoteSecondsOffset = 16;
    static constexpr size_t kChainPositionOffset = 20;
    static constexpr size_t kPreloadOffset = 21;
    static constexpr size_t kCameraOffset = 61;
    static constexpr size_t kArrivalEventOffset = 73;
    static constexpr size_t kCameraOverrideOffset = kLevelSize + 140;

    // Takes the first kSize bytes; false (nothing taken) when fewer are given.
    bool Read(const uint8_t* bytes, size_t size);

    uint32_t Planet() const { return U32(kPlanetOffset); }
    uint32_t Level() const { return U32(kLevelOffset); }
    float VoteSeconds() const;
    void SetVoteSeconds(float seconds);
    uint8_t ChainPosition() const { return mBytes[kChainPositionOffset]; }
    // index 0-7; 0 outside.
    uint32_t PreloadAssetId(int32_t index) const;
    uint32_t InterlevelCamera() const { return U32(kCameraOffset); }
    uint32_t ArrivalEvent() const { return U32(kArrivalEventOffset); }
    uint32_t CameraOverride() const { return U32(kCameraOverrideOffset); }
    const uint8_t* LevelRecord() const { return mBytes.data(); }
    const uint8_t* ChainRecord() const { return mBytes.data() + kLevelSize; }

private:
    uint32_t U32(size_t offset) const;

    std::array<uint8_t, kSize> mBytes{};
};

// The chain record of a vote-start message (the vote family's bytes: the sub-message id 0, then
// the vote payload) of a won level (chain position above 0), which the level results show;
// null for another sub-message, a message short of the payload or the chain's first planet.
inline const uint8_t* VoteStartChainRecord(const uint8_t* message, size_t length)
{
    if (!message || length < 1 + cChainVotePayload::kSize || message[0] != 0 ||
        message[1 + cChainVotePayload::kChainPositionOffset] == 0)
        return nullptr;
    return message + 1 + cChainVotePayload::kLevelSize;
}

class cCashOutRecord
{
public:
    static constexpr size_t kSize = 708;

    // Takes the first kSize bytes; false (nothing taken) when fewer are given.
    bool Read(const uint8_t* bytes, size_t size);
    const uint8_t* Bytes() const { return mBytes.data(); }

private:
    std::array<uint8_t, kSize> mBytes{};
};
