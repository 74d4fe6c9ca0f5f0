// The audio thread's start-up and shut-down of the audio system.
#include "audio/game/layer/AudioSystem.h"

#include "audio/game/layer/AudioTextFactory.h"
#include "audio/game/layer/CoreLock.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/SampleVoice.h"
#include "audio/game/layer/Submix.h"

#include "audio/middleware/interface/AudioCoreInterface.h"

#include "audio/game/layer/IAudioResources.h"
#include "app/resources/IDatabase.h"


namespace Audio
{

namespace
{

constexpr uint32_t kQualityLevelProperty = 0x6DF5822D;
constexpr uint32_t kDacTag = tz::audio::core::MakeTag("Dac0");

} // namespace

// Runs on the audio thread before its first pass. When it returns false, ThreadProcedure calls
// Shutdown to take down whatever was already made here.
bool AudioSystem::Initialize()
{
    mSoundList.ResetAppliedMute();
    // Another run with the same manager keeps the factories already registered; a different
    // manager first makes the old ones go.
    if (IAudioResources* resources = GetAudioResources(); resources != nullptr && resources != mLentManager)
    {
        // The readers of voice templates, samples and sample maps answer the manager's loads.
        ReleaseResourceFactories();
        IResourceFactory* factories[] = {new AudioTextFactory(kVoiceTemplateType, *this), mSampleCache.Factory(),
                                         new AudioTextFactory(kSampleMapType, *this)};
        // This factory belongs to the sample cache, so it takes an extra reference to balance the
        // Release that each entry gets, here or in ReleaseResourceFactories.
        factories[1]->AddRef();
        for (IResourceFactory* factory : factories)
        {
            if (resources->RegisterFactory(true, factory, 0))
                mLentFactories.push_back(factory); // with the reference taken above
            else
                factory->Release();
        }
        mLentManager = resources;
    }
    ApplyConfiguration(Zo::ResourceKey{kSystemConfiguration, kConfigurationType, kAudioGroup});

    // A core already present is used as it is. Only one created here sets mOwnsCore, the flag that
    // makes Shutdown hand it back to the provider.
    if (mCore == nullptr && mCoreProvider.mCreate != nullptr)
    {
        mCore = mCoreProvider.mCreate(mCoreProvider.mUser, kCoreSize);
        mOwnsCore = mCore != nullptr;
    }
    if (mCore == nullptr)
        return false;

    mHandOver.ResetAudioSide();
    CoreLock lock(mCore);
    RegisterPlugins();
    // The pool is sized from mSettings, so ApplyConfiguration must have read the stream values
    // before this point.
    if (mStreamPool == nullptr)
        mStreamPool = mCore->CreateStreamPool(kStreamPoolName, mSettings.mStreamCount, mSettings.mStreamBufferSize,
                                              mSettings.mStreamRequests);
    RegisterVoiceType(SampleVoice::kVoiceType, [](AudioSystem& system) -> IVoice* { return new SampleVoice(system); });
    SetResourceTypePriority(kSampleMapType, 0);
    SetResourceTypePriority(kConfigurationType, 1);
    SetResourceTypePriority(kSampleDataType, 2);
    BuildResourceIndex();
    BuildPackageIndex();
    CreateSubmixes();

    // Both plugins are looked up by tag in the master's chain, so CreateSubmixes has to come
    // first. If either is lacking, start-up fails.
    Submix* master = FindSubmix(kMasterSubmixId);
    tz::audio::core::PluginRef* input = master ? master->Chain().FindPluginByTag(PluginChain::kSubmixTag) : nullptr;
    tz::audio::core::PluginRef* output = master ? master->Chain().FindPluginByTag(kDacTag) : nullptr;
    if (input == nullptr || output == nullptr)
        return false;
    mCore->SetMasterSubmix(input);
    mCore->SetPluginParameter(output, 1, mOutputMode);
    mCore->SetPluginParameter(output, 2, mSampleRate);
    mCore->PluginControl(output, 3, nullptr); // starts the output

    // Any one of the four flags mutes, and ApplyMute runs only when the result differs from what
    // the sound list has applied.
    const bool mute = mSilent || mMuteAll || mSuspended || mOutOfFocus;
    if (mute != mSoundList.AppliedMute())
        ApplyMute(mute, true);
    ConnectSubmixSends();
    mHandles.FillInternalRing();
    if (IAudioResources* resources = GetAudioResources())
    {
        // Preloads come from packed resources only: loose files are read when asked for.
        const Zo::ResourceKey key{kSystemConfiguration, kConfigurationType, kAudioGroup};
        IDatabase* database = resources->FindDatabase(key);
        if (database != nullptr && database->GetType() != ResourceIndexes::kDirectoryDatabaseType)
            LoadPreloadConfigurations();
    }
    // ApplyConfiguration returns before setting this property when no configuration is held, so
    // the level in mSettings is published here in any case.
    SetSystemProperty(kQualityLevelProperty, float(mSettings.mQualityLevel));
    mIndexes.LoadSampleHeaderIndex();
    return true;
}

// The order matters: sounds are stopped and get a last pass before groups and submixes go, and the
// stream pool goes while the core still exists. It also runs after a failed Initialize, so the
// core and the pool may be null.
void AudioSystem::Shutdown()
{
    mHandOver.ResetAudioSide();
    ReleaseControls();
    ReleaseTimers();
    StopAllSounds(true);
    RunFinalUpdatePass();
    mUpdatePassStart = 0.0;
    ReleaseGroups();
    ReleaseSubmixes();
    mRegistration.Remove();
    if (mStreamPool != nullptr && mCore != nullptr)
    {
        CoreLock lock(mCore);
        mCore->ReleaseStreamPool(mStreamPool);
    }
    mStreamPool = nullptr;
    if (mCore != nullptr && mOwnsCore)
    {
        if (mCoreProvider.mRelease)
            mCoreProvider.mRelease(mCoreProvider.mUser, mCore);
        mCore = nullptr;
        mOwnsCore = false;
        // A voice stopped above keeps itself until the middleware has run its teardown; with the
        // middleware gone there is none left to run, and a last pass lets it go.
        RunFinalUpdatePass();
    }
    mUpdateList.Clear();
    mSampleCache.Clear();
    mIndexes.Clear();
    mPlaylists.Clear();
    mVoiceTypes.clear();
    mHandles.ClearInternalRing();
    mHandles.ResetInstanceCounts();
    mQualityValues.clear();
    mSystemProperties.clear();
    mPausedGroups.clear();
    mFailedThisPass.clear();
    ReleaseResourceFactories();
}

void AudioSystem::RunFinalUpdatePass()
{
    mUpdateList.BeginPass();
    for (IUpdatable* object = mUpdateList.Current(); object; object = mUpdateList.Current())
    {
        // Moves on before the update, so that the list no longer stands on an object whose own
        // Update may take it off the list.
        mUpdateList.Advance();
        object->Update(1000000.0f, 1000000.0f);
    }
}

void AudioSystem::ReleaseResourceFactories()
{
    for (IResourceFactory* factory : mLentFactories)
    {
        // The old manager is called only while it is still the current one. Otherwise its pointer
        // is not used and just our reference on the factory is dropped.
        if (GetAudioResources() == mLentManager)
            mLentManager->RegisterFactory(false, factory, 0);
        factory->Release();
    }
    mLentFactories.clear();
    mLentManager = nullptr;
}

} // namespace Audio
