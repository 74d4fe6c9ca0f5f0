/*
 * Records a match as a list of timed records, writes it to a stream, reads it back and replays it.
 * When recording, Create writes the header, events gather in the last element of mRecords, and
 * EndFrame closes that record and opens the next. When playing, Load fills mRecords and
 * PlaybackTick walks them with mCurrent and mCountdown, which Rewind resets. ReadHeader and
 * ReadRecord must take the fields in exactly the order in which Create and WriteRecord put them,
 * since nothing in the stream names a field.
 */
#include "ai/replay/ReplayState.h"

#include "ai/replay/ReplayPlayerData.h"
#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "app/resources/stream/StreamDecompressionZLib.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Navigation {

namespace {

using Zo::IO::kEndianBig;

// Payloads arrive in pieces of at most this many bytes, so a length the stream cannot hold
// ends the read instead of taking that much memory first.
constexpr uint32_t kPayloadPiece = 64 * 1024;

// ReadHeader refuses data longer than the first constant and the writer fills up to the second, so
// they must stay equal.
static_assert(cReplayPlayer::kDataCapacity == kReplayPlayerDataCapacity);

bool ReadU32(Zo::IO::IStream& in, uint32_t& value)
{
    return Zo::IO::ReadUint32(&in, value, kEndianBig);
}

bool ReadU64(Zo::IO::IStream& in, uint64_t& value)
{
    return Zo::IO::ReadUint64(&in, value, kEndianBig);
}

// Grows the buffer only as bytes really arrive: a length of 150000 is read as 65536, 65536 and
// 18928 bytes. A length of 0 succeeds with an empty payload.
bool ReadPayload(Zo::IO::IStream& in, uint32_t length, std::vector<uint8_t>& out)
{
    out.clear();
    while (out.size() < length) {
        const uint32_t piece = std::min<uint32_t>(kPayloadPiece, length - uint32_t(out.size()));
        const size_t at = out.size();
        out.resize(at + piece);
        if (!Zo::IO::ReadBytes(&in, out.data() + at, piece))
            return false;
    }
    return true;
}

} // namespace

cReplayState::cReplayState()
{
    mRecords.reserve(1024);
    // The last record is the open one, so events that come before the first EndFrame already have
    // a place.
    mRecords.emplace_back();
}

cReplayState::~cReplayState() = default;

cReplayState* cReplayState::Create(Zo::IO::IStream* stream, cGameSimulator* simulator, uint64_t headerValue,
                                   const uint32_t (&matchWords)[3], bool connectedToServer)
{
    auto* state = new cReplayState();
    state->mHeaderValue = headerValue;
    std::memcpy(state->mMatchWords, matchWords, sizeof matchWords);
    if (!stream || !simulator)
        return state;
    // This reference is given back in Release, which also closes the stream.
    stream->AddRef();
    state->mStream = stream;
    Zo::IO::IStream* out = stream;
    Zo::IO::WriteUint32(out, kMagic, kEndianBig);
    Zo::IO::WriteUint32(out, kVersion, kEndianBig);
    Zo::IO::WriteUint64(out, headerValue, kEndianBig);
    // The stream now holds 4 + 4 + 8 = 16 bytes. mWritesRecords stays false on this path, so no
    // record ever follows a partial header.
    if (!connectedToServer)
        return state;
    state->mWritesRecords = true;
    // Player indices are single bytes, so 256 entries have room for every distinct one.
    uint8_t indices[256];
    const uint32_t count = simulator->ListPlayerIndices(indices, sizeof indices, false);
    Zo::IO::WriteUint32(out, count, kEndianBig);
    for (uint32_t i = 0; i < count; ++i) {
        const cSimPlayer* player = simulator->FindPlayer(indices[i]);
        Zo::IO::WriteUint64(out, player ? player->mPlayerOnlineId : 0, kEndianBig);
        // What the player's clients name it by.
        const std::vector<uint8_t> data =
            WriteReplayPlayerData(player ? simulator->GetPlayerPersonaName(indices[i]) : std::string());
        Zo::IO::WriteUint32(out, uint32_t(data.size()), kEndianBig);
        if (!data.empty())
            Zo::IO::WriteBytes(out, data.data(), uint32_t(data.size()));
        // The slot count is written even though it is constant here, because the reader takes it
        // from the stream.
        Zo::IO::WriteUint32(out, kSlotsKept, kEndianBig);
        for (int32_t deck = 0; deck < int32_t(kSlotsKept); ++deck) {
            Zo::IO::WriteUint64(out, player ? player->GetDeckCreatureAssetId(deck) : 0, kEndianBig);
            Zo::IO::WriteInt32(out, player ? int32_t(player->GetDeckCreatureType(deck)) : 0, kEndianBig);
        }
    }
    Zo::IO::WriteUint32(out, simulator->GetDifficultyLevel(), kEndianBig);
    for (uint32_t word : state->mMatchWords)
        Zo::IO::WriteUint32(out, word, kEndianBig);
    return state;
}

