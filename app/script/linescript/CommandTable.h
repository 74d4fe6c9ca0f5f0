#pragma once
// The table of named commands that a parser and every command block keep: lower-case name to
// command, one reference held per entry, names hashed with FNV-1.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace LineScript {

class Command;

struct NameHash
{
    size_t operator()(const std::string& name) const { return Zo::StdC::FNV1Hash(name.data(), name.size()); }
};

class CommandTable
{
public:
    using Map = std::unordered_map<std::string, Command*, NameHash>;

    CommandTable() = default;
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;
    ~CommandTable() { Clear(); }

    // Stores the command under the lower-cased name (AddRef the new one, then Release the one
    // it replaces; nothing when they are the same).
    void Add(const char* name, Command* command);
    // The command under exactly this (lower-case) name, or null.
    Command* Find(const std::string& lowerName) const;
    // Removes and releases; false when absent.
    bool Remove(const char* name);
    bool RemoveObject(Command* command);
    // Releases every command.
    void Clear();
    const Map& Entries() const { return mMap; }

private:
    Map mMap;
};

} // namespace LineScript
