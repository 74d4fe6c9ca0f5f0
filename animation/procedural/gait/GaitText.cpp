/*
 * Reads gait descriptions from LineScript text into a gait set in two stages. While lines are
 * parsed, block commands open a scratch record, keyword commands write into it through a shared
 * state object, and the end of a block files the record in one of three lists. Keys enter the set
 * after the last line has been accepted, so a text that fails halfway leaves none of its own
 * behind. Order inside a block matters: tic picks the track, spl stores the key, and the flag
 * lines then edit that stored key.
 */
#include "animation/procedural/gait/GaitText.h"

#include "animation/procedural/gait/GaitSet.h"
#include "animation/procedural/gait/ScriptLines.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Evaluator.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include <cmath>
#include <memory>
#include <vector>

namespace ProceduralAnim::Gait {

namespace {

enum RecordKind : int32_t
{
    kStepLengthRecord = 1,
    kGaitGroupRecord = 2,
    kRootMovementRecord = 3,
};

enum Track : int32_t
{
    // Holds until the first tic of a block; spl, tanfl and herfl have no effect in that state.
    kNoTrack = -1,
    kPosTrack = 0,
    kRotTrack = 1,
    kBndTrack = 2,
};

// One block being read.
struct GaitCommandData
{
    int32_t kind = 0;
    float speedi = 0;
    float steplength = 0.8f;
    // Announced key counts of the path being read. Comparing them with the sizes in path tells
    // which track the next tic belongs to and whether the path is complete.
    int32_t numPathPosKeys = 0;
    int32_t numPathRotKeys = 0;
    int32_t numPathBndKeys = 0;
    // Scratch keys, copied into path by spl and not reset afterwards, so a key that omits its
    // value line repeats the value of the key before it.
    PathPosKey posKey = FreshPosKey();
    PathRotKey rotKey = FreshRotKey();
    PathBndKey bndKey = FreshBndKey();
    int32_t currentTrack = kNoTrack;
    int32_t numPaths = 0;
    GaitPath path;
    int32_t numFeet = 0;
    // Scratch foot: dutyfactor appends it, and its trigger carries over to the next foot unless
    // given again.
    GaitFoot foot;
    GaitParams params;
    RootPath rootPath;
};

// The context every command of one parse reaches.
struct GaitCommandState
{
    // Points to the record in open while a block is being read and is null otherwise; keyword
    // lines do nothing when it is null.
    GaitCommandData* current = nullptr;
    std::vector<std::unique_ptr<GaitCommandData>> stepLengthRecords;
    std::vector<std::unique_ptr<GaitCommandData>> gaitGroupRecords;
    std::vector<std::unique_ptr<GaitCommandData>> rootMovementRecords;
    std::unique_ptr<GaitCommandData> open; // the block being read, until its end
};

// A real truncated toward zero, values outside the 32-bit range (or not numbers) clamped.
int32_t TruncateToInt(float value)
{
    // Infinities end here too, so they give 0 and not the nearest limit.
    if (!std::isfinite(value))
        return 0;
    // The limits are applied in double because a float cannot hold 2147483647: it would round up
    // to 2147483648, which does not fit the result. -2.7 gives -2 and 3e9 gives 2147483647.
    return int32_t(std::trunc(std::fmax(std::fmin(double(value), 2147483647.0), -2147483648.0)));
}

// A count of feet, paths or keys: a real truncated, refused when negative or too large (it
// sizes what the parse reserves).
int32_t ReadCount(LineScript::Parser& parser, LineScript::Line& line)
{
    const float value = parser.GetEvaluator().ParseReal(line.GetArguments(1)[0]);
    // Tested before the cast, since converting an out-of-range float to an integer is undefined.
    // The bound is one above the maximum because the fraction is dropped later: 1024.9 becomes
    // 1024, 1025 is refused, and so is -0.5.
    if (!std::isfinite(value) || value < 0.0f || value >= float(kMaxGaitTextCount + 1))
        throw Zo::LineScript::cError("count out of range: %g (0 to %d)", double(value), kMaxGaitTextCount);
    return int32_t(value);
}

// Appends the path being read to the parameters (with the foot's path index when every foot
// has its own path), empties the scratch tracks and, unless at the block's end, the counts.
void FinishPath(GaitCommandData& d, bool resetCounts)
{
    // The index the path is about to get, so it is taken before the push. With 4 feet and 4 paths,
    // foot 2 gets path 2; with 4 feet and 2 paths the indices stay at the 0 that dutyfactor gave
    // them.
    const size_t p = d.params.paths.size();
    if (d.numFeet == d.numPaths && p < d.params.feet.size())
        d.params.feet[p].pathIndex = int32_t(p);
    d.params.paths.push_back(d.path);
    d.path.posKeys.clear();
    d.path.rotKeys.clear();
    d.path.bndKeys.clear();
    // Old rot and bnd counts would otherwise apply to the next path when its text leaves those
    // lines out.
    if (resetCounts)
        d.numPathPosKeys = d.numPathRotKeys = d.numPathBndKeys = 0;
}

enum class Keyword
{
    SpeedI,
    StepLength,
    StepHeight,
    NumFeet,
    Taxon,
    Trigger,
    DutyFactor,
    NumPaths,
    NumPathPosKeys,
    NumPathRotKeys,
    NumPathBndKeys,
    Tic,
    Pos,
    Rot,
    Bnd,
    Spl,
    Tanfl,
    Herfl,
    Tuning,
};

// Handles one keyword line inside a block. Parsed values go to the record marked as current, not
// into the command, so one command object can serve successive blocks.
class GaitKeywordCommand final : public LineScript::Command
{
public:
    explicit GaitKeywordCommand(Keyword keyword, int32_t tuning = 0) : mKeyword(keyword), mTuning(tuning) {}

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mState = static_cast<GaitCommandState*>(context);
    }

