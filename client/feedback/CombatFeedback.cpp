// Combat text and the local player's state: what happens to the local creature becomes
// floating text (server events the graphics hub plays), hit and hurt sounds, the hit flash and
// low-health screen effects, kill announcements, voice warnings and audio properties.

#include "client/feedback/ClientFeedback.h"

#include "client/telemetry/GameTelemetry.h"
#include "client/audio/SoundCommands.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "graphics/objects/IGameGraphics.h"
#include "simulator/assets/AssetCatalog.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <strings.h>

namespace {

// These values index both kServerEventNames and gServerEventDefinitions, so a new kind must be
// added at the same position here and in the name list. The damage and absorb kinds come as a
// normal entry followed by its critical one.
enum : int
{
    kTextDamage,
    kTextDamageCritical,
    // The "Enemy" kinds are picked in HandleCombatEvent when the one hit is the local creature or
    // an ally that was not hit by the player's own team. The plain kinds are for damage dealt by
    // the local creature or its team.
    kTextEnemyDamage,
    kTextEnemyDamageCritical,
    kTextAbsorb,
    kTextAbsorbCritical,
    kTextEnemyAbsorb,
    kTextEnemyAbsorbCritical,
    kTextHeal,
    kTextCriticalHeal,
    kTextHealingTargetEffect,
    kTextDodge,
    kTextDeflect,
    kTextResist,
    kTextImmune,
    kTextResurrected,
    kTextCount,
};

// Order follows the enum above. The compiler rejects too many names, but a forgotten one would
// silently leave a null at the end, and the entries after a gap would play the wrong text.
const char* const kServerEventNames[kTextCount] = {
    "combattext_damage.ServerEventDef",
    "combattext_damage_critical.ServerEventDef",
    "combattext_enemy_damage.ServerEventDef",
    "combattext_enemy_damage_critical.ServerEventDef",
    "combattext_absorb.ServerEventDef",
    "combattext_absorb_critical.ServerEventDef",
    "combattext_enemy_absorb.ServerEventDef",
    "combattext_enemy_absorb_critical.ServerEventDef",
    "combattext_heal.ServerEventDef",
    "combattext_critical_heal.ServerEventDef",
    "life_healing_target_effect.ServerEventDef",
    "combattext_dodge.ServerEventDef",
    "combattext_deflect.ServerEventDef",
    "combattext_resist.ServerEventDef",
    "combattext_immune.ServerEventDef",
    "combattext_resurrected.ServerEventDef",
};

// The definitions, looked up when the feedback starts (null when the data lacks one).
const OV::cAsset* gServerEventDefinitions[kTextCount];
// Each kind of combat text goes to the log the first time it plays.
bool gCombatTextLogged[kTextCount];

// The index is not checked, so which must be one of the kText values below kTextCount. The result
// can be null; PlayCombatText passes the event on even then.
const OV::cAsset* ServerEventDefinition(int which)
{
    return gServerEventDefinitions[which];
}

// Tuning property ids.
constexpr uint32_t kTuneLowHealth = 0x6ED091F1;
// Health fraction below which the critical warning is raised, once per dip. It is separate from
// kTuneLowHealth, which drives the screen effect and the audio intensity.
constexpr uint32_t kTuneCriticalHealth = 0x81EB471B;
// Share of the target's maximum hit points that a single hit must reach before the hit flash and
// its sound play.
constexpr uint32_t kTuneHeavyHit = 0x565A3EB1;
// The three hurt thresholds are also shares of maximum hit points. They are tested from high to
// low and the first one reached wins, so the tuning values must descend for all three sounds to be
// heard.
constexpr uint32_t kTuneHurtHigh = 0x9D8EA8D2;
constexpr uint32_t kTuneHurtMiddle = 0xB7E5A5C2;
constexpr uint32_t kTuneHurtLow = 0x2DAF57DA;
// In seconds; UpdatePlayerStateFeedback multiplies it by 1000 to compare with the millisecond
// clock.
constexpr uint32_t kTuneTimerWarning = 0x7711C0A8;
constexpr uint32_t kTuneTimerWarningAlternative = 0x79DA0C37;

constexpr uint32_t kHealthProperty = 0xE3B5F747;
// Carries the low-health intensity, above 0 and below 1, while the effect is on, and -1 when it is
// off.
constexpr uint32_t kLowHealthProperty = 0xC24BBCFE;
// Remaining share of the running overdrive; set to 0 once when the overdrive ends.
constexpr uint32_t kOverdriveProperty = 0xB221FAAD;

// The option id is the hash of its name without regard to case, so a misspelt name compiles and
// simply asks for another option. Only the value 1 shows; any other value hides.
bool OptionShows(IFeedbackWorld& world, const char* option)
{
    return world.GetOptionValue(Zo::StdC::FNV1HashString8NoCase(option)) == 1;
}

// An object without maximum hit points gives 0 instead of a division by zero. The caller that
// tracks the local creature reads 0 as dead.
float HealthFraction(const cFeedbackObject& creature)
{
    return creature.mMaxHitPoints > 0.0f ? creature.mHitPoints / creature.mMaxHitPoints : 0.0f;
}

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments against the format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts the result at 511 characters and still terminates it, so a very long name
    // shortens the telemetry text rather than overrunning the buffer.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

} // namespace

