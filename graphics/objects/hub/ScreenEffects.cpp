// The hub's full-screen effects: the screen-effect stages, the screen fade, the red tinge, the
// shadow switches and mode, and the pipeline stages that follow the graphics options.

#include "graphics/objects/hub/GameGraphics.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/renderers/IGameRenderers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cmath>

namespace {

// The hash ignores case, so "distortion" gives the same id as "Distortion" would; any other change
// of spelling names another stage.
uint32_t ScreenStageId(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// Stage ids, worked out once.
struct cScreenStages
{
    // The position is the effect kind taken by SetScreenEffect. The fade code uses index 2 and the
    // red tinge index 1 directly, so reordering the names would switch the wrong stages.
    uint32_t mScreen[5] = {ScreenStageId("GrayScale"), ScreenStageId("RedTinge"), ScreenStageId("TintScreen"), ScreenStageId("ScreenClear"),
                           ScreenStageId("DrawArrow")};
    uint32_t mGlobalShadows = ScreenStageId("GlobalShadows");
    uint32_t mSpotShadows = ScreenStageId("SpotShadows");
    uint32_t mOverdrive = ScreenStageId("Overdrive");
    uint32_t mGlow = ScreenStageId("Glow");
    uint32_t mDistortion = ScreenStageId("distortion");
    uint32_t mFog = ScreenStageId("Fog");
    uint32_t mToonShading = ScreenStageId("ToonShading");
    uint32_t mAnimViewer = ScreenStageId("AnimViewer");
    uint32_t mTarn = ScreenStageId("Tarn");
};

const cScreenStages& ScreenStages()
{
    static const cScreenStages stages;
    return stages;
}

constexpr uint32_t kShaderDataRedTinge = 715;
constexpr uint32_t kShaderDataScreenFade = 717;
constexpr uint32_t kShadowOption = 0x0461709e;
constexpr uint32_t kShadowsAllowedProperty = 96;
constexpr uint32_t kOptionProperties[8] = {0x790f33ce, 0x731e8c48, 0x4270d0f6, 0x1a3624a7,
                                           0xf736ce4e, 0x72759e7c, 0x28d928eb, 0xbf9455a7};
// Bit 31 lies clear of the eight option bits, so it can mark mOptionBits without being mistaken
// for an option.
constexpr uint32_t kOptionsNeverApplied = 0x80000000u;
constexpr float kBeatSeconds = 0.3f;
constexpr float kTingeCycleSeconds = 0.9f;

// The published blocks (the shaders read them through their pointers).
float sScreenFade[4] = {};
float sRedTinge[4] = {};

// A boolean App property; missing or of another type counts as false.
bool GraphicsOptionOn(uint32_t id)
{
    bool on = false;
    return cPropertyList::GetBool(&AppPropertyList(), id, on) && on;
}

} // namespace

void cGameGraphics::SwitchStage(uint32_t stageId, bool on)
{
    SetStageEnabled(stageId, on);
}

void cGameGraphics::SetScreenEffect(int32_t kind, bool on)
{
    if (kind < 0 || kind > 4)
        return;
    SwitchStage(ScreenStages().mScreen[kind], on);
}

// Asking for the mode already set does nothing, not even with another duration, so repeated calls
// do not restart a fade. A new mode starts from zero elapsed time; its stage is switched on by the
// next UpdateScreenFade, while kFadeNone switches it off at once.
void cGameGraphics::StartScreenFade(int32_t mode, float duration)
{
    if (mode == mFadeMode)
        return;
    mFadeDuration = duration;
    mFadeMode = mode;
    mFadeElapsed = 0.0f;
    if (mode == kFadeNone)
        SwitchStage(ScreenStages().mScreen[2], false);
}

void cGameGraphics::StopScreenFade()
{
    mFadeMode = kFadeNone;
    SwitchStage(ScreenStages().mScreen[2], false);
}

// A finished fade-out keeps its mode yet counts as done: with duration 2, an elapsed time of 2 is
// already enough.
bool cGameGraphics::IsScreenFadeDone() const
{
    return !(mFadeMode != kFadeNone && mFadeDuration > mFadeElapsed);
}

// Pulse and flash share one clock in mRedTinge[2]. It goes back to zero only when both levels are
// zero, so changing the level of a running pulse does not break its beat.
void cGameGraphics::SetRedTingePulse(float level)
{
    if (mRedTinge[0] == 0.0f && mRedTinge[1] == 0.0f)
        mRedTinge[2] = 0.0f;
    mRedTinge[0] = level;
}

void cGameGraphics::SetRedTingeFlash(float level)
{
    if (mRedTinge[0] == 0.0f && mRedTinge[1] == 0.0f)
        mRedTinge[2] = 0.0f;
    mRedTinge[1] = level;
}

void cGameGraphics::SetOverdriveStage(bool on)
{
    SwitchStage(ScreenStages().mOverdrive, on);
}

// Publishes this frame's level first and adds the frame time last, so the first frame shows the
// exact start. With duration 2 and 0.5 elapsed the level is 0.25, which a fade-out turns into
// 0.75.
void cGameGraphics::UpdateScreenFade(float frameTime)
{
    if (mFadeMode == kFadeNone)
        return;
    float level;
    // Zero elapsed time marks the first frame. Taking it here also keeps a zero duration from
    // reaching the division below, since any later time is then past the end.
    if (mFadeElapsed == 0.0f)
    {
        SwitchStage(ScreenStages().mScreen[2], true);
        level = 0.0f;
    }
    else if (mFadeElapsed > mFadeDuration)
    {
        // A finished fade-in ends itself and releases the stage. A fade-out goes on publishing its
        // end level, 1 - 1 = 0, until it is stopped or replaced.
        if (mFadeMode == kFadeIn)
        {
            mFadeMode = kFadeNone;
            SwitchStage(ScreenStages().mScreen[2], false);
            return;
        }
        level = 1.0f;
    }
    else
        level = mFadeElapsed / mFadeDuration;
    if (mFadeMode == kFadeOut)
        level = 1.0f - level;
    sScreenFade[0] = sScreenFade[1] = sScreenFade[2] = level;
    sScreenFade[3] = 1.0f;
    SetShaderData(kShaderDataScreenFade, sScreenFade, true);
    mFadeElapsed += frameTime;
}

// The stronger level sets g, but a pulse above zero decides the form: its beats win over the
// steady colour of the flash.
void cGameGraphics::UpdateRedTinge(float frameTime)
{
    float& pulse = mRedTinge[0];
    float& flash = mRedTinge[1];
    float& phase = mRedTinge[2];
    const float strongest = std::max(pulse, flash);
    if (strongest > 0.0f)
    {
        SwitchStage(ScreenStages().mScreen[1], true);
        const float g = 0.8f * strongest + 0.2f;
        if (pulse > 0.0f)
        {
            phase += frameTime;
            while (phase > kTingeCycleSeconds)
                phase -= kTingeCycleSeconds;
            // Beats of 0.3 s: full, half, none.
            int32_t beat = std::min(int32_t(phase / kBeatSeconds), 2);
            // A phase of 0.45 is beat 1 with offset 0.15: the sine is at its peak of 1, halved to
            // 0.5, so the outer components become 0.125.
            const float offset = phase - float(beat) * kBeatSeconds;
            float f = std::sin(offset / kBeatSeconds * float(M_PI));
            if (beat == 1)
                f *= 0.5f;
            else if (beat == 2)
                f = 0.0f;
            sRedTinge[0] = 0.25f * f;
            sRedTinge[1] = g;
            sRedTinge[2] = g;
            sRedTinge[3] = 0.25f * f;
        }
        else
        {
            sRedTinge[0] = 0.3f;
            sRedTinge[1] = g;
            sRedTinge[2] = g;
            sRedTinge[3] = 0.0f;
        }
        SetShaderData(kShaderDataRedTinge, sRedTinge, true);
    }
    else
        SwitchStage(ScreenStages().mScreen[1], false);
    // Only the flash runs down by itself: a level of 1 lasts about two seconds. The pulse stays
    // until it is set again.
    if (flash > 0.0f)
        flash -= 0.5f * frameTime;
}

void cGameGraphics::UpdateShadowSwitches()
{
    Materials::cScriptRenderer* pipeline = GetPipeline();
    const bool global = !pipeline || pipeline->IsStageEnabled(ScreenStages().mGlobalShadows);
    const bool spot = !pipeline || pipeline->IsStageEnabled(ScreenStages().mSpotShadows);
    // The bits say what is off: bit 0 global shadows, bit 1 spot shadows. Without a pipeline both
    // count as on and the flags are 0.
    if (mLightRenderer)
        mLightRenderer->SetShadowFlags((global ? 0u : 1u) | (spot ? 0u : 2u));
}

void cGameGraphics::UpdateShadowMode()
{
    ConfigManager* config = GetConfigManager();
    // Option values 1 to 3 become 0 to 2 and the rest are clamped, so a missing config manager
    // ends at 0 too.
    int32_t q = std::clamp((config ? config->GetOption(kShadowOption) : 0) - 1, 0, 2);
    if (!AppPropertyList().GetBool(kShadowsAllowedProperty))
        q = 0;
    int32_t mode = 0;
    if (q > 0)
    {
        // The first shadow flag wins over the second. Option value 3 with the first flag set gives
        // q = 2 and mode 6 + 1 = 7; value 2 with neither gives mode 2.
        const int32_t base = mShadowFlags[0] ? 6 : mShadowFlags[1] ? 4 : 2;
        mode = base + (q - 1);
    }
    mShadowMode = mode;
    if (mLightRenderer)
        mLightRenderer->SetShadowMode(mode);
}

void cGameGraphics::UpdateOptionStages()
{
    // Leaving before the change count is stored means that changes made without a pipeline are
    // still picked up once there is one.
    if (!GetPipeline() && !GetGamePipeline())
        return;
    const uint32_t changes = AppPropertyList().GetChangeCount();
    if (changes == mOptionChangeCount)
        return;
    mOptionChangeCount = changes;
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 8; ++i)
        if (GraphicsOptionOn(kOptionProperties[i]))
            bits |= 1u << i;
    if (mOptionBits & kOptionsNeverApplied)
    {
        // Applied the first time at least one option is on.
        if (bits == (mOptionBits & ~kOptionsNeverApplied))
            return;
    }
    mOptionBits = bits;
    const uint32_t pipelines[5] = {ScreenStages().mAnimViewer, 0xeb59344a, ScreenStages().mTarn, 0xa6ca81cd, 0x38311bdc};
    for (uint32_t id : pipelines)
        SetPipelineStageFlags(id);
}

void cGameGraphics::SetPipelineStageFlags(uint32_t pipelineId)
{
    const uint32_t bits = mOptionBits;
    const cScreenStages& s = ScreenStages();
    RenderPipeline::SetPipelineSwitch(pipelineId, s.mGlow, bits & 0x01);
    RenderPipeline::SetPipelineSwitch(pipelineId, s.mDistortion, bits & 0x02);
    RenderPipeline::SetPipelineSwitch(pipelineId, s.mSpotShadows, bits & 0x04);
    RenderPipeline::SetPipelineSwitch(pipelineId, s.mFog, bits & 0x08);
    RenderPipeline::SetPipelineSwitch(pipelineId, s.mToonShading, bits & 0x10);
    // This stage needs options 4 and 5 together: bits 0x10 alone turn toon shading on but leave
    // this one off.
    RenderPipeline::SetPipelineSwitch(pipelineId, 0xc91a9ab1, (bits & 0x30) == 0x30);
    RenderPipeline::SetPipelineSwitch(pipelineId, 0xcda19bef, bits & 0x40);
    RenderPipeline::SetPipelineSwitch(pipelineId, 0xbf9455a7, bits & 0x80);
}
