/*
 * Turns the lines of the property script into calls on a cPropertyManager. The block commands
 * leave state on the manager: appProperties sets a flag that the property command reads, and
 * propertyGroup sets the current group until its block ends. An inline list takes its lines as raw
 * text through cPropertyTextReader and reaches the manager only when its block closes. The
 * commands keep the manager as a plain pointer, so it must stay valid while the parser can run
 * them.
 */
#include "app/kernel/PropertyScriptCommands.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/ValueText.h"
#include "app/kernel/ValueTokens.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <climits>

namespace {

using LineScript::Line;
using Zo::LineScript::cError;

class cPropertyCommand final : public LineScript::Command
{
public:
    explicit cPropertyCommand(cPropertyManager* manager) : mpManager(manager) {}
    void ParseLine(Line& line) override
    {
        const bool inApp = mpManager->IsInAppProperties();
        // With the lenient syntax, words after the type are accepted, but outside an appProperties
        // block they are not parsed and the property gets its type's default.
        const bool extraValues = inApp || mpManager->IsLenientSyntax();
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 3, extraValues ? INT_MAX : 3);
        const uint32_t id = mpParser->ParseUInt(args[1]);
        const uint32_t type = TypeCodeFromName(args[2]);
        mpManager->RegisterPropertyName(args[0], id);
        ZoVariant value;
        MakeDefaultValue(type, value);
        if (inApp && count > 3)
            ParseValueTokens(type, *mpParser, count - 3, args + 3, value); // values that do not fit leave the default
        // The manager and the App list get the same value. Inside the block, "property Foo 0x10
        // <type> 5" has a count of 4, so the one token args[3] is parsed into it.
        mpManager->RegisterPropertyType(id, type, value);
        if (inApp)
            AppPropertyList().SetProperty(id, value);
    }
    const char* GetDescription(int32_t mode) override
    {
        return mode == LineScript::kHelpDescription ? "Declares a property: name, id and type" : nullptr;
    }

private:
    cPropertyManager* mpManager;
};

class cPropertyGroupCommand final : public LineScript::CommandBlock
{
public:
    explicit cPropertyGroupCommand(cPropertyManager* manager) : mpManager(manager) {}
    void ParseLine(Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 2, INT_MAX);
        line.MarkAllOptionsUsed();
        const uint32_t id = mpParser->ParseUInt(args[1]);
        mpManager->RegisterGroupName(args[0], id);
        if (mpManager->IsLenientSyntax())
            return; // no block: no "end" follows
        // Set before the block is pushed and put back to 0 by EndBlock, so that the lines between
        // them are read with this group current.
        mpManager->SetCurrentGroup(id);
        mpParser->PushBlock(this);
    }
    void EndBlock(bool) override { mpManager->SetCurrentGroup(0); }
    const char* GetDescription(int32_t mode) override
    {
        return mode == LineScript::kHelpDescription ? "Declares a property group up to its end" : nullptr;
    }

private:
    cPropertyManager* mpManager;
};

// The command owns one reference to mpList from ParseLine until Drop. mReader carries comment,
// array and table state from one ConsumeLine call to the next, so it is reset whenever a list
// starts or is dropped.
class cPropertyListCommand final : public LineScript::MetaCommand
{
public:
    explicit cPropertyListCommand(cPropertyManager* manager)
        : mpManager(manager), mReader(manager->IsLenientSyntax(), manager)
    {
    }
    ~cPropertyListCommand() override { Drop(); }
    void ParseLine(Line& line) override
    {
        const char* keyText = line.GetArguments(1)[0];
        // Gives up a list still held from an earlier block; overwriting mpList without this would
        // leak its reference.
        Drop();
        mpList = new cPropertyList;
        mpList->AddRef();
        Zo::ResourceKey key{};
        const bool keyRead = ReadKey(keyText, key);
        mpList->SetResourceKey(key);
        // The manager's syntax mode may have changed since the constructor read it, so it is read
        // again for each list.
        mReader.SetLenientSyntax(mpManager->IsLenientSyntax());
        mReader.Reset();
        // The lines up to "endList" belong to the list even when its key is bad: they are
        // read and dropped instead of being run as commands.
        mbKeyRead = keyRead;
        mpParser->PushMeta(this, "endList");
        if (!keyRead)
            throw cError("Bad property list key '%s'", keyText);
    }
    bool ConsumeLine(const char* text) override
    {
        if (mpList)
            mReader.ReadPropertyLine(text, *mpParser, *mpList);
        return true;
    }
    void EndMeta(bool abandoned) override
    {
        // Only a list whose block closed normally and whose key was read is installed. Drop then
        // releases the command's reference, so the list lives on only if something else holds one.
        if (!abandoned && mpList && mbKeyRead)
            mpManager->InstallInlineList(mpList);
        Drop();
    }
    const char* GetDescription(int32_t mode) override
    {
        return mode == LineScript::kHelpDescription ? "An inline property list up to endList" : nullptr;
    }

private:
    // Prefers the parser returned by GetKeyTextParser, which takes UTF-16 text, and falls back to
    // the narrow string form when there is none. On the first path, text that converts to nothing
    // is a bad key.
    static bool ReadKey(const char* text, Zo::ResourceKey& key)
    {
        if (KeyTextParser parse = GetKeyTextParser())
        {
            const std::u16string wide = ConvertToString16(text);
            return !wide.empty() && parse(key, wide.c_str(), kPropertyListTypeId, 0, nullptr, nullptr);
        }
        return ResourceKeyFromNarrowString(key, text, kPropertyListTypeId, 0);
    }
    void Drop()
    {
        if (mpList)
            mpList->Release();
        mpList = nullptr;
        mReader.Reset();
    }

    cPropertyManager* mpManager;
    cPropertyTextReader mReader;
    cPropertyList* mpList = nullptr;
    bool mbKeyRead = false;
};

class cAppPropertiesCommand final : public LineScript::CommandBlock
{
public:
    explicit cAppPropertiesCommand(cPropertyManager* manager) : mpManager(manager) {}
    void ParseLine(Line& line) override
    {
        line.GetArguments(0);
        mpManager->SetInAppProperties(true);
        mpParser->PushBlock(this);
    }
    void EndBlock(bool) override
    {
        // With the flag off, later property lines no longer write to the App list. The list is
        // marked changed once for the whole block, even an empty one.
        mpManager->SetInAppProperties(false);
        AppPropertyList().MarkChanged();
    }
    const char* GetDescription(int32_t mode) override
    {
        return mode == LineScript::kHelpDescription ? "Sets App property values up to its end" : nullptr;
    }

private:
    cPropertyManager* mpManager;
};

} // namespace

void RegisterPropertyScriptCommands(LineScript::Parser* parser, cPropertyManager* manager)
{
    // Nothing is registered when either pointer is null, so no command is ever built with a null
    // manager.
    if (!parser || !manager)
        return;
    parser->AddCommand("property", new cPropertyCommand(manager));
    parser->AddCommand("propertyGroup", new cPropertyGroupCommand(manager));
    parser->AddCommand("propertyList", new cPropertyListCommand(manager));
    parser->AddCommand("appProperties", new cAppPropertiesCommand(manager));
}