bool cReplayState::ReadHeader(Zo::IO::IStream& in)
{
    uint32_t magic = 0, version = 0, playerCount = 0;
    if (!ReadU32(in, magic))
        return Refuse("it is shorter than a replay header");
    if (magic != kMagic)
        return Refuse("it is not a replay (no \"rply\" mark)");
    if (!ReadU32(in, version))
        return Refuse("it is shorter than a replay header");
    // Only older versions stop here. A newer one is read on with this layout, and the caller can
    // turn it away through GetVersion, as cReplayPlayback::Open does.
    if (version < kVersion) {
        mLoadError = "its version " + std::to_string(version) + " is older than " + std::to_string(kVersion);
        return false;
    }
    mVersion = version;
    if (!ReadU64(in, mHeaderValue) || !ReadU32(in, playerCount))
        return Refuse("its header is cut short");
    for (uint32_t p = 0; p < playerCount; ++p) {
        uint64_t id = 0;
        uint32_t length = 0, slots = 0;
        if (!ReadU64(in, id) || !ReadU32(in, length))
            return Refuse("its header is cut short");
        // The length must be checked before the read below, which fills the fixed 80-byte mData.
        if (id == 0 || length > cReplayPlayer::kDataCapacity)
            return Refuse("its player list is damaged");
        // A repeated id lands in the same entry, so the later values overwrite the earlier ones
        // and the player counts once.
        cReplayPlayer& player = mPlayers[id];
        player.mDataLength = length;
        if (!Zo::IO::ReadBytes(&in, player.mData, length) || !ReadU32(in, slots))
            return Refuse("its header is cut short");
        // Every announced slot is read; the first three are kept.
        for (uint32_t s = 0; s < slots; ++s) {
            // Slots past the third are read and dropped to bring the stream to the next player or
            // to the difficulty.
            cReplayDeckSlot slot;
            if (!ReadU64(in, slot.mCreatureId) || !ReadU32(in, slot.mValue))
                return Refuse("its header is cut short");
            if (s < kSlotsKept)
                player.mSlots[s] = slot;
        }
    }
    if (!ReadU32(in, mDifficulty))
        return Refuse("its header is cut short");
    for (uint32_t& word : mMatchWords)
        if (!ReadU32(in, word))
            return Refuse("its header is cut short");
    return true;
}

bool cReplayState::Refuse(const char* why)
{
    mLoadError = why;
    return false;
}

bool cReplayState::ReadRecord(Zo::IO::IStream& in, cReplayRecord& record)
{
    uint32_t duration = 0, count = 0;
    // A stream that ends at this first field is the normal end of the replay, so mCutShort stays
    // false.
    if (!ReadU32(in, duration))
        return false;
    // From here on the stream ended inside a record.
    record.mCutShort = true;
    if (!ReadU32(in, record.mWord) || !ReadU32(in, count))
        return false;
    // The float travels as its bit pattern: 0x3F000000 becomes 0.5 seconds.
    std::memcpy(&record.mDuration, &duration, sizeof duration);
    record.mEvents.clear();
    // Each event is read as it comes: a count the stream cannot hold ends at the stream's end.
    for (uint32_t e = 0; e < count; ++e) {
        cReplayEvent event;
        uint32_t length = 0;
        if (!Zo::IO::ReadUint8(&in, event.mKind) || !Zo::IO::ReadUint8(&in, event.mValue) ||
            !Zo::IO::ReadUint8(&in, event.mMessageId) || !ReadU32(in, length) || !ReadPayload(in, length, event.mPayload))
            return false;
        record.mEvents.push_back(std::move(event));
    }
    // Reached only when every announced event was complete; each earlier return leaves the mark
    // set for Load to pick up.
    record.mCutShort = false;
    return true;
}