// Fills the shared table once for all later combat text. Until it has run every definition is
// null, and PlayCombatText would send events that carry only a name.
void cClientFeedback::ResolveServerEventDefinitions()
{
    for (int i = 0; i < kTextCount; ++i)
        gServerEventDefinitions[i] = OV::AssetCatalog::FindAssetByName(kServerEventNames[i]);
}

// Common exit for all floating text: it wraps the kind, the objects and the number in a server
// event and hands that to the graphics hub. The option checks are the caller's job; nothing is
// filtered here.
void cClientFeedback::PlayCombatText(int which, uint32_t target, uint32_t source, int32_t amount)
{
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (!graphics)
        return;
    cServerEventRecord event;
    event.mDefinition = ServerEventDefinition(which);
    event.mDefinitionName = kServerEventNames[which];
    event.mTarget = target;
    event.mSource = source;
    event.mAmount = amount;
    // The flag is reached only when there is a graphics hub, so a text requested without one does
    // not use up its single log entry.
    if (!gCombatTextLogged[which])
        AppLog("combat feedback: the first %s played on object %u, amount %d%s", kServerEventNames[which], target,
               amount, event.mDefinition ? "" : " (the data has no such server event)");
    gCombatTextLogged[which] = true;
    graphics->PlayServerEvent(event);
}

// Handles the death of a player's creature in three independent steps: a voice line when a
// teammate died, a text alert when the killer belongs to a player, and a telemetry event when the
// local player died. A target that is gone or belongs to no player ends it at once.
void cClientFeedback::KillAnnouncement(const cCombatEventRecord& record)
{
    IFeedbackWorld* world = GetFeedbackWorld();
    cFeedbackObject target;
    if (!world || !world->FindObject(record.mTarget, target) || target.mPlayerIndex == kNoPlayerIndex)
        return;
    cFeedbackPlayer victim;
    cFeedbackPlayer local;
    const bool hasVictim = world->FindPlayer(target.mPlayerIndex, victim);
    const bool hasLocal = world->FindPlayer(world->LocalPlayerIndex(), local);
    // Only for a teammate, not for the local player's own death. The line depends on the local
    // player's remaining creatures, not the victim's: with none left the first id is used. It may
    // wait up to 8 seconds in the queue and sets no cooldown.
    if (hasVictim && hasLocal && victim.mIndex != local.mIndex && victim.mTeam == local.mTeam)
        PlayVoiceLine({local.mLivingDeckCreatures == 0 ? 0x19A2441Du : 0x94EF0FF1u, 8000, 0});
    // A creature killed by something without a player, such as an NPC, gets no alert, because
    // there is no second name to fill in.
    cFeedbackObject source;
    if (world->FindObject(record.mSource, source) && source.mPlayerIndex != kNoPlayerIndex)
    {
        if (IGameUI* ui = gNeighbourServices.mGameUI)
        {
            const std::u16string text =
                FrontEndTextWithTokens(kAlertTable, 0x0AA99B56,
                                       {{"playerName", PlayerName(source.mPlayerIndex)},
                                        {"playerName2", PlayerName(target.mPlayerIndex)}});
            if (!text.empty())
                ui->DisplayTextAlert(text, 0);
        }
    }
    cFeedbackObject creature;
    // The position and asset name come from the local player's current creature, looked up afresh,
    // so nothing is reported if that object can no longer be found.
    if (hasVictim && hasLocal && victim.mIndex == local.mIndex && world->FindObject(local.mCreature, creature))
        TelemetryLogEventWithData("TARN_PC_KILLED",
                                  Printf("name=%s&posn=%2.2f,%2.2f,%2.2f", creature.mAssetName.c_str(),
                                         double(creature.mPosition[0]), double(creature.mPosition[1]),
                                         double(creature.mPosition[2]))
                                      .c_str());
}

