#pragma once
// The skin record of a stored model: the skinner's part records of the model's parts, centred
// as the model is, with the model's header, in the stored form the game reads (cSkinMeshData).
//
// Stored part record, by byte offset: index, joint, parent, twin (i16 at 0, 2, 4, 6), flags
// (u16 at 8), sequence and kind (bytes 10, 11), first capability and first deform (u16 at 12,
// 14), their counts (bytes 16, 17), 0 (u16 at 18), box minimum and maximum and scale (floats 20
// to 44), rotation row by row (48 to 83), position, origin, scale fraction, length, part value,
// thickness, child thickness (floats 84 to 124), handle, key group, key instance (u32 at 128,
// 132, 136), 0 (140), the two part words (u32 at 144, 148). List B: the capability codes and
// levels; lists C1 to C3: the deform ids, values and weights; the value: the data flags; list D:
// the attach points (record, instance, position, rotation, scale).

class IResourceObject;
class cSkinMeshData;
namespace Skinner {
class cSkinPartData;
}

// Replaces the record's part records and lists with those of the part data (its key and header
// are left alone); false, with the record unchanged, when they exceed what a skin mesh file
// holds.
bool CopyPartDataToSkinRecord(const Skinner::cSkinPartData& data, cSkinMeshData& record);

// Reads a model made for the build from the model data resource, sets its parts up from their
// blocks (through the block data manager), moves them by the model's centring offset, builds
// their part records and writes them, with the resource's header, into the record. False, with
// the record unchanged, when the resource is no model data record, does not load, or no part
// record could be built.
bool BuildSkinRecord(IResourceObject* modelResource, cSkinMeshData& record);
