/*
 * Collects reaction choices as held property lists and draws one at random for an edit event.
 * LoadChoices or AddChoice must fill the list before ordinary events can find anything; an
 * explicit event brings its own animation and needs no choices. PickAnimation filters the choices
 * through IsCandidate, weights them by whether their animation is recent, draws one and copies its
 * properties into the result. It leaves the picker unchanged, so the memory of recent animations
 * lies with the caller's object.
 */
#include "ui/windows/editor/EditorAnimationPicker.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "editor/parts/IReactionParts.h"
#include "editor/tools/IRecentAnimations.h"

#include <algorithm>

namespace OV::Editor {

namespace {

class cChoiceKeyFilter final : public IDatabaseKeyFilter
{
public:
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        return key.mType == cEditorAnimationPicker::kChoiceType && key.mGroup == cEditorAnimationPicker::kChoiceGroup;
    }
};

// Clears both outputs first, so a missing property leaves an empty range and not the values of an
// earlier call.
bool KeyArray(const cPropertyList* list, uint32_t id, uint32_t& count, const Zo::ResourceKey*& keys)
{
    count = 0;
    keys = nullptr;
    return cPropertyList::GetArrayKey(list, id, count, keys);
}

} // namespace

cEditorAnimationPicker::~cEditorAnimationPicker()
{
    // Balances the references taken by AddChoice and those obtained from the property manager in
    // LoadChoices.
    for (cPropertyList* choice : mChoices)
        choice->Release();
}

int32_t cEditorAnimationPicker::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

void cEditorAnimationPicker::LoadChoices()
{
    LoadChoices(GetResourceManager(), GetPropertyManager());
}

// Appends without clearing, so a second call would list each choice twice. Without either manager
// the list stays as it was.
void cEditorAnimationPicker::LoadChoices(ResourceManager* resources, IPropertyManager* properties)
{
    if (!resources || !properties)
        return;
    std::vector<Zo::ResourceKey> keys;
    cChoiceKeyFilter filter;
    resources->GetUniqueKeys(&keys, &filter, nullptr);
    for (const Zo::ResourceKey& key : keys) {
        if (key.mType != kChoiceType || key.mGroup != kChoiceGroup)
            continue;
        cPropertyList* choice = nullptr;
        // A key whose list cannot be fetched is skipped and the rest still load.
        if (properties->GetPropertyList(key.mInstance, key.mGroup, choice) && choice)
            mChoices.push_back(choice);
    }
}

void cEditorAnimationPicker::AddChoice(cPropertyList* choice)
{
    if (!choice)
        return;
    choice->AddRef();
    mChoices.push_back(choice);
}

// Applies three tests in turn: the choice must name the event, the creature must have the required
// parts, and the event's part must be among those listed. A choice without event keys never
// passes, whereas an empty or absent part list sets no condition.
bool cEditorAnimationPicker::IsCandidate(const cPropertyList* choice, const sReactionEvent& event,
                                         const IReactionCreature* creature) const
{
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (!KeyArray(choice, kPropEvents, count, keys) ||
        std::none_of(keys, keys + count, [&](const Zo::ResourceKey& k) { return k.mInstance == event.mId; }))
        return false;

    if (KeyArray(choice, kPropRequiredParts, count, keys) && count > 0) {
        if (!creature)
            return false;
        const int32_t parts = creature->GetRigblockCount();
        // Each required key needs a match, but one part may satisfy several keys. Parts without
        // the flag on themselves or an ancestor do not count.
        for (uint32_t i = 0; i < count; ++i) {
            bool present = false;
            for (int32_t p = 0; p < parts && !present; ++p) {
                const IReactionPart* part = creature->GetRigblock(p);
                present = part && part->SelfOrAncestorHasFlags() && MatchResourceKey(part->GetResourceKey(), keys[i]);
            }
            if (!present)
                return false;
        }
    }

    // An event without a part skips this test, so a choice limited to certain parts can still be
    // picked for it.
    if (event.mpPart && KeyArray(choice, kPropEventParts, count, keys) && count > 0) {
        const Zo::ResourceKey partKey = event.mpPart->GetResourceKey();
        if (std::none_of(keys, keys + count, [&](const Zo::ResourceKey& k) { return MatchResourceKey(partKey, k); }))
            return false;
    }
    return true;
}