// Sorts a combat event by its numbers: positive damage or absorption is a hit, negative damage is
// healing, and an event with neither damage nor absorption above 0 is examined for its flags. The
// last two overlap, so a heal that also carries a flag can play both texts.
void cClientFeedback::HandleCombatEvent(const cCombatEventRecord& record)
{
    IFeedbackWorld* world = GetFeedbackWorld();
    if (!world)
        return;
    // Runs before the local player is looked up, because the announcement does its own lookups and
    // its killer alert does not need a local player.
    if (record.mFlags & cCombatEventRecord::kKillingBlow)
        KillAnnouncement(record);

    cFeedbackPlayer local;
    if (!world->FindPlayer(world->LocalPlayerIndex(), local))
        return;
    const uint32_t localCreature = local.mCreature;
    cFeedbackObject target;
    cFeedbackObject source;
    const bool hasTarget = world->FindObject(record.mTarget, target);
    const bool hasSource = world->FindObject(record.mSource, source);
    // The test against 0 matters: without a creature the local handle is 0, and an event with no
    // target or source would otherwise count as the player's own.
    const bool targetIsLocal = localCreature != 0 && record.mTarget == localCreature;
    const bool sourceIsLocal = localCreature != 0 && record.mSource == localCreature;
    const bool critical = (record.mFlags & cCombatEventRecord::kCritical) != 0;

    if (record.mDamage > 0.0f || record.mAbsorbed > 0.0f)
    {
        const char* option = nullptr;
        bool enemy = false;
        // The first match decides, so damage the local creature does to itself counts as damage
        // done to it and does not set mHitDealt. A hit between two objects outside the local team
        // matches nothing, leaves option null and shows no text.
        if (targetIsLocal)
        {
            option = "ShowDamageDoneToMe";
            enemy = true;
        }
        else if (sourceIsLocal)
        {
            option = "ShowDamageDoneByMe";
            // Recorded before the option is looked at, so HasHitOrResisted also answers true for
            // players who have switched damage numbers off.
            mHitDealt = true;
        }
        else if (hasSource && source.mTeam == local.mTeam)
        {
            option = "ShowDamageDoneByAllies";
        }
        else if (hasTarget && target.mTeam == local.mTeam)
        {
            option = "ShowDamageDoneToAllies";
            enemy = true;
        }
        const bool shows = option && OptionShows(*world, option);

        // The hit sound obeys the same option as the number and plays at the target's position, so
        // it needs a target that still exists.
        if (sourceIsLocal && shows && hasTarget)
            nAudio::StartSoundAt(nAudio::NewVoice(), critical ? 0xC78ABAE7 : 0xDE0AC876, target.mPosition);

        // Flash and hurt sounds on the local creature do not depend on the display options. The
        // check on maximum hit points guards the division below.
        if (targetIsLocal && hasTarget && target.mMaxHitPoints > 0.0f)
        {
            // Only damage that got through counts; a fully absorbed hit has a fraction of 0.
            const float fraction = record.mDamage / target.mMaxHitPoints;
            float strength = 0.0f;
            if (fraction >= world->GetTuningValue(kTuneHeavyHit))
            {
                // Works out as 0.25 + 15 * fraction. A hit for 5% of maximum hit points gives 1.0,
                // and the upper limit of 1.9 is reached at 11%.
                strength = std::clamp(0.25f + (1.0f - 0.25f) * fraction * 20.0f, 0.0f, 1.9f);
                if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
                    graphics->SetHitFlashStrength(strength);
                nAudio::StartSound(nAudio::NewVoice(), 0xE8ACFE1D);
            }
            uint32_t hurt = 0;
            // The no-hurt-sound flag silences only these three sounds; the heavy-hit flash and its
            // sound above still happen.
            if (!(record.mFlags & cCombatEventRecord::kNoHurtSound))
            {
                if (fraction >= world->GetTuningValue(kTuneHurtHigh))
                    hurt = 0xFCD39570;
                else if (fraction >= world->GetTuningValue(kTuneHurtMiddle))
                    hurt = 0xDAA8BA9E;
                else if (fraction >= world->GetTuningValue(kTuneHurtLow))
                    hurt = 0x4A631908;
                if (hurt)
                    nAudio::StartSound(nAudio::NewVoice(), hurt);
            }
            if (strength > 0.0f || hurt)
                AppLog("combat feedback: a hit of %d on the local creature, %.2f of its hit points: hit flash %.2f, "
                       "hurt sound 0x%08X",
                       record.mAmount, double(fraction), double(strength), hurt);
        }

        if (record.mDamage > 0.0f && targetIsLocal)
        {
            // Damage whose source cannot be found, or whose source belongs to a player, is counted
            // under the environment value. Only NPC sources are reported with their name and asset
            // value.
            if (!hasSource || source.mPlayerIndex != kNoPlayerIndex)
                TelemetryLogValue("TARN_local_PC_DAMAGE_ENVIRONMENT", record.mAmount);
            else
                TelemetryLogEventWithDataAndValue(
                    "TARN_local_PC_DAMAGE",
                    Printf("%s;%d", ConvertToString8FromString16(source.mDisplayName).c_str(),
                           int32_t(source.mAssetValue))
                        .c_str(),
                    record.mAmount);
            if (record.mFlags & cCombatEventRecord::kKillingBlow)
                TelemetryLogEvent("TARN_PC_KILLING_BLOW");
        }

        if (shows)
        {
            // A hit that is partly absorbed shows only its damage. The absorb text appears when
            // nothing got through, and its number is the absorbed amount rounded to the nearest
            // whole, halves away from zero: 12.5 shows as 13.
            if (record.mDamage > 0.0f)
                PlayCombatText(enemy ? (critical ? kTextEnemyDamageCritical : kTextEnemyDamage)
                                     : (critical ? kTextDamageCritical : kTextDamage),
                               record.mTarget, record.mSource, record.mAmount);
            else
                PlayCombatText(enemy ? (critical ? kTextEnemyAbsorbCritical : kTextEnemyAbsorb)
                                     : (critical ? kTextAbsorbCritical : kTextAbsorb),
                               record.mTarget, record.mSource, int32_t(std::lround(record.mAbsorbed)));
        }
    }

    if (record.mDamage < 0.0f)
    {
        // A target that cannot be found falls through to the enemies option, but the next test
        // shows its text whatever that option says.
        const char* option = targetIsLocal ? "ShowHealingDoneToMe"
                             : hasTarget && target.mTeam == local.mTeam ? "ShowHealingDoneToAllies"
                                                                        : "ShowHealingDoneToEnemies";
        // Healing amounts are negative and are shown positive: -40 becomes 40. Negating as
        // unsigned avoids the signed overflow that the lowest int32_t would cause.
        if (OptionShows(*world, option) || !hasTarget)
            PlayCombatText(critical ? kTextCriticalHeal : kTextHeal, record.mTarget, record.mSource,
                           int32_t(0u - uint32_t(record.mAmount)));
        const uint64_t now = Now();
        auto last = mLastHealEffect.find(record.mTarget);
        // The healing effect plays at most once a second per target, whatever the text options
        // are. The time is stored only when it plays: heals at 0, 400 and 1000 ms play it at 0 and
        // 1000, so steady healing cannot hold it back.
        if (last == mLastHealEffect.end() || now - last->second >= 1000)
        {
            mLastHealEffect[record.mTarget] = now;
            PlayCombatText(kTextHealingTargetEffect, record.mTarget, 0, 0);
        }
    }

    // Flag results are shown under the option for the player's own damage, whoever the source is.
    // The tests are independent, so one event can play several texts. The resist time for
    // WasResistedRecently is also taken only inside this block.
    if (record.mDamage <= 0.0f && record.mAbsorbed <= 0.0f && OptionShows(*world, "ShowDamageDoneByMe"))
    {
        const uint16_t flags = record.mFlags;
        if (flags & cCombatEventRecord::kDeflect)
            PlayCombatText(kTextDeflect, record.mTarget, record.mSource, record.mAmount);
        if (flags & cCombatEventRecord::kDodge)
            PlayCombatText(kTextDodge, record.mTarget, record.mSource, record.mAmount);
        // Immune, resist and resurrected texts are sent with source 0, unlike deflect and dodge,
        // which keep the attacker.
        if (flags & cCombatEventRecord::kImmune)
            PlayCombatText(kTextImmune, record.mTarget, 0, record.mAmount);
        if (flags & cCombatEventRecord::kResist)
        {
            PlayCombatText(kTextResist, record.mTarget, 0, record.mAmount);
            mLastResistMs = Now();
        }
        if (flags & cCombatEventRecord::kResurrected)
            PlayCombatText(kTextResurrected, record.mTarget, 0, record.mAmount);
    }
}

