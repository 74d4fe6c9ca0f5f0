/*
 * Turns the lines of a state script into calls on the AppStateManager that runs the parser, and
 * supplies the console command that queries and switches states. The manager arrives as the
 * parser's context, so these commands work only in a parser set up with it. A state or transition
 * line opens a block with its own command set; each action line in it becomes a reference-counted
 * message appended to the record in progress, and the end of the block commits that record. Order
 * in the script matters, because names are looked up while the line is read.
 */
#include "app/script/states/StateCommands.h"

#include "app/kernel/ResourceKeyText.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/FileSet.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/states/AppStateManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <cstdint>
#include <string>

namespace {

using LineScript::Line;

// Every state command reaches the manager through its context.
class StateCommand : public LineScript::Command
{
public:
    // The cast is unchecked: a parser that holds these commands must have an AppStateManager, or
    // null, as its context.
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mpManager = static_cast<AppStateManager*>(context);
    }

protected:
    // A null context shows up here, as a script error on the first line that needs the manager,
    // not when the command is registered.
    AppStateManager& Manager()
    {
        if (!mpManager)
            throw Zo::LineScript::cError("State command used outside the state manager");
        return *mpManager;
    }
    AppStateManager* mpManager = nullptr;
};

// An action line: builds its message and hands it to the record in progress.
class ActionCommand : public StateCommand
{
public:
    ActionCommand(uint32_t id, bool broadcast) : mId(id), mbBroadcast(broadcast) {}

    // The id is settled before the message exists, because the message takes it at construction;
    // Fill then adds the parameters. An immediate action goes straight to the manager's handler,
    // so neither onExit nor the broadcast setting has an effect there.
    void ParseLine(Line& line) override
    {
        const bool onExit = line.HasFlag("onExit");
        auto* message = new OV::MessageBasicRC(Id(line));
        message->AddRef();
        // Drops the local reference on each way out, including a script error thrown by Fill. A
        // recorded message lives on through the reference that AddAction takes.
        struct Hold
        {
            OV::MessageBasicRC* mp;
            ~Hold() { mp->Release(); }
        } hold{message};
        // A false result drops the line without an error; the message is released and nothing is
        // recorded.
        if (!Fill(line, *message))
            return;
        if (mbImmediate)
            Manager().HandleMessage(message->GetMessageId(), message);
        else
            Manager().AddAction(message, mbBroadcast ? AppStateManager::kFlagBroadcast : 0, onExit);
    }

    // Outside the blocks an action is carried out at once.
    void SetImmediate() { mbImmediate = true; }

protected:
    virtual uint32_t Id(Line&) { return mId; }
    // Reads the arguments into the message; false when the line does nothing.
    virtual bool Fill(Line& line, OV::MessageBasicRC& message) = 0;

    // Default id; subclasses that choose the id from the line's options override Id and may leave
    // this unused.
    uint32_t mId;
    bool mbBroadcast;
    bool mbImmediate = false;
};

// One text argument into string parameter 0.
class NameAction final : public ActionCommand
{
public:
    NameAction(uint32_t id, bool broadcast) : ActionCommand(id, broadcast) {}
    bool Fill(Line& line, OV::MessageBasicRC& message) override
    {
        message.SetStringParam(0, line.GetArguments(1)[0]);
        return true;
    }
};

// The noStop flag travels as a different message id, not as a parameter, so both forms carry just
// the effect name.
class EffectAction final : public ActionCommand
{
public:
    EffectAction() : ActionCommand(AppStateManager::kMsgStateEffect, false) {}
    uint32_t Id(Line& line) override
    {
        return line.HasFlag("noStop") ? AppStateManager::kMsgStateEffectNoStop : AppStateManager::kMsgStateEffect;
    }
    bool Fill(Line& line, OV::MessageBasicRC& message) override
    {
        message.SetStringParam(0, line.GetArguments(1)[0]);
        return true;
    }
};

