/*
 * Turns game events into what the local player hears and reads: voice lines, sound mixes, alerts,
 * chat lines and screen fades. HandleFeedbackEvent maps an event id to these actions, taking
 * players and objects from the feedback world set with SetFeedbackWorld; the paths that need a
 * world do nothing while none is set. One voice plays at a time, and further lines either wait in
 * a queue that Update ages and drains, or are dropped. Update also steers the sound loops tied to
 * objects, and a separate watch reacts to a lost connection. Get must have created the single
 * instance before the free voice functions have any effect.
 */
#include "client/feedback/ClientFeedback.h"

#include "client/telemetry/GameTelemetry.h"
#include "client/audio/SoundCommands.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "graphics/objects/IGameGraphics.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

// Made by Get and deleted by Destroy; Find hands it out without creating it.
cClientFeedback* gFeedback = nullptr;
// Not owned: Destroy leaves it set, and whoever set it must clear it before the world goes away.
IFeedbackWorld* gWorld = nullptr;

// Mix of the whole game.
uint32_t GlobalMixId()
{
    return Zo::StdC::FNV1HashString8NoCase("mixmode_global");
}

// One escalating set of voice lines. The key names the progress kept between plays, and only the
// first mCount entries of mList are used. Repeating an id at the front makes it play several times
// before the variants come up.
struct VariantRow
{
    uint32_t mKey;
    uint32_t mList[6];
    uint32_t mCount;
    uint32_t mCooldownMs;
    uint32_t mResetAfterMs;
};

int32_t PlayVariantRow(cClientFeedback& feedback, const VariantRow& row)
{
    cVoiceVariantRequest request;
    request.mKey = row.mKey;
    request.mList = row.mList;
    request.mCount = row.mCount;
    // With no wait time a variant is never queued: it plays at once, or is dropped while another
    // line plays or waits.
    request.mWaitMs = 0;
    request.mCooldownMs = row.mCooldownMs;
    request.mResetAfterMs = row.mResetAfterMs;
    return feedback.PlayVoiceVariant(request);
}

} // namespace

IFeedbackWorld* GetFeedbackWorld()
{
    return gWorld;
}

void SetFeedbackWorld(IFeedbackWorld* world)
{
    gWorld = world;
}

// Lifetime.

cClientFeedback* cClientFeedback::Get()
{
    if (!gFeedback)
    {
        // The instance is published before Reset runs. If the allocation fails, the pointer stays
        // null and the next call tries again.
        gFeedback = new (std::nothrow) cClientFeedback();
        if (gFeedback)
        {
            ResolveServerEventDefinitions();
            gFeedback->Reset();
        }
    }
    return gFeedback;
}

cClientFeedback* cClientFeedback::Find()
{
    return gFeedback;
}

void cClientFeedback::Destroy()
{
    if (!gFeedback)
        return;
    if (gFeedback->mPlayingVoice)
        nAudio::StopSound(gFeedback->mPlayingVoice, 1);
    // Ends the mix that Reset started.
    StopSoundMix(GlobalMixId(), 0);
    delete gFeedback;
    gFeedback = nullptr;
}

// Puts the player-state flags back and starts the whole-game mix. Cooldowns, death markers and the
// event counter belong to ResetForLevel.
void cClientFeedback::Reset()
{
    mPlayingVoice = 0;
    mLowHealthVoiced = false;
    mLowHealthShown = false;
    mDead = false;
    mHitDealt = false;
    mLastCreature = 0;
    mOverdriveReady = false;
    mOverdriveActive = false;
    mLevelTimerStarted = false;
    mLevelTimerWarned = false;
    mLevelTimerStartMs = 0;
    mLastResistMs = 0;
    StartSoundMix(GlobalMixId());
}

void cClientFeedback::ResetForLevel()
{
    mDeathMarkers.clear();
    mCooldowns.clear();
    mLastHealEffect.clear();
    mLevelTimerStarted = false;
    mLevelTimerWarned = false;
    mEventCounter = 0;
    // The audio side keeps its own copy of the counter, so the zero has to be published as well.
    PublishEventCounter();
    std::fill(std::begin(mFailureReportTimes), std::end(mFailureReportTimes), 0);
}

