#pragma once
// LineScript files stored as records of the resource databases. ExecuteScriptRecord runs one
// through a parser; while it runs, "include" and "sinclude" name further script records by
// key text (a bare name takes the type and group of the record being run). A key that no
// database holds is skipped without a message. Includes nest at most kMaxIncludeDepth deep:
// a record that includes itself, directly or through others, fails with a LineScript error
// instead of recursing without end.

#include "app/script/linescript/Command.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

namespace LineScript {
class Parser;
}

class IncludeRecord : public LineScript::Command
{
public:
    static constexpr int32_t kMaxIncludeDepth = 32;

    IncludeRecord(uint32_t defaultGroup, uint32_t defaultType, std::vector<Zo::ResourceKey>* included)
        : mDefaultGroup(defaultGroup), mDefaultType(defaultType), mIncluded(included)
    {
    }
    // One argument: the key text of the record to run in place.
    void ParseLine(LineScript::Line& line) override;

private:
    uint32_t mDefaultGroup;
    uint32_t mDefaultType;
    std::vector<Zo::ResourceKey>* mIncluded;
    int32_t mDepth = 0;
};

// Runs the record of key through the parser (Reset, parse, EndParse). included, when given,
// is emptied and receives every included key in the order the includes ran. False when no
// database holds the key, the record does not open, or the parse failed.
bool ExecuteScriptRecord(LineScript::Parser* parser, const Zo::ResourceKey& key,
                         std::vector<Zo::ResourceKey>* included);