class KillEffectAction final : public ActionCommand
{
public:
    KillEffectAction() : ActionCommand(AppStateManager::kMsgStateKillEffect, false) {}
    bool Fill(Line& line, OV::MessageBasicRC& message) override
    {
        // Slot 1 holds the stop mode because slot 0 is taken by the name.
        message.SetUInt32(1, line.HasFlag("softStop") ? 1 : 0);
        message.SetStringParam(0, line.GetArguments(1)[0]);
        return true;
    }
};

// Builds an arbitrary message from options alone. Its id comes from the id option, and a line
// without that option yields id 0.
class MessageAction final : public ActionCommand
{
public:
    MessageAction() : ActionCommand(0, true) {}
    uint32_t Id(Line& line) override
    {
        const char* const* id = line.GetOption("id", 1);
        return id ? uint32_t(mpParser->ParseInt(id[0])) : 0;
    }
    bool Fill(Line& line, OV::MessageBasicRC& message) override
    {
        line.GetArguments(0);
        static const char* const kData[] = {"data1", "data2", "data3", "data4"};
        // Option data1 fills slot 0 and data4 slot 3, while the text goes to slot 4, so one line
        // can use all five without overlap. A slot whose option is absent is not written here.
        for (int32_t i = 0; i < 4; ++i)
        {
            if (const char* const* value = line.GetOption(kData[i], 1))
                message.SetUInt32(i, uint32_t(mpParser->ParseInt(value[0])));
        }
        if (const char* const* text = line.GetOption("string", 1))
            message.SetStringParam(4, text[0]);
        return true;
    }
};

// Accepts one resource key as text, or three to four numbers. Both forms share one message layout,
// so the numbers must come in the order type, group, instance: arguments 1 2 3 put 1 in slot 0, 2
// in slot 1 and 3 in slot 2. A fourth goes to slot 3.
class LoadResourceAction final : public ActionCommand
{
public:
    LoadResourceAction() : ActionCommand(AppStateManager::kMsgStateLoadResource, false) {}
    bool Fill(Line& line, OV::MessageBasicRC& message) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 1, 4);
        // Two arguments match neither form; the line then does nothing and raises no error.
        if (count == 2)
            return false;
        if (count == 1)
        {
            Zo::ResourceKey key;
            if (!ResourceKeyFromNarrowString(key, args[0], 0, 0))
                throw Zo::LineScript::cError("Bad resource key '%s'", args[0]);
            message.SetUInt32(0, key.mType);
            message.SetUInt32(1, key.mGroup);
            message.SetUInt32(2, key.mInstance);
            return true;
        }
        for (int32_t i = 0; i < count; ++i)
            message.SetUInt32(i, uint32_t(mpParser->ParseInt(args[i])));
        return true;
    }
};

// Slot 0 carries the property number and slot 1 its value. The slot does not record which type was
// written, so the kind passed at registration has to agree with the message id, which is what
// tells the receiver how to read it.
class PropertyAction final : public ActionCommand
{
public:
    enum Kind
    {
        kBool,
        kInt,
        kFloat
    };
    PropertyAction(uint32_t id, Kind kind) : ActionCommand(id, false), mKind(kind) {}
    bool Fill(Line& line, OV::MessageBasicRC& message) override
    {
        const char* const* args = line.GetArguments(2);
        message.SetUInt32(0, uint32_t(mpParser->ParseInt(args[0])));
        switch (mKind)
        {
        case kBool: message.SetUInt32(1, mpParser->ParseBool(args[1]) ? 1 : 0); break;
        case kInt: message.SetUInt32(1, uint32_t(mpParser->ParseInt(args[1]))); break;
        case kFloat: message.SetFloat(1, mpParser->ParseFloat(args[1])); break;
        }
        return true;
    }

private:
    Kind mKind;
};

// The choice stays in force for the action lines that follow, until the other section line. Inside
// the exit section the onExit flag makes no difference, and no flag sends a single line back to
// the entry list.
class SectionCommand final : public StateCommand
{
public:
    explicit SectionCommand(bool exit) : mbExit(exit) {}
    void ParseLine(Line& line) override
    {
        line.GetArguments(0);
        Manager().SetExitSection(mbExit);
    }

private:
    bool mbExit;
};

