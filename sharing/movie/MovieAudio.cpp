/*
 * Turns each capture request into one event for the running audio system: the event is begun, its
 * records are added, and it is sent. The system is looked up again on each call, and without one
 * the requests do nothing. Drain is the call that waits for the audio thread, so a caller must use
 * it after StopCapture before counting on the stop having been handled.
 */
#include "sharing/movie/MovieAudio.h"

#include "audio/middleware/core/System.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/Submix.h"

namespace Movie {

bool MovieAudioEvents::Exists()
{
    // Without the capture submix and its signal tap no buffer would come back filled: the
    // recording then has no sound, as without an audio system.
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    Audio::Submix* submix = audio ? audio->FindSubmix(kCaptureSubmix) : nullptr;
    return submix && submix->Chain().FindPluginByTag(tz::audio::core::MakeTag("Stp0")) != nullptr;
}

// Playback needs the middleware's own system as well, but not the capture submix that Exists looks
// for.
bool MovieAudioEvents::PlaysSound()
{
    return Audio::AudioSystem::Get() != nullptr && tz::audio::core::System::Get() != nullptr;
}

float MovieAudioEvents::OutputRate()
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    return audio ? audio->SampleRate() : 0.0f;
}

void MovieAudioEvents::HandBuffers(void* const* buffers, uint32_t count, CaptureCallback callback, void* user)
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    if (!audio || count == 0)
        return;
    audio->BeginEvent(kHandBuffersEvent);
    audio->AddInt(kSubmixRecord, int32_t(kCaptureSubmix));
    // The blob holds the buffers' addresses, not their contents: four buffers make 32 bytes with
    // 8-byte pointers.
    audio->AddBlob(kBuffersRecord, buffers, uint32_t(count * sizeof(void*)));
    // The callback and its user pointer travel as plain words, so what they point to must stay
    // valid while the audio thread may still call back.
    audio->AddWord(kCallbackRecord, reinterpret_cast<uintptr_t>(callback));
    audio->AddWord(kUserRecord, reinterpret_cast<uintptr_t>(user));
    audio->SendEvent();
}

void MovieAudioEvents::StartCapture(uint32_t bufferBytes, uint32_t rate, CaptureCallback callback, void* user)
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    if (!audio)
        return;
    audio->BeginEvent(kStartCaptureEvent);
    audio->AddInt(kSubmixRecord, int32_t(kCaptureSubmix));
    audio->AddInt(kBufferSizeRecord, int32_t(bufferBytes));
    audio->AddInt(kRateRecord, int32_t(rate));
    audio->AddWord(kCallbackRecord, reinterpret_cast<uintptr_t>(callback));
    audio->AddWord(kUserRecord, reinterpret_cast<uintptr_t>(user));
    audio->SendEvent();
}

void MovieAudioEvents::StopCapture()
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    if (!audio)
        return;
    audio->BeginEvent(kStopCaptureEvent);
    audio->AddInt(kSubmixRecord, int32_t(kCaptureSubmix));
    audio->SendEvent();
}

void MovieAudioEvents::Drain()
{
    if (Audio::AudioSystem* audio = Audio::AudioSystem::Get())
        audio->Flush();
}

} // namespace Movie
