/*
 * Reads and changes property lists from console lines through three command objects, which share a
 * pointer to the property manager and print through their parser. A line reaches a command's
 * ParseLine, which looks names up in the property manager, reads or writes a list, and turns
 * values to and from text with the shared value helpers. A change to the App list is followed by a
 * message that carries the list's key. The functions at the end put the commands into the cheat
 * manager and take them out by the same names.
 */
#include "app/script/console/PropertyConsoleCommands.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/ValueText.h"
#include "app/kernel/ValueTokens.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/TextUtil.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Tells the message server which list changed by putting the key's type, group and instance into
// slots 0, 1 and 2. The reference taken before Send and dropped after it keeps the message alive
// during the call. Without a server nothing is built or sent.
void SendListChanged(const cPropertyList& list)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    const Zo::ResourceKey& key = list.GetResourceKey();
    auto* message = new OV::MessageBasicRC(cPropertyManager::kPropertyListChangedMessage);
    message->AddRef();
    message->SetUInt32(0, key.mType);
    message->SetUInt32(1, key.mGroup);
    message->SetUInt32(2, key.mInstance);
    server->Send(cPropertyManager::kPropertyListChangedMessage, message);
    message->Release();
}

// Keeps a bare pointer and takes no reference, so the property manager has to outlive the commands
// made with it.
class PropertyCommandBase : public LineScript::Command
{
public:
    explicit PropertyCommandBase(cPropertyManager* manager) : mpManager(manager) {}

protected:
    cPropertyManager* mpManager;
};

class cPropCommand final : public PropertyCommandBase
{
public:
    using PropertyCommandBase::PropertyCommandBase;

    // Chooses one action per line, in the order set, remove, show. A value or -fromVar wins over
    // -remove, since that branch returns or throws before the flag is read. An unknown name is
    // reported as plain output, whereas a missing type or a bad value throws an error.
    void ParseLine(LineScript::Line& line) override
    {
        cDirectPropertyList& list = AppPropertyList();
        list.AddRef();
        // Gives the list reference back on each way out, including the errors thrown further down.
        struct Hold
        {
            cDirectPropertyList& mList;
            ~Hold() { mList.Release(); }
        } hold{list};

        int32_t count = 0;
        // The name is argument 0 and counts too: "prop size 1 2" gives count 3, which leaves two
        // value tokens starting at args + 1.
        const char* const* args = line.GetArgumentsRange(&count, 1, INT32_MAX);
        const char* name = args[0];
        uint32_t id = 0;
        if (!mpManager->GetPropertyID(name, id))
        {
            line.MarkAllOptionsUsed();
            LineScript::PrintToConsoleOutput(mpParser, "No such property: %s\n", name);
            return;
        }
        const char* const* fromVar = line.GetOption("fromVar", 1);
        if (count > 1 || fromVar)
        {
            uint32_t type = mpManager->GetPropertyType(id);
            // Type 0 means the manager has no type for the property, so the type of the value now
            // in the list is used. The array flag is kept apart from the variant's type and has to
            // be merged in, or an array would be parsed as a single value.
            if (type == 0)
            {
                const ZoVariant& current = list.GetPropertyValue(id);
                type = current.GetType();
                if (current.GetFlags() & kVariantFlagArray)
                    type |= kArrayTypeBit;
            }
            int32_t tokenCount = count - 1;
            const char* const* tokens = args + 1;
            // Declared outside the blocks below because tokens may point at this variable until
            // the value has been parsed.
            const char* variableText = nullptr;
            if (fromVar)
            {
                variableText = mpParser->GetVariable(fromVar[0]);
                // The variable's whole text becomes a single token and replaces any value typed on
                // the line. If the variable does not exist, the typed tokens stay in use.
                if (variableText)
                {
                    tokens = &variableText;
                    tokenCount = 1;
                }
            }
            line.MarkAllOptionsUsed();
            if (type == 0)
                throw Zo::LineScript::cError("Property '%s' has no type", name);
            // A value that does not fit the type is refused: the property keeps what it held.
            ZoVariant value;
            if (!ParseValueTokens(type, *mpParser, tokenCount, tokens, value))
                throw Zo::LineScript::cError("Bad value for property '%s'", name);
            list.SetProperty(id, value);
            // Sent after the list has changed, so a receiver that reads the list finds the new
            // value. A refused value throws earlier and sends nothing.
            SendListChanged(list);
            return;
        }
        if (line.HasFlag("remove") || line.HasFlag("clear"))
        {
            line.MarkAllOptionsUsed();
            list.RemoveProperty(id);
            // Goes out without a check that the list held the property.
            SendListChanged(list);
            return;
        }
        const ZoVariant& value = list.GetPropertyValue(id);
        std::string typeName, text;
        GetValueTypeName(value, typeName);
        ValueToText(value, text);
        const char* const* toVar = line.GetOption("toVar", 1);
        line.MarkAllOptionsUsed();
        if (toVar)
        {
            // The text is parsed as a line of its own, and the variable receives the first
            // argument of that line, not the raw text. Nothing is printed on this path.
            LineScript::Line valueLine(text.c_str());
            const char* const* token = valueLine.GetArguments(1);
            mpParser->SetVariable(toVar[0], token[0]);
            return;
        }
        LineScript::PrintToConsoleOutput(mpParser, "%s = %s (%s) %s \n", name, text.c_str(), typeName.c_str(), "");
    }