// Polls the local player each frame and compares with the values kept from the last frame, so
// warnings fire on a change while the continuous audio properties are refreshed every time.
// Without a graphics hub the screen effect is skipped and the audio part still runs.
void cClientFeedback::UpdatePlayerStateFeedback()
{
    IFeedbackWorld* world = GetFeedbackWorld();
    if (!world)
        return;
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    const auto setLowHealth = [graphics](float strength) {
        if (graphics)
            graphics->SetLowHealthStrength(strength);
    };
    cFeedbackPlayer local;
    const bool hasLocal = world->FindPlayer(world->LocalPlayerIndex(), local);
    cFeedbackObject creature;
    const bool hasCreature = hasLocal && local.mCreature != 0 && world->FindObject(local.mCreature, creature);

    if (hasCreature)
    {
        bool changed = false;
        // Also true for the first creature, since mLastCreature starts at 0. The event differs
        // when this is the player's last living creature.
        if (creature.mHandle != mLastCreature)
        {
            changed = true;
            HandleFeedbackEvent(local.mLivingDeckCreatures == 1 ? 0x28E9B8EC : 0x120CC8CC, nullptr);
            // Clearing these cooldowns lets the new creature's warnings be heard even if the
            // previous creature triggered them moments ago.
            ClearCooldown(0x339E777B);
            ClearCooldown(0x9516CF2D);
            mLastCreature = creature.mHandle;
        }
        const float fraction = HealthFraction(creature);
        if (fraction < world->GetTuningValue(kTuneCriticalHealth))
        {
            // On the frame of a creature change the warning is only postponed: the flag stays
            // false, so a creature that arrives critically hurt is announced on the next frame.
            if (!mLowHealthVoiced && !changed)
            {
                HandleFeedbackEvent(0xD55FA389, nullptr);
                mLowHealthVoiced = true;
            }
        }
        else
        {
            // Recovering to the threshold or above arms the warning again for the next dip.
            mLowHealthVoiced = false;
        }
        nAudio::SetGlobalProperty(kHealthProperty, fraction);

        const float low = world->GetTuningValue(kTuneLowHealth);
        // Death is tested before low health, because a fraction of 0 would also count as low.
        // mDead makes the steps below run once per death.
        if (fraction <= 0.0f)
        {
            if (!mDead)
            {
                // A warning still waiting in the queue would be out of date once the creature is
                // dead.
                RemoveQueuedVoiceLines(0x9516CF2D);
                HandleFeedbackEvent(0x62C30464, nullptr);
                setLowHealth(0.0f);
                nAudio::SetGlobalProperty(kLowHealthProperty, -1.0f);
                mDeathMarkers.insert(creature.mHandle);
                mDead = true;
                mLowHealthShown = false;
            }
        }
        else
        {
            mDead = false;
            if (fraction < low)
            {
                // Unlike the critical warning, this one is lost when the creature arrives already
                // low: mLowHealthShown is set below on that same frame, so the event waits for a
                // recovery and a new dip.
                if (!mLowHealthShown && !changed)
                    HandleFeedbackEvent(0x72B1FC37, nullptr);
                // Rises from 0 at the threshold towards 1 near death; low cannot be 0 here, as the
                // fraction is above 0 and below it. With a threshold of 0.4 and a fraction of 0.1
                // the intensity is 0.75, and the screen effect gets a quarter of that, 0.1875.
                const float intensity = 1.0f - fraction / low;
                setLowHealth(intensity * 0.25f);
                nAudio::SetGlobalProperty(kLowHealthProperty, intensity);
                mLowHealthShown = true;
            }
            else if (mLowHealthShown)
            {
                // Back above the threshold: the queued warning is dropped and both effects are
                // switched off once.
                RemoveQueuedVoiceLines(0x9516CF2D);
                setLowHealth(0.0f);
                nAudio::SetGlobalProperty(kLowHealthProperty, -1.0f);
                mLowHealthShown = false;
            }
        }
    }
    else if (mLowHealthShown)
    {
        // The creature vanished while the effect was on. Without this the screen and sound would
        // stay in the low-health state until another creature was found.
        setLowHealth(0.0f);
        nAudio::SetGlobalProperty(kLowHealthProperty, -1.0f);
        mLowHealthShown = false;
    }

    if (hasLocal)
    {
        // Fires only on the step from not ready to ready; the flag is then copied every frame, so
        // losing readiness arms it again.
        if (local.mOverdriveReady && !mOverdriveReady)
        {
            HandleFeedbackEvent(0xAD451342, nullptr);
            TelemetryLogEvent("TARN_OVERDRIVE_READY");
        }
        mOverdriveReady = local.mOverdriveReady;
        if (local.mOverdriveRunning)
        {
            const float attribute = hasCreature ? creature.mOverdriveDurationAttribute : 0.0f;
            // The attribute shortens the full duration: 10 with an attribute of 0.2 gives 8, so 4
            // remaining reads as 0.5. An attribute of 1 or more would give zero or less, which the
            // lower limit of 0 turns into the spent case.
            const float denominator = std::max(local.mOverdriveDuration * (1.0f - attribute), 0.0f);
            // A running overdrive without a length reads as spent.
            nAudio::SetGlobalProperty(kOverdriveProperty,
                                      denominator > 0.0f ? local.mOverdriveRemaining / denominator : 0.0f);
            if (!mOverdriveActive)
                PlayVoiceLine({0x8669471B, 2000, 0});
            mOverdriveActive = true;
        }
        else if (mOverdriveActive)
        {
            // Runs once when the overdrive stops, setting the property to 0 before the closing
            // voice line.
            nAudio::SetGlobalProperty(kOverdriveProperty, 0.0f);
            PlayVoiceLine({0xFFE8EB4F, 2000, 0});
            mOverdriveActive = false;
        }
    }

    float zoom = 0.0f;
    // When no camera zoom is available the property keeps its last value instead of jumping to 0.
    if (world->GetGameCameraZoom(zoom))
        nAudio::SetGlobalProperty(kZoomProperty, zoom);

    bool second = false;
    if (world->IsLevelTimerOn(second))
    {
        const uint64_t now = Now();
        // The start is the first frame on which the timer is seen running. Nothing in this
        // function clears it, so if the timer goes off and on again the time in between counts
        // too.
        if (!mLevelTimerStarted)
        {
            mLevelTimerStarted = true;
            mLevelTimerStartMs = now;
        }
        const float warning = world->GetTuningValue(second ? kTuneTimerWarningAlternative : kTuneTimerWarning);
        // Compared in double and strictly greater: a tuning value of 60 warns on the first frame
        // after 60000 ms have passed. mLevelTimerWarned keeps it to a single warning.
        if (!mLevelTimerWarned && double(now - mLevelTimerStartMs) > double(warning) * 1000.0)
        {
            // Stays -1 when no joined game can be read, which selects the second voice line.
            int32_t type = -1;
            const bool typeOne = world->GetJoinedGameType(type) && type == 1;
            PlayVoiceLine({typeOne ? 0x8FE4A762u : 0xA6A5AE8Au, 0, 0});
            mLevelTimerWarned = true;
        }
    }
}

