// The level, marker-set and marker records: sizes, field offsets as registered, the marker's
// hooks and annotations, the shared empty animated record and the layout hashes.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/TeleporterRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace OV {
namespace {

// Looks up registered type descriptors by name and compares them with literal tables of sizes,
// field offsets, defaults and layout hashes. Names of types and fields are hashed to
// case-insensitive FNV-1 ids, and Type() runs InitTypeDescriptors before it searches the registry,
// so no test depends on another having run first. The first test walks whole field lists in
// registration order, the second picks single fields of several records, and the last compares one
// hash per type.
uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

// InitTypeDescriptors runs on every call, so it has to bear being repeated. The table tests assert
// that the result is not null before they read through it.
const TypeDescriptor* Type(const char* name)
{
    InitTypeDescriptors();
    return FindTypeDescriptor(Id(name));
}

// Per type: size and the fields in registration order as name:offset.
TEST(LevelMarkerTables, FieldsInOrder)
{
    // The fields text is split at blanks and each item at its colon, so a field name here can hold
    // neither. Offsets need not rise, since the list follows registration and not memory: in
    // cTarnMarker componentData at 156 stands before pointLightData at 92.
    const struct
    {
        const char* type;
        uint32_t size;
        const char* fields;
    } cases[] = {
        {"cMapCameraData", 84, "name:0 fov:64 aspect:68 near:72 far:76 show_bounds:80 show_pip:81"},
        {"TeleporterDef", 8, "destinationMarkerId:0 triggerVolume:4"},
        {"SpaceshipSpawnPointDef", 4, "index:0"},
        {"cTarnMarker", 200,
         "markerName:0 markerId:4 nounDef:8 pos:28 rotDegrees:40 scale:52 dimensions:56 visible:68 castShadows:69 "
         "backFaceShadows:70 onlyShadows:71 createWithCollision:72 debugDisplayKDTree:73 debugDisplayNormals:74 "
         "navMeshSetting:76 componentData:156 pointLightData:92 spotLightData:96 lineLightData:100 "
         "parallelLightData:104 graphicsData:112 animatedData:124 animatorData:120 cameraComponentData:116 "
         "decalData:128 waterData:132 grassData:136 mapCameraData:140 occluderData:144 splineCameraData:148 "
         "splineCameraNodeData:152 volumeDef:88 ignoreOnXBox:80 ignoreOnMinSpec:81 ignoreOnPC:82 targetMarkerId:84"},
        {"Markerset", 40, "markers:0 group:20 weight:24 condition:32"},
        {"LevelMarkerset", 4, "markersetAsset:0"},
        {"LevelCameraSettings", 12, "pitchOverride:0 yawOverride:4 distanceOverride:8"},
        {"LevelKey", 16, "key:12"},
        {"LevelObjectives", 40, "objective:0 affix:8 positiveAffix:16 minorAffix:24 majorAffix:32"},
        {"Level", 144,
         "markersets:0 music:20 navMesh:36 physicsMesh:52 renderingConfig:68 footstepEffect:84 levelConfig:88 "
         "firstTimeConfig:92 planetConfig:96 levelObjectives:100 name:104 briefDescription:108 description:112 "
         "primaryType:116 secondaryType:120 planetScreenBG:136 cameraSettings:140"},
    };
    for (const auto& c : cases)
    {
        const TypeDescriptor* type = Type(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(type->mSize, c.size) << c.type;
        std::istringstream items(c.fields);
        std::string item;
        uint32_t index = 0;
        // Each item uses up one descriptor. In "fov:64" the colon is at 3, so the name is "fov"
        // and the rest, "64", is compared as text with the decimal form of mOffset.
        while (items >> item)
        {
            // A list longer than the registered one ends the test here, before mFields is read
            // past its end.
            ASSERT_LT(index, type->mFieldCount) << c.type;
            const FieldDescriptor& f = type->mFields[index++];
            const size_t colon = item.find(':');
            EXPECT_EQ(item.substr(0, colon), f.mName) << c.type;
            EXPECT_EQ(std::to_string(f.mOffset), item.substr(colon + 1)) << c.type << "." << f.mName;
        }
        // index now holds the number of items read, so a registered field that the list leaves out
        // shows here.
        EXPECT_EQ(type->mFieldCount, index) << c.type;
    }
}

TEST(LevelMarkerTables, MarkerHooksAnnotationsAndDefaults)
{
    const TypeDescriptor* marker = Type("cTarnMarker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->mHooks->mVersion, 3u);
    EXPECT_NE(marker->mHooks->mUpgrade, nullptr);
    EXPECT_EQ(marker->mHooks->mPostLoad, nullptr);

    const FieldDescriptor* target = marker->FindField(Id("targetMarkerId"));
    ASSERT_NE(target->mEditInfo, nullptr);
    EXPECT_EQ(target->mEditInfo->mFlag, 1u) << "the marker-reference kind";
    EXPECT_EQ(target->mEditInfo->mNameId, 0u);
    const FieldDescriptor* destination = Type("TeleporterDef")->FindField(Id("destinationMarkerId"));
    EXPECT_EQ(destination->mEditInfo->mFlag, 1u);
    // A field without annotations has a null mEditInfo, not an empty record, so the pointer has to
    // be tested before mFlag is read.
    EXPECT_EQ(marker->FindField(Id("markerId"))->mEditInfo, nullptr);
    EXPECT_EQ(marker->FindField(Id("volumeDef"))->mEditInfo, nullptr);
    const FieldDescriptor* name = marker->FindField(Id("markerName"));
    EXPECT_EQ(name->mEditInfo->mFlag, 0u);
    // The annotation's name is kept as a hash, made by the same function as the field ids.
    EXPECT_EQ(name->mEditInfo->mNameId, Id("edit"));
    EXPECT_EQ(name->mKind, 2u);

    // animatedData defaults to one shared zero-filled record; the other optional records to none.
    const FieldDescriptor* animated = marker->FindField(Id("animatedData"));
    ASSERT_NE(animated->mDefault.mPointer, nullptr);
    const cAnimatedData zero{};
    EXPECT_EQ(std::memcmp(animated->mDefault.mPointer, &zero, sizeof zero), 0);
    EXPECT_EQ(marker->FindField(Id("animatorData"))->mDefault.mPointer, nullptr);
    // For text fields mDefault.mPointer leads to the characters, while numeric defaults such as
    // weight below lie in mBits. The field's type decides which of the two is meaningful.
    EXPECT_STREQ(static_cast<const char*>(marker->FindField(Id("nounDef"))->mDefault.mPointer), "Failure.Noun");

    const TypeDescriptor* set = Type("Markerset");
    EXPECT_STREQ(static_cast<const char*>(set->FindField(Id("group"))->mDefault.mPointer), "none");
    float weight;
    // The default is stored as a raw 32-bit word, and copying the bytes gives the float without a
    // numeric conversion.
    std::memcpy(&weight, &set->FindField(Id("weight"))->mDefault.mBits, 4);
    EXPECT_EQ(weight, 1.0f);
    // The four registered fields count 4 bytes each, 16 in all, while the record itself spans 40.
    EXPECT_EQ(set->mFieldBytes, 4u + 4u + 4u + 4u) << "the normalised weight is no field";

    const FieldDescriptor* planet = Type("Level")->FindField(Id("primaryType"));
    ASSERT_EQ(planet->mEnumCount, 6u);
    // Enumerators keep their registration order: the first entry has the value 3. An index into
    // mEnumValues therefore cannot stand for the value.
    const int32_t order[6] = {3, 4, 2, 0, 1, 5};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(planet->mEnumValues[i].mValue, order[i]) << planet->mEnumValues[i].mName;
    float aspect;
    std::memcpy(&aspect, &Type("cMapCameraData")->FindField(Id("aspect"))->mDefault.mBits, 4);
    // This is 16:9 and compared exactly, so the stored bits must be those of the nearest float.
    EXPECT_EQ(aspect, 1.7777778f);
}

// Worked out by tools/layout_hash.py from the table files.
TEST(LevelMarkerTables, LayoutHashes)
{
    // The expected hashes come from a script and not from a run of this program, so an intended
    // change of a table means working them out again.
    const struct
    {
        const char* type;
        uint32_t hash;
    } cases[] = {
        {"cTarnMarker", 0x0b23ac0eu},      {"Markerset", 0xced5acf2u},       {"Level", 0xa4b5653bu},
        {"TeleporterDef", 0x7b7d042du},    {"cMapCameraData", 0xfe9b85cdu},  {"SpaceshipSpawnPointDef", 0x74b81419u},
        {"LevelMarkerset", 0x994c322eu},   {"LevelCameraSettings", 0x14a581a8u}, {"LevelKey", 0xe2b474c6u},
        {"LevelObjectives", 0x7a4a1c37u},
    };
    for (const auto& c : cases)
    {
        const TypeDescriptor* type = Type(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(type->mLayoutHash, c.hash) << c.type;
    }
}

} // namespace
} // namespace OV
