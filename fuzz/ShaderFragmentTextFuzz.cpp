// The text source of shader fragments and generated shaders: a text either parses into slots
// within their tables and rules within their passes, or fails with a line number.

#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/ShaderFragmentText.h"
#include "graphics/core/materials/ShaderFragments.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Materials::cShaderFragmentSource source;
    std::string error;
    if (!Materials::ParseShaderFragmentText(text, source, error))
    {
        if (error.rfind("line ", 0) != 0)
            __builtin_trap();
        return 0;
    }
    for (const auto& shader : source.mShaders)
        for (const auto& pass : shader->mPasses)
            for (const auto* rules : {&pass.mVertexRules, &pass.mPixelRules})
                for (const Materials::cShaderRule& rule : *rules)
                    if (rule.mKind > 13 || rule.mFragmentId >= Materials::kFragmentSlots)
                        __builtin_trap();
    for (const Materials::cPixelFragment& f : source.mFragments->mPixel)
        if (f.mAddressCount < 0 || f.mAddressCount > 3)
            __builtin_trap();
    return 0;
}
