#pragma once
// Object kinds and the rules built on them. The kind of an object or marker is its noun's
// nounType (the FNV-1 hash of the lower-case kind name). From it come:
// - the category bit under which the object is indexed in the sphere trees (0x002 default, also
//   for no noun; 0x008 creatures; 0x010 ground; 0x100 spawn points; 0x200 lights; 0x400 surface
//   dressing; 0x800 kind 0x383a0a75; 0x001 marks inactive records, so 0x0f1a means every
//   object category);
// - the creation modes of a marker: 0x100 the client creates the object from the level, 0x200
//   the server creates it and the client receives it, 0x300 both;
// - whether a marker's object is always active, and how an object that leaves the view is kept
//   (its deactivation kind, 0 to 5).

#include <cstdint>

class cGameObject;

namespace OV {
class cAsset;
struct Noun;
struct cTarnMarker;
} // namespace OV

namespace Gameplay {

namespace NounKind {
inline constexpr uint32_t kCreature = 0x06c27d00u;
inline constexpr uint32_t kProjectile = 0x253f6f5cu;
inline constexpr uint32_t kAbility = 0x485fc991u;
inline constexpr uint32_t kMovie = 0x4927fa7fu;
inline constexpr uint32_t kMapCamera = 0xfbfb36d0u;
inline constexpr uint32_t kSpawnPoint = 0xd9eaf104u;
inline constexpr uint32_t kSpotLight = 0xbcd9673bu;
inline constexpr uint32_t kParallelLight = 0x8b1018a4u;
inline constexpr uint32_t kPointLight = 0x93555dcbu;
inline constexpr uint32_t kLineLight = 0x3d58111du;
inline constexpr uint32_t kGrass = 0xfd3d2ed9u;
inline constexpr uint32_t kWater = 0x9e3c3dfau;
inline constexpr uint32_t kDecal = 0x4d7784b8u;
inline constexpr uint32_t kObstacle = 0x02adb47au;
inline constexpr uint32_t kTerrain = 0x151db008u;
inline constexpr uint32_t kGroundKind = 0xa12b2c18u;
inline constexpr uint32_t kOwnCategoryKind = 0x383a0a75u;
inline constexpr uint32_t kCrystal = 0xcd482419u;
inline constexpr uint32_t kDoor = 0x6fedae4du;
inline constexpr uint32_t kServerOwnedA = 0x0013fbb4u;
inline constexpr uint32_t kServerOwnedB = 0xc035aaadu;
inline constexpr uint32_t kServerOwnedC = 0xf402465fu;
inline constexpr uint32_t kServerOwnedD = 0x0977af61u;
inline constexpr uint32_t kServerOwnedE = 0x75b43ff2u;
inline constexpr uint32_t kVehicle = 0x78bddf27u;
inline constexpr uint32_t kLoot = 0x292fea33u;
inline constexpr uint32_t kAlwaysActiveKind = 0x3ce46113u;
inline constexpr uint32_t kNeverDeactivatedKind = 0xa2908a12u;
} // namespace NounKind

namespace Category {
inline constexpr uint32_t kInactiveRecord = 0x001;
inline constexpr uint32_t kDefault = 0x002;
inline constexpr uint32_t kCreature = 0x008;
inline constexpr uint32_t kGround = 0x010;
inline constexpr uint32_t kSpawnPoint = 0x100;
inline constexpr uint32_t kLight = 0x200;
inline constexpr uint32_t kSurface = 0x400;
inline constexpr uint32_t kOwn = 0x800;
inline constexpr uint32_t kAllObjects = 0x0f1a;
} // namespace Category

inline constexpr uint32_t kCreatedByClient = 0x100;
inline constexpr uint32_t kCreatedByServer = 0x200;

// The nounType of a noun as an unsigned value; 0 without a noun.
uint32_t NounTypeOf(const OV::Noun* noun);
uint32_t NounTypeOf(OV::cAsset* noun);

uint32_t GetNounCategory(const OV::Noun* noun);
uint32_t GetObjectCategory(OV::cAsset* noun);

// A spawn point whose spawnTeamId is above 0.
bool IsTeamSpawnPoint(const OV::Noun* noun);

uint32_t GetMarkerCreationModes(const OV::cTarnMarker& marker, const OV::Noun* noun);
uint32_t GetMarkerCreationModes(const OV::cTarnMarker& marker);
// The modes of the object's marker (the manager's GetMarker), 0x200 without one.
uint32_t GetObjectCreationModes(const cGameObject& object);
bool IsMarkerAlwaysActive(const OV::cTarnMarker& marker, const OV::Noun* noun);
bool IsMarkerAlwaysActive(const OV::cTarnMarker& marker);

// How the game world keeps an object that leaves the view: 0 never deactivated, 1 a marker
// record, 2 a switchable record, 3 a loot record, 4 a creature record, 5 destroyed without a
// record.
uint32_t GetDeactivationKind(const cGameObject& object);

// Kind tests on an object's noun.
bool IsProjectile(const cGameObject& object);
bool IsSpawnPoint(const cGameObject& object);
bool IsMovie(const cGameObject& object);
bool IsMapCamera(const cGameObject& object);
bool IsCreature(const cGameObject& object);
bool HasNpcClass(const cGameObject& object);
bool HasPlayerClass(const cGameObject& object);

} // namespace Gameplay