// Shows by default: an event is filtered only if its name is one of the pickups, it has no source,
// and both its target and the local player can be found. The name comparison ignores case.
bool cClientFeedback::ShouldShowPickupEvent(const cServerEventRecord& event)
{
    static const char* const kPickups[] = {
        "health_orb_pickup.ServerEventDef",    "health_orb_full.ServerEventDef",
        "mana_orb_pickup.ServerEventDef",      "mana_orb_full.ServerEventDef",
        "resurrect_orb_pickup.ServerEventDef", "resurrect_orb_full.ServerEventDef",
        "dna_pickup.ServerEventDef",
    };
    // A missing name becomes an empty string, since strcasecmp must not be given null; it matches
    // no pickup, so the event is shown.
    const char* name = event.mDefinitionName ? event.mDefinitionName : "";
    const bool pickup = std::any_of(std::begin(kPickups), std::end(kPickups),
                                    [name](const char* entry) { return strcasecmp(entry, name) == 0; });
    IFeedbackWorld* world = GetFeedbackWorld();
    cFeedbackObject object;
    cFeedbackPlayer local;
    if (!pickup || !world || event.mSource != 0 || !world->FindObject(event.mTarget, object) ||
        !world->FindPlayer(world->LocalPlayerIndex(), local))
        return true;
    // The player's own creature is tested before the team, as it would also match as an ally.
    const char* option = object.mHandle == local.mCreature ? "ShowPickupsByMe"
                         : object.mTeam == local.mTeam     ? "ShowPickupsByAllies"
                                                           : "ShowPickupsByEnemies";
    return OptionShows(*world, option);
}