    void ParseLine(LineScript::Line& line) override
    {
        if (!mState || !mState->current || !mpParser)
            return;
        GaitCommandData& d = *mState->current;
        LineScript::Parser& parser = *mpParser;
        LineScript::Evaluator& evaluator = parser.GetEvaluator();
        auto real = [&]() { return evaluator.ParseReal(line.GetArguments(1)[0]); };
        switch (mKeyword)
        {
        case Keyword::SpeedI: d.speedi = real(); return;
        case Keyword::StepLength: d.steplength = real(); return;
        case Keyword::StepHeight: d.params.stepheight = real(); return;
        case Keyword::NumFeet:
            d.numFeet = ReadCount(parser, line);
            d.params.feet.reserve(size_t(d.numFeet));
            return;
        case Keyword::Taxon: d.params.taxon = evaluator.ParseInt(line.GetArguments(1)[0]); return;
        case Keyword::Trigger: d.foot.trigger = real(); return;
        // Closes a foot, so its trigger has to come before this line. The path index starts at 0
        // and FinishPath may change it, which works only for feet already listed when their path
        // is finished.
        case Keyword::DutyFactor:
            d.foot.dutyfactor = real();
            d.foot.pathIndex = 0;
            d.params.feet.push_back(d.foot);
            return;
        case Keyword::NumPaths:
            d.numPaths = ReadCount(parser, line);
            d.params.paths.reserve(size_t(d.numPaths));
            return;
        // Starts a path and first stores the one before it if that is complete. This has to be the
        // first count line of a path: a rot or bnd count given earlier would change the totals
        // compared below.
        case Keyword::NumPathPosKeys:
        {
            // Read first, so a refused count throws before the pending path is moved.
            const int32_t count = ReadCount(parser, line);
            // Without this test the first path of a block would count as complete, zero keys
            // matching zero announced, and an empty path would be stored. With counts 2, 1, 1 and
            // as many keys read, the path is stored here.
            const bool announced = d.numPathPosKeys > 0 || d.numPathRotKeys > 0 || d.numPathBndKeys > 0;
            if (announced && int64_t(d.path.posKeys.size()) == d.numPathPosKeys &&
                int64_t(d.path.rotKeys.size()) == d.numPathRotKeys &&
                int64_t(d.path.bndKeys.size()) == d.numPathBndKeys)
                FinishPath(d, true);
            d.numPathPosKeys = count;
            d.path.posKeys.reserve(size_t(count));
            return;
        }
        case Keyword::NumPathRotKeys:
            d.numPathRotKeys = ReadCount(parser, line);
            d.path.rotKeys.reserve(size_t(d.numPathRotKeys));
            return;
        case Keyword::NumPathBndKeys:
            d.numPathBndKeys = ReadCount(parser, line);
            d.path.bndKeys.reserve(size_t(d.numPathBndKeys));
            return;
        case Keyword::Tic: Tic(d, real()); return;
        case Keyword::Pos: ReadReals(evaluator, line, d.posKey.value, 3); return;
        case Keyword::Rot: ReadReals(evaluator, line, d.rotKey.value, 4); return;
        case Keyword::Bnd: d.bndKey.value[0] = real(); return;
        case Keyword::Spl: Spl(d, evaluator, line); return;
        case Keyword::Tanfl:
        case Keyword::Herfl: Flags(d, evaluator, line); return;
        case Keyword::Tuning: d.params.tuning[mTuning] = real(); return;
        }
    }

private:
    // Parses n arguments, at most 8 because of the local buffer; spl on the rot track needs all 8.
    // The results reach out after the last one is parsed, so an exception midway leaves the key as
    // it was.
    static void ReadReals(LineScript::Evaluator& evaluator, LineScript::Line& line, float* out, int32_t n)
    {
        const char* const* args = line.GetArguments(n);
        float values[8];
        for (int32_t i = 0; i < n; ++i)
            values[i] = evaluator.ParseReal(args[i]);
        for (int32_t i = 0; i < n; ++i)
            out[i] = values[i];
    }

