#pragma once
// The window keys the main window's key handler offers once the modes declined a key: Enter
// with Alt (4 or 68) asks the framework for the full-screen toggle and posts 0x62752D3, Enter
// with Shift+Alt (5 or 69) is taken, key 67 with 19 or 83 takes a screenshot, F4 with Alt asks
// the program whether it may quit (0x657ABE5, slot 0 = 1; a handler that clears the slot keeps
// it running) and then quits (0x153C326).
//
// A screenshot is the whole back buffer as a 32-bit PNG file "Lumox_YYYY-MM-DD_hh-mm-ss.png"
// (local time) in the pictures folder (0x011AC196); two in one second share the name, the
// second replacing the first. The App bool 0x0AB178EF turns screenshots off.

#include <cstdint>
#include <string>

namespace WindowKeys {

inline constexpr uint32_t kKeyEnter = 13;
inline constexpr uint32_t kKeyScreenshot = 67;
inline constexpr uint32_t kKeyF1 = 112;
inline constexpr uint32_t kKeyF4 = 115;
inline constexpr uint32_t kMsgDisplayRequested = 0x062752D3;
inline constexpr uint32_t kMsgQuitQuery = 0x0657ABE5;
inline constexpr uint32_t kMsgQuit = 0x0153C326;
inline constexpr uint32_t kPropNoScreenshots = 0x0AB178EF;

struct Clock
{
    uint32_t mYear = 0, mMonth = 0, mDay = 0, mHour = 0, mMinute = 0, mSecond = 0;
};

// True when the key was used.
bool HandleWindowKey(uint32_t key, uint32_t modifiers);
// True when a file was written (and when screenshots are off).
bool TakeScreenshot();
// The file name of a screenshot taken at the time.
std::string ScreenshotName(const Clock& time);

// Seams: where the picture and the time come from (null: the driver's back buffer and the
// local clock). A source fills width x height x 4 bytes (B, G, R, A), false when it cannot.
struct Source
{
    bool (*mSize)(uint32_t& width, uint32_t& height) = nullptr;
    bool (*mGrab)(uint8_t* pixels, uint32_t width, uint32_t height) = nullptr;
    Clock (*mNow)() = nullptr;
};
void SetSource(const Source& source);

} // namespace WindowKeys
