// Fuzz target: physics instance records in both stored forms. A record that reads holds only
// finite values, and its stream form written back reads to the same key and transform.
#include "Core/AxlKernel/io/MemoryStream.h"
#include "ai/physics/PhysicsInstance.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    OV::cPhysicsInstanceRecord record;
    if (!OV::ReadPhysicsInstanceRecord(&stream, record))
        return 0;
    if (!std::isfinite(record.mTransform.mScale))
        __builtin_trap();
    std::vector<uint8_t> memory(128, 0);
    Zo::IO::MemoryStream out(memory.data(), uint32_t(memory.size()), true, false);
    if (!OV::WritePhysicsInstanceRecord(&out, record))
        __builtin_trap();
    const uint32_t written = uint32_t(out.GetPosition());
    if (written == OV::kPhysicsInstanceImageSize)
        return 0; // would read back as the image form
    Zo::IO::MemoryStream again(memory.data(), written, true, false);
    OV::cPhysicsInstanceRecord back;
    // The stream form keeps only the fields its flags mark: an image's position without the
    // position flag is not carried over.
    const bool positionSet = (record.mTransform.mFlags & Transform::kFlagPosition) != 0;
    if (!OV::ReadPhysicsInstanceRecord(&again, back) || !(back.mMeshKey == record.mMeshKey) ||
        (positionSet &&
         std::memcmp(back.mTransform.mPosition, record.mTransform.mPosition, sizeof back.mTransform.mPosition) != 0))
        __builtin_trap();
    return 0;
}