void cClientFeedback::Update(float seconds)
{
    UpdatePlayerStateFeedback();
    // Seconds are rounded to whole milliseconds, so a frame of 0.0166 s ages the queue by 17 ms.
    UpdateVoiceQueue(int64_t(std::lround(double(seconds) * 1000.0)));
    UpdateObjectLoops();
}

// The world's clock in milliseconds, or 0 without a world. Cooldowns, variant resets and reconnect
// times are all measured on it.
uint64_t cClientFeedback::Now()
{
    return gWorld ? gWorld->NowMs() : 0;
}

uint64_t cClientFeedback::GetFailureReportTime(int slot) const
{
    // A slot outside the range reads as 0, and the setter ignores it, so callers may pass a slot
    // number unchecked.
    return slot >= 0 && slot < kAbilitySlots ? mFailureReportTimes[slot] : 0;
}

void cClientFeedback::SetFailureReportTime(int slot, uint64_t timeMs)
{
    if (slot >= 0 && slot < kAbilitySlots)
        mFailureReportTimes[slot] = timeMs;
}

// Voice lines.

void cClientFeedback::StartVoice(uint32_t voiceId, uint32_t cooldownMs)
{
    mPlayingVoice = nAudio::NewVoice();
    nAudio::StartSound(mPlayingVoice, voiceId);
    nAudio::SetGlobalProperty(kVoicePlayingProperty, 1.0f);
    // The cooldown runs from the moment the line starts, not from when it was asked for; a line
    // that waited 3 s in the queue begins its cooldown only now. A cooldown of 0 leaves an earlier
    // entry for the id as it is.
    if (cooldownMs != 0)
        mCooldowns[voiceId] = Now() + cooldownMs;
    ShowVoiceSubtitle(voiceId);
}

// Checks the cooldown first, then whether the channel is free, and only then starts the line. A
// line still waiting counts as busy too, so a new request cannot overtake the queue.
int32_t cClientFeedback::PlayVoiceLine(const cVoiceLineRequest& request)
{
    auto cooling = mCooldowns.find(request.mVoiceId);
    // The comparison is strict: at the very millisecond the cooldown ends, the line may play
    // again.
    if (cooling != mCooldowns.end() && cooling->second > Now())
        return kVoiceCoolingDown;
    if (mPlayingVoice != 0 || !mVoiceQueue.empty())
    {
        if (request.mWaitMs == 0)
            return kVoiceDropped;
        for (QueuedVoice& entry : mVoiceQueue)
        {
            if (entry.mVoiceId == request.mVoiceId)
            {
                // A line already waiting gets the new wait and cooldown but keeps its place, so
                // the queue holds one entry per id.
                entry.mWaitMs = request.mWaitMs;
                entry.mCooldownMs = request.mCooldownMs;
                return kVoiceQueued;
            }
        }
        mVoiceQueue.push_back({request.mVoiceId, int64_t(request.mWaitMs), request.mCooldownMs});
        return kVoiceQueued;
    }
    StartVoice(request.mVoiceId, request.mCooldownMs);
    return kVoicePlayed;
}

// Steps through the list, one entry for each line played or queued, and returns to the start after
// the last or after a pause longer than mResetAfterMs. With the list A, A, A, B and a reset of
// 6000, uses 5 s apart give A, A, A, B, A, while a pause of 7 s starts over at the first A.
int32_t cClientFeedback::PlayVoiceVariant(const cVoiceVariantRequest& request)
{
    // An empty list has nothing to play (its index would fall before the list).
    if (request.mCount == 0 || !request.mList)
        return kVoiceDropped;
    VariantState& state = mVariantState[request.mKey];
    const uint64_t now = Now();
    if (now - state.mLastUseMs > request.mResetAfterMs)
        state.mIndex = 0;
    // The progress is kept by key, so a request with a shorter list under the same key could find
    // an index past its end. The count is known to be at least 1 here, so the subtraction cannot
    // wrap.
    state.mIndex = std::min(state.mIndex, request.mCount - 1);
    const int32_t result = PlayVoiceLine({request.mList[state.mIndex], request.mWaitMs, request.mCooldownMs});
    // A dropped or cooling line does not advance the list or renew the time of last use, so the
    // same variant is tried next time.
    if (result == kVoicePlayed || result == kVoiceQueued)
    {
        state.mIndex = state.mIndex + 1 >= request.mCount ? 0 : state.mIndex + 1;
        state.mLastUseMs = now;
    }
    return result;
}

