// "mixer": sets float properties of an audio property target (a group or mix state registered
// under the control resolution of its name). A property that the audio system aggregates gets a
// float parameter of the mixer's own, linked into the target's combination of that property;
// any other is set at once. Symbols go to the voice host as symbol properties.
#include "audio/game/sound/patchobjects/GamePatchObjects.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/FloatParameter.h"

#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/System.h"
#include "audio/patches/VoiceHost.h"

#include <new>
#include <unordered_map>

namespace Sound
{

namespace
{

using namespace ZoPd;

constexpr const char* kMixerTag = "ZoPd/Mixer";

t_class* gMixerClass = nullptr;

// The map needs its constructor and destructor run, so NewMixer builds this in a block of its own
// and FreeMixer destroys it by hand.
struct MixerState
{
    t_object* owner = nullptr;
    uint32_t target = 0;
    VoiceHost* host = nullptr;
    std::unordered_map<uint32_t, Audio::FloatParameter*> parameters; // with a reference each
};

struct tMixer : t_object
{
    MixerState* state;
};

// A name that does not resolve leaves the earlier target in place.
void MixerUse(tMixer* x, t_symbol name)
{
    MixerState* s = x->state;
    uint32_t handle = 0;
    if (s->host && name.text && s->host->ResolveControl(name.hash, name.text, &handle))
        s->target = handle;
}

tMixer* NewMixer(t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tMixer*>(NewReceiver(gMixerClass));
    if (!x)
        return nullptr;
    void* block = PdAlloc(sizeof(MixerState), kMixerTag);
    if (!block)
    {
        FreeReceiver(x);
        return nullptr;
    }
    x->state = new (block) MixerState;
    x->state->owner = x;
    x->state->host = GetVoiceHost();
    if (argc == 1 && argv[0].type == kAtomSymbol)
        MixerUse(x, argv[0].w.s);
    return x;
}

void SetProperty(MixerState* s, Audio::AudioSystem* audio, uint32_t property, float value)
{
    // A property without an aggregation has nothing to be combined with, so the value goes
    // straight to the target and no parameter is kept; without a target it is dropped.
    if (audio->FindAggregation(property) == 0)
    {
        if (Audio::IPropertyTarget* target = audio->FindTarget(s->target))
            target->SetFloat(property, value, 1);
        return;
    }
    auto it = s->parameters.find(property);
    if (it != s->parameters.end())
    {
        // The parameter was linked when it was made, so a later value only has to be stored in it.
        Audio::FloatParameter::SetValue(it->second, value);
        return;
    }
    Audio::FloatParameter* parameter = Audio::FloatParameter::Create(s);
    if (parameter == nullptr)
        return;
    // This reference belongs to the map entry. FreeMixer gives it back, as does the catch below
    // when the entry cannot be added.
    parameter->AddRef();
    parameter->SetId(property);
    // Id and value are set before the link, so the target does not combine a parameter that still
    // lacks them.
    Audio::FloatParameter::SetValue(parameter, value);
    try
    {
        s->parameters.emplace(property, parameter);
    }
    catch (const std::bad_alloc&)
    {
        parameter->Release();
        return;
    }
    if (Audio::IPropertyTarget* target = audio->FindTarget(s->target))
        target->LinkParameter(property, parameter);
}

// The selector's hash is the property, and the arguments are applied one by one: "gain 0.5 0.8"
// sets the same property twice and leaves it at 0.8.
void MixerAnything(t_receiver* r, t_symbol selector, int argc, t_atom* argv)
{
    MixerState* s = static_cast<tMixer*>(r)->state;
    Audio::AudioSystem* audio = GetGamePatchAudio();
    for (int i = 0; i < argc; ++i)
    {
        if (argv[i].type == kAtomFloat && audio)
            SetProperty(s, audio, selector.hash, argv[i].w.f);
        else if (argv[i].type == kAtomSymbol && s->host)
            s->host->SetVoiceSymbol(s->target, selector, argv[i].w.s);
    }
}

void FreeMixer(t_receiver* r)
{
    auto* x = static_cast<tMixer*>(r);
    MixerState* s = x->state;
    if (!s)
        return;
    // Without an audio system or a target there is no link to undo, but the map's references must
    // still be released.
    Audio::AudioSystem* audio = GetGamePatchAudio();
    Audio::IPropertyTarget* target = audio ? audio->FindTarget(s->target) : nullptr;
    for (auto& [property, parameter] : s->parameters)
    {
        if (target)
        {
            parameter->Detach();
            target->UnlinkParameter(property, parameter);
        }
        parameter->Release();
    }
    s->parameters.clear();
    // The state was made by placement new, so its destructor is called explicitly before the block
    // goes back with the size it was allocated with.
    s->~MixerState();
    PdFree(s, sizeof(MixerState));
    // The null lets a repeated call return at the check above.
    x->state = nullptr;
}

} // namespace

bool SetupMixer()
{
    gMixerClass = NewClass(InternSymbol("mixer"), Method<&NewMixer>(), FreeMixer, sizeof(tMixer), 0, {kArgAll});
    if (!gMixerClass)
        return false;
    bool ok = AddMethod(gMixerClass, Method<&MixerUse>(), InternSymbol("use"), {kAtomSymbol});
    // Property names need no registration: selectors without a method of their own arrive at
    // MixerAnything.
    ok = SetAnythingMethod(gMixerClass, MixerAnything) && ok;
    return ok;
}

} // namespace Sound