int32_t cReplayState::Load(Zo::IO::IStream& source)
{
    auto* inflater = new StreamDecompressionZLib();
    inflater->AddRef();
    Zo::IO::IStream* reading = &source;
    uint8_t first[2] = {};
    // Zlib data opens with a method-8 header whose first two bytes are a multiple of 31.
    const bool zlib = source.Read(first, 2) == 2 && (first[0] & 0x0F) == 8 && (first[0] >> 4) <= 7 &&
                      (uint32_t(first[0]) << 8 | first[1]) % 31 == 0;
    // The two bytes just examined belong to the data and must be read again. The pair 0x78 0x9C
    // passes the test (30876 = 31 x 996), while an uncompressed replay starts with 0x72, whose low
    // four bits are 2 and not 8.
    source.SetPosition(0);
    // If the inflater does not open, the source goes back to its start and is read as it is,
    // leaving the verdict to the magic check in ReadHeader.
    if (zlib && inflater->Open(&source))
        reading = inflater;
    else
        source.SetPosition(0);
    int32_t result = -1;
    mLoadError.clear();
    mCutShort = false;
    if (ReadHeader(*reading)) {
        // Drops the empty record made by the constructor, which would otherwise play as the first
        // one.
        mRecords.clear();
        mTotalLength = 0.0f;
        for (;;) {
            cReplayRecord record;
            if (!ReadRecord(*reading, record)) {
                mCutShort = record.mCutShort;
                break;
            }
            mTotalLength += record.mDuration;
            mRecords.push_back(std::move(record));
        }
        // Must follow the reading loop, since the first countdown is taken from the first record.
        Rewind();
        // Damage found at the close gives 1 and keeps the records read so far; the caller decides
        // whether to use them.
        result = reading == inflater ? (inflater->Close() ? 0 : 1) : 0;
    }
    inflater->Release();
    return result;
}

void cReplayState::Rewind()
{
    mElapsed = 0.0f;
    mCurrent = 0;
    // A record's events play when its duration has run out, not when it starts, so the countdown
    // begins with the full length of the first record.
    mCountdown = mRecords.empty() ? 0.0f : mRecords.front().mDuration;
}

void cReplayState::PlaybackTick(cGameSimulator& simulator, nOrvelNet::cTransportMessageCallback* receiver)
{
    if (simulator.IsPaused() || mVersion < kVersion || IsAtEnd())
        return;
    const float seconds = float(simulator.GetFrameMs()) * 0.001f;
    mElapsed += seconds;
    mCountdown -= seconds;
    // One frame can play several records, and time left over carries into the next. With durations
    // 0.1, 0.1 and 0.5 and a frame of 250 ms, the countdown goes from 0.1 to -0.15, record 0
    // plays, then -0.05, record 1 plays, then 0.45 and the loop stops. Records of zero length play
    // in the same pass as the one before them.
    while (mCountdown <= 0.0f && !IsAtEnd()) {
        for (const cReplayEvent& event : mRecords[mCurrent].mEvents) {
            switch (event.mKind) {
            case cReplayEvent::kPlayerAdded:
                simulator.AddPlayer(event.mValue, 0);
                break;
            case cReplayEvent::kPlayerRemoved:
                simulator.RemovePlayer(event.mValue);
                break;
            case cReplayEvent::kNetworkMessage: {
                // Without a receiver, messages are skipped while players still join and leave.
                if (!receiver)
                    break;
                auto* message =
                    new nOrvelNet::cMessage(event.mMessageId, event.mPayload.data(), uint32_t(event.mPayload.size()));
                // This reference keeps the message alive during the call and is dropped right
                // after it.
                message->AddRef();
                receiver->HandleTransportMessage(message);
                message->Release();
                break;
            }
            // An unknown kind is passed over; its payload was already consumed by length when the
            // record was read.
            default:
                break;
            }
        }
        // Advance first: the time added below is that of the record now waiting. After the last
        // one nothing is added and IsAtEnd ends the loop.
        ++mCurrent;
        if (!IsAtEnd())
            mCountdown += mRecords[mCurrent].mDuration;
    }
}

void cReplayState::Append(uint8_t kind, uint32_t playerIndex)
{
    // The list can be empty after loading a replay that has a header but no records.
    if (mRecords.empty())
        mRecords.emplace_back();
    cReplayEvent event;
    event.mKind = kind;
    // The format keeps the index in one byte, so it can carry 0 to 255.
    event.mValue = uint8_t(playerIndex);
    mRecords.back().mEvents.push_back(std::move(event));
}