void cClientFeedback::RemoveQueuedVoiceLines(uint32_t voiceId)
{
    // Removing the first match is enough, since PlayVoiceLine does not queue an id twice.
    auto found = std::find_if(mVoiceQueue.begin(), mVoiceQueue.end(),
                              [voiceId](const QueuedVoice& entry) { return entry.mVoiceId == voiceId; });
    if (found != mVoiceQueue.end())
        mVoiceQueue.erase(found);
}

bool cClientFeedback::FindQueued(uint32_t voiceId, cVoiceLineRequest& out) const
{
    for (const QueuedVoice& entry : mVoiceQueue)
    {
        if (entry.mVoiceId == voiceId)
        {
            // The signed wait is held at 0 before the cast, because a negative one would turn into
            // a huge unsigned number.
            out = {entry.mVoiceId, uint32_t(std::max<int64_t>(entry.mWaitMs, 0)), entry.mCooldownMs};
            return true;
        }
    }
    return false;
}

void cClientFeedback::ShowVoiceSubtitle(uint32_t voiceId)
{
    std::u16string text;
    // The text is loaded here just to learn whether it exists; ShowAlert looks it up again by id.
    // Only the first missing subtitle is logged, the later ones pass silently.
    if (!LoadFrontEndText(kAlertTable, voiceId, text))
    {
        if (!mSilentVoiceLogged)
            AppLog("combat feedback: the first voice line without a subtitle: 0x%08X (table 0x%08X has no text of "
                   "that id), no alert shown",
                   voiceId, kAlertTable);
        mSilentVoiceLogged = true;
        return;
    }
    ShowAlert(voiceId, 0);
}

// The order matters: note the finished voice, age the queue, drop what waited too long, then start
// the next line. A line that expires in the frame the channel becomes free is therefore not
// played.
void cClientFeedback::UpdateVoiceQueue(int64_t dtMs)
{
    if (mPlayingVoice != 0 && !nAudio::IsVoicePlaying(mPlayingVoice))
    {
        mPlayingVoice = 0;
        nAudio::SetGlobalProperty(kVoicePlayingProperty, 0.0f);
    }
    for (QueuedVoice& entry : mVoiceQueue)
        entry.mWaitMs -= dtMs;
    // A wait of exactly 0 still counts as valid. With frames of 16 ms, a wait of 4000 reaches 0
    // after 250 updates and is dropped in the 251st.
    mVoiceQueue.erase(std::remove_if(mVoiceQueue.begin(), mVoiceQueue.end(),
                                     [](const QueuedVoice& entry) { return entry.mWaitMs < 0; }),
                      mVoiceQueue.end());
    if (mPlayingVoice == 0 && !mVoiceQueue.empty())
    {
        // Taken as a copy, because the erase below would leave a reference to the front pointing
        // at something else. The cooldown is not checked again for a queued line.
        const QueuedVoice first = mVoiceQueue.front();
        mVoiceQueue.erase(mVoiceQueue.begin());
        StartVoice(first.mVoiceId, first.mCooldownMs);
    }
}

int32_t PlayVoiceLine(const cVoiceLineRequest& request)
{
    // Find instead of Get: a voice request must not bring the instance to life, and answers
    // kVoiceNoFeedback while there is none.
    cClientFeedback* feedback = cClientFeedback::Find();
    return feedback ? feedback->PlayVoiceLine(request) : kVoiceNoFeedback;
}

int32_t PlayVoiceVariant(const cVoiceVariantRequest& request)
{
    cClientFeedback* feedback = cClientFeedback::Find();
    return feedback ? feedback->PlayVoiceVariant(request) : kVoiceNoFeedback;
}

// Works without an instance, since it touches only the audio side. The member mEventCounter keeps
// its value; just the published copy goes to 0.
void ResetFeedbackAudio()
{
    const bool sound = nAudio::HasSoundSystem();
    if (sound)
        nAudio::SetGlobalProperty(cClientFeedback::kZoomProperty, 0.0f);
    StopSoundMix(cClientFeedback::kCombatMix, 0);
    if (sound)
        nAudio::SetGlobalProperty(cClientFeedback::kEventCounterProperty, 0.0f);
}

