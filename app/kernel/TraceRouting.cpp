/*
 * Looks up each chosen output by name on the trace server and sets the level of its "Assert"
 * group, once the assertion box is off.
 */
#include "app/kernel/TraceRouting.h"

#include "Core/AxlKernel/trace/AssertDialog.h"
#include "Core/AxlKernel/trace/ILogReporter.h"
#include "Core/AxlKernel/trace/IServer.h"
#include "Core/AxlKernel/trace/ITraceObject.h"
#include "Core/AxlKernel/trace/LogFilterGroupLevels.h"
#include "Core/AxlKernel/trace/Trace.h"

namespace {

bool RouteTo(const char* name)
{
    using namespace Zo::Trace;
    IServer* server = GetServer();
    ILogReporter* output = nullptr;
    if (!server || !server->GetReporter(name, &output) || !output)
        return false;
    ILogFilter* filter = output->GetFilter();
    auto* levels = filter ? static_cast<LogFilterGroupLevels*>(filter->AsInterface(kIIdLogFilterGroupLevels)) : nullptr;
    // An output with no filter, or one of another kind, gets a new one installed.
    if (!levels)
    {
        levels = new LogFilterGroupLevels("OV_App/Trace");
        // This reference holds the filter until the output has its own, which then keeps levels
        // valid for SetGroupLevel.
        levels->AddRef();
        output->SetFilter(levels);
        levels->Release(); // the output keeps it
    }
    levels->SetGroupLevel("Assert", 251);
    output->Release();
    return true;
}

} // namespace

bool RouteAssertsToOutputs(bool toDebugger, bool toConsole)
{
    Zo::Trace::SetAssertDialogEnabled(false);
    if (toDebugger && !RouteTo("AppDebugger"))
        return false;
    if (toConsole && !RouteTo("AppConsole"))
        return false;
    return true;
}
