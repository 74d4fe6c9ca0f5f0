#pragma once
// The kit's start-up: the system started with a heap description and stopped, and the loader
// to which the game attaches its states (log, file opener, image loader and the rest). Both
// record what they are asked, in order, for tests.

#include <cstdint>
#include <string>
#include <vector>

namespace FlashKit {

struct cHeapDescription
{
    uint32_t mFlags = 0;
    uint32_t mMinAlignment = 16;
    uint32_t mGranularity = 0x4000;
    uint32_t mReserve = 0x4000;
    uint32_t mThreshold = 0x40000;
    uint32_t mLimit = 0;
    uint32_t mHeapId = 1;
    uint32_t mArena = 0;
    bool operator==(const cHeapDescription&) const = default;
};

// The loader's state kinds.
enum class eLoaderState
{
    kLog,
    kImageCreator,
    kParameter,
    kFileOpener,
    kImageLoader,
    kTranslator,
    kFontMap,
    kFontLibrary,
    kExternalInterface,
    kRenderConfig,
};
const char* LoaderStateName(eLoaderState state);

class cKitSystem
{
public:
    // False when the system runs already.
    bool Init(const cHeapDescription& heap);
    bool Destroy();
    bool IsRunning() const { return mRunning; }
    const cHeapDescription& Heap() const { return mHeap; }
    const std::vector<std::string>& Calls() const { return mCalls; }

private:
    bool mRunning = false;
    cHeapDescription mHeap;
    std::vector<std::string> mCalls;
};

class cLoader
{
public:
    // Attaching a kind again replaces the state; detaching a kind not attached does nothing.
    void Attach(eLoaderState state, void* object);
    void Detach(eLoaderState state);
    void* Get(eLoaderState state) const;
    // "Attach(Log)", "Detach(FontMap)", in order.
    const std::vector<std::string>& Calls() const { return mCalls; }
    size_t AttachedCount() const { return mStates.size(); }

private:
    std::vector<std::pair<eLoaderState, void*>> mStates;
    std::vector<std::string> mCalls;
};

} // namespace FlashKit
