/*
 * Keeps one small movie floating over each object that was given a bar. Add takes a record from
 * the pool and starts its movie; OnLoaded then stores the clip and sets the bar up for a player,
 * an ally or an NPC, while OnHealthAndManaLoaded delivers the fill clips and the size. Each frame
 * Update walks the pool and Place projects the object's head point, moves the movie there and
 * applies the display settings. The record is the handler of both callbacks, so Remove unregisters
 * and unloads before it frees the record.
 */
#include "ui/flash/hud/HealthBars.h"

#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/hud/HUDElement.h"
#include "ui/flash/hud/HudMatch.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <new>
#include <string>

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;

// Built from the bar's own movie name, such as 12_HealthBar.OnHealthAndManaLoaded, so bars do not
// share a callback. Unload rebuilds it to unregister, so mMovieName must not change during the
// bar's life.
std::string CallbackName(const cHealthBar& bar) { return std::string(bar.mMovieName) + ".OnHealthAndManaLoaded"; }

double Fraction(const cHudBarObject& object) { return HudFraction(object.mHealth, object.mMaxHealth); }

} // namespace

cHealthBars::cHealthBars(cFlashUI& ui, IHudMatch* match) : mUI(ui), mMatch(match)
{
    // The pool identifies a record by its first word, so the handle has to stay the first field.
    static_assert(offsetof(cHealthBar, mHandle) == 0);
    mPool.Init(uint32_t(sizeof(cHealthBar)), kCapacity, kPoolTag);
}

cHealthBars::~cHealthBars() { RemoveAll(); }

// Only the value 1 counts as on; any other value, or no match, reads as off.
bool cHealthBars::Setting(const char* name) { return mMatch && mMatch->GetDisplaySetting(name) == 1; }

uint32_t cHealthBars::Add(uint32_t objectHandle)
{
    cHudBarObject object;
    cHudLocalStatus local;
    // Checked before a record is taken, so a failure here leaves nothing to undo.
    if (!mMatch || !mMatch->GetBarObject(objectHandle, object) || !mMatch->GetLocalStatus(local))
        return 0;
    const uint32_t handle = mPool.Alloc();
    if (handle == 0)
        return 0;
    // Constructed in the pool's memory, which is why Remove calls the destructor by hand.
    auto* bar = new (mPool.At(handle)) cHealthBar();
    bar->mHandle = handle;
    bar->mObjectId = objectHandle;
    bar->mBarNumber = mNextNumber++;
    bar->mOwner = this;
    std::snprintf(bar->mMovieName, sizeof bar->mMovieName, "%u_HealthBar", uint32_t(bar->mBarNumber));
    // Fixed for the bar's life, since it also selects the movie file; ShowBars and ShowName
    // compare the teams afresh.
    bar->mAlly = object.mTeam == local.mTeam;
    bar->mPlayerControlled = object.mPlayerControlled;
    // Registered before the movie is requested, so the callback is in place by the time the movie
    // makes its call.
    mUI.RegisterCallback(bar, CallbackName(*bar).c_str(), &OnHealthAndManaLoaded);
    const bool playerBar = bar->mAlly || object.mPlayerControlled;
    // Only the low 16 bits of the handle count for the depth: 0x00030005 gives kFirstDepth + 5.
    mUI.LoadMovie(playerBar ? kPlayerMovie : kNpcMovie, bar->mMovieName, double(kFirstDepth + int32_t(handle & 0xFFFF)),
                  &OnLoaded, bar);
    return handle;
}

void cHealthBars::Unload(cHealthBar& bar)
{
    // The handler behind this name is the record itself, which is about to be freed.
    mUI.UnregisterCallback(CallbackName(bar).c_str());
    // The values go before the movie they point into.
    bar.mMovieClip.SetNull();
    bar.mMovieObject.SetNull();
    bar.mHealthClip.SetNull();
    bar.mManaClip.SetNull();
    bar.mNameText.SetNull();
    mUI.UnloadMovie(bar.mMovieName);
}