    // Starts a key. The track follows from how full the path is, in the order pos, rot, bnd: with
    // 2 pos keys and 1 rot key announced, the first two go to pos and the third to rot. A key
    // counts once spl has stored it, so a second tic without spl sets the same key's time again.
    static void Tic(GaitCommandData& d, float value)
    {
        const auto shortOf = [](size_t have, int32_t announced) { return int64_t(have) < announced; };
        if (d.kind == kRootMovementRecord)
        {
            if (shortOf(d.path.posKeys.size(), d.numPathPosKeys))
                d.currentTrack = kPosTrack;
            else if (shortOf(d.path.rotKeys.size(), d.numPathRotKeys))
                d.currentTrack = kRotTrack;
        }
        else if (shortOf(d.path.posKeys.size(), d.numPathPosKeys))
            d.currentTrack = kPosTrack;
        else if (shortOf(d.path.rotKeys.size(), d.numPathRotKeys))
            d.currentTrack = kRotTrack;
        else if (shortOf(d.path.bndKeys.size(), d.numPathBndKeys))
            d.currentTrack = kBndTrack;
        else
        {
            FinishPath(d, true);
            d.currentTrack = kPosTrack;
        }
        // Goes through a signed value, so 12.7 gives 12 and -1 wraps to 4294967295.
        const uint32_t tic = uint32_t(TruncateToInt(value));
        switch (d.currentTrack)
        {
        case kPosTrack: d.posKey.time = tic; break;
        case kRotTrack: d.rotKey.time = tic; break;
        case kBndTrack: d.bndKey.time = tic; break;
        default: break;
        }
    }

    static int32_t ChannelCount(int32_t track)
    {
        switch (track)
        {
        case kPosTrack: return 3;
        case kRotTrack: return 4;
        case kBndTrack: return 1;
        default: return 0;
        }
    }

    // Completes the key: reads an in and an out slope per channel into the scratch key, then
    // appends a copy to the current track. The tic and value lines must come before it, since
    // later changes to the scratch key do not reach the stored copy.
    static void Spl(GaitCommandData& d, LineScript::Evaluator& evaluator, LineScript::Line& line)
    {
        const int32_t channels = ChannelCount(d.currentTrack);
        if (channels == 0)
            return;
        float values[8];
        ReadReals(evaluator, line, values, channels * 2);
        KeyChannel* out = d.currentTrack == kPosTrack   ? d.posKey.tangents
                          : d.currentTrack == kRotTrack ? d.rotKey.tangents
                                                        : d.bndKey.tangents;
        for (int32_t c = 0; c < channels; ++c)
        {
            out[c].inSlope = values[2 * c];
            out[c].outSlope = values[2 * c + 1];
        }
        switch (d.currentTrack)
        {
        case kPosTrack: d.path.posKeys.push_back(d.posKey); break;
        case kRotTrack: d.path.rotKeys.push_back(d.rotKey); break;
        default: d.path.bndKeys.push_back(d.bndKey); break;
        }
    }

