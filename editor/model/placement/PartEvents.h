#pragma once
// Small entry points around a part: making a new part from a block key, starting an effect at a
// part through the effects manager, and starting an editor sound.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cEditorModelObserver;
class cEditorRigblock;
class IEditorModelWorld;
class IEffectInstance;
class IRigblockHandle;

// A new part (one reference for the caller) on the side of the position's x (dead zone 0.001),
// with flag bit 20; null when the key's instance or group is 0. The world, observer and value
// are for the part's set-up from its block data.
cEditorRigblock* CreateRigblockFromKey(const Zo::ResourceKey& key, const float* position, IEditorModelWorld* world,
                                       cEditorModelObserver* observer, float modelValue);
// Creates and starts the effect at the part's position and orientation (at the origin with the
// identity without a part); out, when given, takes the effect with its reference. False when no
// effect was made.
bool StartEffectAtPart(uint32_t effectId, const cEditorRigblock* part, IEffectInstance** out);
// Starts the sound on a fresh voice handle (the game's start-sound event); nothing without a
// running audio system.
void PostEditorAudioEvent(uint32_t soundId);
// The base muscle scale of the handle's part changed by delta through a chain built over the
// part for the change (the attached parts pushed with the segment); nothing for a handle of no
// part.
void ChangeMuscleScaleThroughChain(IRigblockHandle* handle, float delta);
