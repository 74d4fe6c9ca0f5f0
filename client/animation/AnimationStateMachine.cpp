/*
 * Reads definition texts and fills the two lookup tables from them. LoadStream and Init each build
 * one ParseContext and one line parser; a block's opening line resets the context's build record,
 * the lines inside write into that record, and "end" hands it to StoreState or StoreMetaState.
 * Those two decide what enters the tables, and they silently drop a record whose id is taken or
 * that has nothing to play. An error abandons the open block, so a half-read record is not stored.
 */
#include "client/animation/AnimationStateMachine.h"

#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <algorithm>
#include <new>
#include <vector>

using LineScript::Line;
using Zo::LineScript::cError;

// What the block readers of one load share: the two build buffers and the block names.
struct AnimationStateMachine::ParseContext
{
    enum OpenBlock
    {
        kNone,
        kState,
        kMeta,
    };

    AnimationStateMachine* mpMachine = nullptr;
    AnimState mState;
    MetaAnimState mMeta;
    OpenBlock mOpen = kNone;
    std::string mBlockName;
    std::string mLastStored;
};

namespace {

using Context = AnimationStateMachine::ParseContext;

constexpr float kSmallestWeightSum = 1.52587890625e-05f; // 2^-16

// A sub-command of the two blocks: one handler function over the shared context.
class cDefinitionLine final : public LineScript::Command
{
public:
    using Handler = void (*)(Context&, LineScript::Parser&, Line&);
    cDefinitionLine(Context& context, Handler handler) : mContext(context), mHandler(handler) {}
    void ParseLine(Line& line) override { mHandler(mContext, *mpParser, line); }

private:
    Context& mContext;
    Handler mHandler;
};

// The blend options of an intro, main or outro line.
void ReadBlendOptions(LineScript::Parser& parser, Line& line, AnimEntry& entry)
{
    // An option left out keeps the entry's -1, which asks for the runtime's own blend time.
    if (const char* const* value = line.GetOption("blendIn", 1))
        entry.blendIn = parser.ParseFloat(value[0]);
    if (const char* const* value = line.GetOption("blendOut", 1))
        entry.blendOut = parser.ParseFloat(value[0]);
}

void ReadIntro(Context& context, LineScript::Parser& parser, Line& line)
{
    const char* const* args = line.GetArguments(1);
    context.mState.intro.animId = parser.ParseUInt(args[0]);
    ReadBlendOptions(parser, line, context.mState.intro);
}

void ReadOutro(Context& context, LineScript::Parser& parser, Line& line)
{
    const char* const* args = line.GetArguments(1);
    context.mState.outro.animId = parser.ParseUInt(args[0]);
    ReadBlendOptions(parser, line, context.mState.outro);
}

// Unlike the intro and outro lines, which overwrite, each of these appends, so the list keeps file
// order until StoreState sorts it for the weighted modes.
void ReadAnim(Context& context, LineScript::Parser& parser, Line& line)
{
    const char* const* args = line.GetArguments(1);
    AnimEntry entry;
    entry.animId = parser.ParseUInt(args[0]);
    if (const char* const* value = line.GetOption("weight", 1))
        entry.weight = parser.ParseFloat(value[0]);
    ReadBlendOptions(parser, line, entry);
    context.mState.anims.push_back(entry);
}

void ReadPlaybackMode(Context& context, LineScript::Parser& parser, Line& line)
{
    const int32_t mode = parser.ParseInt(line.GetArguments(1)[0]);
    // The handler serves both block kinds and writes both records without asking which is open.
    // That works because each block's opening line resets its own record, so a mode left by the
    // other kind is wiped before use.
    context.mState.playbackMode = mode;
    context.mMeta.playbackMode = mode;
}

void ReadInterruptSelf(Context& context, LineScript::Parser& parser, Line& line)
{
    context.mState.shouldInterruptSelf = parser.ParseBool(line.GetArguments(1)[0]);
}

void ReadInterruptOthers(Context& context, LineScript::Parser& parser, Line& line)
{
    context.mState.shouldInterruptOthers = parser.ParseBool(line.GetArguments(1)[0]);
}

void ReadWarmup(Context& context, LineScript::Parser& parser, Line& line)
{
    const char* const* args = line.GetArguments(1);
    context.mState.isWarmup = parser.ParseBool(args[0]);
    context.mState.loop = line.HasFlag("loop");
}

void ReadOverlayScale(Context& context, LineScript::Parser& parser, Line& line)
{
    context.mState.overlayScale = parser.ParseFloat(line.GetArguments(1)[0]);
}

void ReadMetaChoice(Context& context, LineScript::Parser& parser, Line& line)
{
    const char* const* args = line.GetArguments(1);
    MetaAnimEntry entry;
    // Only the hash is kept, so the state may be defined later or in another file; whether it
    // exists shows only when the entry is chosen and played.
    entry.stateId = AnimStates::NameId(args[0]);
    if (const char* const* value = line.GetOption("weight", 1))
        entry.weight = parser.ParseFloat(value[0]);
    const char* const* morph = line.GetOption("morph", 1);
    const char* const* character = line.GetOption("character", 1);
    // With both options present, character wins and morph is ignored.
    if (character)
        entry.SetMatch(kAnimMatchCharacter, character[0]);
    else if (morph)
        entry.SetMatch(kAnimMatchMorphology, morph[0]);
    else
        entry.SetMatch(kAnimMatchAlways, "none");
    context.mMeta.entries.push_back(entry);
}

// Definitions do not nest: a block opened inside another is an error of the file.
void OpenBlock(Context& context, Context::OpenBlock kind, const char* name)
{
    // Checked before the caller resets its build record, so a nested block of the same kind does
    // not overwrite the outer one.
    if (context.mOpen != Context::kNone)
        throw cError("Block '%s' opened inside block '%s'", name, context.mBlockName.c_str());
    context.mOpen = kind;
    context.mBlockName = name;
}

class cAnimStateBlock final : public LineScript::CommandBlock
{
public:
    explicit cAnimStateBlock(Context& context) : mContext(context) {}

