#pragma once
// The switches the shell reads. A switch is one argument: "-" or "/", the name (compared
// without regard to case), then the end of the argument or ":" and a value; a value in
// double quotes loses them. Arguments arrive as UTF-8 and are kept as 16-bit text.

#include <cstdint>
#include <string>

class CommandLine;

namespace Switches {

inline constexpr const char16_t* kCompileData = u"compileData";
inline constexpr const char16_t* kMultipleInstances = u"multipleInstances";
inline constexpr const char16_t* kUpgrading = u"upgrading";
inline constexpr const char16_t* kNoLauncher = u"nolauncher";
inline constexpr const char16_t* kPatch = u"patch";
inline constexpr const char16_t* kHeadless = u"headless";
inline constexpr const char16_t* kNoAsserts = u"noAsserts";
inline constexpr const char16_t* kAutomation = u"automation";
inline constexpr const char16_t* kNoReplay = u"noReplay";
inline constexpr const char16_t* kNoLocalReplay = u"noLocalReplay";
inline constexpr const char16_t* kInstallTo = u"installTo";
inline constexpr const char16_t* kInstallDataTo = u"installDataTo";
inline constexpr const char16_t* kNoMP = u"noMP";
inline constexpr const char16_t* kNoBackground = u"noBackground";
inline constexpr const char16_t* kJobThreads = u"jobThreads";
inline constexpr const char16_t* kJobPriority = u"jobPriority";
inline constexpr const char16_t* kWriteableData = u"writeableData";
inline constexpr const char16_t* kNoServer = u"noServer";
// Developer switch: start the embedded HTTP server (bound to 127.0.0.1).
inline constexpr const char16_t* kHttpServer = u"httpServer";
inline constexpr const char16_t* kDataDir = u"dataDir";
// The file of the online service's certificate authority (default: KeldAuthority.der in the data folder).
inline constexpr const char16_t* kKeldAuthority = u"keldAuthority";
inline constexpr const char16_t* kUserDataDir = u"userDataDir";
inline constexpr const char16_t* kDevDirs = u"devDirs";
inline constexpr const char16_t* kShipDirs = u"shipDirs";
inline constexpr const char16_t* kMce = u"mce";
inline constexpr const char16_t* kSafe = u"safe";
inline constexpr const char16_t* kFlock = u"flock";
inline constexpr const char16_t* kVSync = u"vSync";
inline constexpr const char16_t* kNoVSync = u"noVSync";
inline constexpr const char16_t* kWindowed = u"w";
inline constexpr const char16_t* kFullScreen = u"f";
inline constexpr const char16_t* kResolution = u"r";
inline constexpr const char16_t* kNoPlugins = u"noPlugins";
inline constexpr const char16_t* kNoScripts = u"noScripts";
inline constexpr const char16_t* kNoMaterialScripts = u"noMaterialScripts";
// "-renderer:record": the device only records (no pixels) even where Vulkan is found; the
// setting "Renderer" = "record" says the same.
inline constexpr const char16_t* kRenderer = u"renderer";
// "-capturePng:<file>": the back buffer of frame "-captureFrame:<n>" (else the 30th) is
// written to the file as PNG.
inline constexpr const char16_t* kCapturePng = u"capturePng";
inline constexpr const char16_t* kCaptureFrame = u"captureFrame";
// "-captureReplayAt:<seconds>[,<seconds>...]": with -capturePng, the frames shown when the replay
// being played passes those times of its own are captured instead (one file a moment).
inline constexpr const char16_t* kCaptureReplayAt = u"captureReplayAt";
// "-replaySpeed:<x>": replays play at x times their speed (above 0, at most 8; 1 unless given)
// until a speed command changes it, so that a capture's moment can be met closely on a slow
// machine.
inline constexpr const char16_t* kReplaySpeed = u"replaySpeed";
// "-fixedFrameStep:<ms>": every frame advances the game's clocks (the framework's, the
// simulation's wall time, the renderer's time and the per-frame updates, all but the sound's and
// the movie object's, which follow the device's wall clock) by exactly that many milliseconds (1
// to kMostFixedFrameStepMs), whatever time the frame took, so a capture's moment is met by a
// frame at that very time.
inline constexpr const char16_t* kFixedFrameStep = u"fixedFrameStep";
inline constexpr int32_t kMostFixedFrameStepMs = 100;
// "-targetFrameMs:<n>": the main loop's target frame time in milliseconds (App property 44,
// 33 in the default data) from start-up on; 0 runs each frame as soon as the last one ends,
// with no pacing sleep (to measure what a frame costs).
inline constexpr const char16_t* kTargetFrameMs = u"targetFrameMs";
inline constexpr int32_t kMaxTargetFrameMs = 1000;

bool Has(const CommandLine& commandLine, const char16_t* name);
// true and the value when the switch is given with one (an empty value counts as none).
bool Value(const CommandLine& commandLine, const char16_t* name, std::u16string& value);
// The value as a decimal number; false when absent or not a number.
bool DecimalValue(const CommandLine& commandLine, const char16_t* name, int32_t& value);
// "%dx%d": true with both numbers when both parse.
bool ParseResolution(const std::u16string& value, int32_t& width, int32_t& height);
// Why a whole number was refused.
enum class WholeNumberFault
{
    kNone,
    kEmpty,
    kNotDigits,  // a character other than the digits 0 to 9
    kOutOfRange, // below least or above most
};
// A whole number: decimal digits only (however many: past most it stays past most), least to
// most; false with the fault otherwise (out untouched).
bool ParseWholeNumber(const std::u16string& value, uint32_t least, uint32_t most, uint32_t& out,
                      WholeNumberFault& fault);
// A whole number of milliseconds: decimal digits only, least to most; false with a reason
// otherwise (ms untouched).
bool ParseWholeMs(const std::u16string& value, int32_t least, int32_t most, int32_t& ms, std::string& error);
// A target frame time: decimal digits only, 0 to kMaxTargetFrameMs; false with a reason
// otherwise (ms untouched).
bool ParseTargetFrameMs(const std::u16string& value, int32_t& ms, std::string& error);

} // namespace Switches
