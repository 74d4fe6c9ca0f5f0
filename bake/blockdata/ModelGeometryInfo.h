#pragma once
// The geometry info of a model that is baked through the geometry bake (buildings, vehicles,
// space craft, palettes): a property list under the model's key with its name, the keys and
// transforms of marked parts, the transforms of its window and door parts, the centres of its
// large parts, flags, a default chosen by vehicle class, summed part values, and the size
// values of its part boxes. Every part transform is first turned by pi about z (x and y
// negated, rotation rows 0 and 1 negated); window and door transforms once more.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class cPropertyList;
class Transform;

namespace BlockData {

class cBlockDataManager;

inline constexpr uint32_t kGeoName = 0x043AFA7Eu;           // string16
inline constexpr uint32_t kGeoMarkedKeys = 0xF1FAE962u;     // key array (a part's own key property too)
inline constexpr uint32_t kGeoMarkedTransforms = 0xF1FAE963u;
inline constexpr uint32_t kGeoWindows = 0x04C71061u;        // transform array
inline constexpr uint32_t kGeoDoors = 0x04C71062u;          // transform array
inline constexpr uint32_t kGeoCentres = 0x0519E304u;        // vector3 array
inline constexpr uint32_t kGeoFlags = 0x05B567D1u;          // uint32
inline constexpr uint32_t kGeoSlotKeys = 0x04FF954Au;       // key array
inline constexpr uint32_t kGeoClass = 0x046D0560u;          // uint32
inline constexpr uint32_t kGeoClassScale = 0x046D0572u;     // float, or int32 1 without a part
inline constexpr uint32_t kGeoKind = 0x04A5B8D2u;           // uint32
inline constexpr uint32_t kGeoSums[3] = {0x720BE500u, 0x720BE501u, 0x720BE502u};
inline constexpr uint32_t kGeoBakedKey = 0x00F9EFC1u;       // key: removed on a re-bake
inline constexpr uint32_t kGeoModelScale = 0x00FBA611u;     // float of the template
inline constexpr uint32_t kPartFunction = 0x0186609Du;      // uint32: FNV-1 of the function's name
inline constexpr uint32_t kPartSlots = 0x032F4549u;         // int32 array
inline constexpr uint32_t kPartSlotKey = 0x0501197Bu;       // key
inline constexpr uint32_t kTemplateInstance = 0x4529F96Fu;  // the template list in the model's group

// One part of the model's data record.
struct sGeometryPart
{
    Zo::ResourceKey mKey; // instance and group of the part
    int32_t mParent = -1; // -1 for the root
    float mScale = 1.0f;
    float mPosition[3] = {0, 0, 0};
    float mOrientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // second matrix times first, row-major
    std::vector<float> mHandles;
    std::vector<uint32_t> mPaints; // the part's paint instances
};

struct sGeometryModel
{
    uint32_t mModelType = 0;
    bool mHasName = false;
    std::u16string mName;
    std::vector<sGeometryPart> mParts;
    // The model's summed part values (value id, value).
    std::vector<std::pair<uint32_t, float>> mValues;
};

// Turns a transform by pi about z, exactly: x and y of the position negated, rotation rows 0
// and 1 negated.
void TurnAboutZ(Transform& t);

// The vehicle-class default of a model type, 0 when it has none.
uint32_t VehicleClassDefault(uint32_t modelType);

// When the list has the three sums 0x720BE500, 0x720BE501 and 0x720BE502: each capability
// value (id, value) times 0.1 summed into them ("speed" into the first, "defense" into the
// third, "power" and 0x06329468 to 0x0632946A into the second). True when it wrote them.
bool WriteCapabilitySums(cPropertyList& list, const std::vector<std::pair<uint32_t, float>>& values);
// The representative part's value (0x046D0560) and factor (0x046D0572, float); without one
// 0x046D0572 = 1 as an int32 and the vehicle-class default of the model type, when it has one.
// True when it wrote 0x046D0560 (0x046D0572 is always written).
bool WriteRepresentative(cPropertyList& list, bool have, uint32_t value, float factor, uint32_t modelType);
// When the list has no 0x04A5B8D2: the kind of type 0x47C10953 and of "BuildingEntertainment".
// True when it wrote one.
bool WriteKindDefault(cPropertyList& list, uint32_t modelType);

// Writes the model's geometry info into list: the template (when given) first, the baked
// flags and baked key removed, then the values above. Part boxes come from the manager's block
// data, part lists from its cache.
void WriteModelGeometryInfo(const sGeometryModel& model, cPropertyList& list, const cPropertyList* templateList,
                            cBlockDataManager& manager);

} // namespace BlockData