// Alerts, names and chat lines.

void cClientFeedback::ShowAlert(uint32_t textId, int32_t kind, uint32_t table)
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    if (!ui)
        return;
    std::u16string text = FrontEndTextWithTokens(table, textId, {});
    if (!text.empty())
        ui->DisplayTextAlert(text, kind);
}

// Never returns an empty name: a missing world, an unknown player and an empty persona name all
// give the same placeholder.
std::u16string cClientFeedback::PlayerName(uint8_t playerIndex)
{
    cFeedbackPlayer player;
    std::u16string name;
    if (gWorld && gWorld->FindPlayer(playerIndex, player) && gWorld->GetPersonaName(player.mUserId, name) &&
        !name.empty())
        return name;
    return u"UNKNOWN";
}

void cClientFeedback::SendChatLine(const std::u16string& text)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(kMsgChatLine);
    // This reference keeps the message alive until the Release after Send.
    message->AddRef();
    message->SetInt32(0, kChatChannelGame);
    message->SetStringParam(2, ConvertToString8FromString16(text).c_str());
    server->Send(kMsgChatLine, message);
    message->Release();
}

void cClientFeedback::ShowPlayerAlert(uint32_t textId, uint8_t playerIndex)
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    if (!ui)
        return;
    const std::u16string text = FrontEndTextWithTokens(kAlertTable, textId, {{"playerName", PlayerName(playerIndex)}});
    if (!text.empty())
        ui->DisplayTextAlert(text, 0);
}

void cClientFeedback::ShowPlayerEventText(const cFeedbackEventRecord& record, uint32_t textId, bool asAlert)
{
    cFeedbackPlayer player;
    // An unknown player gets no line at all, although PlayerName would offer a placeholder; that
    // placeholder shows here only for a player whose persona name is missing. The chat line goes
    // out either way, and asAlert adds the alert on screen.
    if (!gWorld || !gWorld->FindPlayer(record.mPlayerIndex, player))
        return;
    const std::u16string text =
        FrontEndTextWithTokens(kAlertTable, textId, {{"playerName", PlayerName(record.mPlayerIndex)}});
    if (text.empty())
        return;
    if (asAlert)
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->DisplayTextAlert(text, 0);
    SendChatLine(text);
}

void cClientFeedback::LootRoll(const cFeedbackEventRecord& record)
{
    cFeedbackObject object;
    // The name comes from the player of the rolled-for object, not from the record's player index,
    // so objects without a player are skipped.
    if (!gWorld || !gWorld->FindObject(record.mObject, object) || object.mPlayerIndex == kNoPlayerIndex)
        return;
    const std::string roll = std::to_string(record.mValue);
    // Decimal digits are ASCII, so widening them one char at a time gives correct UTF-16.
    const std::u16string text = FrontEndTextWithTokens(
        kAlertTable, 0x0A263392,
        {{"playerName", PlayerName(object.mPlayerIndex)}, {"lootRoll", std::u16string(roll.begin(), roll.end())}});
    if (!text.empty())
        SendChatLine(text);
}

void cClientFeedback::LootPickup(const cFeedbackEventRecord& record)
{
    cFeedbackPlayer player;
    cFeedbackObject loot;
    if (!gWorld || !gWorld->FindPlayer(record.mPlayerIndex, player) || !gWorld->FindObject(record.mObject, loot) ||
        !loot.mHasLootItem)
        return;
    // The inventory notice and the telemetry are for the local player's own pickups; the chat line
    // tells of anyone's. The notice comes before the name check, so an unnamed item still reaches
    // the inventory.
    const bool local = record.mPlayerIndex == gWorld->LocalPlayerIndex();
    if (local)
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->NotifyNewInventoryItem(loot.mHandle);
    if (loot.mLootName.empty())
        return;
    const std::u16string text = FrontEndTextWithTokens(
        kAlertTable, 0x0A263393, {{"playerName", PlayerName(record.mPlayerIndex)}, {"lootName", loot.mLootName}});
    if (!text.empty())
        SendChatLine(text);
    if (local)
    {
        char data[512];
        // Gives for example "name=Ring&posn=1.00,2.50,0.00". snprintf cuts the text at 511
        // characters, so a very long name would shorten or push out the position.
        std::snprintf(data, sizeof data, "name=%s&posn=%2.2f,%2.2f,%2.2f",
                      ConvertToString8FromString16(loot.mLootName).c_str(), double(loot.mPosition[0]),
                      double(loot.mPosition[1]), double(loot.mPosition[2]));
        TelemetryLogEventWithData("TARN_LOOT_PICKUP", data);
    }
}

