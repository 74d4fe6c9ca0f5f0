/*
 * Drives one patch instance through the life of a voice: Acquire loads the bundle and creates the
 * instance and its group, Play and Stop set the play gate, and Unload undoes Acquire. mFlags holds
 * the state these calls share. Stopping takes two steps: Stop marks the voice, and a later Update
 * takes it off the updates and drops a reference. Floats go to the instance first and fall back to
 * the group.
 */
#include "audio/game/sound/PatchVoice.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/sound/PatchBundles.h"
#include "audio/game/sound/PatchVoiceManager.h"
#include "audio/patches/System.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <set>

namespace Sound
{

cPatchVoice::cPatchVoice(Audio::AudioSystem& system, cZoPDVoiceManager* manager) : mSystem(system), mManager(manager)
{
    if (mManager)
        mManager->AddRef();
}

cPatchVoice::~cPatchVoice()
{
    // Has to come before the releases below, since it still uses the manager and the resource.
    Unload();
    if (mProperties)
        mProperties->Release();
    if (mResource)
        mResource->Release();
    if (mManager)
        mManager->Release();
}

bool cPatchVoice::Acquire()
{
    ZoPd::System* patches = ZoPd::GetSingleton();
    if (patches == nullptr || mManager == nullptr || (mFlags & kAcquired))
        return false;
    IResourceObject* resource = nullptr;
    if (!mSystem.GetOrLoadResource(mKey, resource) || resource == nullptr)
        return false;
    if (mResource)
        mResource->Release();
    mResource = resource;
    const auto* bundle = dynamic_cast<const cPatchBundleResource*>(resource);
    // The bundle's own name hash selects the patch. The key's instance id stands in when the
    // resource is of another type or its hash is 0, as it is after a failed load.
    const uint32_t patch = bundle != nullptr && bundle->GetNameHash() != 0 ? bundle->GetNameHash() : mKey.mInstance;
    if (!patches->CreateInstance(patch, &mInstanceId))
    {
        // With -1, SetPatchFloat and SetString refuse. The resource stays referenced until the
        // next successful lookup in Acquire or the destructor releases it.
        mInstanceId = -1;
        return false;
    }

    // The template's boolean and float properties become the patch's parameters.
    if (mProperties)
    {
        static std::set<uint32_t> ids; // reused: the audio thread is the only caller
        mProperties->CollectIds(ids, true);
        for (uint32_t id : ids)
        {
            const ZoVariant* value = nullptr;
            // Arrays are skipped, and values that are neither boolean nor float match no branch
            // below. A parameter the patch does not have is ignored, as the result of
            // SetPatchFloat is not checked.
            if (!mProperties->FindValueConst(id, value) || value == nullptr || (value->GetFlags() & kVariantFlagArray))
                continue;
            bool b = false;
            float f = 0.0f;
            if (value->GetType() == kVariantTypeBool && mProperties->GetBool(id, b))
                SetPatchFloat(id, b ? 1.0f : 0.0f);
            else if (value->GetType() == kVariantTypeFloat && mProperties->GetFloat(id, f))
                SetPatchFloat(id, f);
        }
    }

    mManager->PushControlValues();
    mFlags |= kAcquired;
    mGroupId = mManager->AllocateGroupId();
    mSystem.CreateGroup(mGroupId);
    // From here StartVoice can find this group for the sounds the patch starts, so the group is
    // created first.
    mManager->EnterInstance(mInstanceId, mGroupId);
    return true;
}

bool cPatchVoice::Unload()
{
    if (mFlags & kAcquired)
    {
        // Comes first because it closes the gate through mInstanceId, which must still name a
        // living instance.
        Stop();
        mFlags &= ~kAcquired;
        if (ZoPd::System* patches = ZoPd::GetSingleton())
            patches->DestroyInstance(mInstanceId);
        if (mManager)
            mManager->RemoveInstance(mInstanceId);
        mSystem.ReleaseGroup(mGroupId);
        // With these reset, SetPatchFloat and SetString fail, and SetFloat finds no group to fall
        // back to.
        mInstanceId = -1;
        mGroupId = 0;
        if (mResource)
        {
            mResource->Release();
            mResource = nullptr;
        }
    }
    return true;
}

bool cPatchVoice::Play(double)
{
    if (!(mFlags & kPlaying))
    {
        SetPatchFloat(kPlayGate, 1.0f);
        // Applies a pause requested before playing, which SetPaused could only remember at that
        // time.
        if (ZoPd::System* patches = ZoPd::GetSingleton())
            patches->PauseInstance(mInstanceId, mPauseRequest ? 1 : 0);
        if (!(mFlags & kRegistered))
        {
            mSystem.AddUpdatable(&mUpdater);
            mFlags |= kRegistered;
        }
        AddRef(); // until the stop has been seen by Update
        mFlags = (mFlags | kPlaying) & ~kStopped;
    }
    return true;
}

bool cPatchVoice::Stop()
{
    if (!(mFlags & kPlaying))
        return false;
    SetPatchFloat(kPlayGate, 0.0f);
    mFlags = (mFlags & ~kPlaying) | kStopped;
    return true;
}

bool cPatchVoice::SetPaused(bool paused)
{
    mPauseRequest = paused;
    if (mFlags & kPlaying)
        if (ZoPd::System* patches = ZoPd::GetSingleton())
            patches->PauseInstance(mInstanceId, paused ? 1 : 0);
    return true;
}

void cPatchVoice::Update(float)
{
    if (mFlags & kStopped)
    {
        AddRef(); // the voice lives to the end of this call
        if (mFlags & kRegistered)
        {
            mFlags &= ~kRegistered;
            mSystem.RemoveUpdatable(&mUpdater);
        }
        mFlags &= ~kStopped;
        Release(); // the reference Play took
        // This may delete the voice, so the flags are changed earlier and no member is touched
        // afterwards.
        Release();
        return;
    }
    ZoPd::System* patches = ZoPd::GetSingleton();
    if (patches != nullptr && (mFlags & kPlaying) && !patches->IsInstanceBusy(mInstanceId))
    {
        mSystem.PostNotification(kVoiceFinished, mVoiceId);
        // Only marks the voice as stopped; it leaves the updates on the following call, through
        // the branch above.
        Stop();
    }
}

bool cPatchVoice::SetPatchFloat(uint32_t id, float value)
{
    ZoPd::System* patches = ZoPd::GetSingleton();
    return patches != nullptr && mInstanceId >= 0 && patches->PostInstanceFloat(mInstanceId, id, value);
}

bool cPatchVoice::SetFloat(uint32_t id, float value, bool)
{
    if (SetPatchFloat(id, value))
        return true;
    // The two distances are never passed on to the group, and a group id of 0 means the voice is
    // not acquired.
    if (id == kMinDistance || id == kMaxDistance || mGroupId == 0)
        return false;
    return mSystem.SetTargetFloat(mGroupId, id, value, 0);
}

// Answers only the effective gain, with a constant 1; any other id returns false and leaves out
// unchanged.
bool cPatchVoice::GetFloat(uint32_t id, float& out)
{
    if (id != kEffectiveGain)
        return false;
    out = 1.0f;
    return true;
}

bool cPatchVoice::SetString(uint32_t id, const char* text, uint32_t length)
{
    ZoPd::System* patches = ZoPd::GetSingleton();
    if (patches == nullptr || mInstanceId < 0 || text == nullptr)
        return false;
    // A length of 0 means the text is null-terminated; otherwise exactly length characters are
    // copied. Either way the engine gets a terminated string.
    const std::string value = length != 0 ? std::string(text, length) : std::string(text);
    return patches->PostInstanceSymbol(mInstanceId, id, value.c_str());
}

void cPatchVoice::SetPropertySource(Audio::IPropertyList* source)
{
    // The properties are read only in Acquire, so a source set later does not reach an instance
    // that already exists.
    zostl::IntrusivePtrAssign(mProperties, source);
}

} // namespace Sound