// Adds to the definition's flag list directly instead of making a message, so the entry and exit
// sections do not affect it. The index is a bit number in the effects flag word and must be below
// 32.
class EffectFlagCommand final : public StateCommand
{
public:
    void ParseLine(Line& line) override
    {
        const char* const* args = line.GetArguments(2);
        Manager().AddEffectFlag(mpParser->ParseInt(args[0]), mpParser->ParseBool(args[1]));
    }
};

// A second description in the same block replaces the first.
class DescriptionCommand final : public StateCommand
{
public:
    void ParseLine(Line& line) override { Manager().SetDescription(line.GetArguments(1)[0]); }
};

// The block of a state or a transition; both have the same action lines.
class StateBlockBase : public LineScript::CommandBlock
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        mpManager = static_cast<AppStateManager*>(context);
        // A repeated call refreshes only the parser and context; without this guard the commands
        // below would be created and added again.
        if (mbCommandsAdded)
            return;
        mbCommandsAdded = true;
        AddCommand("entry", new SectionCommand(false));
        AddCommand("exit", new SectionCommand(true));
        AddCommand("gotoState", new NameAction(AppStateManager::kMsgStateGotoName, false));
        AddCommand("message", new MessageAction);
        AddCommand("effect", new EffectAction);
        AddCommand("killEffect", new KillEffectAction);
        AddCommand("effectFlag", new EffectFlagCommand);
        AddCommand("mode", new NameAction(AppStateManager::kMsgStateMode, true));
        AddCommand("description", new DescriptionCommand);
        AddCommand("cheat", new NameAction(AppStateManager::kMsgStateCheat, false));
        AddCommand("loadResource", new LoadResourceAction);
        AddCommand("lighting", new NameAction(AppStateManager::kMsgStateLighting, false));
        AddCommand("camera", new NameAction(AppStateManager::kMsgStateCamera, false));
        AddCommand("boolProp", new PropertyAction(AppStateManager::kMsgStateBoolProp, PropertyAction::kBool));
        AddCommand("intProp", new PropertyAction(AppStateManager::kMsgStateIntProp, PropertyAction::kInt));
        AddCommand("floatProp", new PropertyAction(AppStateManager::kMsgStateFloatProp, PropertyAction::kFloat));
    }

protected:
    AppStateManager& Manager()
    {
        if (!mpManager)
            throw Zo::LineScript::cError("State command used outside the state manager");
        return *mpManager;
    }
    AppStateManager* mpManager = nullptr;
    bool mbCommandsAdded = false;
};

// Without an id option the id is the case-insensitive hash of the name, so "Main" and "main" give
// the same id and the second definition is refused. The hash is stored signed, hence ids may be
// negative.
class StateBlock final : public StateBlockBase
{
public:
    void ParseLine(Line& line) override
    {
        const char* const* id = line.GetOption("id", 1);
        const char* name = line.GetArguments(1)[0];
        const int32_t value = id ? mpParser->ParseInt(id[0]) : int32_t(Zo::StdC::FNV1HashString8NoCase(name));
        // Must precede PushBlock: a duplicate then fails before its block is opened, and the
        // existing state's record is not mixed with new lines.
        if (!Manager().BeginState(name, value))
            throw Zo::LineScript::cError("State '%s' is already defined", name);
        mpParser->PushBlock(this);
    }
    void EndBlock(bool abandoned) override
    {
        // An abandoned block never reaches EndState, so a half-read definition is not committed as
        // a state.
        if (!abandoned)
            Manager().EndState();
    }
};

// Both names are resolved when the line is read, so the two states should be defined earlier in
// the script. A name not found becomes -1 and is passed on as it is.
class TransitionBlock final : public StateBlockBase
{
public:
    void ParseLine(Line& line) override
    {
        const char* const* args = line.GetArguments(2);
        Manager().BeginTransition(Manager().FindStateId(args[0]), Manager().FindStateId(args[1]));
        mpParser->PushBlock(this);
    }
    void EndBlock(bool abandoned) override
    {
        if (!abandoned)
            Manager().EndTransition();
    }
};

