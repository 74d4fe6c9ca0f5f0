#pragma once
// The reporter base: a name, a filter, a formatter and an enabled switch. A reporter takes a
// message only when the call site's output flags carry the reporter's output bit, it is
// enabled, it has both a filter and a formatter, and the filter wants the message.

#include <cstdint>
#include <string>

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/trace/ILogReporter.h"

namespace Zo::Trace {

class LogReporter : public tPlainCounted<ILogReporter>
{
public:
    explicit LogReporter(const char* name);
    ~LogReporter() override;

    void* AsInterface(uint32_t id) override;
    bool IsFiltered(const ILogRecord* record) override;
    bool IsFiltered(const TraceHelper* helper) override;
    const char* GetName() const override { return mName.c_str(); }
    // Also renames the filter and the formatter.
    void SetName(const char* name) override;
    bool GetEnabled() const override { return mbEnabled; }
    void SetEnabled(bool enabled) override { mbEnabled = enabled; }
    void SetFilter(ILogFilter* filter) override;
    ILogFilter* GetFilter() const override { return mpFilter; }
    void SetFormatter(ILogFormatter* formatter) override;
    ILogFormatter* GetFormatter() const override { return mpFormatter; }

protected:
    // The output flag (kOutputLog or kOutputAlert) this kind of reporter serves.
    virtual uint32_t GetOutputFlag() const = 0;

private:
    bool Accepts(const TraceHelper* helper) const;

    ILogFilter* mpFilter = nullptr;
    ILogFormatter* mpFormatter = nullptr;
    bool mbEnabled = true;
    std::string mName;
};

} // namespace Zo::Trace
