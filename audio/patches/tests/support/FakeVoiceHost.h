#pragma once
// A recording voice host for tests: a clock the test sets, one log line per voice call, voices
// that play until the test ends them, and refusals on request.

#include "audio/patches/VoiceHost.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ZoPd::PdTest {

class cFakeVoiceHost : public VoiceHost
{
public:
    double CurrentTime() override { return time; }
    // "start <sound> @<time> [name=value...] #<handle>" (the parameters in iterator order).
    // After a start granted, onStart (when set) does what the host does meanwhile.
    bool StartVoice(t_symbol sound, double startTime, IVoiceParameterIterator& parameters, const VoiceOwner& owner,
                    uint32_t* handle) override;
    void StopVoice(uint32_t handle) override;        // "stop #<handle>"; the voice ends
    void PauseVoice(uint32_t handle, int32_t pause) override; // "pause #<handle> <0|1>"
    // "control <name>"; the handle is 1000 + the number of controls resolved before.
    bool ResolveControl(uint32_t nameHash, const char* name, uint32_t* handle) override;
    bool SetVoiceSymbol(uint32_t handle, t_symbol parameter, t_symbol value) override; // "symbol #h name value"
    bool SetVoiceFloat(uint32_t handle, t_symbol parameter, float value) override;    // "float #h name value"
    bool IsVoicePlaying(uint32_t handle) override { return playing.count(handle) != 0; }

    // Ends a voice as if it had played out.
    void End(uint32_t handle) { playing.erase(handle); }
    void EndAll() { playing.clear(); }

    double time = 0.0;
    std::vector<std::string> log;
    std::set<uint32_t> playing;
    uint32_t nextHandle = 1;
    bool refuseStarts = false;
    bool refuseSets = false;
    bool refuseControls = false;
    uint32_t controls = 0;
    VoiceOwner lastOwner{-1, {}};
    std::function<void(uint32_t handle)> onStart;
};

} // namespace ZoPd::PdTest
