#pragma once
// The graphics managers of the subsystems above the renderer core (lighting, the model
// world, baking, the effects services, the static-buffer draw and the vertex-declaration
// table) as the graphics system starts them: each owner registers a creator for its kind;
// the graphics system creates, initialises and publishes what is registered, updates it
// every frame and shuts it down in the reverse order. A kind without a creator is skipped
// with one log line and its App service entry stays empty.

#include <cstdint>

enum class eGraphicsManager : uint32_t
{
    kVertexDeclarations,    // the vertex-declaration table
    kStaticBufferDraw,      // "OV_Graphics/StaticBufferDraw"
    kLighting,              // App service entry GetLightingManager
    kModelWorld,            // App service entry GetModelManager
    kBake,                  // App service entry GetThumbnailRenderer
    kEffectsGraphics,       // the effects graphics service
    kEffectsRendererSystem, // "OV_Graphics/EffectsRendererSystem"
    kEffectsRenderer,       // App service entry GetEffectsRenderer
    kCount
};

class IGraphicsManager
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual bool Initialize() = 0;
    virtual bool Shutdown() = 0;
    // Once a frame: game and real elapsed seconds, and the real time in whole milliseconds.
    virtual void Update(float gameSeconds, float realSeconds, uint32_t realMilliseconds)
    {
        (void)gameSeconds, (void)realSeconds, (void)realMilliseconds;
    }
    virtual void UpdateInput(uint32_t value) { (void)value; }
    // The effects renderer's screen filters (other kinds have none): the handle of its filter
    // chain's source target, false (page and slot untouched) without a filter chain; whether
    // its filter chain holds at least one filter.
    virtual bool GetFilterSourceHandle(int32_t& page, int32_t& slot)
    {
        (void)page, (void)slot;
        return false;
    }
    virtual bool HasActiveFilters() { return false; }
    // What the App service entry holds (the object itself by default).
    virtual void* GetService() { return this; }

protected:
    virtual ~IGraphicsManager() = default;
};

// A new manager with one reference, or null.
using GraphicsManagerCreator = IGraphicsManager* (*)();

// Registers (or, with null, removes) the creator of a kind; returns the one it replaces.
GraphicsManagerCreator RegisterGraphicsManagerCreator(eGraphicsManager kind, GraphicsManagerCreator creator);
GraphicsManagerCreator FindGraphicsManagerCreator(eGraphicsManager kind);
// The kind's name in log lines ("lighting manager" ...).
const char* GraphicsManagerName(eGraphicsManager kind);
// The subsystem that owns the kind, named in the line of a kind that is absent.
const char* GraphicsManagerOwner(eGraphicsManager kind);