void cHealthBars::Remove(uint32_t barHandle)
{
    auto* bar = static_cast<cHealthBar*>(mPool.Find(barHandle));
    if (!bar)
        return;
    Unload(*bar);
    void* record = bar;
    // Ends the object made in Add. Its contents cannot be relied on afterwards, so the handle is
    // written back through the raw pointer.
    bar->~cHealthBar();
    // The pool frees a record by its first word, the handle.
    std::memcpy(record, &barHandle, sizeof barHandle);
    mPool.Free(barHandle);
}

void cHealthBars::RemoveAll()
{
    int32_t index = 0;
    // The pool knows just a record size, so each bar goes through Remove to have its movie
    // unloaded and its destructor run before Clear.
    while (void* record = mPool.Next(index))
        Remove(static_cast<cHealthBar*>(record)->mHandle);
    mPool.Clear();
}

void cHealthBars::OnLoaded(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* bar = static_cast<cHealthBar*>(handler);
    IHudMatch* match = bar->mOwner->mMatch;
    bar->mMovieClip = FlashArgument(arguments, count, 0);
    bar->mMovieObject = FlashArgument(arguments, count, 1);
    cHudBarObject object;
    // The object may have gone while the movie was loading; the flag saved in Add then decides.
    const bool exists = match && match->GetBarObject(bar->mObjectId, object);
    const bool playerControlled = exists ? object.mPlayerControlled : bar->mPlayerControlled;
    if (bar->mAlly || playerControlled)
    {
        FlashValue nameClip;
        // Player-controlled and allied bars have a name text; for the others mNameText stays unset
        // and SetNameVisible does nothing.
        if (bar->mMovieClip.GetMember("playerNameMC", &nameClip))
            nameClip.GetMember("playerName", &bar->mNameText);
        SetNameVisible(*bar, false);
    }
    if (playerControlled)
    {
        std::string name;
        // The replay's name is tried first, the ordinary player name only when that fails.
        const bool found = match && (match->GetReplayPlayerName(object.mOnlineId, name) ||
                                     match->GetPlayerName(object.mOnlineId, name));
        if (!bar->mNameText.IsUndefined() && !bar->mNameText.IsNull())
        {
            bar->mNameText.SetMember("text", FlashValue(found ? name.c_str() : "Unknown"));
            cHudLocalStatus local;
            // Red needs a known local status; without one an enemy's name stays white.
            const bool enemy = match && match->GetLocalStatus(local) && !bar->mAlly;
            FlashSetColorAdd(bar->mNameText, enemy ? kRed : kWhite);
        }
        cFlashArguments controlled;
        controlled.Bool(true).Bool(!bar->mAlly);
        controlled.InvokeOn(bar->mMovieObject, "SetPlayerControlled");
        return;
    }
    if (bar->mAlly)
    {
        cFlashArguments controlled;
        controlled.Bool(false).Bool(false);
        controlled.InvokeOn(bar->mMovieObject, "SetPlayerControlled");
        return;
    }
    int32_t size = 0;
    // Kind 1 gives size 1, kind 7 size 2 and kind 2 size 3. Any other kind, or an object without
    // NPC data, gets size 0.
    if (exists && object.mHasNpcData)
        size = object.mNpcKind == 1 ? 1 : object.mNpcKind == 2 ? 3 : object.mNpcKind == 7 ? 2 : 0;
    cFlashArguments barSize;
    barSize.Number(double(size));
    barSize.InvokeOn(bar->mMovieObject, "SetBarSize");
}

void cHealthBars::OnHealthAndManaLoaded(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* bar = static_cast<cHealthBar*>(handler);
    bar->mHealthClip = FlashArgument(arguments, count, 0);
    bar->mManaClip = FlashArgument(arguments, count, 1);
    bar->mBarWidth = FlashNumberToInt(FlashArgument(arguments, count, 2).GetNumber(), eFlashRounding::kNearest);
    bar->mBarHeight = FlashNumberToInt(FlashArgument(arguments, count, 3).GetNumber(), eFlashRounding::kNearest);
    // SetHealth and SetMana ignore hidden bars, so the full fill goes out before the bars are
    // hidden. They stay hidden until Place finds a reason to show them.
    SetHealth(*bar, 1.0);
    SetMana(*bar, 1.0);
    SetBarsVisible(*bar, false);
}

