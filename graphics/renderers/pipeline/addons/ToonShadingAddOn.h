#pragma once
// The toon shading add-on: builds and keeps up to date the "ToonControl" texture that the toon
// outline shaders read (256 x 4 texels A8R8G8B8, column i for toon type i) from the rendering
// config's seven parallel arrays, and plugs "setToonType" (the toon type's column into
// shader-data id 682) into the pipeline. Every value v becomes the byte
// truncate(clamp(v, 0, 1) x 255):
//
//   row 0: sensitivity x 0.001, cleanup, 0, 0            default 76, 76, 0, 0
//   row 1: internal colour, internal width x 0.2          default 0, 0, 0, 51
//   row 2: external colour, external width x 0.2          default 0, 255, 0, 51
//   row 3: 0, 0, 0, 255
//
// A missing or inconsistent config leaves every column at the defaults and every toon type on
// column 0. The texture is refilled when the config changes or its property list is reported
// changed (message 0x00F62DEF).

#include "graphics/renderers/pipeline/addons/GameRenderAddOns.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>
#include <string>

class cPropertyList;
class cTexture;

namespace GameRenderAddOns {

bool CreateToonShadingAddOn(uint32_t* instance, Materials::IRenderPipeline* pipeline, const std::string* arguments,
                            uint32_t count);
void DestroyToonShadingAddOn(uint32_t instance, Materials::IRenderPipeline* pipeline);

class cToonShadingAddOn final : public cRenderAddOn, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kColumns = 256;
    static constexpr uint32_t kRows = 4;
    static constexpr uint32_t kFormat = 21;
    static constexpr uint32_t kPropertyListChanged = 0x00F62DEF;
    static constexpr uint32_t kShaderDataToonType = 682;

    ~cToonShadingAddOn() override;

    // Creates the texture when there is none, then writes every column (defaults first).
    void Fill();
    void SetRenderingConfig(const Zo::ResourceKey& key);
    // The column of a toon type (0 when it has none) into shader-data id 682.
    void SetToonType(uint32_t id);
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // The byte a value is stored as.
    static uint8_t ToByte(float v);
    // The texels (row-major, kRows x kColumns, 0xAARRGGBB) and the column of each toon type
    // that a rendering config gives (null: the defaults and no column); the number of toon
    // types read.
    static uint32_t ReadConfig(const cPropertyList* config, uint32_t* texels, std::map<uint32_t, uint8_t>& columns);

    Zo::ResourceKey mConfig{};
    Zo::ResourceKey mPalette{};
    bool mRegistered = false;
    bool mHandlerAdded = false;
    cTexture* mTexture = nullptr; // counted
    std::map<uint32_t, uint8_t> mColumns;
    float mToonData[4] = {0.5f / kColumns, 0.5f, 0.5f, 1.0f};
};

// The toon add-on of an instance word, or null.
cToonShadingAddOn* ToonAddOn(uint32_t instance);

} // namespace GameRenderAddOns
