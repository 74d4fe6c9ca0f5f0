#pragma once
// The voice host: what the game's sound system offers the patch engine. It gives the engine its
// time and starts, steers and stops the voices the patches' voice players ask for. The System,
// the voice player and the control object are its only callers; they call it on the thread
// that updates the System.

#include "audio/patches/PdTypes.h"

#include <cstdint>

namespace ZoPd {

enum : int32_t
{
    kVoiceParameterFloat = 0,
    kVoiceParameterSymbol = 1,
};

struct VoiceParameterValue
{
    int32_t kind; // kVoiceParameterFloat or kVoiceParameterSymbol
    float f;
    t_symbol s;
};

// The stored parameters of a voice player, handed to StartVoice.
class IVoiceParameterIterator
{
public:
    virtual ~IVoiceParameterIterator() = default;
    // The value stored under a parameter name's hash.
    virtual bool Find(uint32_t nameHash, VoiceParameterValue* value) = 0;
    // The next parameter; false after the last.
    virtual bool Next(t_symbol* name, VoiceParameterValue* value) = 0;
};

// Who asks for a voice: the instance and the name of its toplevel canvas.
struct VoiceOwner
{
    int32_t instanceId;
    t_symbol patchName;
};

class VoiceHost
{
public:
    virtual ~VoiceHost() = default;
    // Seconds on the host's clock.
    virtual double CurrentTime() = 0;
    // Starts a voice of sound at startTime (host seconds); false when refused.
    virtual bool StartVoice(t_symbol sound, double startTime, IVoiceParameterIterator& parameters,
                            const VoiceOwner& owner, uint32_t* handle) = 0;
    virtual void StopVoice(uint32_t handle) = 0;
    virtual void PauseVoice(uint32_t handle, int32_t pause) = 0;
    // The handle of a named control of the game's audio; false when it cannot be used.
    virtual bool ResolveControl(uint32_t nameHash, const char* name, uint32_t* handle) = 0;
    virtual bool SetVoiceSymbol(uint32_t handle, t_symbol parameter, t_symbol value) = 0;
    virtual bool SetVoiceFloat(uint32_t handle, t_symbol parameter, float value) = 0;
    virtual bool IsVoicePlaying(uint32_t handle) = 0;
};

} // namespace ZoPd
