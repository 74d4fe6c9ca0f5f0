/*
 * Keeps an agent's aggro table, a plain array of attacker handles and amounts in the order they
 * were first added, searched linearly. AddAggro and AlertAgent both add entries through Append,
 * which also records the owner in the attacker's own hated-by list. Both post a stimulus to the
 * owner's behaviour-tree data only while the table is empty and mbAlerted is clear, so that test
 * has to run before the flag is set and the entry appended. IsAlerted and FirstVisibleTarget read
 * the resulting state back.
 */
#include "ai/behavior/AgentAggro.h"

#include "ai/behavior/AgentBrain.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/assets/AssetReader.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>

namespace {

// Never null: SetAggroTypeReader replaces null with the brain's reader, so GetAggroType can call
// it unchecked.
AggroTypeReader gAggroType = &GetAggroTypeFromBrain;

uint64_t NowMs()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetTimeMs64() : 0;
}

cAggroEntry* Entry(const cAgentBlackboard& blackboard, uint32_t object)
{
    if (!blackboard.mLists)
        return nullptr;
    for (cAggroEntry& e : blackboard.mLists->mAggro)
        if (e.mObject == object)
            return &e;
    return nullptr;
}

bool TableEmpty(const cAgentBlackboard& blackboard)
{
    return !blackboard.mLists || blackboard.mLists->mAggro.empty();
}

cBehaviorTreeData* TreeData(const cAgentBlackboard& blackboard)
{
    return blackboard.mOwner ? cBehaviorTreeData::Of(*blackboard.mOwner) : nullptr;
}

// Does not look for duplicates, so callers must first have found no entry for the attacker. The
// hated-by link is written only if the attacker resolves and has a blackboard with lists; the
// aggro entry itself needs neither.
void Append(cAgentBlackboard& blackboard, uint32_t attacker, cGameObject* attackerObject, float aggro)
{
    if (!blackboard.mLists)
        return;
    blackboard.mLists->mAggro.push_back({attacker, aggro});
    if (attackerObject && attackerObject->mAgentBlackboard && attackerObject->mAgentBlackboard->mLists &&
        blackboard.mOwner)
        attackerObject->mAgentBlackboard->mLists->mHatedBy.push_back(blackboard.mOwner->mHandle);
}

} // namespace

void SetAggroTypeReader(AggroTypeReader reader)
{
    gAggroType = reader ? reader : &GetAggroTypeFromBrain;
}

int32_t GetAggroTypeFromBrain(const cGameObject& agent)
{
    const cAgentBrain* brain = cAgentBrain::Of(agent);
    if (!brain)
        return 0;
    OV::tAssetReader<OV::AIDefinition> definition(brain->mDefinition);
    return definition.Get() ? int32_t(definition.Get()->mAggroType) : 0;
}

std::string GetBehaviorName(const cAgentBlackboard& blackboard)
{
    const cAgentBrain* brain = blackboard.mOwner ? cAgentBrain::Of(*blackboard.mOwner) : nullptr;
    OV::tAssetReader<OV::AIDefinition> reader(brain ? brain->mDefinition : nullptr);
    const OV::AIDefinition* definition = reader.Get();
    if (!definition)
        return {};
    if (blackboard.mbAlternateBehavior)
        return std::string(OV::ReadFixedText(definition->mPreAggroIdle2));
    return std::string(OV::ReadFixedText(definition->mPreAggroIdle));
}

int32_t GetAggroType(const cGameObject& agent)
{
    return gAggroType(agent);
}

