// Audio::IVoice: what makes one sound audible. A sound owns one voice, feeds it properties by
// id and asks it to load, start, pause and stop. Voices are made by the audio system's voice
// factory from a voice type id. Operations keep the order in which the layer numbers them.
//
// Life: created (count 0, the owner takes it) -> Acquire -> key, property source, properties
// -> Prepare -> UpdateLoading every frame until true -> Play -> Stop, the end of the sample or
// a failure -> released once the middleware has run the teardown.
#pragma once

#include <cstdint>

namespace Audio
{

class IPropertyList;

class IVoice
{
public:
    virtual int32_t AddRef() = 0;
    // The last release deletes.
    virtual int32_t Release() = 0;
    // First use only: false when already acquired.
    virtual bool Acquire() = 0;
    // Stops an acquired voice and drops its sample header.
    virtual bool Unload() = 0;
    // Reads the voice's settings from its property source and asks for its resources.
    virtual bool Prepare() = 0;
    virtual bool Play(double startTime) = 0;
    virtual bool Stop() = 0;
    virtual bool SetPaused(bool paused) = 0;
    virtual bool IsPaused() const = 0;
    // The handle the audio system knows the voice by.
    virtual void SetId(uint32_t id) = 0;
    virtual void SetResourceKey(uint32_t instance, uint32_t type, uint32_t group) = 0;
    // Defer stores the value; it reaches the middleware at the next update.
    virtual bool SetFloat(uint32_t id, float value, bool defer) = 0;
    // False for an id that neither the voice nor its chain knows.
    virtual bool GetFloat(uint32_t id, float& out) = 0;
    virtual bool SetString(uint32_t id, const char* text, uint32_t length) = 0;
    // Takes a reference on the new source, lets go of the old.
    virtual void SetPropertySource(IPropertyList* source) = 0;
    virtual void SetAttenuationEnabled(bool enabled) = 0;
    // The distance gain factor, 0 to 1.
    virtual float Attenuation(float distance, float rolloff, float minDistance, float maxDistance) = 0;
    virtual bool LoadProperties() = 0;
    // True once the voice is ready to play.
    virtual bool UpdateLoading() = 0;

protected:
    virtual ~IVoice() = default;
};

} // namespace Audio
