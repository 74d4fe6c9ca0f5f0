/*
 * Keeps a state and three raw 32-bit values per slot for each objective id and turns them into
 * on-screen text. StoreUpdate fills the entries; OnObjectiveUpdate and ShowRequiredObjectiveErrors
 * pick a string from the objective's definition and pass it through FormatObjectiveText, which
 * replaces tokens with the slot's values. Because the text is built from what is stored,
 * StoreUpdate has to run before OnObjectiveUpdate for an alert to show the new numbers.
 */
#include "app/shell/states/ObjectiveTracker.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/text/Sprintf.h"

#include <cstring>

namespace {

constexpr uint32_t kObjectiveBuckets = 17;

std::u16string FormatNumber(const char16_t* format, ...)
{
    // 64 units hold the longest result used here: the largest finite float printed with %.1f takes
    // 42 characters with its sign.
    char16_t buffer[64];
    va_list args;
    va_start(args, format);
    Zo::StdC::Vsnprintf16(buffer, 64, format, args);
    va_end(args);
    return buffer;
}

// The local slot as an index of the four slots; false when it names none.
bool LocalSlot(uint32_t& slot)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    slot = client ? client->GetLocalTeamIndex() : 0;
    if (slot == cObjectiveTracker::kAllSlots)
        slot = 0;
    return slot < cTrackedObjective::kSlotCount;
}

} // namespace

cObjectiveTracker::cObjectiveTracker()
{
    mObjectives.reserve(kObjectiveBuckets);
}

void cObjectiveTracker::SetTextSource(TextSource source)
{
    SetFrontEndTextSource(source);
}

void cObjectiveTracker::ClearObjectives()
{
    mObjectives.clear();
    std::memset(mBlock, 0, sizeof mBlock);
}

cTrackedObjective* cObjectiveTracker::FindTrackedObjective(uint32_t id)
{
    auto found = mObjectives.find(id);
    return found == mObjectives.end() ? nullptr : &found->second;
}

cTrackedObjective& cObjectiveTracker::GetOrAddTrackedObjective(uint32_t id)
{
    cTrackedObjective& entry = mObjectives[id];
    entry.mId = id;
    return entry;
}

bool cObjectiveTracker::StoreUpdate(uint32_t id, uint32_t slot, int32_t state, const uint32_t (&values)[3])
{
    // Checked before the entry is looked up, so a rejected slot doesn't leave a new objective
    // behind.
    if (slot >= cTrackedObjective::kSlotCount && slot != kAllSlots)
        return false;
    cTrackedObjective& entry = GetOrAddTrackedObjective(id);
    const uint32_t first = slot == kAllSlots ? 0 : slot;
    const uint32_t last = slot == kAllSlots ? cTrackedObjective::kSlotCount - 1 : slot;
    for (uint32_t s = first; s <= last; ++s)
    {
        entry.mStates[s] = state;
        std::memcpy(entry.mValues[s], values, sizeof values);
    }
    return true;
}

// Minutes aren't split into hours: 125 gives 02:05 and 3725 gives 62:05.
std::u16string cObjectiveTracker::FormatTime(int32_t seconds)
{
    const int32_t second = seconds % 60;
    const int32_t whole = seconds - second;
    const int32_t minute = whole > 0 ? whole / 60 : 0;
    return FormatNumber(u"%.2d:%.2d", minute, second);
}

void cObjectiveTracker::BuildTokenOverrides(const cTrackedObjective& entry, uint32_t slot,
                                            std::vector<cStringDetokenizer::Override>& overrides)
{
    overrides.clear();
    if (slot >= cTrackedObjective::kSlotCount)
        return;
    // An entry doesn't record whether a value is a count, a float or a time, so each is offered in
    // all three readings and the token in the string picks one: token ids 0 to 2 are integers, 3
    // to 5 floats, 6 to 8 times. The bits 0x3FC00000 give 1.5 as a float and 1069547520 as an
    // integer.
    const uint32_t* values = entry.mValues[slot];
    for (uint32_t i = 0; i < 3; ++i)
        overrides.push_back({kTokenIds[i], FormatNumber(u"%d", int32_t(values[i]))});
    for (uint32_t i = 0; i < 3; ++i)
    {
        float value = 0.0f;
        // Copies the bits; a cast would convert the integer's value instead.
        std::memcpy(&value, &values[i], sizeof value);
        overrides.push_back({kTokenIds[3 + i], FormatNumber(u"%.1f", double(value))});
    }
    for (uint32_t i = 0; i < 3; ++i)
        overrides.push_back({kTokenIds[6 + i], FormatTime(int32_t(values[i]))});
}

bool cObjectiveTracker::FormatObjectiveText(uint32_t stringId, uint32_t slot, const cTrackedObjective& entry,
                                            std::u16string& out)
{
    std::u16string text;
    if (!LoadFrontEndText(kTextTable, stringId, text))
        return false;
    std::vector<cStringDetokenizer::Override> overrides;
    BuildTokenOverrides(entry, slot, overrides);
    DetokenizeFrontEndText(text, overrides, out);
    return true;
}

void cObjectiveTracker::ShowObjectiveText(uint32_t stringId, uint32_t slot, const cTrackedObjective& entry)
{
    std::u16string text;
    if (!FormatObjectiveText(stringId, slot, entry, text))
        return;
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->DisplayTextAlert(text, 0);
}

void cObjectiveTracker::OnObjectiveUpdate(uint32_t id, uint32_t slot, uint32_t cueId)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    const uint32_t local = client ? client->GetLocalTeamIndex() : 0;
    // An update for another single slot is dropped, cue included. One for all slots goes on with
    // slot 0, which StoreUpdate fills along with the others in that case.
    if (slot != local)
    {
        if (slot != kAllSlots)
            return;
        slot = 0;
    }
    else if (slot == kAllSlots)
    {
        slot = 0;
    }
    if (slot >= cTrackedObjective::kSlotCount)
        return;
    if (const cTrackedObjective* entry = FindTrackedObjective(id))
    {
        const OV::objective* definition = OV::TarnGlobalData::FindObjective(id);
        if (definition && definition->mProgressText != 0)
            ShowObjectiveText(definition->mProgressText, slot, *entry);
    }
    // Posted even when the objective has no entry, definition or progress text.
    if (cueId != 0 && client)
        client->PostClientFeedbackEvent(cueId, kCueQueueAllowance, 0);
}

void cObjectiveTracker::ShowRequiredObjectiveErrors()
{
    uint32_t slot = 0;
    if (!LocalSlot(slot))
        return;
    // Goes through stored entries only, so a required objective without an entry gives no error
    // text.
    for (const auto& [id, entry] : mObjectives)
    {
        const OV::objective* definition = OV::TarnGlobalData::FindObjective(id);
        if (definition && definition->mRequiredObjective && definition->mErrorText != 0 &&
            entry.mStates[slot] != kStateDone)
            ShowObjectiveText(definition->mErrorText, slot, entry);
    }
}
