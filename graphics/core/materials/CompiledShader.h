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

// Binds the texture set of shader-data id 525, when there is one: each slot's raster (or
// none) to its sampler, and the sampler states its option flags ask for (address U, V, W;
// minification and magnification filter; mip filter). A slot whose sampler is past the
// device's stages binds nothing.
void BindTextureSet();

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
