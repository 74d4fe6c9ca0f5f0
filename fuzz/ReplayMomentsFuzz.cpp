// Fuzz target: the -captureReplayAt list as typed on a command line (UTF-16 from the input's
// byte pairs). A list is read whole or refused with a reason; a read list is in increasing
// order, holds at most 32 moments, each at most a day, each with its own file. The same text read
// as a -replaySpeed value is a speed above 0 and at most 8, or refused with a reason; read as a
// -fixedFrameStep value it is a step of 1 to 100 ms, or refused with a reason; read as a
// -replayLoops value it is 1 to 10000 times, or refused with a reason.
#include "app/shell/ReplayMoments.h"
#include "app/shell/Switches.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::u16string list;
    for (size_t i = 0; i + 1 < size; i += 2)
        list += char16_t(data[i] | (data[i + 1] << 8));
    float speed = 0.0f;
    std::string speedError;
    const bool speedRead = ParseReplaySpeed(list, speed, speedError);
    if (speedRead != speedError.empty() || (speedRead && !(speed > 0.0f && speed <= 8.0f)))
        std::abort();
    int32_t step = 0;
    std::string stepError;
    const bool stepRead = Switches::ParseWholeMs(list, 1, Switches::kMostFixedFrameStepMs, step, stepError);
    if (stepRead != stepError.empty() || (stepRead ? step < 1 || step > 100 : step != 0))
        std::abort();
    uint32_t loops = 0;
    std::string loopsError;
    const bool loopsRead = ParseReplayLoops(list, loops, loopsError);
    if (loopsRead != loopsError.empty() || (loopsRead ? loops < 1 || loops > kMostReplayLoops : loops != 0))
        std::abort();
    std::vector<cReplayMoment> moments;
    std::string error;
    const bool read = ParseReplayMoments(list, "/tmp/shot.png", moments, error);
    if (read != error.empty())
        std::abort();
    if (!read)
        return 0;
    if (moments.empty() || moments.size() > 32)
        std::abort();
    for (size_t i = 0; i < moments.size(); ++i) {
        if (!(moments[i].mSeconds >= 0.0f && moments[i].mSeconds <= 86400.0f))
            std::abort();
        if (i > 0 && moments[i].mSeconds < moments[i - 1].mSeconds)
            std::abort();
        if (moments[i].mPath.rfind("/tmp/shot-", 0) != 0 || moments[i].mPath.size() < 16)
            std::abort();
    }
    return 0;
}
