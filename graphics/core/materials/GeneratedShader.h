#pragma once
// A material's generated shader: per pass, the rules that pick vertex and pixel fragments,
// from which the shader generator builds (or finds cached) shaders at draw time.

#include "graphics/core/materials/ShaderObject.h"

#include <vector>

namespace Materials {

class cGeneratedShader : public cShaderObject
{
public:
    struct cPass
    {
        std::vector<cShaderRule> mVertexRules;
        std::vector<cShaderRule> mPixelRules;
    };

    cGeneratedShader();

    cPass mPasses[kPassCount];

    // The apply function: binds the texture set, selects the vertex and pixel shaders from
    // the generator when the change word asks for them, uploads their constants and falls
    // back where no shader results; 1 when a vertex and a pixel shader are current.
    static int Apply(tz::graphics::Geometry* geometry);

    // The stored body of a shader record of version 6 or 7. The passes the body holds get
    // its rule lists; other passes keep theirs. The object is changed only by a whole read,
    // which registers it under id.
    bool Read(Zo::IO::IStream* stream, uint32_t id, uint32_t version);
    // Writes a pass block for every pass with a rule; always the version-7 rule form.
    bool Write(Zo::IO::IStream* stream) const;
};

} // namespace Materials
