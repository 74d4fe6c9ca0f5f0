/*
 * Puts one small wrapper between the rest of the program and the exception handler, and keeps the
 * single instance in gReporter. CreateCrashReporter installs the handler, wraps it and sets the
 * first action. Setting and section calls then pass straight to the handler, which holds that
 * state, while the wrapper keeps a copy of the name.
 */
#include "web/crash/CrashReporter.h"

#include "web/crash/ExceptionHandler.h"
#include "web/crash/SafeText.h"

#include <cstring>

namespace {

class cCrashReporter final : public ICrashReporter
{
public:
    cCrashReporter(cExceptionHandler& handler, const char* name) : mHandler(handler)
    {
        CopyText(mName, sizeof mName, name);
    }
    const char* GetApplicationName() const override { return mName; }
    const char* GetReportFolder() const override { return mHandler.ReportFolder(); }
    void SetSettings(int32_t action, int32_t exitCode) override { mHandler.SetAction(action, exitCode); }
    void SetWriteReports(bool on) override { mHandler.SetWriteReports(on); }
    bool AddSection(ICrashListener* section) override { return mHandler.AddListener(section, true); }
    void RemoveSection(ICrashListener* section) override { mHandler.AddListener(section, false); }

private:
    cExceptionHandler& mHandler;
    char mName[256] = {};
};

cCrashReporter* gReporter = nullptr;

} // namespace

ICrashReporter* CreateCrashReporter(const char* applicationName, bool withReportWriters)
{
    if (gReporter)
        return gReporter;
    cExceptionHandler* handler = InstallExceptionHandler(applicationName, withReportWriters);
    // Nothing is stored on this path, so gReporter stays null and a later call goes through the
    // installation step again.
    if (!handler || !handler->Installed())
        return nullptr;
    gReporter = new cCrashReporter(*handler, applicationName);
    gReporter->SetSettings(ICrashReporter::kActionPassOn, -1);
    return gReporter;
}

ICrashReporter* GetCrashReporter()
{
    return gReporter;
}
