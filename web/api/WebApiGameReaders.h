#pragma once
// The readers of the game and replay calls' successful replies.
//
// A replay is stored in the App's user-data folder as
// "chaingame_download_<round id>-<YYYYMMDD>_<hhmmss>.replay" (local date and time of the
// download). It is written under a temporary name beside it and renamed into place only when
// the Base64 text decoded and the write, flush and close succeeded, so a failure leaves no file.

#include <cstdint>
#include <string>

class cWebApiXmlNode;

// "response/game" with its rounds and their players, sent as kMsgRandomGameReply.
void ReadGame(cWebApiXmlNode& root);
// The file name of a replay downloaded at the given local date and time.
std::u16string ReplayDownloadName(int64_t roundId, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                                  uint32_t minute, uint32_t second);
// Decodes "response/replay/data" into the replay file and sends kMsgReplayDownloaded: ok with
// the path and round id, or not ok when the text is not Base64 or the file could not be
// written. No message when the user-data folder is unknown or the file cannot be created.
void WriteReplayDownload(cWebApiXmlNode& root, int64_t roundId);