    const char* GetDescription(int32_t mode) override
    {
        switch (mode)
        {
        case LineScript::kHelpDescription: return "Displays or modifies properties";
        case LineScript::kHelpFull:
            return "[<propName:string>]\n   By default displays value of given property\n[<propName:string> <value>]\n"
                   "   Sets given property\n-desc\n   Appends any description as a comment\n-remove\n"
                   "   Removes property instead of displaying\n-toVar <name:string>\n"
                   "   Stores the given property to the given console variable\n-fromVar <name:string>\n"
                   "   Sets the given property from the given console variable\n-list <name:string>\n"
                   "   Operates on specified property list rather than AppProperties\n-edit <name:string>\n"
                   "   Opens the given property list in an appropriate editor\n-write <name:string>\n"
                   "   Update the given property list by writing back the new props\n";
        case LineScript::kHelpUsageLine:
            return "[<propName:string> [<value:string>]] -desc -remove -toVar <name:string> -fromVar <name:string> "
                   "-list <name:string> -edit <name:string> -write <name:string>";
        default: return nullptr;
        }
    }
};

class cListPropsCommand final : public PropertyCommandBase
{
public:
    using PropertyCommandBase::PropertyCommandBase;

    // Settles which list to read, then prints either the declared names or the list's properties.
    // With -propNames the command returns before the pattern is read, so the pattern has no effect
    // on that listing.
    void ParseLine(LineScript::Line& line) override
    {
        cPropertyList* list = &AppPropertyList();
        list->AddRef();
        if (const char* const* listKey = line.GetOption("list", 1))
        {
            // The App list's reference is returned before the variable is reused for the other
            // list. A key that does not parse or finds no list ends the command here, before Hold
            // exists, because no reference is left to release.
            list->Release();
            list = nullptr;
            Zo::ResourceKey key;
            if (!ResourceKeyFromNarrowString(key, listKey[0], 0, 0) ||
                !mpManager->GetPropertyList(key.mInstance, key.mGroup, list) || !list)
            {
                line.MarkAllOptionsUsed();
                return;
            }
        }
        // Created only once the list is settled, so it releases exactly one reference, whichever
        // list was chosen.
        struct Hold
        {
            cPropertyList* mpList;
            ~Hold() { mpList->Release(); }
        } hold{list};
        const bool ids = line.HasFlag("ids");
        line.HasFlag("desc");
        const bool propNames = line.HasFlag("propNames");
        line.MarkAllOptionsUsed();
        std::string typeName, text;
        if (propNames)
        {
            // The name comes first in the pair so that the default comparison sorts by name, and
            // by id where names are equal.
            std::vector<std::pair<std::string, uint32_t>> names;
            for (const auto& entry : mpManager->GetPropertyNameTable())
                names.emplace_back(entry.second, entry.first);
            std::sort(names.begin(), names.end());
            for (const auto& [name, id] : names)
            {
                ZoVariant value;
                // The type name is taken from a value, not from a type number, so a default value
                // of the declared type is made just to ask for it.
                MakeDefaultValue(mpManager->GetPropertyType(id), value);
                typeName.clear();
                GetValueTypeName(value, typeName);
                LineScript::PrintToConsoleOutput(mpParser, "%s [0x%08x] (%s)\n", name.c_str(), id, typeName.c_str());
            }
            return;
        }
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        const char* pattern = count > 0 ? args[0] : nullptr;
        std::vector<uint32_t> idList;
        list->GetPropertyIds(idList);
        for (uint32_t id : idList)
        {
            const char* name = mpManager->GetPropertyName(id);
            // An id without a property name may still be known as a file name; if neither exists,
            // name stays null and the id is printed instead.
            if (!name)
                name = mpManager->GetFileName(id);
            const ZoVariant& value = list->GetPropertyValue(id);
            typeName.clear();
            GetValueTypeName(value, typeName);
            ValueToText(value, text);
            // A pattern is matched against names only, so a nameless property appears only when no
            // pattern is given. For example, id 0x1234 is listed as "0x00001234 = ..." by a plain
            // listProps and is left out by "listProps a*".
            if (name)
            {
                if (pattern && !Zo::TextUtil::WildcardMatch(name, pattern, false))
                    continue;
                if (ids)
                    LineScript::PrintToConsoleOutput(mpParser, "%s [0x%08x] = %s (%s) %s\n", name, id, text.c_str(),
                                                     typeName.c_str(), "");
                else
                    LineScript::PrintToConsoleOutput(mpParser, "%s = %s (%s) %s\n", name, text.c_str(),
                                                     typeName.c_str(), "");
            }
            else if (!pattern)
            {
                LineScript::PrintToConsoleOutput(mpParser, "0x%08x = %s %s %s\n", id, text.c_str(), typeName.c_str(), "");
            }
        }
    }

