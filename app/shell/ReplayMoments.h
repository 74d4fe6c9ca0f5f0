#pragma once
// -capturePng:<file> -captureReplayAt:<seconds>[,<seconds>...]: the frame shown when the replay
// being played first passes each of those times of its own is written to <file>, the time put
// before the file's extension ("shot.png" at 5 s: "shot-5s.png", at 2.5 s: "shot-2.5s.png").
// A capture chosen by the replay's time shows the same moment of the match however fast the
// machine draws; one chosen by frame number does not. A moment at or past the replay's end is
// the frame after the replay state reports the end, with what the end brought up on screen.

#include <cstdint>
#include <string>
#include <vector>

struct cReplayMoment
{
    float mSeconds = 0.0f;
    std::string mPath;
};

// The moments of a comma-separated list of seconds, in increasing order, each with its file.
// False with a reason for an empty list, a value that is not a number, a negative one, one
// past a day, or more than 32 of them.
bool ParseReplayMoments(const std::u16string& list, const std::string& path, std::vector<cReplayMoment>& moments,
                        std::string& error);
// The replay speed of a "-replaySpeed" value: a number above 0 and at most 8; false with a reason
// otherwise.
bool ParseReplaySpeed(const std::u16string& text, float& speed, std::string& error);
// The most times a "-replayLoops" value can ask for a replay to play again.
inline constexpr uint32_t kMostReplayLoops = 10000;
// The times of a "-replayLoops" value: a whole number of 1 to kMostReplayLoops; false with a reason
// otherwise.
bool ParseReplayLoops(const std::u16string& text, uint32_t& loops, std::string& error);
// The speed replays start at (1 unless set).
void SetReplayStartSpeed(float speed);
float ReplayStartSpeed();
// path with "-<seconds>s" before its extension (or at its end when it has none).
std::string ReplayMomentPath(const std::string& path, float seconds);

// The moments the replay state captures from now on (replacing earlier ones).
void SetReplayMoments(std::vector<cReplayMoment> moments);
// Asks for the next presented frame for every moment not yet captured whose time is at most
// elapsedSeconds, and logs each; returns how many were asked for.
size_t CaptureReplayMomentsUpTo(float elapsedSeconds);
// At the replay's end: asks for the next presented frame for every moment not yet captured,
// those past the end too, each logged with the end's time; returns how many were asked for.
size_t CaptureReplayMomentsAtEnd(float endSeconds);
// The moments not yet captured.
size_t PendingReplayMoments();
