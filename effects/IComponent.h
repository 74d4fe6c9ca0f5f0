#pragma once
// The run-time interface of every effect component (and of a whole visual effect seen as one),
// in slot order, and the frame statistics an effect world fills while it updates them.
//
// A component type overrides what it does; the other slots keep these defaults: Attach, Detach,
// Update, SetTransforms, SetVisible, SetPaused and the two type-specific slots do nothing, the
// three parameter setters answer false (not taken), AddRef adds a reference and Release drops
// one and deletes the component at zero (the count starts at 0; the creator takes the first).

#include <cstdint>

class Transform;

namespace Plexa
{

class cEffectsWorld;
class cEffectsManager;
class EffectParams;
class IEffectsDraw;
struct EffectViewData;

// Nineteen 32-bit counters; an effect world zeroes them before its update.
struct FrameStatistics
{
    enum eWord : uint32_t
    {
        kEffectsUpdated = 0,   // word 1
        kComponentSlots = 1,   // word 2
        kActiveComponents = 2, // word 3
        kLiveTextureParticles = 3,
        kDrawnTextureParticles = 4,
        kLiveModelParticles = 5,
        kDrawnModelParticles = 6,
        kModels = 7,           // word 8: the model components updated
        kMetaParticles = 8,    // word 9
        kDecals = 9,           // word 10
        kRibbonSegments = 11,  // word 12
        kActiveSounds = 12,    // word 13: the sound components that played this update
        kWordCount = 19,
    };

    uint32_t mWords[kWordCount] = {};

    uint32_t& operator[](eWord word) { return mWords[word]; }
    uint32_t operator[](eWord word) const { return mWords[word]; }
};

// The manager's and worlds' name for the same nineteen counters, indexed by number: 0 live
// effects, 1 effects updated, 2 component slots walked, 3 active components, 4 to 13 the
// component runtimes' counts, 14 the frame's distribution budget.
using EffectCounters = FrameStatistics;

// Float parameter ids that components take through SetFloatParam.
enum eFloatParam : int32_t
{
    kFloatParamScale = 1,
    kFloatParamGain = 15,
    kFloatParamAttenuationScale = 24,
};

class IComponent
{
public:
    IComponent() = default;
    IComponent(const IComponent&) = delete;
    IComponent& operator=(const IComponent&) = delete;

    // Slot 0: the world it plays in, its resource source (the effects manager) and the
    // effect's parameter block (or null).
    virtual void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters)
    {
        (void)world, (void)resources, (void)parameters;
    }
    virtual void Detach() {}
    // Right after Attach: the world's draw interface (null: nothing is drawn) and the view
    // record it refreshes each frame (valid while the world lives).
    virtual void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) { (void)draw, (void)view; }
    virtual void Start(int32_t value) = 0;
    // value 1: at once; 0: let it finish.
    virtual void Stop(int32_t value) = 0;
    virtual bool IsActive() const = 0;
    // Slot 5: dt in seconds, the strength or phase value, the statistics (or null).
    virtual void Update(float dt, float strength, FrameStatistics* statistics)
    {
        (void)dt, (void)strength, (void)statistics;
    }
    // The component's place is local followed by parent.
    virtual void SetTransforms(const Transform& local, const Transform& parent) { (void)local, (void)parent; }
    // False when the component does not take the id.
    virtual bool SetFloatParam(int32_t id, const float* values, int32_t count)
    {
        (void)id, (void)values, (void)count;
        return false;
    }
    virtual bool SetIntParam(int32_t id, const int32_t* values, int32_t count)
    {
        (void)id, (void)values, (void)count;
        return false;
    }
    virtual bool SetObjectParam(int32_t id, void* object)
    {
        (void)id, (void)object;
        return false;
    }
    virtual void SetVisible(bool visible) { (void)visible; }
    virtual void SetPaused(bool paused) { (void)paused; }
    // Slots 12 and 13: what they set is the type's own (the particles' partner and description).
    virtual void SetPartner(void* partner) { (void)partner; }
    virtual void SetDescription(void* description) { (void)description; }
    virtual int32_t AddRef() { return ++mRefCount; }
    virtual int32_t Release()
    {
        if (--mRefCount > 0)
            return mRefCount;
        delete this;
        return 0;
    }

protected:
    virtual ~IComponent() = default;

private:
    int32_t mRefCount = 0;
};

} // namespace Plexa
