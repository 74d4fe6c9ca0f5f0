/*
 * Stands in for the voice host in tests by writing each call to a log as one line that a test can
 * compare as text. A granted start hands out the next handle and puts it in the playing set, where
 * it stays until it is stopped or ended by the test. Calls are logged before a refusal flag is
 * looked at, so a refused call leaves its line too.
 */
#include "FakeVoiceHost.h"

#include <cstdio>

namespace ZoPd::PdTest {

namespace {

// Uses %g, so whole values lose their decimals (1.0 becomes "1") and others keep six significant
// digits.
std::string Number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

} // namespace

bool cFakeVoiceHost::StartVoice(t_symbol sound, double startTime, IVoiceParameterIterator& parameters,
                                const VoiceOwner& owner, uint32_t* handle)
{
    std::string line = std::string("start ") + (sound.text ? sound.text : "") + " @" + Number(startTime);
    t_symbol name{};
    VoiceParameterValue value{};
    // Runs before the refusal check, so the iterator is read to its end and a refused line lists
    // the parameters too.
    while (parameters.Next(&name, &value))
        line += std::string(" ") + name.text + "=" +
                (value.kind == kVoiceParameterFloat ? Number(value.f) : std::string(value.s.text));
    if (refuseStarts)
    {
        log.push_back(line + " refused");
        return false;
    }
    *handle = nextHandle++;
    playing.insert(*handle);
    lastOwner = owner;
    log.push_back(line + " #" + std::to_string(*handle));
    // Called last, when the voice is logged and playing, so the callback may stop or end it.
    if (onStart)
        onStart(*handle);
    return true;
}

void cFakeVoiceHost::StopVoice(uint32_t handle)
{
    log.push_back("stop #" + std::to_string(handle));
    playing.erase(handle);
}

void cFakeVoiceHost::PauseVoice(uint32_t handle, int32_t pause)
{
    log.push_back("pause #" + std::to_string(handle) + " " + std::to_string(pause));
}

bool cFakeVoiceHost::ResolveControl(uint32_t, const char* name, uint32_t* handle)
{
    log.push_back(std::string("control ") + name);
    // A refusal leaves the caller's handle and the count alone, so the next control granted
    // continues the numbering.
    if (refuseControls)
        return false;
    *handle = 1000 + controls++;
    return true;
}

bool cFakeVoiceHost::SetVoiceSymbol(uint32_t handle, t_symbol parameter, t_symbol value)
{
    log.push_back("symbol #" + std::to_string(handle) + " " + parameter.text + " " + value.text);
    return !refuseSets;
}

bool cFakeVoiceHost::SetVoiceFloat(uint32_t handle, t_symbol parameter, float value)
{
    log.push_back("float #" + std::to_string(handle) + " " + parameter.text + " " + Number(value));
    return !refuseSets;
}

} // namespace ZoPd::PdTest
