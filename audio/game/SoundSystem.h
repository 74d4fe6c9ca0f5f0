#pragma once
// Sound::ISystem: the game sound system as the application drives it. The App creates it
// through the factory installed at program start, calls PreInit and then Init with the command
// line (either false leaves the game without sound), calls Update once a frame with the frame
// time in seconds, and at shutdown calls Stop and releases it. Main thread only.

#include <cstdint>

class CommandLine;

namespace Audio
{
class AudioSystem;
}

namespace Sound
{

class cAudioPreferences;
class cMixModeTable;

// An object the sound system updates every frame.
class IFrameClient
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void Shutdown() = 0;
    virtual void Update(float seconds) = 0;
    // Called when it becomes the frame client and when a resource is reloaded.
    virtual void Start() = 0;

protected:
    virtual ~IFrameClient() = default;
};

// What footsteps ask about the ground: the surface code at a position (a small number or the
// hash of a surface name). The sound system asks it when a footstep event is sent.
class ISurfaceQuery
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetSurfaceCode(float x, float y, float z) = 0;

protected:
    virtual ~ISurfaceQuery() = default;
};

class IEventModifierPrimitive;

class ISystem
{
public:
    virtual bool PreInit(CommandLine& commandLine) = 0;
    virtual bool Init(CommandLine& commandLine) = 0;
    virtual bool Stop() = 0;
    virtual void RequestRestart() = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void Update(float seconds) = 0;
    virtual Audio::AudioSystem* GetAudioSystem() = 0;
    virtual void SetFrameClient(IFrameClient* client) = 0;
    virtual IFrameClient* GetFrameClient() = 0;
    virtual cMixModeTable* GetMixModeHandler() = 0;
    virtual void SetSurfaceQuery(ISurfaceQuery* query) = 0;
    virtual ISurfaceQuery* GetSurfaceQuery() = 0;
    virtual bool SetEventModifierPrimitive(uint32_t index, IEventModifierPrimitive* primitive) = 0;
    virtual bool RemoveEventModifierPrimitive(uint32_t index) = 0;
    virtual int32_t GetGameState() = 0;
    virtual cAudioPreferences* GetAudioPreferences() = 0;
    virtual void AddParameterCurve(uint32_t voiceHandle) = 0;
    virtual float GetParameterCurveValue(uint32_t voiceHandle) = 0;
    virtual void SetListenerMode(uint32_t id) = 0;

protected:
    virtual ~ISystem() = default;
};

// Makes the game sound system; null when it cannot be made.
using SystemFactory = ISystem* (*)();

} // namespace Sound
