/*
 * Runs the in-game options menu from loading its movie to carrying out the choice made in it.
 * SetVisible(true) registers the callbacks and requests the movie, and OnLoadComplete keeps its
 * clip and object and raises the modal count. OnClosed passes the movie's number to TakeChoice,
 * which acts on it and then goes through SetVisible(false) to unload. The flags for requested,
 * loaded and closing decide what each call may do, and Unload resets all three.
 */
#include "ui/flash/screens/OptionsUI.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "client/IGameClient.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/screens/TarnSettings.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

// The handlers are null because this table serves unregistering, which goes by name; SetVisible
// builds its own entries from the same names, so the two cannot drift apart.
const FlashCallbackEntry kCallbackNames[] = {{nullptr, "OptionsMM.ShouldEnableAbort"}, {nullptr, "OptionsMM.Closed"}};

int32_t MachineStateType()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    cStateMachine* machine = client ? client->GetStateMachine() : nullptr;
    return machine ? machine->GetCurrentId() : -1;
}

cOptionsUI::StateTypeSource gStateTypeSource = &MachineStateType;

int32_t CurrentStateType() { return gStateTypeSource(); }

// "TARN_USER_QUIT_LEVEL" with the way out and the player's position, when there is a player.
void LogQuitLevel(const char* method)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Without a client or a player position nothing is logged at all, rather than a line with
    // zeros.
    if (!client || !client->GetTelemetryPlayerPosition(x, y, z))
        return;
    // A position of (1, 2.5, -3) with "Menu_Quit" gives "mthd=Menu_Quit&posn=1.00,2.50,-3.00";
    // snprintf cuts off anything beyond 127 characters.
    char text[128];
    std::snprintf(text, sizeof text, "mthd=%s&posn=%2.2f,%2.2f,%2.2f", method, double(x), double(y), double(z));
    LogScreenTelemetry("TARN_USER_QUIT_LEVEL", text);
}

// A movie number through a 32-bit float to the nearest whole number (halves to even).
int32_t ChoiceOf(const FlashValue& value)
{
    // Anything that is not a usable number becomes 0, which matches no choice, so TakeChoice just
    // closes the menu. The limit of one million also keeps the conversion to int32_t in range. In
    // the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (!value.IsNumber())
        return 0;
    const float number = float(value.GetNumber());
    if (!std::isfinite(number) || std::fabs(number) > 1.0e6f)
        return 0;
    return int32_t(std::nearbyint(number));
}

// A message of the id without payload, posted for the main loop's dispatch.
void PostPlain(uint32_t id)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(id, 0);
    // This reference keeps the message alive through the posting and is given up right after it.
    message->AddRef();
    OV::PostBasicMessage(server, id, message);
    message->Release();
}

} // namespace

// Null restores the default, so the pointer is never null and CurrentStateType can call it
// unchecked.
void cOptionsUI::SetStateTypeSource(StateTypeSource source) { gStateTypeSource = source ? source : &MachineStateType; }

bool cOptionsUI::IsAbortAllowed(int32_t stateType)
{
    // Allowed are the state ids from kStateEditor to kStateArenaRoundResults, both included, less
    // two exceptions. The test depends on the numeric order of the state ids, so a state added
    // between the two ends is allowed unless it is excluded here.
    return stateType >= kStateEditor && stateType <= kStateArenaRoundResults && stateType != kStatePreDungeon &&
           stateType != kStatePlain13;
}

cOptionsUI* cOptionsUI::Create() { return CreateGameUIScreen<cOptionsUI>(); }

void cOptionsUI::Destroy(cOptionsUI* screen)
{
    if (!screen)
        return;
    screen->Unload();
    RemoveScreenFromGameUI(screen);
    delete screen;
}

cOptionsUI::~cOptionsUI() { Unload(); }

void cOptionsUI::Unload()
{
    // Makes a repeated call harmless: Destroy unloads, and the destructor then calls this again.
    if (!mRequested)
        return;
    mRequested = false;
    mLoaded = false;
    mClosing = false;
    mUI.UnregisterCallbacks(kCallbackNames, 2);
    mMovieClip.SetNull();
    mMovieObject.SetNull();
    mUI.UnloadMovie(kMovieName);
}

