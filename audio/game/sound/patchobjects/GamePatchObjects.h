// The game's own patch objects, which the sound system adds to the patch engine once it has
// created it: "pixie" (preset store), "mixer" (audio property targets), "trixie" (music track
// store) and "sendgame" (messages to game code). They run on the audio thread inside the
// engine's update and reach the audio system given at set-up.
#pragma once

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

namespace Audio
{
class AudioSystem;
struct EventView;
} // namespace Audio

namespace Sound
{

// Registers the four classes in that order, working on the audio system (null: "mixer" and
// "sendgame" reach nothing); false when a class cannot be made.
bool SetupGamePatchObjects(Audio::AudioSystem* audio);
// The audio system the objects work on; null makes "mixer" and "sendgame" reach nothing.
Audio::AudioSystem* GetGamePatchAudio();
void SetGamePatchAudio(Audio::AudioSystem* audio);

bool SetupPixie();
bool SetupMixer();
bool SetupTrixie();
bool SetupSendGame();

namespace SendGameIds
{
constexpr uint32_t kNotification = 0x040FDF2F;
constexpr uint32_t kDestination = 0x040FDFD9; // int: hash of the destination (or of the selector)
constexpr uint32_t kSymbol = 0x040FE010;      // int: hash of the selector or of a symbol argument
constexpr uint32_t kFloat = 0x040FDFFB;       // float argument
constexpr uint32_t kMessage = 0x041638CA;     // the program message game code receives
} // namespace SendGameIds

// Message 0x041638CA, sent at once on the main thread while the notification is read: the
// receiver reads the records after the first one itself, from the cursor on. It lives only
// through the send.
class cSendGameMessage final : public Zo::Messaging::IMessageRC
{
public:
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }

    const Audio::EventView* mNotification = nullptr;
    uint32_t mDestination = 0;
    uint32_t mUnused = 0;
    uint32_t mCursor = 0; // byte offset of the second record (EventView::NextRecord)
};

} // namespace Sound
