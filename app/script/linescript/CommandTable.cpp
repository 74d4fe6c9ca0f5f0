/*
 * Maps lower-cased names to reference-counted commands, one reference per entry. Add and Remove
 * lower-case the name themselves, while Find compares it as given.
 */
#include "app/script/linescript/CommandTable.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/Command.h"

namespace LineScript {

void CommandTable::Add(const char* name, Command* command)
{
    std::string key;
    AssignLowercase(name, key);
    zostl::IntrusivePtrAssign(mMap[key], command);
}

Command* CommandTable::Find(const std::string& lowerName) const
{
    const auto it = mMap.find(lowerName);
    return it == mMap.end() ? nullptr : it->second;
}

bool CommandTable::Remove(const char* name)
{
    std::string key;
    AssignLowercase(name, key);
    const auto it = mMap.find(key);
    if (it == mMap.end())
        return false;
    // Copied out because erase invalidates the iterator; Release comes last, so a destructor it
    // triggers finds the entry already gone.
    Command* command = it->second;
    mMap.erase(it);
    if (command)
        command->Release();
    return true;
}

bool CommandTable::RemoveObject(Command* command)
{
    for (auto it = mMap.begin(); it != mMap.end(); ++it)
    {
        // Stops at the first match, so a command stored under two names keeps its other entry and
        // reference.
        if (it->second == command)
        {
            mMap.erase(it);
            if (command)
                command->Release();
            return true;
        }
    }
    return false;
}

void CommandTable::Clear()
{
    Map map;
    map.swap(mMap);
    for (auto& entry : map)
    {
        if (entry.second)
            entry.second->Release();
    }
}

} // namespace LineScript
