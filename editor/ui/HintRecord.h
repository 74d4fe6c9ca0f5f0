#pragma once
// One hint as the hint manager runs it: its conditions, timings, priority, kind, looks and
// text, read from one property list of the hint group, plus its state and timer.
//
// Reference counted with a plain count (starts at 0); the last Release deletes it.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/LocalizedAssetString.h"

#include <cstdint>
#include <vector>

class cPropertyList;

enum HintState : int32_t
{
    kHintInactive = 0,
    kHintWaiting = 1,
    kHintConfirming = 2,
    kHintReady = 3,
    kHintFadingIn = 4,
    kHintShowing = 5,
    kHintFadingOutDismissed = 6,
    kHintFadingOutExpired = 7,
};

// Kinds with behaviour: triggered hints (the default), hints that re-arm after a dismissal
// (the name "normal"), and the kind that beats every other kind on screen.
inline constexpr uint32_t kHintKindTriggered = 0x1F9E21E8;
inline constexpr uint32_t kHintKindNormal = 0x4527C498;
inline constexpr uint32_t kHintKindFirst = 2;

// The property group of the hint lists and the properties read from each.
inline constexpr uint32_t kHintGroup = 0x0522DE06;
inline constexpr uint32_t kHintPropertyRequired = 0x0522DE07;
inline constexpr uint32_t kHintPropertyExcluded = 0x0522DE08;
inline constexpr uint32_t kHintPropertyDismiss = 0x0522DE09;
inline constexpr uint32_t kHintPropertyDelay = 0x0522DE0A;
inline constexpr uint32_t kHintPropertyDuration = 0x0522DE0B;
inline constexpr uint32_t kHintPropertyConfirmTime = 0x0522DE0C;
inline constexpr uint32_t kHintPropertyPriority = 0x0522DE0D;
inline constexpr uint32_t kHintPropertyText = 0x0522DE0E;
inline constexpr uint32_t kHintPropertyIcon = 0x0522DE10;
inline constexpr uint32_t kHintPropertyTarget = 0x0522DE11;
inline constexpr uint32_t kHintPropertyTextColour = 0x0522DE12;
inline constexpr uint32_t kHintPropertyKind = 0x05234CE1;
inline constexpr uint32_t kHintPropertyShowWhenDisabled = 0x060472A7;
inline constexpr uint32_t kHintPropertyAlternateLayout = 0x060472A8;
// The type every hint icon key is given.
inline constexpr uint32_t kHintIconType = 0x2F7D0004;

class HintRecord
{
public:
    HintRecord() = default;
    HintRecord(const HintRecord&) = delete;
    HintRecord& operator=(const HintRecord&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // Reads the hint from its list (instance id = hint id); properties missing or of another
    // type keep their defaults. Sets the starting state from the kind.
    void Read(const cPropertyList* list);
    bool IsTriggered() const { return mKind == kHintKindTriggered; }

    int32_t mRefCount = 0;
    uint32_t mHintId = 0;
    std::vector<uint32_t> mRequired;
    std::vector<uint32_t> mExcluded;
    std::vector<uint32_t> mDismiss;
    float mDelay = 1.0e10f;
    float mConfirmTime = 1.0f;
    float mDuration = 0.0f; // 0: until dismissed
    int32_t mPriority = 0;
    Zo::ResourceKey mIconKey{};
    uint32_t mTargetWindowId = 0;
    uint32_t mKind = kHintKindTriggered;
    bool mbHasText = false;
    bool mbShowWhenDisabled = false;
    bool mbAlternateLayout = false;
    cLocalizedAssetString mText;
    uint32_t mTextColour = 0xFFFFFFFF;
    int32_t mState = kHintInactive;
    float mTimer = 0.0f;

private:
    ~HintRecord() = default;
};