bool cClientFeedback::WasResistedRecently()
{
    // 0 stands for no resist so far and must be excluded first, or the early moments of the clock
    // would count as recent. A resist at 5000 ms answers true up to 6999.
    return mLastResistMs != 0 && Now() - mLastResistMs < 2000;
}

void cClientFeedback::FormatEliteNpcName(uint32_t npc, std::u16string& out)
{
    static const uint32_t kTable = Zo::StdC::FNV1HashString8NoCase("tarn_global");
    std::u16string text;
    if (!LoadFrontEndText(kTable, 0x08880000, text))
        text = u"***Elite (~NPCName~)***";
    // The NPC is read here, for this text only.
    std::u16string name;
    // If the NPC cannot be found the name stays empty, and the token is replaced by nothing while
    // the rest of the text remains.
    cFeedbackObject object;
    if (IFeedbackWorld* world = GetFeedbackWorld(); world && world->FindObject(npc, object))
        name = object.mDisplayName;
    // The token is identified by the hash of its lower-case name, not by the text itself. Both
    // hashes are static, so they are computed on the first call only.
    static const uint32_t kToken =
        Zo::StdC::FNV1HashString8("NPCName", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    DetokenizeFrontEndText(text, {{kToken, name}}, out);
}

void cClientFeedback::FormatNpcAffixList(const std::vector<cNpcAffix>& affixes, std::u16string& out)
{
    out.clear();
    // Holds pointers into affixes rather than copies; they stay valid because the list is not
    // changed during the call.
    std::vector<const std::u16string*> names;
    for (const cNpcAffix& affix : affixes)
    {
        // Counts the names kept so far, so skipped elite and captain markers do not use up any of
        // the 20 places.
        if (names.size() == 20)
            break;
        if (strcasecmp(affix.mAssetName.c_str(), "Elite.NPCAffix") == 0 ||
            strcasecmp(affix.mAssetName.c_str(), "EliteCreate.NPCAffix") == 0 ||
            strcasecmp(affix.mAssetName.c_str(), "CaptainCreate.NPCAffix") == 0)
            continue;
        names.push_back(&affix.mDisplayName);
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        out += *names[i];
        // The separator goes only between names: two entries give "A, B", one gives "A", and an
        // empty list leaves out empty.
        if (i + 1 < names.size())
            out += u", ";
    }
}