void cHealthBars::SetHealth(cHealthBar& bar, double fraction)
{
    // Sends only changes, and only to visible bars. The cached value stays untouched while hidden,
    // so a change made meanwhile is sent once the bars are shown again.
    if (bar.mHealthClip.IsUndefined() || bar.mHealthClip.IsNull() || !bar.mBarsVisible || fraction == bar.mHealthShown)
        return;
    bar.mHealthShown = fraction;
    cFlashArguments arguments;
    // The clip takes the missing part, not the remaining one: a health of 0.75 is sent as 0.25.
    arguments.Number(1.0 - fraction);
    arguments.InvokeOn(bar.mHealthClip, "setPercent");
}

void cHealthBars::SetMana(cHealthBar& bar, double fraction)
{
    if (bar.mManaClip.IsUndefined() || bar.mManaClip.IsNull() || !bar.mBarsVisible || fraction == bar.mManaShown)
        return;
    bar.mManaShown = fraction;
    cFlashArguments arguments;
    arguments.Number(1.0 - fraction);
    arguments.InvokeOn(bar.mManaClip, "setPercent");
}

void cHealthBars::SetBarsVisible(cHealthBar& bar, bool visible)
{
    if (bar.mMovieObject.IsUndefined() || bar.mMovieObject.IsNull() || visible == bar.mBarsVisible)
        return;
    bar.mBarsVisible = visible;
    cFlashArguments arguments;
    arguments.Bool(visible);
    arguments.InvokeOn(bar.mMovieObject, "SetBarsVisible");
}

void cHealthBars::SetNameVisible(cHealthBar& bar, bool visible)
{
    if (bar.mNameText.IsUndefined() || bar.mNameText.IsNull())
        return;
    bar.mNameVisible = visible;
    FlashSetVisible(bar.mNameText, visible);
}

bool cHealthBars::ShowBars(const cHudBarObject& object, const cHudLocalStatus* local)
{
    const double fraction = Fraction(object);
    // An object without health, or without a maximum, gets no bars whatever the settings say.
    if (!(fraction > 0.0))
        return false;
    if (local)
    {
        if (object.mTeam == local->mTeam)
            return Setting(object.mIsLocalCreature ? "ShowMyHealthAndManaBars" : "ShowAllyHealthAndManaBars");
        // For an enemy player the bars hang on the same setting as the name.
        if (object.mPlayerControlled)
            return Setting("ShowEnemyNames");
    }
    // Also the rule when the local status is unknown. An NPC at 80 of 100 qualifies, one at full
    // health does not.
    return !object.mPlayerControlled && fraction < 1.0 && Setting("ShowDamagedNPCHealthBars");
}

bool cHealthBars::ShowName(const cHudBarObject& object, const cHudLocalStatus* local)
{
    if (!object.mPlayerControlled)
        return false;
    // The player's own name comes before the team check, so it works without a local status and
    // does not fall under the ally setting.
    if (object.mHasPlayerRecord && object.mIsLocalPlayer)
        return Setting("ShowMyName");
    if (!local)
        return false;
    return Setting(object.mTeam == local->mTeam ? "ShowAllyNames" : "ShowEnemyNames");
}

bool cHealthBars::WantsBar(uint32_t objectHandle)
{
    cHudBarObject object;
    if (!mMatch || !mMatch->GetBarObject(objectHandle, object) || !object.mQualifies)
        return false;
    // NPCs of kind 2 are turned down here whatever the settings; Add itself does not repeat this
    // check.
    if (object.mHasNpcData && object.mNpcKind == 2)
        return false;
    cHudLocalStatus local;
    // Null stands for an unknown local side, which ShowBars and ShowName each handle.
    const cHudLocalStatus* localPlayer = mMatch->GetLocalStatus(local) ? &local : nullptr;
    return ShowBars(object, localPlayer) || ShowName(object, localPlayer);
}