    const char* GetDescription(int32_t mode) override
    {
        switch (mode)
        {
        case LineScript::kHelpDescription:
            return "Lists app properties, properties, or property names in a given list";
        case LineScript::kHelpFull:
            return "[<pattern:string>]\n  list only properties matching pattern\n-list <name:string>\n"
                   "  use given list rather than app properties\n-ids\n  show the IDs for the properties\n"
                   "-propNames\n  just list the registered property names\n";
        case LineScript::kHelpUsageLine: return "[<pattern:string>] -list <name:string> -ids -propNames ";
        default: return nullptr;
        }
    }
};

class cPropGroupCommand final : public PropertyCommandBase
{
public:
    using PropertyCommandBase::PropertyCommandBase;

    // Without an argument it lists the groups; with one it lists that group's members. The group
    // is looked up before the heading is printed, so an unknown name yields just the "No such
    // group" line.
    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        if (count == 0)
        {
            std::vector<uint32_t> groups;
            mpManager->GetPropertyGroupIDs(groups);
            for (uint32_t group : groups)
            {
                // The name may be null, and a null pointer must not reach %s, so an empty string
                // takes its place.
                const char* name = mpManager->GetPropertyGroupName(group);
                LineScript::PrintToConsoleOutput(mpParser, "%s [0x%08x]\n", name ? name : "", group);
            }
            return;
        }
        uint32_t group = 0;
        if (!mpManager->GetPropertyGroupID(args[0], group))
        {
            LineScript::PrintToConsoleOutput(mpParser, "No such group: %s\n", args[0]);
            return;
        }
        LineScript::PrintToConsoleOutput(mpParser, "%s:\n", args[0]);
        std::vector<uint32_t> members;
        mpManager->GetPropertyGroup(group, members);
        std::string typeName;
        for (uint32_t id : members)
        {
            ZoVariant value;
            // Shows the type declared for the member; no property list is consulted, so current
            // values play no part.
            MakeDefaultValue(mpManager->GetPropertyType(id), value);
            typeName.clear();
            GetValueTypeName(value, typeName);
            const char* name = mpManager->GetPropertyName(id);
            LineScript::PrintToConsoleOutput(mpParser, "  %s [0x%08x], %s\n", name ? name : "", id, typeName.c_str());
        }
    }

    const char* GetDescription(int32_t mode) override
    {
        switch (mode)
        {
        case LineScript::kHelpDescription: return "Displays property group info";
        case LineScript::kHelpFull:
            return "[<groupName:string>]\n   If a group name is specified, shows all properties in that group.\n"
                   "   Otherwise, lists available groups.\n";
        case LineScript::kHelpUsageLine: return "[<groupName:string>]";
        default: return nullptr;
        }
    }
};

} // namespace

LineScript::Command* CreatePropCommand(cPropertyManager* manager)
{
    return new cPropCommand(manager);
}

LineScript::Command* CreateListPropsCommand(cPropertyManager* manager)
{
    return new cListPropsCommand(manager);
}

LineScript::Command* CreatePropGroupCommand(cPropertyManager* manager)
{
    return new cPropGroupCommand(manager);
}

// Does nothing when either pointer is null, so no command is created without a manager to hold it.
// Call it after the cheat manager's Init: without a parser the commands reach the table but cannot
// be run from a line.
void RegisterPropertyConsoleCommands(cPropertyManager* manager, CheatManager* cheats)
{
    if (!manager || !cheats)
        return;
    cheats->RegisterCommand(kPropCommandName, CreatePropCommand(manager), false);
    cheats->RegisterCommand(kListPropsCommandName, CreateListPropsCommand(manager), false);
    cheats->RegisterCommand(kPropGroupCommandName, CreatePropGroupCommand(manager), false);
}

// The registered commands still point at the property manager, so remove them before that manager
// is destroyed.
void UnregisterPropertyConsoleCommands(CheatManager* cheats)
{
    if (!cheats)
        return;
    cheats->UnregisterCommand(kListPropsCommandName);
    cheats->UnregisterCommand(kPropCommandName);
    cheats->UnregisterCommand(kPropGroupCommandName);
}
