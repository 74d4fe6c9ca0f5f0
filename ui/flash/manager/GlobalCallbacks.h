#pragma once
// The 21 game functions every Flash movie may call, named "Global.<function>": screen
// switching, quitting, ability, crystal and party texts, sounds and a few switches. The game
// UI manager registers them (no handler context) once its Flash UI exists and takes them back
// at shutdown. Sound, handle and property names become ids by their lower-case FNV-1 hash.

#include "ui/flash/host/FlashUI.h"

#include <cstdint>

inline constexpr uint32_t kGlobalCallbackCount = 21;
extern const FlashCallbackEntry kGlobalCallbacks[kGlobalCallbackCount];

// The App switch "Global.GetUnlockAllCheat" answers.
inline constexpr uint32_t kUnlockAllCheatProperty = 0x95380486;
// The "level" template of the crystal info.
inline constexpr uint32_t kCrystalLevelTable = 0x068BDBB3;
inline constexpr uint32_t kCrystalLevelText = 0x09D32436;

// The local player's crystal slot (0 to 8): the crystal's ability id and its level; false for
// an empty slot or without a local player.
using GlobalCrystalSlotSource = bool (*)(int32_t slot, uint32_t& crystal, int32_t& level);
// null: the game client's local player.
void SetGlobalCrystalSlotSource(GlobalCrystalSlotSource source);

// The rank the ability descriptions are written at and the creature whose attributes they
// read: the local player's active creature (its object id) when it has the ability; false
// otherwise (the description is then written at rank 1 for no creature).
using GlobalAbilityHolderSource = bool (*)(uint32_t abilityId, int32_t& rank, uint32_t& creature);
// null: the game client's local player.
void SetGlobalAbilityHolderSource(GlobalAbilityHolderSource source);

void RegisterGlobalCallbacks(cFlashUI& flash);
void UnregisterGlobalCallbacks(cFlashUI& flash);
