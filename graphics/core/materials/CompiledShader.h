#pragma once
// A material's ready shaders: per pass, the vertex and pixel shaders with the shader-data
// constants each uploads. The byte code is kept beside the device shaders made from it
// (they are made when a device exists), so the shader can be written back and remade.

#include "graphics/core/materials/ShaderObject.h"

#include <string>
#include <vector>

class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

namespace Materials {

// The shader-data ids the apply functions use.
inline constexpr uint32_t kShaderDataPass = 513;     // the current pass record (pass number first)
inline constexpr uint32_t kShaderDataFallbackVertex = 6;
inline constexpr uint32_t kShaderDataFallbackPixel = 40;

// Change-word bits: a sampler's extra option changed; the set of extra options in use changed.
inline constexpr uint32_t kChangeSamplerOptions = 0x8000;
inline constexpr uint32_t kChangeSamplerOptionSet = 0x100000;

// The pass number of the current pass record (shader-data id 513), 0 without one.
uint32_t CurrentPass();
// Sets a sampler state at once: the state cache's requested value (so the next flush keeps
// it) and the device, unless its shadow holds the value already.
void SetSamplerStateNow(uint32_t sampler, uint32_t type, uint32_t value);

// Binds the texture set of shader-data id 525, when there is one: each slot's raster (or
// none) to its sampler, and the sampler states its option flags ask for (address U, V, W;
// minification and magnification filter; mip filter). A slot whose sampler is past the
// device's stages binds nothing. With extraOption, a slot's extra option that differs from
// the one remembered for its sampler is remembered and marks the change word.
void BindTextureSet(bool extraOption);
// The extra option remembered for a sampler.
uint8_t GetSamplerOption(uint32_t sampler);

// The end of both apply functions: the fallback shaders where no shader is current, with
// their constants; 1 when a vertex and a pixel shader are current.
int FinishApply();

class cCompiledShader : public cShaderObject
{
public:
    struct cPass
    {
        std::string mVertexCode; // empty: no vertex shader
        std::string mPixelCode;
        std::vector<cConstantBinding> mVertexBindings;
        std::vector<cConstantBinding> mPixelBindings;
        IDirect3DVertexShader9* mVertexShader = nullptr;
        IDirect3DPixelShader9* mPixelShader = nullptr;
    };

    cCompiledShader();
    ~cCompiledShader();

    cPass mPasses[kPassCount];

    // Releases every device shader and empties every pass, keeping the registration.
    void Clear();
    // The stored body (header, then pass blocks ended by 255). Pass numbers past 15,
    // code or counts longer than the bytes left, byte code that is not a whole shader of
    // its kind, and bindings past the register files (256 vertex, 224 pixel) fail, and the
    // object stays as it was. A whole read empties the object, takes the body, makes the
    // device shaders and registers the object under id.
    bool Read(Zo::IO::IStream* stream, uint32_t id);
    // Writes a pass block for every pass with vertex code.
    bool Write(Zo::IO::IStream* stream) const;

    // Device loss: the device shaders go, the byte code stays; after a reset they are
    // made again from it.
    void ReleaseDeviceShaders();
    void RestoreDeviceShaders();

    // The apply function (the pipeline's prepare callback); 1 when a vertex and a pixel
    // shader are current afterwards.
    static int Apply(tz::graphics::Geometry* geometry);
    // Calls, in order, the upload callback of each binding's shader-data id with (first
    // register, register count, vertex).
    static void UploadBindings(const std::vector<cConstantBinding>& bindings, uint32_t vertex);
    // The shaders made current when a draw has none (pass 0 of compiled shader 256).
    static void SetFallbackShaders(IDirect3DVertexShader9* vertexShader, IDirect3DPixelShader9* pixelShader);
};

} // namespace Materials