    void ParseLine(Line& line) override
    {
        const char* name = line.GetArguments(1)[0];
        OpenBlock(mContext, Context::kState, name);
        AnimState& state = mContext.mState;
        // A fresh record drops the animations and flags of the preceding block, since all blocks
        // of a load build in the same context.
        state = AnimState();
        state.name = name;
        state.id = AnimStates::NameId(name);
        mpParser->PushBlock(this);
    }

    void EndBlock(bool abandoned) override
    {
        // Cleared for an abandoned block too; otherwise, under Init's shared context, one bad file
        // would make the first block of the next fail as nested.
        mContext.mOpen = Context::kNone;
        if (!abandoned)
            mContext.mpMachine->StoreState(mContext.mState);
    }

    void AddLines()
    {
        AddCommand("introAnim", new cDefinitionLine(mContext, ReadIntro));
        AddCommand("anim", new cDefinitionLine(mContext, ReadAnim));
        AddCommand("outroAnim", new cDefinitionLine(mContext, ReadOutro));
        AddCommand("playbackMode", new cDefinitionLine(mContext, ReadPlaybackMode));
        AddCommand("shouldInterruptSelf", new cDefinitionLine(mContext, ReadInterruptSelf));
        AddCommand("shouldInterruptOthers", new cDefinitionLine(mContext, ReadInterruptOthers));
        AddCommand("isWarmup", new cDefinitionLine(mContext, ReadWarmup));
        AddCommand("overlayScale", new cDefinitionLine(mContext, ReadOverlayScale));
    }

private:
    Context& mContext;
};

class cMetaAnimStateBlock final : public LineScript::CommandBlock
{
public:
    explicit cMetaAnimStateBlock(Context& context) : mContext(context) {}