bool cEditorAnimationPicker::PickAnimation(const sReactionEvent& event, sReactionResult& result,
                                           const IRecentAnimations* recent) const
{
    // Set first so that the early returns below report id 0. The code and flag keep the caller's
    // values unless the chosen list supplies them.
    result.mAnimationId = 0;
    if (mChoices.empty() && event.mId != kExplicitEvent)
        return false;
    if (!AppPropertyList().GetBool(kAppReactionsProperty))
        return false;
    // Comes after the reactions setting, so switching reactions off silences explicit events too.
    if (event.mId == kExplicitEvent) {
        if (event.mAnimationId == 0)
            return false;
        result.mAnimationId = event.mAnimationId;
        result.mFlag = 1;
        return true;
    }

    const IReactionCreature* creature =
        event.mpCreature ? event.mpCreature : (event.mpPart ? event.mpPart->GetCreature() : nullptr);
    std::vector<const cPropertyList*> candidates;
    std::vector<float> weights;
    for (const cPropertyList* choice : mChoices) {
        if (!IsCandidate(choice, event, creature))
            continue;
        uint32_t animation = 0;
        cPropertyList::GetUInt32(choice, kPropAnimation, animation);
        candidates.push_back(choice);
        // A recent animation gets weight 0 but stays a candidate, for the case where all of them
        // are recent.
        weights.push_back(recent && recent->IsRecentAnimation(animation) ? 0.0f : 1.0f);
    }
    if (candidates.empty())
        return false;

    float sum = 0.0f;
    for (float w : weights)
        sum += w;
    // All candidates are recent, so they become equally likely again and the creature still
    // reacts. The exact comparison works because the weights are only 0 or 1.
    if (sum == 0.0f) {
        std::fill(weights.begin(), weights.end(), 1.0f);
        sum = float(weights.size());
    }
    const float x = std::clamp(ProgramRandomFloat() * sum, 0.0f, sum);
    // The last candidate stands if x equals the sum, when no running total exceeds it.
    size_t chosen = candidates.size() - 1;
    float running = 0.0f;
    for (size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        // The strict comparison passes over zero weights. With weights 1, 0, 1 the sum is 2: x =
        // 0.5 picks index 0, and x = 1.0 passes index 1, where the total is still 1, and picks
        // index 2.
        if (running > x) {
            chosen = i;
            break;
        }
    }
    const cPropertyList* choice = candidates[chosen];

    const ZoVariant* value = nullptr;
    if (!choice->GetProperty(kPropAnimation, value) || !value)
        return false;
    ZoVariant copy(*value);
    const uint16_t type = copy.GetType();
    result.mAnimationId = type == kVariantTypeUInt32 || type == kVariantTypeVoid ? *copy.GetUInt32Ptr() : 0;
    std::string code;
    if (cPropertyList::GetString8(choice, kPropCode, code)) {
        result.mCode = 0;
        // Packs the first four characters, lowest byte first: "ab" becomes 0x6261. The cast to
        // uint8_t keeps characters above 127 from spreading sign bits into the higher bytes.
        for (size_t i = 0; i < code.size() && i < 4; ++i)
            result.mCode |= uint32_t(uint8_t(code[i])) << (8 * i);
    }
    if (choice->GetProperty(kPropFlag, value) && value) {
        ZoVariant flag(*value);
        if (flag.GetType() == kVariantTypeBool || flag.GetType() == kVariantTypeVoid)
            result.mFlag = *flag.GetBoolPtr() ? 1 : 0;
    }
    return true;
}

} // namespace OV::Editor
