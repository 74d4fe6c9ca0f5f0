/*
 * Plugs a create and a release hook into an audio system, so that its start-up gets a scripted
 * core, and both hooks write to one log shared by the whole process.
 */
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/tests/support/FakeAudioCore.h"
#include "audio/game/tests/support/MiddlewareTypes.h"

#include <string>
#include <vector>

namespace Audio::Testing
{

std::vector<std::string>& FakeCoreLog()
{
    static std::vector<std::string> log;
    return log;
}

void UseFakeCore(AudioSystem& system)
{
    AudioSystem::CoreProvider provider;
    provider.mCreate = [](void*, uint32_t size) -> tz::audio::core::IAudioCore* {
        // Built at the first creation and shared by later cores, which get no layer effects
        // because of the false below.
        static const MiddlewareTypes types;
        auto* core = new cFakeAudioCore;
        types.Register(*core, false);
        FakeCoreLog().push_back("Create " + std::to_string(size));
        return core;
    };
    provider.mRelease = [](void*, tz::audio::core::IAudioCore* core) {
        FakeCoreLog().push_back("Release");
        delete static_cast<cFakeAudioCore*>(core);
    };
    system.SetCoreProvider(provider);
}

} // namespace Audio::Testing