    // tanfl and herfl act on the last key of the current track; without one they do nothing.
    void Flags(GaitCommandData& d, LineScript::Evaluator& evaluator, LineScript::Line& line) const
    {
        const int32_t channels = ChannelCount(d.currentTrack);
        KeyChannel* last = nullptr;
        // The stored key is edited, not the scratch key, so these settings do not carry over to
        // the key that follows. The lines belong after spl and before the next tic, which may
        // switch tracks.
        switch (d.currentTrack)
        {
        case kPosTrack: last = d.path.posKeys.empty() ? nullptr : d.path.posKeys.back().tangents; break;
        case kRotTrack: last = d.path.rotKeys.empty() ? nullptr : d.path.rotKeys.back().tangents; break;
        case kBndTrack: last = d.path.bndKeys.empty() ? nullptr : d.path.bndKeys.back().tangents; break;
        default: break;
        }
        if (!last)
            return;
        const bool modes = mKeyword == Keyword::Tanfl;
        const int32_t n = modes ? channels * 2 : channels;
        float values[8];
        ReadReals(evaluator, line, values, n);
        for (int32_t c = 0; c < channels; ++c)
        {
            if (modes)
            {
                // Modes keep their low byte, so 258 becomes 2; the herfl word below keeps its low
                // 16 bits.
                last[c].inMode = uint8_t(uint32_t(TruncateToInt(values[2 * c])) & 0xFFu);
                last[c].outMode = uint8_t(uint32_t(TruncateToInt(values[2 * c + 1])) & 0xFFu);
            }
            else
                last[c].tangentWord = uint16_t(uint32_t(TruncateToInt(values[c])) & 0xFFFFu);
        }
    }

    Keyword mKeyword;
    int32_t mTuning;
    GaitCommandState* mState = nullptr;
};

// Handles one kind of block from its opening line to its end; the kind decides which keywords are
// registered and which list receives the record.
class GaitBlockCommand final : public LineScript::CommandBlock
{
public:
    explicit GaitBlockCommand(int32_t kind) : mKind(kind) {}

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        mState = static_cast<GaitCommandState*>(context);
        // Repeated calls refresh the context but must not add the keywords a second time.
        if (mRegistered)
            return;
        mRegistered = true;
        AddCommand("speedi", new GaitKeywordCommand(Keyword::SpeedI));
        if (mKind == kStepLengthRecord)
        {
            AddCommand("steplength", new GaitKeywordCommand(Keyword::StepLength));
            return;
        }
        if (mKind == kGaitGroupRecord)
        {
            AddCommand("stepheight", new GaitKeywordCommand(Keyword::StepHeight));
            AddCommand("numfeet", new GaitKeywordCommand(Keyword::NumFeet));
            AddCommand("taxon", new GaitKeywordCommand(Keyword::Taxon));
            AddCommand("trigger", new GaitKeywordCommand(Keyword::Trigger));
            AddCommand("dutyfactor", new GaitKeywordCommand(Keyword::DutyFactor));
            AddCommand("numpaths", new GaitKeywordCommand(Keyword::NumPaths));
        }
        AddCommand("numpathposkeys", new GaitKeywordCommand(Keyword::NumPathPosKeys));
        AddCommand("numpathrotkeys", new GaitKeywordCommand(Keyword::NumPathRotKeys));
        if (mKind == kGaitGroupRecord)
            AddCommand("numpathbndkeys", new GaitKeywordCommand(Keyword::NumPathBndKeys));
        AddCommand("tic", new GaitKeywordCommand(Keyword::Tic));
        AddCommand("pos", new GaitKeywordCommand(Keyword::Pos));
        AddCommand("rot", new GaitKeywordCommand(Keyword::Rot));
        if (mKind == kGaitGroupRecord)
            AddCommand("bnd", new GaitKeywordCommand(Keyword::Bnd));
        AddCommand("spl", new GaitKeywordCommand(Keyword::Spl));
        AddCommand("tanfl", new GaitKeywordCommand(Keyword::Tanfl));
        AddCommand("herfl", new GaitKeywordCommand(Keyword::Herfl));
        if (mKind == kGaitGroupRecord)
            for (int32_t i = 0; i < kGaitTuningCount; ++i)
                AddCommand(kGaitTuningInfo[i].keyword, new GaitKeywordCommand(Keyword::Tuning, i));
    }

