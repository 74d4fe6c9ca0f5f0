#pragma once
// The in-level pointer input: once per frame it turns the mouse and the Shift and Ctrl keys into
// commands for the local player's creature (move to a clicked point, follow the pointer while the
// left button is held, attack or interact with the object under the pointer, keep attacking
// while a button is held), drives the ability keys and the reticle, and picks the cursor.
//
// A left click on the ground moves at once; held for more than 0.5 s or dragged more than 5
// units it becomes a drag that moves every frame until the release stops the creature. A
// click on an attackable object attacks it at once (unless the pointer is in the screen's
// edge-scroll margin) and keeps it as the sticky target; a held button repeats basic attacks
// every 0.05 s, a single one is followed by one more after 0.35 s. Shift attacks the ground
// point, clamped to the basic ability's range.

#include "client/ILevelClient.h"

#include <cstdint>

// The program-wide input block, zeroed on every entry into a level.
struct cInLevelInputBlock
{
    enum : int32_t
    {
        kClickNone = 0,
        kClickRight = 1,
        kClickLeft = 2,
    };
    bool mLeftHeld = false;
    bool mRightHeld = false;
    bool mShiftHeld = false;
    int32_t mLastClick = kClickNone;
    uint32_t mStickyTarget = 0;
    bool mUseRememberedPoint = false;
    cPoint3 mRememberedPoint;
    int32_t mReticleSlot = 0;
    bool mClickMovePending = false;
    float mClickMoveTime = 0.0f;
    cPoint3 mClickPoint;
    bool mDragMove = false;
    float mDragTime = 0.0f;
    bool mAttackOnce = false;
    float mAttackOnceTime = 0.0f;
    bool mAttackRepeat = false;
    float mAttackRepeatTime = 0.0f;
};

inline constexpr uint32_t kCursorDefault = 4098;
inline constexpr uint32_t kCursorAttack = 5000;
inline constexpr uint32_t kCursorPickUp = 5001;
inline constexpr uint32_t kCursorInteract = 5002;

cInLevelInputBlock& InLevelInput();
// All zeros, then no reticle slot.
void ResetInLevelInput();
// One frame of input; the handle of the object under the pointer (0 when none).
uint32_t InLevelInputStep(float stepSeconds);

// The object rules of the pointer: attackable with an ability slot (friends only when that
// slot's ability may target them; anySlot asks whether any ability slot may), and interactable
// (loot that can be picked up now, or an available interaction).
bool IsAttackable(uint32_t handle, int32_t slot, bool anySlot = false);
bool IsInteractable(uint32_t handle);

// Ctrl + Shift + left click opens an object's definition file for editing, only with the
// developer layout and only for a file inside the data folder. Off until set.
void SetDefinitionFileAccess(bool developerLayout, const std::string& dataFolder);
