/*
 * Converts the parts shared by both shader bodies to and from their stored form, and ties a shader
 * object's life to the graphics core's registry. The readers fill a local value and hand it over
 * after the last check, so a failed read leaves the caller's value unchanged. The writers produce
 * the version 7 layout, field for field in the order the readers expect. An object's constructor
 * gives it one reference, Register adds another and enters it by id, and the destructor takes it
 * out again.
 */
#include "graphics/core/materials/ShaderObject.h"

#include "graphics/core/materials/MaterialStreams.h"

#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"

#include <string>

namespace Materials {

using namespace MaterialStreams;

namespace {

// Direct3D marks the shader kind in the high half of a version token and the version in the low
// half: vertex shader 3.0 is 0xFFFE0300, pixel shader 3.0 is 0xFFFF0300.
constexpr uint32_t kVertexToken = 0xFFFE0000u;
constexpr uint32_t kPixelToken = 0xFFFF0000u;

// Version 0 is stored as a plain 0 without the kind bits; ReadHeader turns it back into version 0.
uint32_t Token(uint16_t version, uint32_t base)
{
    return version == 0 ? 0 : base + version;
}

} // namespace

bool ReadConstantBinding(Zo::IO::IStream* stream, cConstantBinding& binding, uint32_t registerLimit)
{
    cConstantBinding read;
    if (!ReadU16(stream, read.mShaderDataId) || !ReadU16(stream, read.mKept) ||
        !ReadU16(stream, read.mRegisterCount) || !ReadU16(stream, read.mFirstRegister) ||
        !ReadU32(stream, read.mKeptWord))
        return false;
    // The end of the range may equal the limit: with 256 registers, first 250 and count 6 pass,
    // count 7 fails. The sum is formed in 32 bits, so 65535 + 1 does not wrap to 0.
    if (uint32_t(read.mFirstRegister) + read.mRegisterCount > registerLimit)
        return false;
    binding = read;
    return true;
}

bool WriteConstantBinding(Zo::IO::IStream* stream, const cConstantBinding& binding)
{
    return WriteU16(stream, binding.mShaderDataId) && WriteU16(stream, binding.mKept) &&
           WriteU16(stream, binding.mRegisterCount) && WriteU16(stream, binding.mFirstRegister) &&
           WriteU32(stream, binding.mKeptWord);
}

bool ReadShaderRule(Zo::IO::IStream* stream, cShaderRule& rule, uint32_t version)
{
    cShaderRule read;
    uint8_t skippedByte = 0;
    uint16_t skipped = 0;
    if (!ReadU8(stream, read.mKind))
        return false;
    // The older form is 7 bytes longer: one byte here and three u16 after the arguments. They must
    // be consumed, or every later field would be read from the wrong place.
    if (version <= 6 && !ReadU8(stream, skippedByte))
        return false;
    for (uint16_t& argument : read.mArguments)
        if (!ReadU16(stream, argument))
            return false;
    if (version <= 6)
        for (int i = 0; i < 3; ++i)
            if (!ReadU16(stream, skipped))
                return false;
    if (!ReadU32(stream, read.mRequiredStateMask) || !ReadU32(stream, read.mRequiredBits) ||
        !ReadU32(stream, read.mExcludedBits) || !ReadU32(stream, read.mProvidedBits) ||
        !ReadU8(stream, read.mMinimumLevel) || !ReadU16(stream, read.mFragmentId))
        return false;
    // The last id accepted is 1023.
    if (read.mFragmentId >= kFragmentSlots)
        return false;
    rule = read;
    return true;
}

bool WriteShaderRule(Zo::IO::IStream* stream, const cShaderRule& rule)
{
    if (!WriteU8(stream, rule.mKind))
        return false;
    for (uint16_t argument : rule.mArguments)
        if (!WriteU16(stream, argument))
            return false;
    return WriteU32(stream, rule.mRequiredStateMask) && WriteU32(stream, rule.mRequiredBits) &&
           WriteU32(stream, rule.mExcludedBits) && WriteU32(stream, rule.mProvidedBits) &&
           WriteU8(stream, rule.mMinimumLevel) && WriteU16(stream, rule.mFragmentId);
}

cShaderObject::cShaderObject()
    : tz::graphics::Pipeline{}
{
    // This first reference is there before any registration, so an object registered once holds
    // two.
    references = 1;
}

cShaderObject::~cShaderObject()
{
    // Another object may have taken over the id through Register, so the entry is removed only if
    // it is still this one.
    if (tz::graphics::FindPipeline(id) == this)
        tz::graphics::RemovePipeline(id);
    // The link must not keep a pointer to an object that is going away.
    if (tz::graphics::link::CurrentPipeline() == this)
        tz::graphics::link::SetCurrentPipeline(nullptr);
}

bool cShaderObject::ReadHeader(Zo::IO::IStream* stream, cHeader& header)
{
    cHeader read;
    uint32_t vertex = 0, pixel = 0;
    // The stored order is second, first, third word; WriteHeader writes valueB before valueA to
    // match.
    if (!ReadU32(stream, read.mWords[1]) || !ReadU32(stream, read.mWords[0]) || !ReadU32(stream, read.mWords[2]) ||
        !ReadU32(stream, vertex) || !ReadU32(stream, pixel) || !ReadU32(stream, read.mFlags))
        return false;
    if (read.mFlags & kShaderFlagText)
    {
        // The text has no use here, but it must be read so that the stream stands at what follows
        // the header.
        std::string dropped;
        if (!ReadText(stream, dropped))
            return false;
    }
    // The cast keeps the version and drops the kind: 0xFFFE0200 becomes 0x0200.
    read.mVertexVersion = uint16_t(vertex);
    read.mPixelVersion = uint16_t(pixel);
    header = read;
    return true;
}

void cShaderObject::SetHeader(const cHeader& header)
{
    valueA = header.mWords[0];
    valueB = header.mWords[1];
    valueC = header.mWords[2];
    vertexProfile = header.mVertexVersion;
    pixelProfile = header.mPixelVersion;
    mFlags = header.mFlags;
}

bool cShaderObject::WriteHeader(Zo::IO::IStream* stream) const
{
    if (!WriteU32(stream, valueB) || !WriteU32(stream, valueA) || !WriteU32(stream, valueC) ||
        !WriteU32(stream, Token(vertexProfile, kVertexToken)) || !WriteU32(stream, Token(pixelProfile, kPixelToken)) ||
        !WriteU32(stream, mFlags))
        return false;
    // The flag stays set in the stored flags word, so a reader will expect a text; an empty one
    // keeps the layout whole.
    return (mFlags & kShaderFlagText) == 0 || WriteText(stream, std::string());
}

// Registering again under the same id changes no entry and just raises the count: a new object
// goes from 1 to 2, and a second call makes it 3.
void cShaderObject::Register(uint32_t newId)
{
    tz::graphics::Pipeline* other = tz::graphics::FindPipeline(newId);
    if (other != this)
    {
        if (other)
        {
            ++other->references;
            tz::graphics::RemovePipeline(newId);
        }
        // Done while id still holds the old value, which is the key of the entry to remove.
        if (tz::graphics::FindPipeline(id) == this)
            tz::graphics::RemovePipeline(id);
        id = newId;
        tz::graphics::AddPipeline(newId, this);
    }
    ++references;
}

} // namespace Materials
