#pragma once
// A material's ready shaders: per pass, the vertex and pixel shader byte code with the
// shader-data constants each uploads. The object keeps the byte code; device shaders are
// made from it by whoever applies the shader.

#include "graphics/core/materials/ShaderObject.h"

#include <string>
#include <vector>

namespace Materials {

class cCompiledShader : public cShaderObject
{
public:
    struct cPass
    {
        std::string mVertexCode; // empty: no vertex shader
        std::string mPixelCode;
        std::vector<cConstantBinding> mVertexBindings;
        std::vector<cConstantBinding> mPixelBindings;
    };

    cPass mPasses[kPassCount];

    // Empties every pass.
    void Clear();
    // The stored body (header, then pass blocks ended by 255). Pass numbers past 15,
    // code or counts longer than the bytes left, and bindings past the register files
    // (256 vertex, 224 pixel) fail. The object is changed only by a whole read.
    bool Read(Zo::IO::IStream* stream, uint32_t id);
    // Writes a pass block for every pass with vertex code.
    bool Write(Zo::IO::IStream* stream) const;
};

} // namespace Materials
