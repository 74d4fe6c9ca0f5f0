#pragma once
// cFlashUI: the one object through which the game talks to the Flash kit. It takes the kit's
// container movie, loads and unloads screen movies into it, and keeps the table of callbacks
// through which the movies call the game.
//
// A callback is found by the 32-bit FNV-1 hash of its lower-cased name, so names that differ
// only in letter case are one callback; registering a name again replaces the handler and
// function; names nobody registered are ignored. A handler may unregister itself (or others)
// while it is being served. Main thread only.

#include "compat/flashkit/MovieStore.h"

#include <cstdint>
#include <unordered_map>

// A callback: (the handler given at registration, the name the movie used, the arguments,
// their count). A callback that answers the movie calls SetCallbackResult before it returns.
using FlashCallbackFunction = void (*)(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

// An entry of a screen's static callback table.
struct FlashCallbackEntry
{
    FlashCallbackFunction mFunction;
    const char* mName;
};

class cFlashUI final : public FlashKit::ICallbackSink
{
public:
    // The one instance (the latest constructed), null when there is none.
    static cFlashUI* Get();

    cFlashUI();
    ~cFlashUI();
    cFlashUI(const cFlashUI&) = delete;
    cFlashUI& operator=(const cFlashUI&) = delete;

    // Takes the kit's container and becomes the receiver of the movies' calls; false when the
    // kit has no container.
    bool Init(FlashKit::cMovieStore& kit);
    // Releases the container and leaves the kit.
    void Shutdown();

    // Registers onLoaded for the handler under "<movieName>.OnLoadComplete", then asks the
    // container to load the file under that name at the depth. False when the container
    // refused (no such movie, no container).
    bool LoadMovie(const char* file, const char* movieName, double depth, FlashCallbackFunction onLoaded, void* handler);
    // Drops the load-complete callback and asks the container to unload the movie.
    bool UnloadMovie(const char* movieName);

    void RegisterCallback(void* handler, const char* name, FlashCallbackFunction function);
    void RegisterCallbacks(void* handler, const FlashCallbackEntry* entries, uint32_t count);
    void UnregisterCallback(const char* name);
    void UnregisterCallbacks(const FlashCallbackEntry* entries, uint32_t count);
    bool IsRegistered(const char* name) const;
    size_t CallbackCount() const { return mCallbacks.size(); }

    // A movie's call: the registered function of the name, else nothing.
    void DispatchCallback(const char* name, const FlashValue* arguments, uint32_t count);
    // The value the movie receives as the result of the callback being served.
    void SetCallbackResult(const FlashValue& value);

    // Empty array and object values of the container; false (out undefined) when the kit
    // could not make one.
    bool CreateArray(FlashValue& out);
    bool CreateObject(FlashValue& out);
    FlashValue* GetContainer() { return &mContainer; }

    // The callback id of a name.
    static uint32_t CallbackId(const char* name);

private:
    void OnMovieCall(const char* name, const FlashValue* arguments, uint32_t count) override;

    struct cEntry
    {
        FlashCallbackFunction mFunction = nullptr;
        void* mHandler = nullptr;
    };
    std::unordered_map<uint32_t, cEntry> mCallbacks;
    FlashKit::cMovieStore* mpKit = nullptr;
    FlashValue mContainer;
};
