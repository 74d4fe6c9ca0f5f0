#pragma once
// The run-time text (component type 47): one text label of the effects renderer, made at Start
// and freed at Stop, placed each frame at the component's position with the size, colour and
// alpha of its curves at the life fraction. Object parameter 8 replaces the text (a
// reference-counted text object).

#include "graphics/objects/IEffectText.h"
#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/game_components/TextDescription.h"

#include "app/kernel/LocalizedAssetString.h"

#include "effects/IComponent.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>
#include <string>

namespace GameComponents
{

class cTextComponent final : public Plexa::IComponent
{
public:
    explicit cTextComponent(const cTextDescription* description) : mDescription(description) {}

    // Takes the text labels of the draw interface (none: nothing is shown).
    void AttachDrawing(Plexa::IEffectsDraw* draw, const Plexa::EffectViewData* view) override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    // 8: an IEffectText replaces the text (the label is made again); always false.
    bool SetObjectParam(int32_t id, void* object) override;
    void SetVisible(bool visible) override;

    int32_t Label() const { return mLabel; }
    float LifeFraction() const { return mLifeFraction; }
    float Scale() const { return mScale; }
    const float* Position() const { return mPosition; }

private:
    ~cTextComponent() override;
    void CreateLabel();

    const cTextDescription* mDescription;
    Plexa::IEffectsTextLabels* mLabels = nullptr;
    bool mRunning = false;
    bool mVisible = true;
    int32_t mLabel = -1;
    float mScale = 1.0f;
    float mPosition[3] = {};
    float mLifeFraction = 0.0f;
    cLocalizedAssetString mLocalized;
    IEffectText* mOverride = nullptr;
};

Plexa::IComponent* CreateTextComponent(Plexa::cDescription* description);

} // namespace GameComponents
