// Fuzz target of patch bundles: any bytes are loaded as a bundle into a System, a lookup of the
// bundle's main patch follows, then an instance of it runs a few updates (its groups read the
// bundle's group records) and the bundle is unloaded. A refused bundle must leave nothing
// loaded; after the unload no instance may be left and the buffer must be released.
#include "audio/patches/AssetManager.h"
#include "audio/patches/System.h"
#include "audio/patches/VoiceHost.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace ZoPd;

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition)
    {
        std::fprintf(stderr, "patch_bundle: check at line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

// Voices start and play until stopped; controls resolve.
class cHost final : public VoiceHost
{
public:
    double CurrentTime() override { return time; }
    bool StartVoice(t_symbol, double, IVoiceParameterIterator& parameters, const VoiceOwner&, uint32_t* handle) override
    {
        t_symbol name;
        VoiceParameterValue value;
        while (parameters.Next(&name, &value))
        {
        }
        *handle = ++mNext;
        return true;
    }
    void StopVoice(uint32_t) override {}
    void PauseVoice(uint32_t, int32_t) override {}
    bool ResolveControl(uint32_t, const char*, uint32_t* handle) override
    {
        *handle = 1;
        return true;
    }
    bool SetVoiceSymbol(uint32_t, t_symbol, t_symbol) override { return true; }
    bool SetVoiceFloat(uint32_t, t_symbol, float) override { return true; }
    bool IsVoicePlaying(uint32_t handle) override { return handle % 2 == 0; }
    double time = 0.0;

private:
    uint32_t mNext = 0;
};

// Set up again now and then, so that the names a long run interns do not pile up.
struct Engine
{
    cHost host;
    System* system = nullptr;

    Engine()
    {
        SystemConfiguration c = GameConfiguration(Zo::GetDefaultCoreAllocator(), &host);
        c.symbolCapacity = 1024;
        c.symbolBufferBytes = 65536;
        Check(CreateSingleton(c));
        system = GetSingleton();
    }
    ~Engine() { Check(DestroySingleton()); }
};

std::unique_ptr<Engine> gEngine;
int gRuns = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    if (!gEngine || ++gRuns % 500 == 0)
    {
        gEngine.reset();
        gEngine = std::make_unique<Engine>();
    }
    // An exact-size copy, so that any read past the end is seen.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size ? size : 1]);
    if (size)
        std::memcpy(buffer.get(), data, size);

    System& system = *gEngine->system;
    AssetManager& assets = system.GetAssets();
    uint32_t hash = 0;
    if (!system.LoadBundle(buffer.get(), size, &hash))
    {
        Check(assets.GetBundleCount() == 0);
        Check(system.IsBufferReleased(buffer.get()));
        return 0;
    }
    Check(system.IsBundleLoaded(hash));
    t_symbol name{};
    Check(system.GetSymbols().FindByHash(hash, &name));
    const char* text = nullptr;
    uint32_t length = 0;
    if (assets.LookupPatchText(name, name, assets.TypePd(), &text, &length))
    {
        Check(text >= reinterpret_cast<const char*>(buffer.get()) &&
              text + length <= reinterpret_cast<const char*>(buffer.get()) + size);
        Check(assets.ReleasePatchText(text));
    }
    int32_t id = -1;
    if (system.CreateInstance(hash, &id))
    {
        for (int step = 1; step <= 3; ++step)
        {
            gEngine->host.time += 0.1;
            system.Update();
        }
    }
    Check(system.UnloadBundle(buffer.get()));
    Check(system.IsBufferReleased(buffer.get()));
    Check(assets.GetBundleCount() == 0);
    Check(system.GetInstances().GetInstanceCount() == 0);
    system.GetCallbacks().DiscardPending();
    return 0;
}
