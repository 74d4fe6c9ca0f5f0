/*
 * Turns switch texts into capture moments, a speed and a loop count, and asks for frame captures
 * as a replay passes its moments. SetReplayMoments fills a shared list sorted by time;
 * CaptureReplayMomentsUpTo takes the moments that are due from its front, and
 * CaptureReplayMomentsAtEnd takes whatever is left. The start speed is a second shared value, kept
 * until it is set again.
 */
#include "app/shell/ReplayMoments.h"

#include "app/kernel/AppLog.h"
#include "app/shell/FrameCapture.h"
#include "app/shell/Switches.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// The message in ParseReplayMoments spells this number out, so the two must change together.
constexpr size_t kMostMoments = 32;
constexpr double kLongestSeconds = 24.0 * 3600.0;

// The text as 8-bit characters; false when it holds one past ASCII, which no number has.
bool AsciiOf(const std::u16string& text, std::string& out)
{
    out.clear();
    for (char16_t c : text) {
        if (c > 0x7F)
            return false;
        out += char(c);
    }
    return true;
}

std::vector<cReplayMoment>& Moments()
{
    static std::vector<cReplayMoment> moments;
    return moments;
}

} // namespace

// Puts the time before the extension: "out/shot.png" at 2.5 gives "out/shot-2.5s.png". A dot in a
// folder name or at the start of the file name begins no extension, so "out.d/shot" becomes
// "out.d/shot-2.5s" and ".shot" becomes ".shot-2.5s".
std::string ReplayMomentPath(const std::string& path, float seconds)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "-%gs", double(seconds));
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 ||
        (slash != std::string::npos && dot == slash + 1))
        return path + stamp;
    return path.substr(0, dot) + stamp + path.substr(dot);
}

bool ParseReplayMoments(const std::u16string& list, const std::string& path, std::vector<cReplayMoment>& moments,
                        std::string& error)
{
    // Moments are gathered here and moved out at the end, so on an error the caller's list is
    // unchanged.
    std::vector<cReplayMoment> parsed;
    std::string text;
    if (!AsciiOf(list, text)) {
        error = "the list holds a character that is not part of a number";
        return false;
    }
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // An empty list, a doubled comma or one at the end yields an empty item and is refused.
        // The character test keeps out what strtod would accept beyond plain decimals, such as
        // signs, spaces, exponents and "inf".
        if (item.empty() || item.find_first_not_of("0123456789.") != std::string::npos) {
            error = "\"" + item + "\" is not a number of seconds";
            return false;
        }
        errno = 0;
        char* end = nullptr;
        const double seconds = std::strtod(item.c_str(), &end);
        // "1.2.3" passes the character test, but strtod stops at the second dot, short of the
        // item's end.
        if (errno != 0 || end != item.c_str() + item.size() || !std::isfinite(seconds) || seconds < 0.0) {
            error = "\"" + item + "\" is not a number of seconds";
            return false;
        }
        // Exactly 86400 seconds is still accepted.
        if (seconds > kLongestSeconds) {
            error = "\"" + item + "\" is past a day";
            return false;
        }
        // Tested before adding, so the 32nd moment is taken and the 33rd refused.
        if (parsed.size() == kMostMoments) {
            error = "more than 32 moments";
            return false;
        }
        parsed.push_back({float(seconds), ReplayMomentPath(path, float(seconds))});
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    // Moments of equal time keep the order they were listed in.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const cReplayMoment& a, const cReplayMoment& b) { return a.mSeconds < b.mSeconds; });
    moments = std::move(parsed);
    return true;
}

bool ParseReplaySpeed(const std::u16string& text, float& speed, std::string& error)
{
    std::string item;
    if (!AsciiOf(text, item)) {
        error = "the speed holds a character that is not part of a number";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const bool digits = !item.empty() && item.find_first_not_of("0123456789.") == std::string::npos;
    const double value = digits ? std::strtod(item.c_str(), &end) : 0.0;
    // The digits test has to stand first: without digits strtod is not called and end is still
    // null.
    if (!digits || errno != 0 || end != item.c_str() + item.size() || !std::isfinite(value)) {
        error = "\"" + item + "\" is not a number";
        return false;
    }
    if (!(value > 0.0) || value > 8.0) {
        error = "\"" + item + "\" is not above 0 and at most 8";
        return false;
    }
    // A speed held as a float: one too small for it would come out as no speed at all.
    const float held = float(value);
    // A point followed by fifty zeros and a 1 is above 0 as a double but becomes 0 as a float.
    if (!(held > 0.0f)) {
        error = "\"" + item + "\" is too small a speed";
        return false;
    }
    speed = held;
    return true;
}

bool ParseReplayLoops(const std::u16string& text, uint32_t& loops, std::string& error)
{
    std::string item;
    // The 8-bit copy serves the messages and gives characters past ASCII an error of their own;
    // the number itself is parsed from the original text.
    if (!AsciiOf(text, item)) {
        error = "the number holds a character that is not a digit";
        return false;
    }
    Switches::WholeNumberFault fault = Switches::WholeNumberFault::kNone;
    if (!Switches::ParseWholeNumber(text, 1, kMostReplayLoops, loops, fault)) {
        if (fault == Switches::WholeNumberFault::kOutOfRange)
            error = "\"" + item + "\" is not 1 to " + std::to_string(kMostReplayLoops);
        else
            error = "\"" + item + "\" is not a whole number";
        return false;
    }
    return true;
}

namespace {

float& StartSpeed()
{
    static float speed = 1.0f;
    return speed;
}

} // namespace

// Stores the speed as given; the limits are those of ParseReplaySpeed, so a value from elsewhere
// is not checked.
void SetReplayStartSpeed(float speed)
{
    StartSpeed() = speed;
}

float ReplayStartSpeed()
{
    return StartSpeed();
}

void SetReplayMoments(std::vector<cReplayMoment> moments)
{
    // Sorted here too, because the list may come from any caller and CaptureMoments stops at the
    // first moment that is not yet due. Moments still pending from before are replaced.
    std::stable_sort(moments.begin(), moments.end(),
                     [](const cReplayMoment& a, const cReplayMoment& b) { return a.mSeconds < b.mSeconds; });
    Moments() = std::move(moments);
}

namespace {

// Asks for the moments up to upTo, each logged with the replay's time shownSeconds.
size_t CaptureMoments(float upTo, float shownSeconds)
{
    std::vector<cReplayMoment>& moments = Moments();
    size_t asked = 0;
    // With moments at 1, 2.5 and 4 and upTo at 3, the first two are asked for in this one call and
    // 4 stays pending. A moment equal to upTo is due.
    while (asked < moments.size() && moments[asked].mSeconds <= upTo) {
        AppLog("replay state: the frame at %.2f s of the replay (its %g s moment) goes to %s", double(shownSeconds),
               double(moments[asked].mSeconds), moments[asked].mPath.c_str());
        CaptureNextFrame(moments[asked].mPath);
        ++asked;
    }
    // What was asked for leaves the list, so a moment is not captured twice.
    moments.erase(moments.begin(), moments.begin() + std::ptrdiff_t(asked));
    return asked;
}

} // namespace

size_t CaptureReplayMomentsUpTo(float elapsedSeconds)
{
    return CaptureMoments(elapsedSeconds, elapsedSeconds);
}

size_t CaptureReplayMomentsAtEnd(float endSeconds)
{
    // Infinity makes each remaining moment due, even one past the replay's length; endSeconds is
    // just the time shown in the log.
    return CaptureMoments(std::numeric_limits<float>::infinity(), endSeconds);
}

size_t PendingReplayMoments()
{
    return Moments().size();
}