void cClientFeedback::PublishEventCounter()
{
    nAudio::SetGlobalProperty(kEventCounterProperty, float(mEventCounter));
}

// The feedback event table.

int32_t cClientFeedback::HandleFeedbackEvent(uint32_t eventId, const cFeedbackEventRecord* record)
{
    static constexpr VariantRow kBossTaunt{0xD3B49600, {0xD3B49600, 0xD3B49600, 0xD3B49600, 0xFF446C6D, 0xFF446C6E, 0xFF446C6F}, 6, 3000, 9000};
    static constexpr VariantRow k566C{0x2A9D06BD, {0x2A9D06BD, 0x2A9D06BD, 0x2A9D06BD, 0x09A04CBA}, 4, 0, 6000};
    static constexpr VariantRow k6A72{0xF5E4613B, {0xF5E4613B, 0xF5E4613B, 0xF5E4613B, 0xE1962D68}, 4, 0, 6000};
    static constexpr VariantRow k6EA4{0xC0A38338, {0xC0A38338, 0xC0A38338, 0xC0A38338, 0x79899B25, 0x79899B26, 0x79899B27}, 6, 0, 6000};
    static constexpr VariantRow kA2BC{0xDCB1964B, {0xDCB1964B, 0xDCB1964B, 0x7D5E7D78}, 3, 0, 6000};
    // Cooldowns go by voice id, not by row: 0xC0A38338 also stands in k6EA4, so after playing from
    // here it is held back there too for 3000 ms.
    static constexpr VariantRow kA5F6{0x7AC9913C, {0x7AC9913C, 0x7AC9913C, 0x86676921, 0x86676922, 0x86676923, 0xC0A38338}, 6, 3000, 7000};

    const auto voice = [this](uint32_t id, uint32_t wait, uint32_t cooldown) { PlayVoiceLine({id, wait, cooldown}); };
    // Gives 0 when there is no world or no local player. The cases below therefore also require a
    // nonzero object, or a record without one would match a missing creature.
    const auto localCreature = [&]() -> uint32_t {
        cFeedbackPlayer local;
        return gWorld && gWorld->FindPlayer(gWorld->LocalPlayerIndex(), local) ? local.mCreature : 0;
    };
    switch (eventId)
    {
    case 0x0BEDBF7F: voice(0x82B9C590, 8000, 0); break;
    case 0x17162DC8:
        ShowAlert(0x08B89BA0, 0);
        PlayVariantRow(*this, kBossTaunt);
        break;
    case 0x1D42121D: ShowAlert(0x09ED690C, 1); break;
    case 0x28E9B8EC: voice(0x3EA950AE, 4000, 0); break;
    case 0x38571612: ShowAlert(0x0AD7B9B2, 0); break;
    case 0x38C1D4BE: ShowAlert(0x0B3AD94C, 0); break;
    case 0x414B80B8:
        if (record && record->mObject != 0 && record->mObject == localCreature())
            StopSoundMix(kCombatMix, 0);
        // The counter is raised by 0x6F8812D2 and lowered here. The test keeps it from going below
        // zero when ResetForLevel has cleared it between the two events.
        if (mEventCounter > 0)
            --mEventCounter;
        PublishEventCounter();
        break;
    case 0x459E0873:
        if (record)
            ShowPlayerEventText(*record, 0x0AA99B57, true);
        break;
    case 0x46C0BC39: ShowAlert(0x0AD7B9B1, 0); break;
    case 0x4995368F:
        if (record)
            ShowPlayerEventText(*record, 0x0B80DE42, false);
        break;
    case 0x502A2D7E:
        if (record)
            LootRoll(*record);
        break;
    case 0x53B598F9:
        if (record)
            ShowPlayerEventText(*record, 0x0B80DE41, false);
        break;
    case 0x566C721B: PlayVariantRow(*this, k566C); break;
    case 0x57CCFCE5: ShowAlert(0x09E55B09, 0); break;
    case 0x615F3861:
        if (record)
            LootPickup(*record);
        break;
    case 0x62C30464:
    {
        cFeedbackPlayer local;
        // The deck count is read only after FindPlayer succeeded; without a world or a local
        // player the second line is chosen.
        const bool anyAlive =
            gWorld && gWorld->FindPlayer(gWorld->LocalPlayerIndex(), local) && local.mLivingDeckCreatures > 0;
        voice(anyAlive ? 0x801EFA0C : 0x58272E2A, 4000, 0);
        break;
    }
    case 0x6A72BE7D:
        PlayVariantRow(*this, k6A72);
        ShowAlert(0x08B89BA6, 0);
        break;
    case 0x6EA4091E: PlayVariantRow(*this, k6EA4); break;
    case 0x6F8812D2:
    {
        // The local creature gets the combat mix. Any other object, or an event without a record,
        // gets a voice line, and an alert with the player's name if the object belongs to one.
        if (record && record->mObject != 0 && record->mObject == localCreature())
        {
            StartSoundMix(kCombatMix);
        }
        else
        {
            voice(0x3407EA3B, 4000, 0);
            cFeedbackObject object;
            if (record && gWorld && gWorld->FindObject(record->mObject, object) &&
                object.mPlayerIndex != kNoPlayerIndex)
                ShowPlayerAlert(0x0B7DE73A, object.mPlayerIndex);
        }
        ++mEventCounter;
        PublishEventCounter();
        break;
    }
    case 0x71E2BC36: ShowAlert(0x0B51513A, 0, 0xD4C3C464); break;
    case 0x72B1FC37: voice(0x9516CF2D, 2000, 15000); break;
    case 0x8047EAF4: ShowAlert(0x09ED6F0C, 0); break;
    case 0x865593D9:
        // Spoken only while the application property is on; without a world it counts as off.
        if (gWorld && gWorld->GetAppPropertyBool(0x521909E8))
            voice(0x03912B59, 0, 10000);
        break;
    case 0x8D5AB239:
        if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
            graphics->StartScreenFade(IGameGraphics::kFadeOut, 1.0f);
        break;
    case 0xA2BC2E34:
        PlayVariantRow(*this, kA2BC);
        ShowAlert(0x0AD7B9B0, 0);
        break;
    case 0xA5F61911:
        ShowAlert(0x08B89BA2, 0);
        PlayVariantRow(*this, kA5F6);
        break;
    case 0xAD451342: voice(0x6F828D9A, 0, 0); break;
    case 0xBE855F87:
        voice(0xF6C73CAE, 0, 4000);
        ShowAlert(0x08B89BA5, 0);
        break;
    case 0xD30B856C: voice(0xF23096C2, 8000, 0); break;
    case 0xD55FA389: voice(0x339E777B, 2000, 15000); break;
    case 0xE7BE61B3:
        if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
            graphics->StartScreenFade(IGameGraphics::kFadeIn, 1.0f);
        break;
    case 0xF7DA68A5: voice(0x5DFEFC4B, 16000, 0); break;
    default: break;
    }
    return 0;
}