    void ParseLine(Line& line) override
    {
        const char* name = line.GetArguments(1)[0];
        OpenBlock(mContext, Context::kMeta, name);
        MetaAnimState& meta = mContext.mMeta;
        meta.name = name;
        meta.id = AnimStates::NameId(name);
        meta.entries.clear();
        meta.playbackMode = 0;
        mpParser->PushBlock(this);
    }

    void EndBlock(bool abandoned) override
    {
        mContext.mOpen = Context::kNone;
        if (!abandoned)
            mContext.mpMachine->StoreMetaState(mContext.mMeta);
    }

    void AddLines()
    {
        AddCommand("state", new cDefinitionLine(mContext, ReadMetaChoice));
        AddCommand("playbackMode", new cDefinitionLine(mContext, ReadPlaybackMode));
    }

private:
    Context& mContext;
};

// Weights of the drawing modes become the running sums of the sorted, normalised weights.
void NormaliseWeights(std::vector<AnimEntry>& anims)
{
    float sum = 0.0f;
    for (const AnimEntry& entry : anims)
        sum += entry.weight;
    // Weights that add up to almost nothing are divided by 1 instead of a near-zero sum; all-zero
    // weights then stay 0 and the draw falls to the last entry.
    if (sum < kSmallestWeightSum)
        sum = 1.0f;
    for (AnimEntry& entry : anims)
        entry.weight /= sum;
    std::stable_sort(anims.begin(), anims.end(),
                     [](const AnimEntry& a, const AnimEntry& b) { return a.weight < b.weight; });
    float running = 0.0f;
    for (AnimEntry& entry : anims)
    {
        // Weights 3 and 1 become 0.75 and 0.25, are sorted to 0.25 and 0.75, and end as 0.25 and
        // 1.0. The draw picks the first entry whose sum exceeds the random number, so 0.1 takes
        // the first and 0.6 the second.
        running += entry.weight;
        entry.weight = running;
    }
}

// "end" closes the open definition block. The definition texts get only this of the language's
// own commands: data never reaches include, eval or the file commands.
class cEndLine final : public LineScript::Command
{
public:
    void ParseLine(Line& line) override
    {
        line.GetArguments(0);
        LineScript::CommandBlock* block = mpParser->PopBlock();
        // An "end" with no open block is an error of the text; otherwise the EndBlock call below
        // is what stores the finished record.
        if (!block)
            throw cError("Not inside a block");
        block->EndBlock(false);
    }
};

// Every key of the definition type, whatever its group and instance.
class cDefinitionKeys final : public IDatabaseKeyFilter
{
public:
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        return key.mType == AnimationStateMachine::kDefinitionType;
    }
};

// One parser with the two block commands over a context.
class cDefinitionParser
{
public:
    // The commands and blocks keep a reference to the context, so it must outlive this object;
    // both callers declare it first, which destroys it last.
    explicit cDefinitionParser(Context& context) : mpParser(LineScript::CreateParser())
    {
        if (!mpParser)
            return;
        mpParser->AddRef();
        mpParser->SetCommandContext(&context);
        mpParser->AddCommand("end", new cEndLine);
        auto* state = new cAnimStateBlock(context);
        mpParser->AddCommand("animState", state);
        state->AddLines();
        auto* meta = new cMetaAnimStateBlock(context);
        mpParser->AddCommand("metaAnimState", meta);
        meta->AddLines();
    }
    ~cDefinitionParser()
    {
        if (!mpParser)
            return;
        mpParser->Shutdown();
        mpParser->Release();
    }
    cDefinitionParser(const cDefinitionParser&) = delete;
    cDefinitionParser& operator=(const cDefinitionParser&) = delete;

    // Parses one text; an error aborts the open block and ends that text only.
    bool Parse(Zo::IO::IStream* stream, const char* name)
    {
        if (!mpParser)
            return false;
        const bool parsed = mpParser->TryParseStream(stream, name);
        if (!parsed)
            ZO_TRACE("AnimState", 100, "%s\n", mpParser->GetLastError());
        // Needed after success as well as failure, since Init feeds many texts through the same
        // parser.
        mpParser->EndParse(!parsed);
        return parsed;
    }

private:
    LineScript::Parser* mpParser;
};

} // namespace

