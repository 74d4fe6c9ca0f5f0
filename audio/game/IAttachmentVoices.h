#pragma once
// The audio system's voice operations that creature attachment entries use: a voice is known
// by its handle (0 none). The game's sound system installs its operations while it runs; an
// absent audio system leaves every voice silent.

#include <cstdint>

namespace Audio {

class IAttachmentVoices
{
public:
    virtual ~IAttachmentVoices() = default;
    virtual bool IsPlaying(uint32_t voice) = 0;
    virtual void SetPosition(uint32_t voice, const float position[3]) = 0;
    // The voice's current output level (0 to 1).
    virtual float GetLevel(uint32_t voice) = 0;
    virtual void Stop(uint32_t voice, bool hard) = 0;
    virtual void Release(uint32_t voice) = 0;
};

namespace detail {
inline IAttachmentVoices*& AttachmentVoicesSlot()
{
    static IAttachmentVoices* voices = nullptr;
    return voices;
}
} // namespace detail

// The installed voice operations, or null without an audio system.
inline IAttachmentVoices* GetAttachmentVoices()
{
    return detail::AttachmentVoicesSlot();
}
// Installs them (null removes them); the caller keeps ownership.
inline void SetAttachmentVoices(IAttachmentVoices* voices)
{
    detail::AttachmentVoicesSlot() = voices;
}

} // namespace Audio
