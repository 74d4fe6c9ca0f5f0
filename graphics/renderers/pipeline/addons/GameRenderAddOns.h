#pragma once
// The game's render-pipeline add-ons: named pieces of game rendering that a pipeline script
// switches on with Render.AddOn and that plug native draw functions and layers into the
// pipeline's "Custom" table while they are on.
//
//   "LightRenderer" (0x109919DE), one argument, a rendering-config key: "renderLocalLights"
//     and "renderGlobalLights" of the hub's light renderer (key instance "default") or of a
//     light renderer of its own holding the lights its key's list names under "lights";
//   "drawUI" (0xB7B7055A), no argument: the UI layer manager's draw object as "drawUI";
//   "renderEffects" (0x77B7AF3C), no argument: the effects renderer's draw hook as the layer
//     "renderEffects" and the functions "renderEffectsMain", "renderEffectsBackground",
//     "renderEffectsForeground" (pass codes 0xF986, 0x28, 0x50) and "renderEffectsFramebuffer";
//   "ToonShading" (0x13DCA2E1), up to two arguments (palette key, rendering-config key):
//     "setToonType" and the "ToonControl" texture (ToonShadingAddOn.h).
//
// A create that fails registers nothing. An add-on's instance word is its slot in the table
// of live add-ons plus one. Main thread only.

#include <cstdint>
#include <string>

class IGameRenderNeighbours;
class LightRenderer;
namespace Materials {
class IRenderPipeline;
}

namespace GameRenderAddOns {

inline constexpr uint32_t kLightRendererId = 0x109919DEu;
inline constexpr uint32_t kDrawUIId = 0xB7B7055Au;
inline constexpr uint32_t kRenderEffectsId = 0x77B7AF3Cu;
inline constexpr uint32_t kToonShadingId = 0x13DCA2E1u;
inline constexpr uint32_t kDefaultConfigInstance = 0x2EA8FB98u; // "default"

// The property id of a light list's key array "lights".
uint32_t LightsArrayId();

// Registers the four add-ons with the add-on registry; the number registered (0 without a
// registry).
uint32_t RegisterGameRenderAddOns();

// The neighbours the add-ons use: the published ones, else the App's (see
// IGameRenderNeighbours.h).
IGameRenderNeighbours* Neighbours();

// The add-ons' create and destroy functions (as registered).
bool CreateLightAddOn(uint32_t* instance, Materials::IRenderPipeline* pipeline, const std::string* arguments,
                      uint32_t count);
void DestroyLightAddOn(uint32_t instance, Materials::IRenderPipeline* pipeline);
bool CreateUIAddOn(uint32_t* instance, Materials::IRenderPipeline* pipeline, const std::string* arguments,
                   uint32_t count);
void DestroyUIAddOn(uint32_t instance, Materials::IRenderPipeline* pipeline);
bool CreateEffectsAddOn(uint32_t* instance, Materials::IRenderPipeline* pipeline, const std::string* arguments,
                        uint32_t count);
void DestroyEffectsAddOn(uint32_t instance, Materials::IRenderPipeline* pipeline);

// A live add-on; the table owns it from Adopt to Drop.
class cRenderAddOn
{
public:
    virtual ~cRenderAddOn() = default;
};
// Its instance word (never 0).
uint32_t Adopt(cRenderAddOn* addOn);
// The add-on of an instance word, or null.
cRenderAddOn* Find(uint32_t instance);
// Deletes the add-on of the instance word.
void Drop(uint32_t instance);

// The light renderer of a live light add-on (tests and tools); null for another instance.
LightRenderer* LightAddOnRenderer(uint32_t instance);
// The number of live add-ons of every kind.
uint32_t LiveAddOnCount();

} // namespace GameRenderAddOns
