#pragma once
// The functions the hub binds to the game's pipeline stages: forwarders that hand the stage's
// arguments to one of the hub's renderers (nothing when the context is null) and the stages
// with behaviour of their own. Every one has the pipeline's callback shape (context, flags,
// spare word, the pass's viewers, the draw state).

#include <cstdint>

class IViewer;
struct FrameStatistics;

namespace GameGraphicsStages {

using tStage = void (*)(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                        FrameStatistics* statistics);

// The ids of the stages the hub reads and switches.
uint32_t DebugRenderSubmixId();
// The telemetry value the frame rate is recorded under.
inline constexpr const char* kFrameRateTelemetry = "TARN_local_FPS_INFO";
inline constexpr uint32_t kShaderDataDebugSubmix = 722;
inline constexpr uint32_t kStencilRefState = 57;

void RenderModels(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
void RenderModelsDebug(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                       FrameStatistics* statistics);
void RenderGlobalShadows(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                         FrameStatistics* statistics);
void RenderGlobalLights(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                        FrameStatistics* statistics);
void RenderLocalLights(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                       FrameStatistics* statistics);
// Water, grass, decals and auras: context is the renderer's pass.
void RenderPass(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
// Water draws only while the App property 0x693AB126 is on.
void RenderWater(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
void SetMinimapData(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                    FrameStatistics* statistics);
void BuildMinimap(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
void RenderMinimapFloor(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                        FrameStatistics* statistics);
void RenderMinimapMarkers(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                          FrameStatistics* statistics);
void GammaRamp(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
void SetupCamera(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
void SaveMap(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
// The game client's state machine draws its current state with the stage's four arguments
// (the flags and spare word as pointer-sized values); nothing without a client or machine.
void DrawStateMachine(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                      FrameStatistics* statistics);
// Context: the hub; without an animation world nothing is drawn.
void DrawBlocksMode(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                    FrameStatistics* statistics);
void Nothing(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
// The device's stencil reference value (render state 57) becomes flags.
void SetStencilRef(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                   FrameStatistics* statistics);
// The Flash UI draws itself in its own layer: nothing here.
void RenderFlashUI(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                   FrameStatistics* statistics);
// Context: the web layer's view (a render layer).
void RenderWebView(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                   FrameStatistics* statistics);
// The renderer's frame rate as the telemetry value "TARN_local_FPS_INFO".
void TickTelemetry(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                   FrameStatistics* statistics);
// The current hub's queued world arrows and highlight frame.
void RenderArrow(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
void RenderHighlight(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                     FrameStatistics* statistics);
// Shader data 722 (one byte): whether the hub's pipeline has "DebugRenderSubmix" on; nothing
// is published without a hub pipeline.
void SetupDebugSD(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
void RenderOccluders(void* context, uint32_t flags, int32_t spare, IViewer* const* viewers,
                     FrameStatistics* statistics);

} // namespace GameGraphicsStages
