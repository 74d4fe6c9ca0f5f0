#pragma once
// LogFormatterSimple: the message on a line of its own; at level 100 and above followed by a
// "file(line): function" line.

#include <cstdint>
#include <string>

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/trace/ILogFormatter.h"

namespace Zo::Trace {

class TraceHelper;

class LogFormatterSimple : public tPlainCounted<ILogFormatter>
{
public:
    explicit LogFormatterSimple(const char* name = nullptr);

    void* AsInterface(uint32_t id) override;
    const char* Format(const ILogRecord* record) override;
    void SetName(const char* name) override { mName = name ? name : ""; }
    const char* GetName() const override { return mName.c_str(); }
    ILogFormatter* Clone() const override;

private:
    std::string mName;
    std::string mLine;
};

// Appends "file(line): function\n" of the record's call site.
void AppendLocationLine(std::string& line, const TraceHelper* helper);

} // namespace Zo::Trace