    void ParseLine(LineScript::Line& line) override
    {
        line.GetArguments(0);
        if (!mState || !mpParser)
            return;
        auto data = std::make_unique<GaitCommandData>();
        data->kind = mKind;
        if (mKind == kRootMovementRecord)
        {
            data->numPaths = 1;
            data->params.paths.reserve(1);
        }
        mState->open = std::move(data);
        mState->current = mState->open.get();
        mpParser->PushBlock(this);
    }

    // Detaches the record before anything else, so keyword lines after the block find no current
    // record. An abandoned block is dropped here and contributes no key.
    void EndBlock(bool abandoned) override
    {
        if (!mState)
            return;
        std::unique_ptr<GaitCommandData> data = std::move(mState->open);
        mState->current = nullptr;
        if (abandoned || !data)
            return;
        switch (mKind)
        {
        case kStepLengthRecord: mState->stepLengthRecords.push_back(std::move(data)); break;
        case kGaitGroupRecord:
            // No later count line exists to store the last path, so the block's end does it. The
            // counts may stay, as nothing reads them again.
            if (data->numPaths != 0)
                FinishPath(*data, false);
            mState->gaitGroupRecords.push_back(std::move(data));
            break;
        default:
            data->rootPath.path = data->path;
            data->rootPath.defined = 1;
            data->path.posKeys.clear();
            data->path.rotKeys.clear();
            mState->rootMovementRecords.push_back(std::move(data));
            break;
        }
    }

private:
    int32_t mKind;
    bool mRegistered = false;
    GaitCommandState* mState = nullptr;
};

// Turns the filed records into keys. The set is not emptied first, so keys it already holds can
// remain beside the new ones. Insert replaces a gait group key of equal speed, so of two
// gaitgroupkey blocks with the same speedi the later one wins.
void BuildSet(GaitSet& set, const GaitCommandState& state)
{
    set.stepLengthKeys.reserve(set.stepLengthKeys.size() + state.stepLengthRecords.size());
    for (const auto& record : state.stepLengthRecords)
        StepLengthKeys::Insert(set.stepLengthKeys, StepLengthKey{record->speedi, record->steplength, 0});
    set.gaitGroupKeys.reserve(set.gaitGroupKeys.size() + state.gaitGroupRecords.size());
    for (const auto& record : state.gaitGroupRecords)
    {
        GaitGroupKey key;
        key.speed = record->speedi;
        key.params = record->params;
        key.params.CopyPaths(record->params, record->params.feet.size());
        GaitGroupKeys::Insert(set.gaitGroupKeys, key);
    }
    set.rootMovementKeys.reserve(set.rootMovementKeys.size() + state.rootMovementRecords.size());
    for (const auto& record : state.rootMovementRecords)
    {
        RootMovementKey key;
        key.speed = record->speedi;
        key.path = record->rootPath;
        key.path.exact = 1;
        RootMovementKeys::Insert(set.rootMovementKeys, key);
    }
}

} // namespace

bool ParseGaitText(GaitSet& set, const char* text, size_t length)
{
    // Has to outlive the parser, which is given a pointer to it and is released before this
    // function returns.
    GaitCommandState state;
    LineScript::Parser* parser = LineScript::CreateParser();
    if (!parser)
    {
        set.SetDefaults();
        return false;
    }
    parser->AddRef();
    parser->RegisterCommands();
    parser->SetCommandContext(&state);
    parser->SetVersionRange(11, 12);
    parser->AddCommand("steplengthkey", new GaitBlockCommand(kStepLengthRecord));
    parser->AddCommand("gaitgroupkey", new GaitBlockCommand(kGaitGroupRecord));
    parser->AddCommand("rootmovementkey", new GaitBlockCommand(kRootMovementRecord));

    const bool failed = !ParseScriptLines(*parser, text, length);
    parser->EndParse(failed);
    parser->Shutdown();
    parser->Release();

    if (failed)
        set.SetDefaults();
    else
        BuildSet(set, state);
    return !failed;
}

} // namespace ProceduralAnim::Gait
