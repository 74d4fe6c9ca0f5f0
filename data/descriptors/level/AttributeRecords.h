#pragma once
// The attribute and blackboard component records of a game object, as their reflected fields
// describe them for field-by-field replication from the server. Both live only in memory:
// every replicated field is a native member whose descriptor offset is its offsetof.

#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/level/AttributeVocabulary.h"

#include <cstdint>
#include <string>
#include <vector>

class cGameObject;
namespace OV {
class cAsset;
}

// One attribute modifier: its kind (0 free slot, 1 additive, 2 percent, 3 cap, 4 flat bonus
// and 5 percent that do not stack), the attribute slot and the value.
struct cAttributeModifier
{
    uint8_t mKind;
    uint8_t mAttribute;
    float mValue;
};

// The cached attribute values of a creature, indexed by attribute slot, and the current
// weapon damage bounds; with one last-sent hash per replicated field.
class cAttributeData
{
public:
    static constexpr uint32_t kAttributeCount = ::kAttributeCount;
    static constexpr uint32_t kMaxHealth = kAttribute_MaxHealth;
    static constexpr uint32_t kMaxMana = kAttribute_MaxMana;
    static constexpr uint32_t kSilence = kAttribute_Silence;
    static constexpr uint32_t kSwapDisabled = kAttribute_SwapDisabled;

    uint32_t mHandle;
    cGameObject* mOwner;
    float mCachedAttributeValues[kAttributeCount];
    float mCachedWeaponMinDamage;
    float mCachedWeaponMaxDamage;
    uint32_t mLastSentHashes[OV::kAttributeFieldCount];

    // What the server computes the values from (the gameplay rules keep them; the client only
    // holds the cached values above).
    static constexpr uint32_t kInlineModifiers = 16;
    float mBonusValues[kAttributeCount];           // flat additions per slot
    cAttributeModifier mInlineModifiers[kInlineModifiers];
    cAttributeModifier* mModifiers;                // the inline room or a heap block
    uint32_t mModifierCount;
    uint32_t mModifierCapacity;
    float mLevelScale;                             // of the class maxima
    uint32_t mAttributeDelegate;                   // object handle, 0 none
    uint32_t mMirrorParent;                        // object handle, 0 none
    uint8_t mPrimaryAttribute;                     // 0, 1, 2, or 255 none
    OV::cAsset* mClassAttributesOverride;          // a ClassAttributes asset, used without owner
    int32_t mClassDataStamp;                       // change count of the class data last used

    // Every cached value 0 except MaxHealth and MaxMana, which are 100; weapon damage 0; every
    // last-sent hash that of a zero value.
    void Reset();

    // 0 for a slot past the array.
    float GetValue(uint32_t attribute) const
    {
        return attribute < kAttributeCount ? mCachedAttributeValues[attribute] : 0.0f;
    }
};

// Whom an agent hates and how much, in order of arrival.
struct cAggroEntry
{
    uint32_t mObject;
    float mAggro;
};

// The growing lists of an agent's blackboard.
struct cAgentLists
{
    std::vector<cAggroEntry> mAggro;
    std::vector<uint32_t> mHatedBy; // the agents whose aggro table holds this one
    std::vector<uint8_t> mAIList;   // the AI behaviours' own
    std::string mLastAggroSource;   // what the last aggro added named as its cause
};

// The combat and targeting flags of an agent.
struct cAgentBlackboard
{
    static constexpr uint32_t kFieldCount = 5;

    uint32_t mHandle = 0;
    cGameObject* mOwner = nullptr;
    uint32_t mTarget = 0; // object id
    bool mbInCombat = false;
    uint8_t mStealthType = 0; // non-zero: stealthed
    bool mbTargetable = true;
    uint32_t mNumAttackers = 0;
    uint32_t mLastSentHashes[kFieldCount] = {};

    // The AI memory beside the replicated fields, set when the blackboard is made.
    int32_t mThinkPeriod = 500; // ms
    int32_t mThinkPhase = 0;    // below 500
    bool mbAlerted = false;     // the first aggro has been handled
    bool mbAlternateBehavior = false;
    uint32_t mAggroDelegate = 0; // takes this creature's aggro and credit; 0 none
    uint32_t mFirstAggroOverride = 0; // the object a script names in place of the first aggro; 0 none
    struct cAgentLists* mLists = nullptr;
    uint8_t mBehaviorBlock[32] = {}; // the AI behaviours' own, copied from the program's default

    // The values of a new blackboard: no target, not in combat, not stealthed, targetable,
    // no attackers; every last-sent hash that of a zero value.
    void Reset();
};

namespace OV {

extern TypeDescriptor gcAttributeDataType;
extern TypeDescriptor gcAgentBlackboardType;

// The FNV-1 hash of size zero bytes: the last-sent hash of a field never sent.
uint32_t ZeroValueHash(uint32_t size);

} // namespace OV
