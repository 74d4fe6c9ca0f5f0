/*
 * Turns XML replies into messages: a game with its rounds and players, and a replay that is saved
 * to disk first. ReadGame fills one record from the top down, handing each newly added round or
 * player to its own reader, then sends a pointer to the record. WriteReplayDownload decodes the
 * Base64 text, writes it to a temporary file and moves that into place before announcing the path.
 * Both messages point at locals of these functions, so a receiver must copy what it wants to keep.
 */
#include "web/api/WebApiGameReaders.h"

#include "AxlNetwork/AxlInternet/Base64.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/DateTime.h"
#include "app/kernel/AppDirectories.h"
#include "web/IWebServices.h"
#include "web/api/WebApiMessages.h"
#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiXmlNode.h"

#include <cstdio>
#include <vector>

namespace {

// Appends three creatures whatever the reply holds, so index 0 is creature1 and index 2 is
// creature3, provided the player arrives with an empty list.
void ReadPlayer(cWebPlayerRecord& player, cWebApiXmlNode& entry)
{
    player.mDeaths = ReadWebApiSmallInteger(entry, "deaths");
    player.mKills = ReadWebApiSmallInteger(entry, "kills");
    player.mAccountId = ReadWebApiInteger(entry, "account_id");
    player.mResult = ReadWebApiText(entry, "result");
    static const char* const kPairs[3][2] = {{"creature1_id", "creature1_version"},
                                             {"creature2_id", "creature2_version"},
                                             {"creature3_id", "creature3_version"}};
    for (const auto& pair : kPairs) {
        cWebPlayerRecord::Creature creature;
        creature.mId = ReadWebApiInteger(entry, pair[0]);
        creature.mVersion = ReadWebApiInteger(entry, pair[1]);
        player.mCreatures.push_back(creature);
    }
}

void ReadRound(cWebRoundRecord& round, cWebApiXmlNode& entry)
{
    round.mChainId = ReadWebApiSmallInteger(entry, "chain_id");
    round.mFinish = ReadWebApiText(entry, "finish");
    round.mPlanetId = ReadWebApiSmallInteger(entry, "planet_id");
    round.mSuccess = ReadWebApiText(entry, "success");
    round.mRoundId = static_cast<uint64_t>(ReadWebApiInteger(entry, "round_id"));
    round.mStart = ReadWebApiText(entry, "start");
    cWebApiXmlNode& players = entry.GetChild("players");
    for (size_t i = 0; i < players.ChildCount(); ++i) {
        // emplace_back returns a reference into the vector; it stays good because ReadPlayer grows
        // only the player's own list, not mPlayers.
        ReadPlayer(round.mPlayers.emplace_back(), players.ChildAt(i));
    }
}

// Writes bytes to path, flushed and closed; false when any step failed.
bool WriteWhole(const std::u16string& path, const std::vector<uint8_t>& bytes)
{
    Zo::IO::FileStream file(path.c_str());
    if (!file.Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways)) {
        return false;
    }
    // An empty vector may have a null data pointer, so the write is skipped and counts as done.
    bool ok = bytes.empty() || file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The call stands left of ok so that flush and close still run after a failed write, while the
    // failure is kept.
    ok = file.Flush() && ok;
    return file.Close() && ok;
}

void SendReplayResult(bool ok, const std::u16string& path, int64_t roundId)
{
    auto* message = new OV::MessageBasicRC(kMsgReplayDownloaded, 3);
    message->SetUInt32(0, ok ? 1 : 0);
    // The message borrows the caller's string. On failure this slot is null and the round id 0, so
    // slot 0 has to be read first.
    message->SetPointer(1, ok ? const_cast<char16_t*>(path.c_str()) : nullptr);
    message->SetUInt64(2, ok ? static_cast<uint64_t>(roundId) : 0);
    SendWebApiMessage(message);
}

} // namespace

void ReadGame(cWebApiXmlNode& root)
{
    cWebApiXmlNode& element = root.GetChild("response").GetChild("game");
    cWebGameRecord game;
    game.mCashedOut = ReadWebApiSmallInteger(element, "cashed_out");
    game.mFinish = ReadWebApiText(element, "finish");
    game.mGameId = ReadWebApiInteger(element, "game_id");
    game.mStartingDifficulty = ReadWebApiSmallInteger(element, "starting_difficulty");
    game.mStart = ReadWebApiText(element, "start");
    cWebApiXmlNode& rounds = element.GetChild("rounds");
    for (size_t i = 0; i < rounds.ChildCount(); ++i) {
        ReadRound(game.mRounds.emplace_back(), rounds.ChildAt(i));
    }
    auto* message = new OV::MessageBasicRC(kMsgRandomGameReply, 2);
    message->SetUInt32(0, 1);
    message->SetPointer(1, &game);
    SendWebApiMessage(message);
}

std::u16string ReplayDownloadName(int64_t roundId, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                                  uint32_t minute, uint32_t second)
{
    char name[96];
    // Round 42 on 5 March 2024 at 07:08:09 gives chaingame_download_42-20240305_070809.replay.
    std::snprintf(name, sizeof name, "chaingame_download_%lld-%04u%02u%02u_%02u%02u%02u.replay",
                  static_cast<long long>(roundId), year, month, day, hour, minute, second);
    return ConvertToString16FromString8(name);
}

void WriteReplayDownload(cWebApiXmlNode& root, int64_t roundId)
{
    std::u16string folder;
    if (!FindAppDirectory(kAppDirUserData, folder) || folder.empty()) {
        return;
    }
    if (!Zo::IO::IsPathSeparator(folder.back())) {
        folder += u'/';
    }
    DateTime now;
    now.SetToNow(DateTime::kTimeKindLocal);
    const std::u16string path =
        folder + ReplayDownloadName(roundId, now.GetField(DateTime::kFieldYear), now.GetField(DateTime::kFieldMonth),
                                    now.GetField(DateTime::kFieldDayOfMonth), now.GetField(DateTime::kFieldHour),
                                    now.GetField(DateTime::kFieldMinute), now.GetField(DateTime::kFieldSecond));
    // The data is written under this name and moved only once flushed and closed, so a failed
    // write leaves no partial file under the final name.
    const std::u16string temporary = path + u".part";
    if (!Zo::IO::FileCreate(temporary.c_str(), true)) {
        return;
    }
    const std::string text = ReadWebApiText(root.GetChild("response").GetChild("replay").GetChild("data"));
    // Room for three bytes per started group of four characters: 10 characters make 13 / 4 = 3
    // groups, so 9 bytes. size goes in as this capacity and comes back as the decoded length, to
    // which the buffer is then cut.
    std::vector<uint8_t> bytes((text.size() + 3) / 4 * 3);
    uint32_t size = static_cast<uint32_t>(bytes.size());
    // Tested first, so the decoder gets only a length that fits in 32 bits.
    bool ok = text.size() <= 0xFFFFFFFFu &&
              Base64Decode(text.data(), static_cast<uint32_t>(text.size()), bytes.data(), &size);
    if (ok) {
        bytes.resize(size);
        ok = WriteWhole(temporary, bytes) && Zo::IO::FileMove(temporary.c_str(), path.c_str(), true);
    }
    if (!ok) {
        Zo::IO::FileRemove(temporary.c_str());
    }
    SendReplayResult(ok, path, roundId);
}
