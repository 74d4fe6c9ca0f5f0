#pragma once
// LineScript::ParserDefinition: a named block of recorded script lines with parameters
// ("define name (a b)" ... "enddef"), replayed by "create name (1 2)" with every &a / &{a}
// replaced by the argument at the same position.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "app/script/linescript/Line.h"

namespace LineScript {

// Counted: the definitions table and the define command that records it each hold one.
class ParserDefinition : public Zo::RefCounted
{
public:
    struct LineRecord
    {
        int32_t mOffset;     // into the body
        int32_t mSourceLine; // line of the source file it was recorded from
    };

    ParserDefinition() = default;
    ParserDefinition(const ParserDefinition&) = delete;
    ParserDefinition& operator=(const ParserDefinition&) = delete;

    // Appends one recorded line.
    void AddLine(const char* text, int32_t sourceLine);
    const char* GetLineText(size_t index) const { return mBody.data() + mLines[index].mOffset; }

    std::string mName;
    Line mParameters;
    std::vector<char> mBody;
    std::vector<LineRecord> mLines;
    std::string mSourceFile;
    int32_t mStartLine = -1;
};

} // namespace LineScript
