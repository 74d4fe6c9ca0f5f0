/*
 * Holds one shared set of callbacks that lead to the resource manager and loader, and turns each
 * request into a call through a private copy of that set, giving null or doing nothing where a
 * callback is unset.
 */
#include "audio/game/layer/IAudioResources.h"

#include <mutex>

namespace Audio
{

namespace
{

std::mutex gSourceLock;
AudioResourcesSource gSource;

AudioResourcesSource CurrentSource()
{
    // The lock covers only the copy, so a callback runs unlocked and may itself call
    // SetAudioResourcesSource without deadlocking on this non-recursive mutex.
    std::lock_guard<std::mutex> lock(gSourceLock);
    return gSource;
}

} // namespace

void SetAudioResourcesSource(const AudioResourcesSource& source)
{
    std::lock_guard<std::mutex> lock(gSourceLock);
    gSource = source;
}

IAudioResources* GetAudioResources()
{
    const AudioResourcesSource source = CurrentSource();
    return source.mResources != nullptr ? source.mResources() : nullptr;
}

IAudioLoader* GetAudioLoader()
{
    const AudioResourcesSource source = CurrentSource();
    return source.mLoader != nullptr ? source.mLoader() : nullptr;
}

IAudioResources* CreateOwnAudioResources()
{
    const AudioResourcesSource source = CurrentSource();
    return source.mCreateOwn != nullptr ? source.mCreateOwn() : nullptr;
}

void ReleaseOwnAudioResources(IAudioResources* resources)
{
    const AudioResourcesSource source = CurrentSource();
    if (resources != nullptr && source.mReleaseOwn != nullptr)
        source.mReleaseOwn(resources);
}

} // namespace Audio
