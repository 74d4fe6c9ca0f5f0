#pragma once
// The shader "byte code" the D3DX layer writes and the device reads, shaped as Direct3D 9
// code is (the profile's version token first, comment blocks, the end token 0x0000FFFF last)
// so that what stores or checks code as tokens keeps working. The comment blocks (each a
// token 0xFFFE | words << 16 and at most 32767 words) hold, one after the other, the record:
// a header with magic and version, the SPIR-V words of one stage and the register map (where
// each named constant, sampler and vertex input lives). All words little-endian 32-bit:
//
//   magic 'QMSR', version, profile token (0xFFFE.... vertex, 0xFFFF.... pixel), record words,
//   SPIR-V word count, entry count, the SPIR-V words, then per entry:
//   kind | (set << 8) | (columns << 16), register index, register count, name bytes,
//   the name padded to whole words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compat::d3d9 {

inline constexpr uint32_t kShaderRecordMagic = 0x52534D51u; // "QMSR"
inline constexpr uint32_t kShaderRecordVersion = 1;
inline constexpr uint32_t kShaderRecordHeaderWords = 6;
inline constexpr uint32_t kShaderRecordMaxWords = 1u << 22; // 16 MB

// How the SPIR-V of a record meets the device: one descriptor set; the vertex stage's
// uniform block at binding 0, the pixel stage's at 1, pixel samplers s0-s15 at 2-17 and
// vertex samplers s0-s3 at 18-21. A uniform block holds the 256 float registers, then 16
// integer and 16 boolean registers of one 16-byte slot each.
inline constexpr uint32_t kVertexUniformBinding = 0;
inline constexpr uint32_t kPixelUniformBinding = 1;
inline constexpr uint32_t kPixelSamplerBinding = 2;
inline constexpr uint32_t kVertexSamplerBinding = 18;
inline constexpr uint32_t kIntegerSlotBase = 256;
inline constexpr uint32_t kBooleanSlotBase = 272;
inline constexpr uint32_t kUniformSlots = 288;

// Register sets, as the constant table names them.
enum class eRegisterSet : uint8_t
{
    kBool = 0,
    kInt4 = 1,
    kFloat4 = 2,
    kSampler = 3,
    kInput = 4, // a vertex input: index is the location, count the usage | usage index << 8
};

// The texture kind a sampler reads (kSampler entries) or the class of a constant.
enum class eRegisterKind : uint8_t
{
    kScalar = 0,
    kVector = 1,
    kMatrixRows = 2,
    kMatrixColumns = 3,
    kStruct = 4,
    kIntegerInput = 5, // a vertex input the shader reads as integers (int4 blend indices)
    kSampler2D = 10,
    kSamplerCube = 11,
    kSampler3D = 12,
};

struct ShaderRegister
{
    eRegisterSet set = eRegisterSet::kFloat4;
    eRegisterKind kind = eRegisterKind::kVector;
    uint8_t columns = 4;
    uint32_t index = 0;
    uint32_t count = 1;
    std::string name;
};

struct ShaderRecord
{
    uint32_t profile = 0; // the version token of the profile
    std::vector<uint32_t> spirv;
    std::vector<ShaderRegister> registers;

    bool IsVertex() const { return (profile >> 16) == 0xFFFEu; }
};

// The code of a record.
std::vector<uint32_t> WriteShaderRecord(const ShaderRecord& record);

// Reads the code of a record from at most available words; false (record untouched) when
// the words are not well-formed: no version token, comment blocks or end token where they
// belong, wrong magic or version, a length past what is available, SPIR-V without its magic,
// an entry or name outside the record, an unknown set or kind, or registers past the
// register files. length receives the code's length (through its end token) when it is given.
bool ReadShaderRecord(const uint32_t* code, size_t available, ShaderRecord& record, size_t* length = nullptr);

// Whether code carries a record (a version token, a comment block, the magic): well-formed
// or not. The first three words must be readable.
inline bool LooksLikeShaderRecord(const uint32_t* code)
{
    return code && (code[0] >> 17) == 0x7FFFu && (code[1] & 0xFFFFu) == 0xFFFEu && code[2] == kShaderRecordMagic;
}

// The words of code that carries a record, through its end token, reading at most limit
// words; 0 when the comment blocks do not end in the end token within limit.
size_t ShaderRecordLength(const uint32_t* code, size_t limit);

} // namespace compat::d3d9
