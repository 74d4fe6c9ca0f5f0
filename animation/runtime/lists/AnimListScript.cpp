/*
 * Builds animation list entries from a line-based script. CreateAnimListParser registers the
 * commands and gives them one shared AnimListParseContext; a block command starts an entry there,
 * the lines inside fill it, and the end of the block completes it and passes it to
 * StoreAnimListEntry. Since only one entry is under construction at a time, each anim or anim2
 * block resets it on opening. The default priority in the context is not reset with it and applies
 * to later entries. Problems are reported as text through one global hook.
 */
#include "animation/runtime/lists/AnimList.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include <cstdio>

namespace {

AnimListReportHook gReportHook = nullptr;
void* gReportContext = nullptr;

enum class Key
{
    AnimId,
    AnimName,
    DurationOverride,
    DurationScale,
    EndMode,
    Idle,
    BlendInTime,
    AllowLocomotion,
    DisableToolOverlay,
    MatchVariantForTool,
    PriorityOverride,
    RandomizeChoicePerLoop,
};

// The cast is unchecked: the pointer has to be the one CreateAnimListParser passes to
// SetCommandContext.
AnimListParseContext& ContextOf(void* context)
{
    return *static_cast<AnimListParseContext*>(context);
}

// Has to run at the start of each anim or anim2 block, or the new entry would inherit fields,
// weights and durations from the one before. Copying the priority here lets a later
// priorityOverride line change this entry alone.
void StartEntry(AnimListParseContext& context)
{
    context.entry = AnimListEntry();
    context.entry.priority = context.priority;
    context.weightSum = 0.0f;
    context.durationScale = 1.0f;
    context.duration = -1.0f;
}

// Stores the finished entry unless it has no end mode.
void FinishEntry(AnimListParseContext& context)
{
    if (context.entry.endMode == kAnimListEndModeUndefined)
    {
        char text[64];
        std::snprintf(text, sizeof text, "animId 0x%08x : No end mode defined", context.entry.id);
        ReportAnimListProblem(text);
        return;
    }
    // Without a table the script is still parsed and checked, but the entry goes nowhere.
    if (context.table)
        StoreAnimListEntry(*context.table, context.entry);
}

// The part of a name after its last '/'.
std::u16string ShortName(const std::u16string& name)
{
    const size_t slash = name.rfind(u'/');
    return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

// Folder and letter case do not count: "Creatures/Wolf/Wolf_Run" and "wolf_run" give the same id.
uint32_t NameId(const std::u16string& name)
{
    return Zo::StdC::FNV1HashString16(ShortName(name).c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

// Sets bit n for each argument n; a negative one sets every bit and ends the line. Arguments of
// 32 and more name no bit of the word and set nothing.
void ReadMask(LineScript::Parser& parser, LineScript::Line& line, uint32_t& mask)
{
    int32_t count = 0;
    const char* const* arguments = line.GetArgumentsRange(&count, 1, 64);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t bit = parser.ParseInt(arguments[i]);
        if (bit < 0)
        {
            mask = 0xFFFFFFFFu;
            return;
        }
        // Bits are added to those already in the mask, so a second line with the same key extends
        // the first: 1 and then 3 give 0xA.
        if (bit < 32)
            mask |= 1u << bit;
    }
}

class KeyCommand final : public LineScript::Command
{
public:
    explicit KeyCommand(Key key) : mKey(key) {}

    void ParseLine(LineScript::Line& line) override
    {
        LineScript::Parser& parser = *GetParser();
        AnimListParseContext& context = ContextOf(mpContext);
        AnimListEntry& entry = context.entry;
        // Masks are handled first because they take a list of arguments, while the keys below take
        // one.
        if (mKey == Key::DisableToolOverlay)
            return ReadMask(parser, line, entry.disableToolOverlayMask);
        if (mKey == Key::MatchVariantForTool)
            return ReadMask(parser, line, entry.matchVariantForToolMask);
        const char* argument = line.GetArguments(1)[0];
        switch (mKey)
        {
        case Key::AnimId: entry.id = uint32_t(parser.ParseInt(argument)); return;
        case Key::AnimName:
            if (entry.mChoices.empty())
                entry.mChoices.emplace_back();
            // Only the name counts here; AnimCommand::EndBlock overwrites id, scale and duration
            // once the whole block is known.
            entry.mChoices.front().animations.push_back({1.0f, -1.0f, 0, ConvertToString16FromString8(argument)});
            return;
        // Kept in the context until the block ends, so the value applies to names before and after
        // this line alike.
        case Key::DurationOverride: context.duration = parser.ParseFloat(argument); return;
        case Key::DurationScale: context.durationScale = parser.ParseFloat(argument); return;
        case Key::EndMode: entry.endMode = uint32_t(parser.ParseInt(argument)); return;
        case Key::Idle: entry.idle = parser.ParseBool(argument) ? 1 : 0; return;
        case Key::BlendInTime: entry.blendInTime = parser.ParseFloat(argument); return;
        case Key::AllowLocomotion: entry.allowLocomotion = parser.ParseBool(argument) ? 1 : 0; return;
        case Key::PriorityOverride: entry.priority = parser.ParseFloat(argument); return;
        case Key::RandomizeChoicePerLoop: entry.randomizeChoicePerLoop = parser.ParseBool(argument) ? 1 : 0; return;
        default: return;
        }
    }

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mpContext = context;
    }

private:
    Key mKey;
    void* mpContext = nullptr;
};

void AddEntryKeys(LineScript::CommandBlock& block)
{
    block.AddCommand("endMode", new KeyCommand(Key::EndMode));
    block.AddCommand("idle", new KeyCommand(Key::Idle));
    block.AddCommand("blendInTime", new KeyCommand(Key::BlendInTime));
    block.AddCommand("allowLocomotion", new KeyCommand(Key::AllowLocomotion));
    block.AddCommand("disableToolOverlay", new KeyCommand(Key::DisableToolOverlay));
    block.AddCommand("matchVariantForTool", new KeyCommand(Key::MatchVariantForTool));
    block.AddCommand("priorityOverride", new KeyCommand(Key::PriorityOverride));
}

// Changes the default for entries that start after this line; StartEntry copies the value, so
// earlier entries are not touched.
class PriorityCommand final : public LineScript::Command
{
public:
    void ParseLine(LineScript::Line& line) override
    {
        ContextOf(mpContext).priority = GetParser()->ParseFloat(line.GetArguments(1)[0]);
    }
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mpContext = context;
    }

private:
    void* mpContext = nullptr;
};

// "animation name [-instanceId n] [-durationScale f] [-duration f]" inside a choice.
class AnimationCommand final : public LineScript::Command
{
public:
    void ParseLine(LineScript::Line& line) override
    {
        LineScript::Parser& parser = *GetParser();
        AnimListEntry& entry = ContextOf(mpContext).entry;
        AnimListAnimation animation;
        animation.name = ConvertToString16FromString8(line.GetArguments(1)[0]);
        if (const char* const* id = line.GetOption("instanceId", 1))
            animation.id = uint32_t(parser.ParseInt(id[0]));
        else
            animation.id = NameId(animation.name);
        if (const char* const* scale = line.GetOption("durationScale", 1))
            animation.durationScale = parser.ParseFloat(scale[0]);
        if (const char* const* duration = line.GetOption("duration", 1))
            animation.duration = parser.ParseFloat(duration[0]);
        // back() on an empty vector is undefined, so this case is turned into a parse error.
        if (entry.mChoices.empty())
            throw Zo::LineScript::cError("animation outside a choice");
        entry.mChoices.back().animations.push_back(std::move(animation));
    }
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mpContext = context;
    }

private:
    void* mpContext = nullptr;
};