// Object sound loops.

void cClientFeedback::OnObjectCreated(uint32_t handle)
{
    cFeedbackObject object;
    if (!gWorld || !gWorld->FindObject(handle, object) || !object.mHasGraphics)
        return;
    if (object.mLoopSound != 0)
    {
        const uint32_t voice = nAudio::NewVoice();
        nAudio::StartSoundAt(voice, object.mLoopSound, object.mPosition);
        // The voice is remembered by object handle so that UpdateObjectLoops can move it and
        // OnObjectDestroyed can stop it.
        mObjectLoops.push_back({handle, voice, object.mPersistentEffect});
    }
    if (object.mPersistentEffect)
        if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
            graphics->SetPersistentEffect(handle, true);
}

void cClientFeedback::OnObjectDestroyed(uint32_t handle)
{
    cFeedbackObject object;
    // The world may no longer know the object. Its loop is stopped by handle all the same, and
    // only the persistent effect needs the object's data.
    const bool known = gWorld && gWorld->FindObject(handle, object);
    for (size_t i = 0; i < mObjectLoops.size(); ++i)
    {
        if (mObjectLoops[i].mObject != handle)
            continue;
        nAudio::StopSound(mObjectLoops[i].mVoice, 0);
        // The last entry fills the gap, which is cheap but changes the order; nothing here relies
        // on the order of the loops.
        mObjectLoops[i] = mObjectLoops.back();
        mObjectLoops.pop_back();
        break;
    }
    if (known && object.mHasGraphics && object.mPersistentEffect)
        if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
            graphics->SetPersistentEffect(handle, false);
}

