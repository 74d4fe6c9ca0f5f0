#pragma once
// The game model world's flags and layers, the per-model material entries (team and
// highlight 682, material state 684, the state markers 710 and 711), the highlight of an
// object's attachments, attachment effects and the bake key of a creature asset.
//
// Layers of "GameModelWorld" (models drawn: those with any include flag, or all for an empty
// include set, and none of the exclude set):
//   0 all, not PostEffects/Translucent/Stealth       5 as 0 and not FullDeferred
//   1 Translucent, Stealth or TechStealthTransition  2 PostEffects
//   3 layer 0 read back, PostEffects no longer excluded, NoShadowCast excluded
//   4 FullDeferred   6 Emissive   7 Overdraw

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cGameGraphics;
class cGameObject;
class cMaterialInfo;
class cModelWorld;
class cModelWorldManager;
struct Matrix3;
namespace OV {
struct cEffectEventData;
}
namespace Plexa {
class cEffectsWorld;
class cVisualEffect;
} // namespace Plexa

namespace GameModelWorld {

inline constexpr uint32_t kFlagPostEffects = 0x0420B420;
inline constexpr uint32_t kFlagNoShadowCast = 0x06669387;
inline constexpr int32_t kFlagCount = 8;
// The flags in their registration order: PostEffects, NoShadowCast, Emissive, Overdraw,
// Translucent, Stealth, TechStealthTransition, FullDeferred.
enum eFlag : int32_t
{
    kPostEffects,
    kNoShadowCast,
    kEmissive,
    kOverdraw,
    kTranslucent,
    kStealth,
    kTechStealthTransition,
    kFullDeferred,
};
const char* FlagName(int32_t flag);
uint32_t FlagId(int32_t flag);

// Registers the eight flags with the manager in order; bits[i] receives flag i's bit (-1 when
// the manager has none left).
void RegisterFlags(cModelWorldManager& manager, int32_t bits[kFlagCount]);
// The mask of the flags' bits; bits of 64 or more (and -1) are ignored.
uint64_t MaskOf(const int32_t bits[kFlagCount], std::initializer_list<int32_t> flags);
// Sets the eight layers of the world from the flags' bits.
void SetLayers(cModelWorld& world, const int32_t bits[kFlagCount]);
// Whether layer's masks draw a model with these flag bits.
bool LayerDraws(const cModelWorld& world, int32_t layer, uint64_t modelFlags);

// Material entries: whether the entry existed; out points at its value (created with its
// size when absent: 682 and 684 four floats, 710 and 711 one byte).
inline constexpr uint16_t kEntryTeam = 682;
inline constexpr uint16_t kEntryState = 684;
inline constexpr uint16_t kEntryState0 = 710;
inline constexpr uint16_t kEntryState1 = 711;
bool GetOrAddMaterialEntry682(cMaterialInfo& info, float*& out);
bool GetOrAddMaterialEntry684(cMaterialInfo& info, float*& out);
bool GetOrAddMaterialEntry710(cMaterialInfo& info, uint8_t*& out);
bool GetOrAddMaterialEntry711(cMaterialInfo& info, uint8_t*& out);
// Entry 682: (kind / 255, 0, 1, 1) for a highlight kind other than 0, else
// (team colour / 255, 1, 0, 1).
void WriteTeamEntry(cMaterialInfo& info, int32_t highlightKind, float teamColour);
// Entry 684 one-hot from the first set state flag (0 adds 710, 1 adds 711); none: component 3.
void WriteStateEntry(cMaterialInfo& info, const bool stateFlags[3]);
// Any entry of floats (zeroed when added with size bytes); whether it existed.
bool GetOrAddMaterialEntryFloats(cMaterialInfo& info, uint16_t id, uint16_t size, float*& out);
// Entry 731 (added when absent): four draws of the program's generator, each in [0, 1],
// stored in the order fourth draw, third, second, first.
inline constexpr uint16_t kEntryRandom = 731;
void WriteRandomEntry(cMaterialInfo& info);
// Removes the entry (an only entry clears the list); false when absent.
bool RemoveMaterialEntry(cMaterialInfo& info, uint16_t id);

// An object's graphics as the highlight sees them: its handle, its highlight kind and its
// attachments (kind 1, 2 and 3 are models and creatures).
struct cHighlightAttachment
{
    int32_t mKind = 0;
    bool mValid = true;
    cMaterialInfo* mInfo = nullptr;
    void* mModel = nullptr; // the model renderer's model, when it is one
    float mTeamColour = 0.0f;
};
struct cHighlightRecord
{
    uint32_t mObjectHandle = 0;
    int32_t mHighlightKind = 0;
    std::vector<cHighlightAttachment> mAttachments;
};
// A kind equal to the record's does nothing. Otherwise the record's object becomes the hub's
// highlight target; with a pipeline, the attachments (last to first) take the kind, the
// "Highlight" stage is on for kinds 4 to 6, and entry 682 is written where present.
void SetHighlightKind(cGameGraphics& hub, cHighlightRecord& record, int32_t kind);

// A started effect of the world for the id, or "broken_effect" when the world cannot make
// it; null when neither can be made. One reference for the caller.
inline constexpr uint32_t kBrokenEffectId = 0xF11ADD3A; // FNV-1 "broken_effect"
Plexa::cVisualEffect* CreateAttachmentEffect(Plexa::cEffectsWorld* world, uint32_t effectId);
// An effect of the world started at the position with the rotation (uniform scale 1), its
// reference let go; nothing when the world cannot make it.
void CreateEffectAt(Plexa::cEffectsWorld* world, uint32_t effectId, const Matrix3& rotation, const float position[3]);
// The effect placed at the position, turned as the object is (its orientation quaternion) and
// at the uniform scale, then started.
void PlaceEffectWithOrientation(Plexa::cVisualEffect& effect, const cGameObject& object, const float position[3],
                                float scale);
// Effect parameter 23 from one of the effect entry's four screen-shake scales (local player,
// everyone, local player critical, everyone critical): the local player's, or with the flag
// its critical one, when the owner is the local player's object; else everyone's, or with the
// flag its critical one.
inline constexpr int32_t kOwnerVariantParam = 23;
void SetEffectVariantForOwner(const OV::cEffectEventData& entry, Plexa::cVisualEffect& effect, uint32_t ownerHandle,
                              bool flag);

// The bake key of a creature asset from the shared-asset cache (moved to group variant 2 under
// the shared-variant switch while the online flag is clear); an unknown asset (or no
// cache) gets instance 0x6E76B39A, type FNV-1 "crt", group 0x40626200. True when known.
inline constexpr uint32_t kUnknownCreatureInstance = 0x6E76B39A;
inline constexpr uint32_t kUnknownCreatureGroup = 0x40626200;
bool GetCreatureBakeKey(Zo::ResourceKey& out, uint64_t assetId);

} // namespace GameModelWorld