// A block whose sub-commands are registered once it knows its parser and context.
class KeyedBlock : public LineScript::CommandBlock
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        // The flag keeps a repeated SetParser call from creating and adding the sub-commands
        // again.
        if (!mRegistered)
        {
            mRegistered = true;
            RegisterKeys();
        }
    }

protected:
    virtual void RegisterKeys() = 0;

private:
    bool mRegistered = false;
};

class ChoiceCommand final : public KeyedBlock
{
public:
    void RegisterKeys() override { AddCommand("animation", new AnimationCommand); }

    void ParseLine(LineScript::Line& line) override
    {
        AnimListParseContext& context = ContextOf(mpContext);
        // A choice without -probability weighs 1. The raw weight is stored for now;
        // Anim2Command::EndBlock turns the weights into running sums.
        float weight = 1.0f;
        if (const char* const* probability = line.GetOption("probability", 1))
            weight = GetParser()->ParseFloat(probability[0]);
        context.entry.mChoices.push_back({{}, weight});
        context.weightSum += weight;
        // The choice needs no EndBlock of its own, since its animations are written straight into
        // the entry.
        GetParser()->PushBlock(this);
    }
};

// The old single-choice form.
class AnimCommand final : public KeyedBlock
{
public:
    void RegisterKeys() override
    {
        AddCommand("animID", new KeyCommand(Key::AnimId));
        AddCommand("animName", new KeyCommand(Key::AnimName));
        AddCommand("durationOverride", new KeyCommand(Key::DurationOverride));
        AddCommand("durationScale", new KeyCommand(Key::DurationScale));
        AddEntryKeys(*this);
    }

    void ParseLine(LineScript::Line& line) override
    {
        line.GetArgumentsRange(nullptr, 0, 0);
        AnimListParseContext& context = ContextOf(mpContext);
        StartEntry(context);
        context.entry.mChoices.emplace_back();
        GetParser()->PushBlock(this);
    }