void cClientFeedback::UpdateObjectLoops()
{
    if (!nAudio::HasSoundSystem() || !gWorld)
        return;
    for (const ObjectLoop& loop : mObjectLoops)
    {
        cFeedbackObject object;
        if (!gWorld->FindObject(loop.mObject, object))
            continue;
        nAudio::MoveVoice(loop.mVoice, object.mPosition);
        const float speed = std::sqrt(object.mVelocity[0] * object.mVelocity[0] +
                                      object.mVelocity[1] * object.mVelocity[1] +
                                      object.mVelocity[2] * object.mVelocity[2]);
        // Full value is reached at twice the faster of the two speeds: with 4 and 6 the top is 12,
        // so a speed of 6 gives 0.5 and 15 is held at 1.
        const float top = 2.0f * std::max(object.mNonCombatSpeed, object.mCombatSpeed);
        // Without a positive speed attribute the loop runs full while the object moves.
        const float value = top > 0.0f ? std::min(speed / top, 1.0f) : (speed > 0.0f ? 1.0f : 0.0f);
        nAudio::SetVoiceParameter(loop.mVoice, kLoopParameter, value);
    }
}

// The lost-connection watch.

void cClientFeedback::SetLostConnectionMode(int32_t mode)
{
    // A new mode also clears the left-by-choice mark, so the next loss in mode 1 is traced again.
    mConnectionMode = mode;
    mLeftByChoice = false;
}

void cClientFeedback::ResetLostConnection()
{
    mConnectionMode = 0;
    mReconnectAttempts = 0;
    mNextReconnectMs = 0;
}

// Mode 1 leads back to login, mode 2 retries, and other modes do nothing while disconnected. Being
// connected clears the retry count, so the next loss starts with the short waits again.
void cClientFeedback::UpdateLostConnection()
{
    if (!gWorld || gWorld->IsOffline())
        return;
    const bool connected = gWorld->IsConnected();
    if (connected)
    {
        mReconnectAttempts = 0;
        mNextReconnectMs = 0;
        return;
    }
    if (mConnectionMode == 1)
    {
        if (!mLeftByChoice)
            ZO_TRACE("Network", Zo::Trace::kLevelInfo, "Lost Varda connection, returning to login.");
        gWorld->SetMatchJoinState(0);
        // With the login mode already active only its state is set; otherwise a switch of mode is
        // posted as a message.
        if (gWorld->GetActiveModeId() == kLoginModeId)
        {
            gWorld->SetNextState(kLoginState);
        }
        else if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        {
            OV::MessageBasicRC* message = nModeSelectMessage::Make(kLoginModeId);
            message->AddRef();
            OV::PostBasicMessage(server, kMsgSwitchAppMode, message);
            message->Release();
        }
    }
    else if (mConnectionMode == 2)
    {
        ScheduleReconnect();
    }
}

// May be called every frame, since it returns until the waiting time is over. After a reset the
// next time is 0, so the first attempt is made at once.
void cClientFeedback::ScheduleReconnect()
{
    const uint64_t now = Now();
    if (now < mNextReconnectMs)
        return;
    ++mReconnectAttempts;
    // The wait grows with the attempts: 5 s after each of the first 4, 10 s up to the 9th, 1 min
    // up to the 14th, 5 min up to the 29th, then 30 min. The 15th attempt thus comes at the
    // earliest 20 + 50 + 300 = 370 s after the first.
    uint64_t waitMs = 1800000;
    if (mReconnectAttempts <= 4)
        waitMs = 5000;
    else if (mReconnectAttempts <= 9)
        waitMs = 10000;
    else if (mReconnectAttempts <= 14)
        waitMs = 60000;
    else if (mReconnectAttempts <= 29)
        waitMs = 300000;
    mNextReconnectMs = now + waitMs;
    if (gWorld)
        gWorld->Reconnect();
}