void cHealthBars::Hide(cHealthBar& bar)
{
    SetNameVisible(bar, false);
    SetBarsVisible(bar, false);
}

void cHealthBars::Update()
{
    if (!mMatch || mPool.GetUsedCount() == 0)
        return;
    float eye[3] = {}, forward[3] = {}, up[3] = {}, right[3] = {};
    float width = 0.0f, height = 0.0f;
    const bool camera = mMatch->GetCameraAxes(eye, forward, up, right);
    if (!mMatch->GetScreenSize(width, height))
        width = height = 0.0f;
    int32_t index = 0;
    while (void* record = mPool.Next(index))
    {
        auto& bar = *static_cast<cHealthBar*>(record);
        // The movie has not reported in yet, so there is no clip to place.
        if (bar.mMovieClip.IsUndefined())
            continue;
        if (camera)
            Place(bar, eye, forward, up, width, height);
        else
            Hide(bar);
    }
}

void cHealthBars::Place(cHealthBar& bar, const float eye[3], const float forward[3], const float up[3], float width,
                        float height)
{
    cHudBarObject object;
    if (!mMatch->GetBarObject(bar.mObjectId, object) || !object.mHasGraphics)
        return;
    // The head point lifted by the part of the footprint that shows above it on screen.
    const float r = object.mFootprintRadius;
    // The horizontal part of the camera's up vector, scaled by the radius, loses its share along
    // the view direction; the length left is the lift. A level camera gives 0, one looking
    // straight down the full radius, and one tilted 45 degrees half of it: a radius of 2 lifts by
    // 1.
    const float v[3] = {up[0] * r, up[1] * r, 0.0f};
    const float d = forward[0] * v[0] + forward[1] * v[1] + forward[2] * v[2];
    const float w[3] = {v[0] - forward[0] * d, v[1] - forward[1] * d, v[2] - forward[2] * d};
    const float lift = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    float point[3];
    for (int i = 0; i < 3; ++i)
        point[i] = object.mOverheadPoint[i] + up[i] * lift;
    // Distance along the view direction. A point behind the camera can still project into the -1
    // to 1 range, so the range test alone would not be enough.
    const float ahead =
        (point[0] - eye[0]) * forward[0] + (point[1] - eye[1]) * forward[1] + (point[2] - eye[2]) * forward[2];
    float projected[3] = {};
    mMatch->ProjectPoint(point, projected);
    const bool onScreen = ahead >= 0.0f && projected[0] >= -1.0f && projected[0] <= 1.0f && projected[1] >= -1.0f &&
                          projected[1] <= 1.0f;
    // Unhurt objects that no player controls are hidden here, before the settings are asked.
    if (!onScreen || !object.mCombatantByte || !(object.mPlayerControlled || object.mHealth < object.mMaxHealth))
    {
        Hide(bar);
        return;
    }
    // Maps -1 to 1 onto pixels, with y turned over because the screen counts downwards: on 1920 by
    // 1080 the point (0.5, 0.5) lands at (1440, 270).
    const double px = (double(projected[0]) + 1.0) * double(width) * 0.5;
    const double py = (1.0 - double(projected[1])) * double(height) * 0.5;
    // Centres the bar on the point and puts its lower edge kLiftPixels above it: a bar 100 wide at
    // 1440 starts at 1390.
    const double x = std::round(px) - double(bar.mBarWidth) * 0.5;
    const double y = std::round(py) - double(bar.mBarHeight) - double(kLiftPixels);
    FlashSetPosition(bar.mMovieClip, x, y);
    cHudLocalStatus local;
    const cHudLocalStatus* localPlayer = mMatch->GetLocalStatus(local) ? &local : nullptr;
    SetNameVisible(bar, ShowName(object, localPlayer));
    // Before the two fills, because SetHealth and SetMana skip bars that are not visible.
    SetBarsVisible(bar, ShowBars(object, localPlayer));
    SetHealth(bar, Fraction(object));
    SetMana(bar, object.mManaFraction);
}
