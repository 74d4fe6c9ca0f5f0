/*
 * Routes the library's global output, alert and break hooks into members of the running test.
 * SetUp installs the hooks, and TearDown removes them before the object goes away. A derived
 * fixture with its own SetUp has to call this one, as otherwise nothing is captured.
 */
#pragma once
// Test scaffolding of the trace library: captures the debugger output, answers the alert box
// with a chosen button, counts breaks, and puts the tracer that was current back at the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/AxlKernel/trace/AssertDialog.h"
#include "Core/AxlKernel/trace/DebugOutput.h"
#include "Core/AxlKernel/trace/ITracer.h"
#include "Core/AxlKernel/trace/Trace.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

namespace Zo::Test {

class TraceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sInstance = this;
        mpSavedTracer = Zo::Trace::GetCurrentTracer();
        if (mpSavedTracer)
            mpSavedTracer->AddRef();
        Zo::Trace::SetDebugOutputFunction(&Capture, this);
        Zo::Trace::SetAlertHandler(&Answer, this);
        Zo::Trace::SetBreakFunction(&CountBreak);
        Zo::Trace::SetAssertDialogEnabled(true);
    }
    void TearDown() override
    {
        // Installed before the reference taken in SetUp is released, so the saved tracer cannot
        // drop to zero in between.
        Zo::Trace::SetCurrentTracer(mpSavedTracer);
        if (mpSavedTracer)
            mpSavedTracer->Release();
        Zo::Trace::SetDebugOutputFunction(nullptr, nullptr);
        Zo::Trace::SetAlertHandler(nullptr, nullptr);
        Zo::Trace::SetBreakFunction(nullptr);
        Zo::Trace::SetAssertDialogEnabled(true);
        sInstance = nullptr;
    }

    static void Capture(const char* text, void* context) { static_cast<TraceFixture*>(context)->mOutput += text; }
    static Zo::Trace::AlertAnswer Answer(const char* caption, const char* text, void* context)
    {
        auto* self = static_cast<TraceFixture*>(context);
        // Caption and text are joined with a bar, so a test can match both with one prefix.
        self->mAlerts.push_back(std::string(caption) + "|" + text);
        return self->mAnswer;
    }
    static void CountBreak()
    {
        // The break hook takes no context pointer, so the running test is found through the
        // static.
        if (sInstance)
            ++sInstance->mBreaks;
    }

    std::string mOutput;
    std::vector<std::string> mAlerts;
    Zo::Trace::AlertAnswer mAnswer = Zo::Trace::AlertAnswer::kRetry;
    int mBreaks = 0;
    Zo::Trace::ITracer* mpSavedTracer = nullptr;
    static inline TraceFixture* sInstance = nullptr;
};

} // namespace Zo::Test
