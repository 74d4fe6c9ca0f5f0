#pragma once
// Physics instance records (resource type 0x2AE9952D): a cooked convex mesh's key and the
// transform that places it in a level. Two stored forms, told apart by the record's size:
//   exactly 68 bytes: a little-endian image: mesh instance, type, group (u32 each), then the
//     transform's u16 flags, u16 change count, 3 f32 position, f32 scale, 9 f32 rotation
//     row by row;
//   any other size: big-endian u32 version (1 written, at least 1 read), the mesh key's three
//     u32, then the transform's stored form (its flags always carry bit 3).
// Readers refuse non-finite values in either form.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>

class IDatabase;
namespace Zo::IO {
class IStream;
}

namespace OV {

inline constexpr uint32_t kPhysicsInstanceType = 0x2AE9952D;
inline constexpr uint32_t kPhysicsInstanceImageSize = 68;

struct cPhysicsInstanceRecord
{
    Zo::ResourceKey mMeshKey{};
    Transform mTransform;
};

// Reads the record a stream holds whole (from its start); false on a short or bad record,
// leaving out as it was.
bool ReadPhysicsInstanceRecord(Zo::IO::IStream* stream, cPhysicsInstanceRecord& out);
// Writes the stream form with version 1; false at the first failing write.
bool WritePhysicsInstanceRecord(Zo::IO::IStream* stream, const cPhysicsInstanceRecord& record);

// Through a database (without one, the resource manager's database for the key): opens the
// record, reads or writes it and closes it. A failed write deletes the half-written record.
bool ReadPhysicsInstance(IDatabase* database, const Zo::ResourceKey& key, cPhysicsInstanceRecord& out);
bool WritePhysicsInstance(IDatabase* database, const Zo::ResourceKey& key, const cPhysicsInstanceRecord& record);

} // namespace OV