AnimationStateMachine::AnimationStateMachine() = default;

AnimationStateMachine::~AnimationStateMachine()
{
    Clear();
}

void AnimationStateMachine::Clear()
{
    mStates.clear();
    mMetaStates.clear();
}

const AnimState* AnimationStateMachine::FindAnimState(uint32_t id) const
{
    auto found = mStates.find(id);
    return found == mStates.end() ? nullptr : &found->second;
}

const MetaAnimState* AnimationStateMachine::FindMetaAnimState(uint32_t id) const
{
    auto found = mMetaStates.find(id);
    return found == mMetaStates.end() ? nullptr : &found->second;
}

// Refusals are silent, and the text still counts as read. The record comes by non-const reference
// because its weights are rewritten in place before the copy.
void AnimationStateMachine::StoreState(AnimState& state)
{
    // Id 0 means "no state" to the slots, so it is not stored. Requiring an intro, a main
    // animation or an outro lets EnterState fall back on the outro when the other two are absent.
    if (state.id == 0 || (state.intro.animId == 0 && state.anims.empty() && state.outro.animId == 0))
        return;
    // Both tables are searched, which keeps an id from naming a state and a meta state at once and
    // lets the first definition win.
    if (FindAnimState(state.id) || FindMetaAnimState(state.id))
        return;
    if (state.isWarmup && !state.loop && state.outro.animId == 0)
        return; // a wind-up that could never end
    // Only the two weighted modes are sorted; the in-order and cycle modes depend on file order.
    if (state.playbackMode == kAnimPlaybackOneByWeight || state.playbackMode == kAnimPlaybackRepeatByWeight)
        NormaliseWeights(state.anims);
    mStates[state.id] = state;
}

void AnimationStateMachine::StoreMetaState(const MetaAnimState& meta)
{
    // Weights stay raw here because each choice normalises them over the entries eligible at that
    // moment. The refusal of empty lists matters to ChooseMetaEntryByWeight, which takes the last
    // entry as its fallback.
    if (meta.id == 0 || meta.entries.empty() || FindAnimState(meta.id) || FindMetaAnimState(meta.id))
        return;
    mMetaStates[meta.id] = meta;
}

// The tables are not cleared, so a definition here cannot replace one already loaded under the
// same id.
bool AnimationStateMachine::LoadStream(Zo::IO::IStream* stream, const char* name)
{
    ParseContext context;
    context.mpMachine = this;
    cDefinitionParser parser(context);
    return parser.Parse(stream, name);
}

bool AnimationStateMachine::LoadText(const char* text, size_t length, const char* name)
{
    if (length > UINT32_MAX)
        return false;
    Zo::IO::MemoryStream stream(const_cast<char*>(text), uint32_t(length), true, false);
    return LoadStream(&stream, name);
}

bool AnimationStateMachine::Init()
{
    Clear();
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
        return true;
    std::vector<Zo::ResourceKey> keys;
    cDefinitionKeys filter;
    resources->GetUniqueKeys(&keys, &filter, nullptr);

    // One context and parser serve all records, and each parse result is ignored so that a bad
    // record does not stop the rest. When two records define the same id, the order of the keys
    // decides which is kept.
    ParseContext context;
    context.mpMachine = this;
    cDefinitionParser parser(context);
    for (const Zo::ResourceKey& key : keys)
    {
        IDatabase* database = resources->FindDatabase(key);
        IDatabaseRecord* record = nullptr;
        if (!database || !database->OpenRecord(key, &record, 1, 6, true, nullptr) || !record)
            continue;
        if (Zo::IO::IStream* stream = record->GetStream())
            parser.Parse(stream, "animState");
        record->Close();
        record->Release();
    }
    return true;
}