void AddAggro(cAgentBlackboard& blackboard, uint32_t attacker, float amount, uint32_t reactionFlags,
              const char* source)
{
    // Returns before the source text is stored, so ignored aggro leaves mLastAggroSource as it
    // was. A blackboard without an owner skips this test and still collects aggro.
    if (blackboard.mOwner && GetAggroType(*blackboard.mOwner) == 2)
        return;
    if (source && blackboard.mLists)
        blackboard.mLists->mLastAggroSource = source;
    cGameObject* attackerObject = cGameSimulator::FindCurrentObject(attacker);
    if (attackerObject && attackerObject->mAttributeData) {
        const cAttributeData& attributes = *attackerObject->mAttributeData;
        // The decrease applies to the already increased amount. With 10 aggro, an increase of 0.5
        // and a decrease of 0.2: 10 x 1.5 = 15, then 15 - 0.2 x 15 = 12. A decrease of 1 or more
        // gives zero or less, which the minimum below lifts to 0.01.
        amount *= 1.0f + attributes.GetValue(kAttribute_AggroIncrease);
        amount -= attributes.GetValue(kAttribute_AggroDecrease) * amount;
    }
    amount = std::max(amount, kMinimumAggro);
    if (cAggroEntry* entry = Entry(blackboard, attacker)) {
        entry->mAggro += amount;
        return;
    }
    if (TableEmpty(blackboard) && !blackboard.mbAlerted) {
        if (cBehaviorTreeData* data = TreeData(blackboard)) {
            // Either bit of kAggroReactAtOnce is enough, and it wins over the delayed flag. With
            // neither flag the agent becomes alerted without a stimulus.
            if (reactionFlags & kAggroReactAtOnce) {
                data->AddStimulus(kStimulusFirstAggro, 0, kFirstAggroStimulusSeconds, nullptr);
            } else if (reactionFlags & kAggroReactDelayed) {
                data->AddStimulus(kStimulusAlert, 0, kFirstAggroStimulusSeconds, nullptr);
                // The alert stimulus is posted now, but IsAlerted stays false until this time. A
                // draw of 0.4 gives 0.4 x 0.75 + 0.5 = 0.8, so 800 ms from now.
                data->mAggroReactionMs =
                    double(NowMs()) + (double(cGameSimulator::RandomFloat()) * 0.75 + 0.5) * 1000.0;
            }
        }
    }
    blackboard.mbAlerted = true;
    Append(blackboard, attacker, attackerObject, amount);
}

void AlertAgent(cAgentBlackboard& blackboard, uint32_t attacker)
{
    // An attacker already in the table keeps its amount; unlike AddAggro, repeated alerts do not
    // add up.
    if (!blackboard.mOwner || GetAggroType(*blackboard.mOwner) != 0 || Entry(blackboard, attacker))
        return;
    if (TableEmpty(blackboard) && !blackboard.mbAlerted) {
        blackboard.mbAlerted = true;
        if (cBehaviorTreeData* data = TreeData(blackboard))
            data->AddStimulus(kStimulusAlert, 0, kFirstAggroStimulusSeconds, nullptr);
    }
    Append(blackboard, attacker, cGameSimulator::FindCurrentObject(attacker), kAlertAggro);
}

float GetAggro(const cAgentBlackboard& blackboard, uint32_t object)
{
    const cAggroEntry* entry = Entry(blackboard, object);
    return entry ? entry->mAggro : 0.0f;
}

void IgnoreFirstAggro(cAgentBlackboard& blackboard)
{
    // With the flag set, a later AddAggro on an empty table still adds its entry but posts no
    // reaction.
    blackboard.mbAlerted = true;
    if (cBehaviorTreeData* data = TreeData(blackboard))
        data->RemoveStimuli(kFirstAggroStimuli, 0);
}

bool IsAlerted(const cAgentBlackboard& blackboard)
{
    const cBehaviorTreeData* data = TreeData(blackboard);
    // Tested before the flag because AddAggro sets mbAlerted at once, even for a delayed reaction.
    if (data && data->mAggroReactionMs > double(NowMs()))
        return false;
    return blackboard.mbAlerted;
}

bool IsBlackboardTargetable(const cGameObject* object)
{
    return object && object->mAgentBlackboard && object->mAgentBlackboard->mbTargetable &&
           Gameplay::IsTargetable(object);
}

// Picks by table order, not by highest aggro. Handles that no longer resolve are passed over and
// stay in the table.
uint32_t FirstVisibleTarget(const cAgentBlackboard& blackboard)
{
    if (!blackboard.mLists || !blackboard.mOwner)
        return 0;
    const cGameObject& owner = *blackboard.mOwner;
    const bool detects = owner.mAttributeData && owner.mAttributeData->GetValue(kAttribute_StealthDetection) > 0.0f;
    for (const cAggroEntry& e : blackboard.mLists->mAggro) {
        const cGameObject* object = cGameSimulator::FindCurrentObject(e.mObject);
        if (!object)
            continue;
        // Any StealthDetection above 0 sees through every stealth type. An object without a
        // blackboard counts as visible here but is then refused by IsBlackboardTargetable.
        const bool visible = detects || !object->mAgentBlackboard || object->mAgentBlackboard->mStealthType == 0;
        if (visible && IsBlackboardTargetable(object))
            return e.mObject;
    }
    return 0;
}