void cReplayState::RecordMessage(uint8_t target, uint8_t messageId, const uint8_t* bytes, uint32_t length)
{
    if (mRecords.empty())
        mRecords.emplace_back();
    cReplayEvent event;
    event.mKind = cReplayEvent::kNetworkMessage;
    event.mValue = target;
    event.mMessageId = messageId;
    // The bytes are copied, so the caller's buffer need not outlive the call. A null pointer or
    // zero length records a message with an empty payload.
    if (bytes && length)
        event.mPayload.assign(bytes, bytes + length);
    mRecords.back().mEvents.push_back(std::move(event));
}

void cReplayState::WriteRecord(const cReplayRecord& record)
{
    // A state without a stream, or with only the 16-byte header written, still collects records in
    // memory but writes none.
    if (!mStream || !mWritesRecords)
        return;
    Zo::IO::IStream* out = mStream;
    uint32_t duration = 0;
    std::memcpy(&duration, &record.mDuration, sizeof duration);
    Zo::IO::WriteUint32(out, duration, kEndianBig);
    Zo::IO::WriteUint32(out, record.mWord, kEndianBig);
    Zo::IO::WriteUint32(out, uint32_t(record.mEvents.size()), kEndianBig);
    for (const cReplayEvent& event : record.mEvents) {
        Zo::IO::WriteUint8(out, event.mKind);
        Zo::IO::WriteUint8(out, event.mValue);
        Zo::IO::WriteUint8(out, event.mMessageId);
        Zo::IO::WriteUint32(out, uint32_t(event.mPayload.size()), kEndianBig);
        if (!event.mPayload.empty())
            Zo::IO::WriteBytes(out, event.mPayload.data(), uint32_t(event.mPayload.size()));
    }
}

void cReplayState::EndFrame(float seconds)
{
    if (mRecords.empty())
        mRecords.emplace_back();
    cReplayRecord& record = mRecords.back();
    // A negative length becomes 0, and so does NaN, because its comparison is false. Playback time
    // therefore never runs backwards.
    record.mDuration = seconds > 0.0f ? seconds : 0.0f;
    mTotalLength += record.mDuration;
    // Write before adding the next record: emplace_back may move the vector's storage and leave
    // the reference dangling.
    WriteRecord(record);
    mRecords.emplace_back();
}

void cReplayState::RecordPlayerPresent(uint32_t playerIndex)
{
    Append(cReplayEvent::kPlayerAdded, playerIndex);
}

void cReplayState::RecordPlayerRemoved(uint32_t playerIndex)
{
    Append(cReplayEvent::kPlayerRemoved, playerIndex);
}

void cReplayState::Release()
{
    if (mStream) {
        // Events added since the last EndFrame are still in the open record, so they are written
        // before the stream closes, with that record's duration of 0. An open record without
        // events is left out.
        if (!mRecords.empty() && !mRecords.back().mEvents.empty())
            WriteRecord(mRecords.back());
        mStream->Close();
        mStream->Release();
        mStream = nullptr;
    }
    // The object is gone after this, so callers must drop their pointer.
    delete this;
}

const cReplayPlayer* cReplayState::FindPlayer(uint64_t id) const
{
    const auto found = mPlayers.find(id);
    return found == mPlayers.end() ? nullptr : &found->second;
}

std::vector<cReplayDeckSlot> cReplayState::ListDeckSlots() const
{
    std::vector<cReplayDeckSlot> slots;
    for (const auto& [id, player] : mPlayers)
        for (const cReplayDeckSlot& slot : player.mSlots)
            if (slot.mCreatureId != 0 && slot.mValue != 0)
                slots.push_back(slot);
    return slots;
}

IReplayState* cReplayWriterFactory::CreateWriter(Zo::IO::FileStream& stream, cGameSimulator& simulator, uint32_t a,
                                                 uint32_t b, uint32_t levelId, uint32_t seedLow, uint32_t seedHigh)
{
    const uint32_t words[3] = {levelId, seedLow, seedHigh};
    // Widening b before the shift keeps its bits: a = 5 and b = 1 give 4294967301. Client mode is
    // negated into the connected flag, which decides between the short and the whole header.
    return cReplayState::Create(&stream, &simulator, uint64_t(b) << 32 | a, words, !simulator.IsClientMode());
}

} // namespace Navigation
