#pragma once
// What both kinds of material shader object share: the graphics core's shader object (three
// header words, the vertex and pixel shader versions as the low halves of the Direct3D
// version tokens, the apply function, the id, the reference count) with a flags word, and
// the stored header that opens both stored bodies. Also the small records the bodies hold:
// constant bindings and fragment rules.

#include "graphics/core/materials/IFragmentSelector.h"
#include "graphics/core/materials/MaterialStreams.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Zo::IO {
class IStream;
}

namespace Materials {

inline constexpr uint32_t kPassCount = 16;
inline constexpr uint32_t kFragmentSlots = 1024;
inline constexpr uint32_t kVertexRegisters = 256;
inline constexpr uint32_t kPixelRegisters = 224;
inline constexpr uint8_t kPassEnd = 255;
// Flags bit: a text follows the stored header.
inline constexpr uint32_t kShaderFlagText = 0x10;

// A shader constant a compiled pass uploads (12 bytes).
struct cConstantBinding
{
    uint16_t mShaderDataId = 0;
    uint16_t mKept = 0;
    uint16_t mRegisterCount = 0;
    uint16_t mFirstRegister = 0;
    uint32_t mKeptWord = 0;
};
static_assert(sizeof(cConstantBinding) == 12);

// Reads one binding; false on a short read or when its registers pass registerLimit.
bool ReadConstantBinding(Zo::IO::IStream* stream, cConstantBinding& binding, uint32_t registerLimit);
bool WriteConstantBinding(Zo::IO::IStream* stream, const cConstantBinding& binding);

// Fragment rules (cShaderRule, IFragmentSelector.h) in their stored form: version 7 is the
// current form; versions 6 and below hold one more byte after the kind and three more u16
// after the arguments, skipped. A fragment id past the fragment tables fails.
bool ReadShaderRule(Zo::IO::IStream* stream, cShaderRule& rule, uint32_t version);
bool WriteShaderRule(Zo::IO::IStream* stream, const cShaderRule& rule);

// The graphics core's shader object (its pipeline record: header words, shader versions,
// apply function, id, reference count and registry link) with the flags word. The object
// is registered by id in the graphics core's registry while it lives.
class cShaderObject : public tz::graphics::Pipeline
{
public:
    struct cHeader
    {
        uint32_t mWords[3] = {};
        uint16_t mVertexVersion = 0;
        uint16_t mPixelVersion = 0;
        uint32_t mFlags = 0;
    };

    cShaderObject();
    ~cShaderObject();
    cShaderObject(const cShaderObject&) = delete;
    cShaderObject& operator=(const cShaderObject&) = delete;

    uint32_t mFlags = 0;

    // The stored header: the header words in the order second, first, third, the two
    // version tokens, the flags word and, with flags bit 0x10, a text read and dropped.
    static bool ReadHeader(Zo::IO::IStream* stream, cHeader& header);
    void SetHeader(const cHeader& header);
    // Writes an empty text when the flags ask for one.
    bool WriteHeader(Zo::IO::IStream* stream) const;

    // Registers the object under id: another object registered under it gains a reference
    // and leaves the registry; this object's reference count rises by one.
    void Register(uint32_t newId);

    // The passes that follow the stored header: each a pass number below kPassCount and the
    // pass that readPass(stream, pass) reads, until the number kPassEnd. False on a short
    // read, a number past the passes or a pass readPass refuses.
    template <class Pass, class ReadPass>
    static bool ReadPasses(Zo::IO::IStream* stream, std::vector<std::pair<uint8_t, Pass>>& passes, ReadPass readPass)
    {
        for (;;)
        {
            uint8_t passNumber = 0;
            if (!MaterialStreams::ReadU8(stream, passNumber))
                return false;
            if (passNumber == kPassEnd)
                return true;
            if (passNumber >= kPassCount)
                return false;
            Pass pass;
            if (!readPass(stream, pass))
                return false;
            passes.emplace_back(passNumber, std::move(pass));
        }
    }
};

} // namespace Materials
