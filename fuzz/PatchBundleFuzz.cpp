// Fuzz target of patch bundles: any bytes are loaded as a bundle, a lookup of the bundle's main
// patch follows, then the bundle is unloaded. A refused bundle must leave nothing loaded, and
// after the unload the buffer must be released.
#include "audio/patches/AssetManager.h"
#include "audio/patches/SymbolTable.h"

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

// Set up again now and then, so that the names a long run interns do not pile up.
struct Engine
{
    SymbolTable table;
    AssetManager assets;

    Engine()
    {
        Zo::ICoreAllocator* heap = Zo::GetDefaultCoreAllocator();
        Check(SetupSymbols(table, 64, 1024, 65536, heap, heap, nullptr));
        Check(assets.InitAssetManager(true));
    }
    ~Engine()
    {
        Check(assets.UnloadAllBundles());
        table.Release();
        SetSymbolTable(nullptr);
    }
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

    AssetManager& assets = gEngine->assets;
    t_symbol name{};
    if (!assets.LoadBundle(buffer.get(), size, &name))
    {
        Check(assets.GetBundleCount() == 0);
        Check(assets.IsBufferReleased(buffer.get()));
        return 0;
    }
    Check(assets.IsBundleLoaded(name));
    const char* text = nullptr;
    uint32_t length = 0;
    if (assets.LookupPatchText(name, name, assets.TypePd(), &text, &length))
    {
        Check(text >= reinterpret_cast<const char*>(buffer.get()) &&
              text + length <= reinterpret_cast<const char*>(buffer.get()) + size);
        volatile char sum = 0;
        for (uint32_t i = 0; i < length; ++i)
            sum = static_cast<char>(sum + text[i]);
        Check(assets.ReleasePatchText(text));
    }
    t_symbol unloaded{};
    Check(assets.UnloadBundle(buffer.get(), &unloaded));
    Check(SameSymbol(unloaded, name));
    Check(assets.IsBufferReleased(buffer.get()));
    Check(assets.GetBundleCount() == 0);
    return 0;
}
