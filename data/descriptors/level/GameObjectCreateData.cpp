/*
 * Builds the field table that describes the object-create record to the type registry, and fills a
 * record with its defaults. The constructor of a static object does the first part during static
 * initialisation, without a call from elsewhere. The defaults stand in two places, the descriptors
 * and Init, and have to be changed together.
 */
#include "data/descriptors/level/GameObjectCreateData.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/NativeField.h"

#include <cstddef>

namespace OV {

TypeDescriptor gcGameObjectCreateDataType;

namespace {

constexpr uint32_t kEveryTick = 3;
constexpr uint32_t kScaleOne = 0x3F800000u; // 1.0f

const cOVVector3 kZeroVector = {0.0f, 0.0f, 0.0f};

FieldDescriptor gFields[cGameObjectCreateData::kFieldCount];

struct cGameObjectCreateDataType
{
    cGameObjectCreateDataType()
    {
        using C = cGameObjectCreateData;
        // i is the next free slot and, at the end, the count that is registered: 10, which fills
        // gFields exactly. A new field needs kFieldCount raised too.
        uint32_t i = 0;
        gFields[i] = NativeField("asset", 4, "noun", offsetof(C, noun), kEveryTick);
        gFields[i].mSubTypeName = "Noun";
        gFields[i].mSubTypeId = Zo::StdC::FNV1HashString8NoCase("Noun");
        ++i;
        gFields[i] = NativeField("cOVVector3", 12, "position", offsetof(C, position), kEveryTick);
        // The default is given by address, so it points at a constant that outlives this
        // constructor.
        gFields[i++].mDefault = {0, &kZeroVector, 1};
        gFields[i++] = NativeField("float", 4, "rotXDegrees", offsetof(C, rotXDegrees), kEveryTick);
        gFields[i++] = NativeField("float", 4, "rotYDegrees", offsetof(C, rotYDegrees), kEveryTick);
        gFields[i++] = NativeField("float", 4, "rotZDegrees", offsetof(C, rotZDegrees), kEveryTick);
        gFields[i++] = NativeField("uint64_t", 8, "assetId", offsetof(C, assetId), kEveryTick);
        gFields[i++] = NativeField("float", 4, "scale", offsetof(C, scale), kEveryTick, kScaleOne);
        gFields[i++] = NativeField("uint8_t", 1, "team", offsetof(C, team), kEveryTick);
        gFields[i++] = NativeField("bool", 1, "hasCollision", offsetof(C, hasCollision), kEveryTick,
                                   DefaultFromBool(true));
        gFields[i++] = NativeField("bool", 1, "playerControlled", offsetof(C, playerControlled), kEveryTick);
        RegisterTypeDescriptor(gcGameObjectCreateDataType, "cGameObjectCreateData",
                               Zo::StdC::FNV1HashString8NoCase("cGameObjectCreateData"), gFields, i, sizeof(C),
                               &kSharedTypeHooks);
    }
};

// Defined below kZeroVector and gFields because objects in one file are initialised in order of
// definition.
const cGameObjectCreateDataType gGameObjectCreateDataType;

} // namespace

} // namespace OV

// Keeps this object in every program that links the library (see CMakeLists.txt).
extern "C" const int qm_game_object_create_data_anchor = 1;

void cGameObjectCreateData::Init(cGameObjectCreateData& record)
{
    // Clearing the whole record first leaves just the two non-zero defaults to set.
    record = {};
    record.scale = 1.0f;
    record.hasCollision = true;
}
