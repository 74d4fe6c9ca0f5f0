// "sendgame": any message it receives goes to game code as the notification 0x040FDF2F on the
// audio system's notification buffer: the hash of the destination name (or of the selector
// when it has none), the selector's hash when a destination is set and the selector is not
// "float", "symbol" or "list", then each float argument as a float record and each symbol
// argument as its hash. The right inlet sets the destination name.
#include "audio/game/sound/patchobjects/GamePatchObjects.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EventBuffer.h"

#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

namespace Sound
{

namespace
{

using namespace ZoPd;

t_class* gSendGameClass = nullptr;

struct tSendGame : t_object
{
    t_symbol destination;
};

tSendGame* NewSendGame(t_symbol destination)
{
    auto* x = static_cast<tSendGame*>(NewReceiver(gSendGameClass));
    if (!x)
        return nullptr;
    x->destination = destination;
    NewSymbolInlet(x, &x->destination);
    return x;
}

bool HasText(t_symbol s) { return s.text && s.text[0]; }

void SendGameAnything(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    auto* x = static_cast<tSendGame*>(r);
    Audio::AudioSystem* audio = GetGamePatchAudio();
    if (!audio)
        return;
    Audio::EventBuffer& out = audio->GetNotificationBuffer();
    const bool destined = HasText(x->destination);
    out.BeginEvent(SendGameIds::kNotification);
    out.AddInt(SendGameIds::kDestination, int32_t(destined ? x->destination.hash : selector.hash));
    if (destined && !SameSymbol(selector, gSymFloat) && !SameSymbol(selector, gSymSymbol) &&
        !SameSymbol(selector, gSymList))
        out.AddInt(SendGameIds::kSymbol, int32_t(selector.hash));
    for (int i = 0; i < argc; ++i)
    {
        if (argv[i].type == kAtomFloat)
            out.AddFloat(SendGameIds::kFloat, argv[i].w.f);
        else if (argv[i].type == kAtomSymbol)
            out.AddInt(SendGameIds::kSymbol, int32_t(argv[i].w.s.hash));
    }
    out.EndEvent();
}

} // namespace

bool SetupSendGame()
{
    gSendGameClass = NewClass(InternSymbol("sendgame"), Method<&NewSendGame>(), nullptr, sizeof(tSendGame), 0,
                              {kArgOptionalSymbol});
    return gSendGameClass && SetAnythingMethod(gSendGameClass, SendGameAnything);
}

} // namespace Sound
