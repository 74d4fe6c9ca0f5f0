#pragma once
// The screen component (type 9): a full-screen overlay in one of ten blend modes, or a chain
// of screen filters (mode 10), for as long as it runs. The component keeps only the timing
// and the per-frame colour, strength and second value; the screen effect itself is added,
// updated, signalled and removed through the effects renderer.

#include "effects/IComponent.h"
#include "effects/components/SmallDescriptions.h"

#include <cstdint>

namespace Plexa
{

struct GlobalEffectSettings;

// What the renderer is given to add a screen effect.
struct ScreenEffectRequest
{
    uint8_t mMode = 0;
    uint8_t mZero = 0;
    uint16_t mLayer = 0;
    uint64_t mTextureKey = ~uint64_t(0);
    const std::vector<ScreenFilter>* mFilters = nullptr;
};

class cScreenRuntime final : public IComponent
{
public:
    enum eFlag : uint32_t
    {
        kLoop = 0x1,
        kHold = 0x2,
        kWorldFalloff = 0x4,
        kSignalAtAdd = 0x8,
        kSignalAtEnd = 0x10,
    };

    explicit cScreenRuntime(const ScreenDescription* description) : mDescription(description) {}

    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) override;
    void Detach() override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    void SetVisible(bool visible) override;

    const ScreenDescription* mDescription;
    const GlobalEffectSettings* mSettings = nullptr;
    IEffectsDraw* mDraw = nullptr;
    bool mRunning = false;
    bool mVisible = true;
    int32_t mHandle = -1;
    float mTime = 0.0f;
    float mRate = 0.0f;
    float mFadeNear = 1.0f;
    float mFadeFar = 1.0f;
    float mAlpha = 1.0f;
    float mColour[3] = {1.0f, 1.0f, 1.0f};
    float mPosition[3] = {0.0f, 0.0f, 0.0f};

private:
    bool Add();
    void Remove();
};

void RegisterScreenRuntimeType();

} // namespace Plexa
