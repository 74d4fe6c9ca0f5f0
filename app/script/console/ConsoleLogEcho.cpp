/*
 * Gathers console text in mLine and logs it one line at a time, dropping carriage returns, as long
 * as no second listener is attached.
 */
#include "app/script/console/ConsoleLogEcho.h"

#include "app/kernel/AppLog.h"
#include "app/script/console/CheatManager.h"

#include <cstring>

cConsoleLogEcho::cConsoleLogEcho(const CheatManager* manager) : tCounted(0), mpManager(manager) {}

void cConsoleLogEcho::Write(const char* text)
{
    // A null manager counts as no other listener, so the text is still logged.
    if (!text || (mpManager && mpManager->GetListenerCount() > 1))
        return;
    for (const char* at = text; *at; ++at) {
        if (*at == '\n') {
            AppLog("console> %s", mLine.c_str());
            mLine.clear();
        } else if (*at != '\r') {
            mLine.push_back(*at);
            if (mLine.size() >= kMaxLineLength)
                Flush();
        }
    }
}

void cConsoleLogEcho::Flush()
{
    if (mLine.empty())
        return;
    AppLog("console> %s", mLine.c_str());
    mLine.clear();
}
