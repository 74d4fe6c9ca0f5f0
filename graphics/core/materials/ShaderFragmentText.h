#pragma once
// The text source of shader fragments and of the generated shaders made of them, which the
// data tools compile into the fragment record and the shader record. One item a line; '#'
// starts a comment line; numbers are decimal or 0x-hexadecimal.
//
//   vertex <slot>              a vertex fragment (slots 1 to 1023), then its fields:
//     inputs <bits>            vertex attributes it reads
//     outputs <bits>           vertex outputs it writes
//     texcoords <count> <width>
//   pixel <slot>               a pixel fragment (slots 0 to 1023), then its fields:
//     inputs <bits>            fragment inputs it reads (bits 16 to 23: texture coordinates)
//     states <bits>            members of the current and output colours it uses
//     samplers <count>
//     texture <instance> <group>
//     filters <min> <mag> <mip>
//     address <u> [<v> [<w>]]
//   fields of both kinds:
//     flags <word>
//     uniform <data id> <change bit> <registers> <change mask> <declaration...>
//     prelude | code           HLSL lines up to a line "end"
//   shader <id>                a generated shader, then:
//     versions <vertex> <pixel>          shader model versions, as 0x0200
//     pass <n>                           the pass the following rules belong to (0 to 15)
//     vertex-rule|pixel-rule <kind> [fragment= a= b= c= level= state= requires= excludes= provides=]
//
// A fragment declares (its declarations are emitted) when it has uniforms or a prelude.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Materials {

class cGeneratedShader;
class cShaderFragments;

struct cShaderFragmentSource
{
    std::unique_ptr<cShaderFragments> mFragments;
    // Ids set, never registered: they are written into a shader record.
    std::vector<std::shared_ptr<cGeneratedShader>> mShaders;

    cShaderFragmentSource();
    ~cShaderFragmentSource();
    cShaderFragmentSource(cShaderFragmentSource&&) noexcept;
    cShaderFragmentSource& operator=(cShaderFragmentSource&&) noexcept;
};

// Parses the text into source (replaced only on success); false with "line N: ..." in error.
bool ParseShaderFragmentText(const std::string& text, cShaderFragmentSource& source, std::string& error);

} // namespace Materials