// Looks the name up at once, like a transition, so the state has to be defined above this line.
class ChainCommand final : public StateCommand
{
public:
    void ParseLine(Line& line) override { Manager().Chain(Manager().FindStateId(line.GetArguments(1)[0])); }
};

// Clears the manager's last chain link, so the next state is not attached to the one before it.
class EndChainCommand final : public StateCommand
{
public:
    void ParseLine(Line& line) override
    {
        line.GetArguments(0);
        Manager().EndChain();
    }
};

// Gets the manager through the constructor instead of the parser's context, since the console's
// parser need not have the manager as context. A state argument takes precedence over the options,
// and reload comes before the remaining ones.
class StateConsoleCommand final : public LineScript::Command
{
public:
    explicit StateConsoleCommand(AppStateManager* manager) : mpStates(manager) {}

    void ParseLine(Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        const bool list = line.HasFlag("list");
        const bool next = line.HasFlag("next");
        const bool prev = line.HasFlag("prev");
        const bool reload = line.HasFlag("reload");
        if (count == 1)
        {
            const char c = args[0][0];
            int32_t id = -1;
            // A leading letter means a name, anything else is parsed as a number. A state whose
            // name starts with a digit or underscore can therefore be reached only by its id.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                id = mpStates->FindStateId(args[0]);
            else
                id = mpParser->ParseInt(args[0]);
            // An unknown name, like a typed -1, leaves the current state alone and prints nothing.
            if (id != -1)
                mpStates->GotoState(id);
            return;
        }
        // Only files a request; the scripts run again at the manager's next Update. With no file
        // set the line carries on to the other options.
        if (reload && mpStates->GetFileSet())
        {
            mpStates->GetFileSet()->RequestReload();
            return;
        }
        // Given together, next is handled before prev. Both call the handler directly instead of
        // queuing a message.
        if (next)
            mpStates->HandleMessage(AppStateManager::kMsgStateNext, nullptr);
        if (prev)
            mpStates->HandleMessage(AppStateManager::kMsgStatePrevious, nullptr);
        if (list)
        {
            // Names appear lower-cased and sorted, as the map keeps them, padded or cut to 40
            // characters. Ids print as unsigned hex, so -2 shows as 0xfffffffe.
            for (const auto& [name, id] : mpStates->GetStateNames())
                LineScript::PrintToConsoleOutput(mpParser, "  %-40.40s [0x%08x]\n", name.c_str(), uint32_t(id));
        }
        LineScript::PrintToConsoleOutput(mpParser, "Current state: '%s'\n", mpStates->GetCurrentStateName());
    }

    const char* GetDescription(int32_t mode) override
    {
        switch (mode)
        {
        case LineScript::kHelpDescription: return "State manager control. With no arguments lists current state.";
        case LineScript::kHelpFull:
            return "[<state:cstring>]\n   Switch to given state.\n-list\n   List all states\n-next\n"
                   "   Move to next state\n-prev\n   Move to previous state\n-reload\n   Force script file to reload\n";
        case LineScript::kHelpUsageLine: return "[<state:cstring>] -list -next -prev -reload";
        default: return nullptr;
        }
    }

private:
    // Plain pointer with no reference held, so the manager must outlive this command or remove it
    // first.
    AppStateManager* mpStates;
};

} // namespace

void RegisterStateCommands(LineScript::Parser& parser)
{
    parser.AddCommand("state", new StateBlock);
    parser.AddCommand("transition", new TransitionBlock);
    parser.AddCommand("chain", new ChainCommand);
    parser.AddCommand("endChain", new EndChainCommand);
    // A separate object from the ones inside the blocks, because the immediate setting belongs to
    // the instance. At top level no record is in progress, so the load has to happen as the line
    // is read.
    auto* loadResource = new LoadResourceAction;
    loadResource->SetImmediate();
    parser.AddCommand("loadResource", loadResource);
}

// Returns a newly allocated command that the caller must register or dispose of.
LineScript::Command* CreateStateConsoleCommand(AppStateManager* manager)
{
    return new StateConsoleCommand(manager);
}