    // Ids, scale and duration are applied here rather than line by line, since durationScale may
    // follow the animName lines. An abandoned block stores nothing.
    void EndBlock(bool abandoned) override
    {
        if (abandoned)
            return;
        AnimListParseContext& context = ContextOf(mpContext);
        AnimListEntry& entry = context.entry;
        if (entry.mChoices.empty())
        {
            ReportAnimListProblem("AnimList parsing error: no existing mChoices!?");
            return;
        }
        bool first = true;
        for (AnimListAnimation& animation : entry.mChoices.front().animations)
        {
            // The entry is named after its first animation, without the folder: "Folder/Walk_A"
            // gives "Walk_A".
            if (first)
                entry.name = ShortName(animation.name);
            first = false;
            animation.id = NameId(animation.name);
            animation.durationScale = context.durationScale;
            animation.duration = context.duration;
        }
        FinishEntry(context);
    }
};

// The current form: "anim2 id name" with weighted choices.
class Anim2Command final : public KeyedBlock
{
public:
    void RegisterKeys() override
    {
        AddCommand("choice", new ChoiceCommand);
        AddCommand("randomizeChoicePerLoop", new KeyCommand(Key::RandomizeChoicePerLoop));
        AddEntryKeys(*this);
    }

    void ParseLine(LineScript::Line& line) override
    {
        const char* const* arguments = line.GetArguments(2);
        AnimListParseContext& context = ContextOf(mpContext);
        StartEntry(context);
        context.entry.id = uint32_t(GetParser()->ParseInt(arguments[0]));
        context.entry.name = ConvertToString16FromString8(arguments[1]);
        GetParser()->PushBlock(this);
    }

    // Turns raw weights into running sums that end at 1: weights 1, 1 and 2 add up to 4, the scale
    // is 0.25, and the choices get 0.25, 0.5 and 1. An entry without choices is dropped with no
    // report.
    void EndBlock(bool abandoned) override
    {
        if (abandoned)
            return;
        AnimListParseContext& context = ContextOf(mpContext);
        std::vector<AnimListChoice>& choices = context.entry.mChoices;
        if (choices.empty())
            return;
        // A sum of zero cannot be divided by; a scale of 1 leaves zero weights at 0.
        const float scale = context.weightSum > 0.0f ? 1.0f / context.weightSum : 1.0f;
        float sum = 0.0f;
        for (AnimListChoice& choice : choices)
        {
            sum += choice.probability * scale;
            choice.probability = sum;
        }
        // Set outright, so rounding cannot leave the last sum just under 1. With all weights zero
        // it makes the last choice the certain one.
        choices.back().probability = 1.0f;
        FinishEntry(context);
    }
};

} // namespace

// Replaces the hook set before; null turns reports off. The context has to stay valid until the
// hook is changed.
void SetAnimListReportHook(AnimListReportHook hook, void* context)
{
    gReportHook = hook;
    gReportContext = context;
}

// The text may live in the caller's local buffer, as in FinishEntry, so a hook that keeps it has
// to copy it.
void ReportAnimListProblem(const char* text)
{
    if (gReportHook)
        gReportHook(text, kAnimListErrorCaption, gReportContext);
}

// Keeps one entry per id. A lower priority loses and a tie goes to the newcomer: after a 2, a 1 is
// ignored, but after a 1, another 1 replaces it.
void StoreAnimListEntry(AnimListTable& table, const AnimListEntry& entry)
{
    const auto found = table.find(entry.id);
    if (found == table.end())
        table.emplace(entry.id, entry);
    else if (entry.priority >= found->second.priority)
        found->second = entry;
}

// Returns a parser that carries a reference for the caller to release, or null if none could be
// created. The commands keep the address of the context, so it has to outlive the parsing.
LineScript::Parser* CreateAnimListParser(AnimListParseContext& context)
{
    LineScript::Parser* parser = LineScript::CreateParser();
    if (!parser)
        return nullptr;
    parser->AddRef();
    parser->RegisterCommands();
    parser->SetCommandContext(&context);
    parser->SetVersionRange(5, 10);
    parser->AddCommand("priority", new PriorityCommand);
    parser->AddCommand("anim", new AnimCommand);
    parser->AddCommand("anim2", new Anim2Command);
    return parser;
}

// Entries are stored as their blocks end, so a false result can still leave those before the error
// in the table, unlike ReadAnimListCache. The context is not reset either: a priority line carries
// over into the next script parsed with it.
bool ParseAnimListScript(LineScript::Parser& parser, Zo::IO::IStream* stream, const char* name)
{
    parser.Reset();
    const bool ok = parser.TryParseStream(stream, name);
    parser.EndParse(!ok);
    return ok;
}
