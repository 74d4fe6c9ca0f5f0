/*
 * Connects the patch engine to the audio system: the engine's requests to start, stop, pause and
 * adjust voices become calls on sounds named by handles. StartVoice does most of the work, from
 * choosing settings and position to playing the sound, and the handle it gives out is what the
 * other voice calls take. The map from patch instances to groups lets a new sound join the group
 * of the voice whose patch asked for it. Without an audio system, voice requests fail or do
 * nothing.
 */
#include "audio/game/sound/PatchVoiceManager.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/PropertyOverlay.h"
#include "audio/game/layer/RegisteredObjects.h"
#include "audio/game/layer/Sound.h"
#include "audio/middleware/interface/AudioCoreInterface.h"
#include "audio/patches/System.h"

#include "app/resources/IResourceFactory.h"

namespace Sound
{

namespace
{
constexpr uint32_t kX = 0x050C5D67; // "x"
constexpr uint32_t kY = 0x050C5D66; // "y"
constexpr uint32_t kZ = 0x050C5D65; // "z"
constexpr uint32_t kImmediate = 1;
} // namespace

int32_t cZoPDVoiceManager::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

uint32_t cZoPDVoiceManager::Hash(ZoPd::t_symbol s) const
{
    // Hashing the text through the audio system gives the ids that system uses; the symbol's own
    // hash serves when the text or the system is missing.
    return s.text != nullptr && mAudio != nullptr ? mAudio->HashName(s.text) : s.hash;
}

double cZoPDVoiceManager::CurrentTime()
{
    const tz::audio::core::IAudioCore* core = mAudio != nullptr ? mAudio->GetCore() : nullptr;
    // The negated comparison also catches a NaN rate, which a test for <= 0 would let through to
    // the division.
    if (core == nullptr || !(core->SampleRate() > 0.0f))
        return 0.0;
    // The mix time plus the length of 256 samples: at 48000 Hz this adds 256 / 48000, about 0.0053
    // s.
    return core->MixTime() + 256.0 / double(core->SampleRate());
}

void cZoPDVoiceManager::PushControlValues()
{
    ZoPd::System* patches = ZoPd::GetSingleton();
    if (patches == nullptr || mAudio == nullptr)
        return;
    // The lambda captures nothing and receives the engine through the context pointer, hence the
    // cast inside it.
    mAudio->Registries().ForEachTimer(
        [](void* context, uint32_t id, Audio::ITimer& timer) {
            static_cast<ZoPd::System*>(context)->PostFloat(id, timer.GetValue());
        },
        patches);
}

uint32_t cZoPDVoiceManager::FindInstanceGroup(int32_t instanceId) const
{
    const auto it = mInstances.find(instanceId);
    // 0 stands for no group. AllocateGroupId never hands out 0, so the two cannot be confused.
    return it == mInstances.end() ? 0 : it->second;
}

uint32_t cZoPDVoiceManager::AllocateGroupId()
{
    for (;;)
    {
        const uint32_t id = mNextGroupId++;
        // After 0xFFFFFFFF the counter wraps to 0 and restarts at kFirstGroupId. Ids can therefore
        // come round again, which is why the check below passes over those still in use as a group
        // or a target.
        if (mNextGroupId == 0)
            mNextGroupId = kFirstGroupId;
        if (id == 0)
            continue;
        if (mAudio == nullptr || (mAudio->FindGroup(id) == nullptr && mAudio->FindTarget(id) == nullptr))
            return id;
    }
}

bool cZoPDVoiceManager::StartVoice(ZoPd::t_symbol sound, double startTime, ZoPd::IVoiceParameterIterator& parameters,
                                   const ZoPd::VoiceOwner& owner, uint32_t* handleOut)
{
    // Refused before a handle is allocated, so a late request leaves nothing to undo. A start time
    // still ahead gives a negative difference.
    if (CurrentTime() - startTime > kLatestStart)
        return false;
    if (mAudio == nullptr)
        return false;
    const uint32_t handle = mAudio->AllocateInternalHandle();
    if (handle == 0)
        return false; // the ring is exhausted: nothing is created for "no sound"

    // The sound's settings: its own configuration over the patch's voice settings.
    Audio::IPropertyList* settings = nullptr;
    IResourceObject* settingsObject = nullptr;
    const Zo::ResourceKey settingsKey{Hash(owner.patchName), kVoiceSettingsType, Audio::AudioSystem::kAudioGroup};
    // settings is only a typed view of settingsObject. The reference belongs to settingsObject and
    // is released through it below, also when the cast gives null.
    if (owner.patchName.text != nullptr && mAudio->GetOrLoadResource(settingsKey, settingsObject))
        settings = dynamic_cast<Audio::IPropertyList*>(settingsObject);
    const uint32_t soundId = Hash(sound);
    Audio::IPropertyList* configuration = nullptr;
    mAudio->GetPropertyList(soundId, Audio::AudioSystem::kAudioGroup, configuration);

    Audio::IPropertyList* source = nullptr;
    Audio::PropertyOverlay* overlay = nullptr;
    // A single list serves directly and two are combined by an overlay; with neither, source stays
    // null. source holds no reference of its own, so only the objects behind it are released at
    // the end.
    if (settings == nullptr)
        source = configuration;
    else if (configuration != nullptr)
        source = overlay = Audio::PropertyOverlay::Create(configuration, settings);
    else
        source = settings;
    if (overlay != nullptr)
        overlay->AddRef();

    const uint32_t group = FindInstanceGroup(owner.instanceId);

    // Position: the patch's x, y, z, else its voice's group's.
    float position[3];
    bool placed = false;
    ZoPd::VoiceParameterValue value{};
    const uint32_t axes[3] = {kX, kY, kZ};
    // All three axes or none: if x and y are found but z is missing or not a float, placed turns
    // false and the group is asked for all three. If that fails too, StartSound gets null instead
    // of a half-filled position.
    placed = true;
    for (int i = 0; i < 3 && placed; ++i)
    {
        placed = parameters.Find(axes[i], &value) && value.kind == ZoPd::kVoiceParameterFloat;
        if (placed)
            position[i] = value.f;
    }
    if (!placed && group != 0)
    {
        Audio::IGroup* g = mAudio->FindGroup(group);
        placed = g != nullptr;
        for (int i = 0; i < 3 && placed; ++i)
            placed = g->QueryFloat(axes[i], position[i]);
    }

    bool started = false;
    Audio::Sound* object = nullptr;
    if (mAudio->StartSound(soundId, handle, source, placed ? position : nullptr, &object) && object != nullptr)
    {
        // The sound joins before its parameters are set and before it plays, so it is a member
        // from the start.
        if (group != 0)
            mAudio->AddToGroupByHandle(group, handle);
        ZoPd::t_symbol name{};
        while (parameters.Next(&name, &value))
        {
            if (value.kind == ZoPd::kVoiceParameterFloat)
                object->SetFloat(Hash(name), value.f, kImmediate);
            else if (value.kind == ZoPd::kVoiceParameterSymbol && value.s.text != nullptr)
                object->SetString(Hash(name), value.s.text, 0);
        }
        // Comes last, so the patch's parameters are already set when the sound starts.
        started = object->Play(startTime);
    }
    if (object != nullptr)
        object->Release();
    if (overlay != nullptr)
        overlay->Release();
    if (configuration != nullptr)
        configuration->Release();
    if (settingsObject != nullptr)
        settingsObject->Release();

    if (!started)
    {
        // A handle was allocated but no sound plays under it, so its release is announced. The
        // caller's handleOut stays unwritten.
        mAudio->PostNotification(kSoundReleased, handle);
        return false;
    }
    *handleOut = handle;
    return true;
}

void cZoPDVoiceManager::StopVoice(uint32_t handle)
{
    if (mAudio != nullptr)
        mAudio->StopSound(handle, false);
}

void cZoPDVoiceManager::PauseVoice(uint32_t handle, int32_t pause)
{
    if (mAudio != nullptr)
        mAudio->PauseSound(handle, 0, pause != 0, -1.0f, true);
}

// The name hash itself serves as the handle, with no lookup, so this succeeds even for a name that
// no control has.
bool cZoPDVoiceManager::ResolveControl(uint32_t nameHash, const char*, uint32_t* handle)
{
    *handle = nameHash;
    return true;
}

bool cZoPDVoiceManager::SetVoiceSymbol(uint32_t handle, ZoPd::t_symbol parameter, ZoPd::t_symbol value)
{
    if (mAudio == nullptr || value.text == nullptr)
        return false;
    // The text is set on the sound object itself, so a handle without one fails here, whereas
    // SetVoiceFloat passes its value through the audio system by handle.
    Audio::Sound* sound = dynamic_cast<Audio::Sound*>(mAudio->FindSound(handle));
    return sound != nullptr && sound->SetString(Hash(parameter), value.text, 0);
}

bool cZoPDVoiceManager::SetVoiceFloat(uint32_t handle, ZoPd::t_symbol parameter, float value)
{
    return mAudio != nullptr && mAudio->SetTargetFloat(handle, Hash(parameter), value, 0);
}

bool cZoPDVoiceManager::IsVoicePlaying(uint32_t handle)
{
    // Decided by whether the handle still has a target; no play state is queried.
    return mAudio != nullptr && mAudio->HasTarget(handle);
}

} // namespace Sound
