#pragma once
// The receive hooks of the interactable and combatant component records, and the size rules of
// a noun: its preset extents category, footprint radius and height.

#include <cstdint>

namespace OV {

class IObjectRecordServices;
struct ExtentsCategory;
struct Noun;
struct ObjectExtents;

// The message sent when an obelisk's use count arrives.
inline constexpr uint32_t kObeliskUsedMessage = 0x0B74DF9Au;

// Installs the services the receive hooks use (null: none); returns the previous ones.
IObjectRecordServices* SetObjectRecordServices(IObjectRecordServices* services);

// The category of preset number preset (1 to 17, in table order); null for 0, any other
// number or a missing table.
const ExtentsCategory* PresetExtentsCategory(const ObjectExtents* table, int32_t preset);

// The footprint radius of an object of noun at scale: from its preset category when it has one,
// else from its bounding box.
float FootprintRadius(const Noun& noun, const ObjectExtents* table, float scale);

// The height of an object of noun above its position at scale 1.
float ObjectHeight(const Noun& noun, const ObjectExtents* table);

} // namespace OV