void cOptionsUI::SetVisible(bool show)
{
    if (show)
    {
        if (mRequested)
            return;
        const FlashCallbackEntry entries[] = {{&OnShouldEnableAbort, kCallbackNames[0].mName},
                                              {&OnClosed, kCallbackNames[1].mName}};
        // Callbacks are registered and the request is marked before the load starts, so both are
        // in place however soon the movie answers.
        mUI.RegisterCallbacks(this, entries, 2);
        mRequested = true;
        mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
        return;
    }
    if (!mLoaded)
        return;
    // The first hide asks the movie to play its closing and leaves it loaded; the next one, with
    // mClosing set, goes on to unload.
    if (!mClosing)
    {
        mClosing = true;
        cFlashArguments().InvokeOn(mMovieObject, "BeginClose");
        return;
    }
    Unload();
    if (IGameUIManager* manager = gFlashScreenServices.mGameUI)
        manager->PopModalScreen();
}

void cOptionsUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cOptionsUI*>(handler);
    // The modal count is raised only while mLoaded is still false, so a repeated completion for
    // the same load does not raise it twice.
    if (!screen->mLoaded)
        if (IGameUIManager* manager = gFlashScreenServices.mGameUI)
            manager->PushModalScreen();
    screen->mMovieClip = FlashArgument(arguments, count, 0);
    screen->mMovieObject = FlashArgument(arguments, count, 1);
    screen->mLoaded = true;
}

void cOptionsUI::OnShouldEnableAbort(void* handler, const char*, const FlashValue*, uint32_t)
{
    // The movie reads its answer from the callback result, so it has to be set before this handler
    // returns.
    static_cast<cOptionsUI*>(handler)->mUI.SetCallbackResult(FlashValue(IsAbortAllowed(CurrentStateType())));
}

void cOptionsUI::OnClosed(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    static_cast<cOptionsUI*>(handler)->TakeChoice(ChoiceOf(FlashArgument(arguments, count, 0)));
}

void cOptionsUI::TakeChoice(int32_t choice)
{
    LogScreenTelemetry("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_OPTIONS");
    IGameClient* client = gNeighbourServices.mGameClient;
    switch (choice)
    {
    case kChoiceSettings:
        ShowSettingsScreen();
        break;
    case kChoiceSignOut:
        if (client)
            client->SignOut();
        break;
    case kChoiceQuit:
        LogScreenTelemetry("TARN_GAME_QUIT", nullptr);
        // The player's position is read and logged before the sign-out is requested.
        LogQuitLevel("Menu_Quit");
        if (client)
            client->SignOut();
        PostPlain(kMsgQuit);
        break;
    case kChoiceLeaveLevel:
        // The way out depends on the state: the editor gets a posted message, two states ask the
        // state machine directly, and the level states use the level exit with telemetry. The
        // remaining states leave only if IsAbortAllowed agrees, so a choice reported where leaving
        // is not offered has no effect beyond closing the menu.
        switch (const int32_t type = CurrentStateType())
        {
        case kStateEditor:
            PostPlain(kMsgLeaveLevel);
            break;
        case kStatePlain4:
        case kStateReplay:
            if (cStateMachine* machine = client ? client->GetStateMachine() : nullptr)
                machine->RequestState(kStateSpaceship);
            break;
        case kStateInLevel:
        case kStateObserver:
        case kStateCinematic:
            RequestLevelExit(kStateSpaceship, true);
            LogQuitLevel("BackToSpaceship");
            break;
        default:
            if (IsAbortAllowed(type))
                LeaveGameToState(kStateSpaceship);
            break;
        }
        break;
    default:
        break;
    }
    // Past the handshake: the hide unloads.
    mClosing = true;
    // With mClosing set above, this hide takes the unloading branch even when the movie closed by
    // itself without a "BeginClose". Otherwise it would start the handshake again and leave the
    // movie loaded.
    SetVisible(false);
}
