/*
 * Starts, drives and shuts down the legacy sound library around a single global Library record.
 * Start fixes a working copy of the configuration, allocates the members, installs gEngine for the
 * service plug-in and creates a bridge voice that sends into a SubMix. The plug-in side then calls
 * back through gEngine for updates, ticks and mixing. Shutdown runs its hooks while the members
 * still exist, then frees them and clears the callback lists. The configuration survives a
 * shutdown, so a later Start reuses it.
 */
#include "audio/middleware/sfx4/Sfx4Library.h"

#include "audio/middleware/core/PlugInRegistry.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/Send.h"
#include "audio/middleware/plugins/Sfx4Service.h"
#include "audio/middleware/sfx4/LegacyMixer.h"
#include "audio/middleware/sfx4/LegacyRuntime.h"
#include "audio/middleware/sfx4/ProcessorFeatures.h"
#include "audio/middleware/sfx4/SpeakerTable.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>

namespace tz::audio::sfx4 {

namespace {

// The generator's built-in seed words.
constexpr uint32_t kSeedWords[6] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu};

struct Library
{
    // The editable record handed out by GetConfiguration. Start copies it into applied, so edits
    // made while running wait for the next start.
    Configuration configuration;
    bool configurationRead = false;
    uint32_t capabilities = 0;
    Configuration applied;
    bool initialised = false;
    core::System* system = nullptr;
    core::Voice* bridge = nullptr;
    uint32_t ticks = 0;
    float masterVolume = 1.0f;
    uint8_t* bankList = nullptr;
    SpeakerTable speakers;
    UpdateCallback updates[kMaxUpdateCallbacks] = {};
    uint32_t updateCount = 0;
    TickClient* tickClients = nullptr;
    // Free slots are null and may lie between used ones.
    ShutdownHook hooks[4] = {};
    uint32_t random[6] = {};
};

Library gLibrary;

// Forwards the service plug-in's calls to this library's free functions, so the plug-in needs only
// the Sfx4Engine interface.
class Engine final : public plugins::Sfx4Engine
{
public:
    void Rebuild(float sampleRate) override { RebuildMixer(sampleRate); }
    void Update() override { RunUpdate(); }
    void Tick() override { RunTick(); }
    void Mix(float* const channels[6], uint32_t frames) override { MixFrames(channels, frames); }
    void DeliverNotices() override { DeliverQueuedNotices(); }
    void Shutdown() override
    {
        // Dropped first, so that a later StopBridge cannot release a voice that is already going
        // away.
        gLibrary.bridge = nullptr;
        // The qualified name is needed: a plain Shutdown() would find this member and recurse
        // without end.
        sfx4::Shutdown();
    }
};

Engine gEngine;

uint32_t DetectCapabilities()
{
    return ProcessorFeatures();
}

// The sums wrap at 32 bits. Each start seeds again, so the same randomSeed repeats the same
// sequence.
void SeedRandom(uint32_t seed)
{
    for (uint32_t i = 0; i < 6; ++i)
        gLibrary.random[i] = kSeedWords[i] + seed;
}

// Polls until the batch current on entry is complete. The lock is dropped before each sleep so
// that other threads can take it meanwhile.
void WaitForCommandBatch(core::System& system)
{
    system.Lock();
    const uint32_t batch = system.GetCommandBatch();
    system.Unlock();
    for (;;) {
        system.Lock();
        const bool done = system.IsCommandComplete(batch);
        system.Unlock();
        if (done)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Also cleans up after a failed Initialise, when the speaker table or bank list may never have
// been allocated, so both are handled when null.
void FreeMembers(core::System& system)
{
    ShutDownRuntime(system);
    gLibrary.speakers.Free(*system.GetAllocator());
    if (gLibrary.bankList)
        system.Free(gLibrary.bankList);
    gLibrary.bankList = nullptr;
}

// Start calls this with the command lock held. On failure the members are freed and initialised
// and system are reset, so Start can be tried again.
int32_t Initialise(core::System& system)
{
    Library& lib = gLibrary;
    SeedRandom(lib.applied.randomSeed);
    lib.system = &system;
    lib.initialised = true;
    lib.ticks = 0;
    lib.masterVolume = 1.0f;
    const size_t bankBytes = size_t(lib.applied.bankCount) * 8;
    // At least 8 bytes are requested, so a bankCount of 0 still gives a real block and null can
    // only mean failure. The default of 16 banks takes 128 bytes.
    lib.bankList = static_cast<uint8_t*>(system.Alloc(std::max<size_t>(bankBytes, 8), "Bank List Array", 16));
    const uint32_t speakers = std::clamp<uint32_t>(lib.applied.mainChannels, 1, SpeakerTable::kMaxSpeakers);
    if (!lib.bankList || !lib.speakers.Build(speakers, *system.GetAllocator()) ||
        !SetUpRuntime(system, lib.applied, lib.capabilities)) {
        FreeMembers(system);
        lib.initialised = false;
        lib.system = nullptr;
        return kNoFreeSlot;
    }
    std::memset(lib.bankList, 0, bankBytes);
    return 0;
}

// Returns the descriptor already registered under this id if there is one. setUp runs only when
// there is none, and before the descriptor is added.
core::PlugInDescriptor* EnsureRegistered(core::System& system, core::PlugInDescriptor& descriptor, void (*setUp)())
{
    core::PlugInRegistry* registry = system.GetPlugInRegistry();
    if (!registry)
        return nullptr;
    if (core::PlugInDescriptor* found = registry->Find(descriptor.mId))
        return found;
    setUp();
    return registry->Add(&descriptor);
}

void CreateBridge(core::System& system, void* subMix)
{
    system.Lock();
    core::PlugInDescriptor* service =
        EnsureRegistered(system, plugins::Sfx4Service::Descriptor(), &plugins::Sfx4Service::SetUpType);
    core::PlugInDescriptor* send = EnsureRegistered(system, plugins::Send::Descriptor(), &plugins::Send::SetUpType);
    if (service && send) {
        // The order matters: the service comes first and the send second, which is why the connect
        // event below goes to plugIns[1].
        const core::VoiceCreationRecord records[2] = {{nullptr, service, 6}, {nullptr, send, 6}};
        core::PlugIn** plugIns = nullptr;
        core::Voice* voice = core::Voice::Create(0, 2, records, &plugIns, &system);
        if (voice) {
            voice->mpName = "Sfx4 Service";
            plugins::ConnectByPointerParams connect{
                static_cast<plugins::SubMix*>(subMix ? subMix : system.GetMasterSubMix())};
            plugIns[1]->HandleEvent(plugins::Send::EVENT_CONNECTBYPOINTER, &connect);
            gLibrary.bridge = voice;
        }
    }
    system.Unlock();
}

} // namespace

// The defaults are written on the first call only, so changes made through the returned reference
// are kept.
Configuration& GetConfiguration()
{
    if (!gLibrary.configurationRead) {
        gLibrary.configuration = Configuration{};
        gLibrary.capabilities = DetectCapabilities();
        gLibrary.configurationRead = true;
    }
    return gLibrary.configuration;
}

uint32_t Capabilities()
{
    // Called for its side effect of detecting the processor on first use.
    GetConfiguration();
    return gLibrary.capabilities;
}

int32_t Start(core::System& system, void* subMix)
{
    if (gLibrary.initialised)
        return 0;
    WaitForCommandBatch(system);
    system.Lock();
    // A copy, so the limits below do not alter the caller's record. A streamCount of 40, for
    // example, is applied as 32 but still reads 40 there.
    Configuration applied = GetConfiguration();
    applied.maxVoices = 255;
    applied.streamCount = std::min<uint8_t>(applied.streamCount, kMaxStreams);
    applied.voiceCount = std::min(applied.voiceCount, applied.maxVoices);
    if (!(gLibrary.capabilities & kFeatureSse))
        applied.vectorMixing = 0;
    gLibrary.applied = applied;
    const int32_t result = Initialise(system);
    system.Unlock();
    if (result < 0)
        return result;
    // The engine is installed before the voice that hosts the service plug-in is created.
    plugins::SetSfx4Engine(&gEngine);
    CreateBridge(system, subMix);
    return 0;
}

int32_t Shutdown()
{
    Library& lib = gLibrary;
    if (!lib.initialised)
        return kNotStarted;
    core::System& system = *lib.system;
    system.Lock();
    // Hooks run under the command lock and before anything is freed, so they can still use the
    // library. The slots are then emptied, so a hook must be added again after each start.
    for (ShutdownHook hook : lib.hooks)
        if (hook)
            hook();
    std::fill(std::begin(lib.hooks), std::end(lib.hooks), nullptr);
    FreeMembers(system);
    lib.updateCount = 0;
    lib.tickClients = nullptr;
    lib.initialised = false;
    lib.system = nullptr;
    plugins::SetSfx4Engine(nullptr);
    system.Unlock();
    return 0;
}

void StopBridge()
{
    Library& lib = gLibrary;
    if (!lib.system || !lib.bridge)
        return;
    lib.system->Lock();
    // The pointer is cleared only if the release was accepted, so a second call does not release
    // the voice twice.
    if (lib.bridge->Release())
        lib.bridge = nullptr;
    lib.system->Unlock();
}

bool IsInitialised() { return gLibrary.initialised; }
core::System* GetSystem() { return gLibrary.system; }

void Lock()
{
    // Before the library is started this falls back to the global System; with neither, it does
    // nothing.
    if (core::System* system = gLibrary.system ? gLibrary.system : core::System::Get())
        system->Lock();
}

void Unlock()
{
    if (core::System* system = gLibrary.system ? gLibrary.system : core::System::Get())
        system->Unlock();
}

const Configuration& Applied() { return gLibrary.applied; }
uint32_t TickCount() { return gLibrary.ticks; }
float MasterVolume() { return gLibrary.masterVolume; }
const SpeakerTable& Speakers() { return gLibrary.speakers; }
uint32_t OutputChannels() { return uint32_t(gLibrary.applied.mainChannels) + gLibrary.applied.lfeChannels; }

bool RegisterUpdateCallback(UpdateCallback callback)
{
    Library& lib = gLibrary;
    if (!callback || lib.updateCount >= kMaxUpdateCallbacks)
        return false;
    lib.updates[lib.updateCount++] = callback;
    return true;
}

void UnregisterUpdateCallback(UpdateCallback callback)
{
    Library& lib = gLibrary;
    for (uint32_t i = 0; i < lib.updateCount; ++i) {
        if (lib.updates[i] == callback) {
            // Later entries move down one place, which keeps the calling order: removing B from A,
            // B, C leaves A, C.
            std::copy(lib.updates + i + 1, lib.updates + lib.updateCount, lib.updates + i);
            lib.updates[--lib.updateCount] = nullptr;
            return;
        }
    }
}

// Links the caller's own record at the head, so the newest client is called first. The record must
// stay alive until removed and must not be added while already linked.
void AddTickClient(TickClient* client)
{
    client->next = gLibrary.tickClients;
    gLibrary.tickClients = client;
}

void RemoveTickClient(TickClient* client)
{
    // Walks the links, not the clients, so the head is unlinked in the same way as the rest.
    for (TickClient** link = &gLibrary.tickClients; *link; link = &(*link)->next) {
        if (*link == client) {
            *link = client->next;
            client->next = nullptr;
            return;
        }
    }
}

// All slots are checked before storing, since the same hook may sit after a free one. With four
// other hooks present the new one is dropped silently.
void AddShutdownHook(ShutdownHook hook)
{
    ShutdownHook* free = nullptr;
    for (ShutdownHook& slot : gLibrary.hooks) {
        if (slot == hook)
            return;
        if (!slot && !free)
            free = &slot;
    }
    if (free)
        *free = hook;
}

void RemoveShutdownHook(ShutdownHook hook)
{
    for (ShutdownHook& slot : gLibrary.hooks)
        if (slot == hook)
            slot = nullptr;
}

void RunUpdate()
{
    if (!gLibrary.initialised)
        return;
    for (uint32_t i = 0; i < gLibrary.updateCount; ++i)
        gLibrary.updates[i]();
}

void RunTick()
{
    if (!gLibrary.initialised)
        return;
    // Advanced before the voices and clients run, so they see the new tick number.
    ++gLibrary.ticks;
    TickVoices();
    for (TickClient* client = gLibrary.tickClients; client;) {
        TickClient* next = client->next; // a client may unlink itself
        client->callback(client->userData);
        client = next;
    }
}

namespace {
// Kept outside Library and not reset by Shutdown, so registration can come before the start and
// outlast a restart.
bool gLayer3 = false;
}

void RegisterLayer3Decoders()
{
    Lock();
    gLayer3 = true;
    if (IsInitialised())
        Mixer().EnableLayer3(true);
    Unlock();
}
bool Layer3DecodersRegistered() { return gLayer3; }

// The state moves down one word and the last word is mixed with t, made from the word that drops
// out. The shift by 17 leaves the top 15 bits, 0 to 32767. Until Initialise seeds it the state is
// all zeros and the result is 0.
uint32_t Random()
{
    // xorshift over the six seed words.
    uint32_t* s = gLibrary.random;
    uint32_t t = s[0] ^ (s[0] << 11);
    std::copy(s + 1, s + 6, s);
    s[5] = s[5] ^ (s[5] >> 19) ^ t ^ (t >> 8);
    return (s[5] >> 17) & 0x7FFF;
}

} // namespace tz::audio::sfx4
