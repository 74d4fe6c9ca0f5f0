/*
 * Maps front-end screen ids to telemetry names and turns a change of screen into a stop event
 * followed by an optional start event.
 */
#include "ui/flash/manager/UITimeTelemetry.h"

#include "ui/flash/host/FlashScreenSupport.h"

const char* UITimeScreenName(int32_t screenId)
{
    switch (screenId)
    {
    case 0: return "TARN_UI_TIME_FRIENDSLOBBY";
    case 2: return "TARN_UI_TIME_INVENTORY";
    case 5: return "TARN_UI_TIME_VADIR";
    case 6: return "TARN_UI_TIME_PROFILE";
    case 7: return "TARN_UI_TIME_OPTIONS";
    case 10: return "TARN_UI_TIME_LEADERBOARD";
    case 11: return "TARN_UI_TIME_WIKI";
    case 14: return "TARN_UI_TIME_CREATUREPROFILE";
    case 15: return "TARN_UI_TIME_SETTINGS";
    case 16: return "TARN_UI_TIME_RESULTS";
    default: return nullptr;
    }
}

void RecordUITime(int32_t screenId)
{
    LogScreenTelemetry(kUITimeStopEvent, nullptr);
    // An id without a name, such as 17 or -1, sends only the stop.
    if (const char* name = UITimeScreenName(screenId))
        LogScreenTelemetry(kUITimeStartEvent, name);
}
