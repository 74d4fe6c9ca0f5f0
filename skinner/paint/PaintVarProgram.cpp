/*
 * Compiles paint-variable script lines into a PaintVarProgram and moves that program to and from
 * its stored form. The commands share a PaintVarScriptState: a "modifier" line appends a source
 * and leaves its index in the state, the variable lines in its block append operations on that
 * source, and the end of the block clears the index. Outside a block, a variable line becomes
 * either a constant operation or a curve with its own source and values. Source slots 0 and 1 are
 * held for the two compare lines, so curve and compare lines fill them with placeholders first.
 * Programs read from a stream must pass IsSound, because operations and sources refer to each
 * other's tables by bare index.
 */
#include "skinner/paint/PaintVarProgram.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "effects/EffectStream.h"
#include "graphics/core/maths/Vector.h"

#include <cstring>
#include <strings.h>

namespace Skinner {

// The order must follow ePaintVar: the position of a name is the index that commands store in
// mVariable and that streams carry.
const char* const kPaintVarNames[kPaintVarCount] = {
    "size",       "aspect",       "rotation",  "spacing",       "killswitch",   "hairRadius", "alpha",
    "diffuseHue", "diffuseSat",   "diffuseVal", "diffuseAlpha", "bumpScale",    "bumpAlpha",  "specularScale",
    "specularAlpha", "userVar1",  "userVar2",  "userVar3",      "userVar4",
};

// Indexed like the names: size, aspect, spacing, alpha, diffuseVal, diffuseAlpha and specularScale
// start at 1, bumpScale at 0.5 and the others at 0.
const float kPaintVarDefaults[kPaintVarCount] = {1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0.5f, 0, 1, 0, 0, 0, 0, 0};

// The position is the source kind itself, since the modifier command stores the matching index
// straight into mKind.
const char* const kPaintSourceNames[13] = {
    "age",     "random",   "worldAngle", "worldPos", "worldDist", "boneAngle", "bonePos",
    "boneOffset", "torsoPos", "limbPos", "limbType",  "region",    "paintMask",
};

// Tells whether slots 0 and 1 are still free for, or held by, compare sources. A placeholder has
// kind 255 and so passes both tests, while a "modifier" source in slot 0 has a kind of at most 14
// and fails.
bool PaintVarProgram::InReservedLayout() const
{
    if (mSources.empty())
        return true;
    return mSources[0].mKind >= kSourceCompareNormal && (mSources.size() < 2 || mSources[1].mKind >= kSourceComparePosition);
}

bool PaintVarProgram::IsSound() const
{
    // Kinds without a branch here need no values. A placeholder is a curve of count 0, so it
    // passes even when the value list is empty.
    for (const PaintVarSource& s : mSources) {
        size_t needed = 0;
        if (s.mKind == kSourceCurve)
            needed = s.mCount;
        else if (s.mKind == kSourceCompareNormal)
            needed = 2;
        else if (s.mKind == kSourceComparePosition)
            needed = 3;
        else if (s.mKind == kSourceVariable && s.mCount >= kPaintVarCount)
            return false;
        // The sum is made in size_t, so a 16-bit index near its top cannot wrap. A curve with
        // first value 4 and count 3 needs at least 7 values.
        if (size_t(s.mFirstValue) + needed > mValues.size())
            return false;
    }
    for (const PaintVarOp& op : mOps) {
        if (op.mVariable >= kPaintVarCount || op.mCombine > kCombineDivide || op.mRangeMode > kRangeMirror2)
            return false;
        // 255 marks an operation without a source, as constants have, and must be let through
        // before the table check.
        if (op.mSource != kNoPaintSource && op.mSource >= mSources.size())
            return false;
    }
    return true;
}

// The fields must be read in the order WritePaintVarProgram writes them. A source is three floats,
// two bytes and a 16-bit index, 16 bytes in all; an operation is four floats and four bytes, 20 in
// all.
bool ReadPaintVarProgram(Plexa::cStreamReader& in, PaintVarProgram& program)
{
    program.mSources.resize(in.Count(kStoredSourceSize));
    for (PaintVarSource& s : program.mSources) {
        for (float& v : s.mVector)
            v = in.Float();
        s.mKind = in.U8();
        s.mCount = in.U8();
        s.mFirstValue = in.U16();
    }
    program.mOps.resize(in.Count(kStoredOpSize));
    for (PaintVarOp& op : program.mOps) {
        op.mRangeLow = in.Float();
        op.mRangeHigh = in.Float();
        op.mValueLow = in.Float();
        op.mValueHigh = in.Float();
        op.mVariable = in.U8();
        op.mSource = in.U8();
        op.mCombine = in.U8();
        op.mRangeMode = in.U8();
    }
    in.Floats(program.mValues);
    // Unsound contents are treated like a short read: the stream is marked failed and the program
    // emptied, so the caller never sees half a program.
    if (!in.Ok() || !program.IsSound()) {
        in.Fail();
        program = PaintVarProgram{};
        return false;
    }
    return true;
}

// Writes each list behind its 32-bit count. The result reports the state of the stream; IsSound is
// applied on reading.
bool WritePaintVarProgram(const PaintVarProgram& program, Plexa::cStreamWriter& out)
{
    out.U32(uint32_t(program.mSources.size()));
    for (const PaintVarSource& s : program.mSources) {
        for (float v : s.mVector)
            out.Float(v);
        out.U8(s.mKind);
        out.U8(s.mCount);
        out.U16(s.mFirstValue);
    }
    out.U32(uint32_t(program.mOps.size()));
    for (const PaintVarOp& op : program.mOps) {
        out.Float(op.mRangeLow);
        out.Float(op.mRangeHigh);
        out.Float(op.mValueLow);
        out.Float(op.mValueHigh);
        out.U8(op.mVariable);
        out.U8(op.mSource);
        out.U8(op.mCombine);
        out.U8(op.mRangeMode);
    }
    out.U32(uint32_t(program.mValues.size()));
    for (float v : program.mValues)
        out.Float(v);
    return out.Ok();
}

// Script commands -------------------------------------------------------------------------------

namespace {

// The command handlers call this before they touch a program, so a line met while no program is
// set ends in a script error and not in a null dereference.
PaintVarProgram& ProgramOf(PaintVarScriptState& state)
{
    if (!state.mProgram)
        throw Zo::LineScript::cError("Paint variables outside a paint effect");
    return *state.mProgram;
}

// Default sources are empty curves, which keep the reserved layout valid until a compare line
// overwrites its slot. With two or more sources present this does nothing.
void AddPlaceholders(PaintVarProgram& program)
{
    while (program.mSources.size() < 2)
        program.mSources.push_back(PaintVarSource{});
}

// The index the next source gets; the stored form keeps it in a byte beside the "none" 255.
uint8_t NextSourceIndex(const PaintVarProgram& program)
{
    // The highest index handed out is 254, because 255 would read as "no source" in an operation.
    if (program.mSources.size() >= kNoPaintSource)
        throw Zo::LineScript::cError("Too many paint variable sources");
    return uint8_t(program.mSources.size());
}

// Counts the values about to be added, so the whole run stays within 65535 entries. With 65533
// values held, adding 2 returns 65533 and adding 3 throws.
uint16_t NextValueIndex(const PaintVarProgram& program, size_t adding)
{
    if (program.mValues.size() + adding > 0xFFFF)
        throw Zo::LineScript::cError("Too many paint variable values");
    return uint16_t(program.mValues.size());
}

// One command object serves one variable name. It picks among three readings of the line: a
// modifier operation while a block is open, otherwise a curve or a constant.
class cPaintVariable final : public LineScript::Command
{
public:
    cPaintVariable(PaintVarScriptState& state, uint8_t variable, bool vary)
        : mState(state), mVariable(variable), mVary(vary)
    {
    }

    void ParseLine(LineScript::Line& line) override
    {
        PaintVarProgram& program = ProgramOf(mState);
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 100);
        if (mState.mSource == kNoPaintSource) {
            // One plain number is a constant, so "size 0.5" sets size. Two or more numbers, a
            // curve option or a vary command make a curve.
            const bool curve = mVary || count > 1 || line.HasOption("offset") || line.HasOption("vary") ||
                               line.HasOption("scaleNorm") || line.HasOption("scalePos");
            if (curve)
                ParseCurve(program, line, args, count);
            else
                ParseConstant(program, line, args, count);
        } else {
            ParseModifier(program, line);
        }
    }

private:
    void ParseCurve(PaintVarProgram& program, LineScript::Line& line, const char* const* args, int32_t count)
    {
        // Once a "modifier" source sits in slot 0 the curve is dropped without an error, and its
        // options are marked used since nothing will read them.
        if (!program.InReservedLayout()) {
            line.MarkAllOptionsUsed();
            return;
        }
        PaintVarSource source;
        source.mKind = kSourceCurve;
        // The argument range requested in ParseLine ends at 100, so the count fits a byte.
        source.mCount = uint8_t(count);
        if (const char* const* v = line.GetOption("vary", 1))
            source.mVector[0] = mpParser->ParseFloat(v[0]);
        int32_t offsets = 0;
        // Elements 1 and 2 hold the two offsets; a single number fills both.
        if (const char* const* o = line.GetOptionRange("offset", &offsets, 1, 2)) {
            source.mVector[1] = mpParser->ParseFloat(o[0]);
            source.mVector[2] = offsets > 1 ? mpParser->ParseFloat(o[1]) : source.mVector[1];
        }
        std::vector<float> values;
        for (int32_t i = 0; i < count; ++i)
            values.push_back(mpParser->ParseFloat(args[i]));
        PaintVarOp op;
        op.mVariable = mVariable;
        op.mCombine = line.HasFlag("add") ? kCombineAdd : kCombineMultiply;
        // A curve operation has no input range, so these two fields carry the scaleNorm and
        // scalePos flags as 1 or 0. Both must be assigned, as mRangeHigh would otherwise keep its
        // default of 1.
        op.mRangeLow = line.HasFlag("scaleNorm") ? 1.0f : 0.0f;
        op.mRangeHigh = line.HasFlag("scalePos") ? 1.0f : 0.0f;
        op.mValueLow = op.mValueHigh = 0.0f;

        // Nothing is stored until the whole line has been read.
        const size_t reserved = program.mSources.size() < 2 ? 2 - program.mSources.size() : 0;
        // Checked with the missing placeholders included, so that the later NextSourceIndex cannot
        // throw after the program has been changed.
        if (program.mSources.size() + reserved >= kNoPaintSource)
            throw Zo::LineScript::cError("Too many paint variable sources");
        source.mFirstValue = NextValueIndex(program, values.size());
        AddPlaceholders(program);
        // Taken after the placeholders: in an empty program "varyHue 0.1" puts its curve in slot
        // 2, its value at index 0 and source 2 in its operation.
        op.mSource = NextSourceIndex(program);
        program.mSources.push_back(source);
        program.mValues.insert(program.mValues.end(), values.begin(), values.end());
        program.mOps.push_back(op);
    }

    // Without add, mult or div the operation sets the variable, so "set" needs no test here. If
    // several are present, the first in this order wins.
    static uint8_t CombineByPresence(const LineScript::Line& line)
    {
        if (line.HasOption("add"))
            return kCombineAdd;
        if (line.HasOption("mult"))
            return kCombineMultiply;
        if (line.HasOption("div"))
            return kCombineDivide;
        return kCombineSet;
    }

    // Appends an operation without a source, its number in mValueLow. The number comes from the
    // single argument or, failing that, from the combine option; with neither it stays 0.
    void ParseConstant(PaintVarProgram& program, LineScript::Line& line, const char* const* args, int32_t count)
    {
        PaintVarOp op;
        op.mVariable = mVariable;
        op.mCombine = CombineByPresence(line);
        if (count == 1) {
            op.mValueLow = mpParser->ParseFloat(args[0]);
        } else {
            for (const char* name : {"set", "add", "mult", "div"})
                if (line.HasOption(name)) {
                    op.mValueLow = mpParser->ParseFloat(line.GetOption(name, 1)[0]);
                    break;
                }
        }
        for (const char* name : {"set", "add", "mult", "div"})
            line.HasFlag(name);
        program.mOps.push_back(op);
    }

    // Lines in one modifier block share its source, each adding its own operation. Without options
    // the operation maps the range 0 to 1 onto the values 0 to 1 and sets the variable.
    void ParseModifier(PaintVarProgram& program, LineScript::Line& line)
    {
        PaintVarOp op;
        op.mVariable = mVariable;
        op.mSource = mState.mSource;
        if (const char* const* r = line.GetOption("range", 2)) {
            op.mRangeLow = mpParser->ParseFloat(r[0]);
            op.mRangeHigh = mpParser->ParseFloat(r[1]);
        }
        op.mCombine = CombineByPresence(line);
        for (const char* name : {"set", "mult", "add", "div"})
            if (line.HasOption(name)) {
                // Here the combine option takes two numbers, the values for the low and high ends
                // of the range.
                const char* const* v = line.GetOption(name, 2);
                op.mValueLow = mpParser->ParseFloat(v[0]);
                op.mValueHigh = mpParser->ParseFloat(v[1]);
                break;
            }
        static const char* const kModes[7] = {"open", "clamp", "wrap", "mirror", "clamp2", "wrap2", "mirror2"};
        for (int32_t m = 0; m < 7; ++m)
            if (line.HasOption(kModes[m])) {
                line.HasFlag(kModes[m]);
                // The table leaves out the closed mode 0, hence the added one: "clamp" is entry 1
                // and becomes kRangeClamp, 2.
                op.mRangeMode = uint8_t(m + 1);
                break;
            }
        program.mOps.push_back(op);
    }

    PaintVarScriptState& mState;
    uint8_t mVariable;
    bool mVary;
};

// The nested block a "modifier" line opens; its lines are the enclosing block's variable
// commands.
class cPaintVarModifierBlock final : public LineScript::CommandBlock
{
public:
    explicit cPaintVarModifierBlock(PaintVarScriptState& state) : mState(state) {}
    // Closes the source whatever the argument says; otherwise later variable lines would still be
    // read as modifier operations.
    void EndBlock(bool) override { mState.mSource = kNoPaintSource; }

private:
    PaintVarScriptState& mState;
};

class cPaintVarModifier final : public LineScript::Command
{
public:
    // Holds its own reference on the nested block, released in the destructor, so the same block
    // can be pushed for one "modifier" line after another.
    explicit cPaintVarModifier(PaintVarScriptState& state) : mState(state), mBlock(new cPaintVarModifierBlock(state))
    {
        mBlock->AddRef();
    }
    ~cPaintVarModifier() override { mBlock->Release(); }

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mBlock->SetParser(parser, context);
    }

    // Looks the first argument up among the source names, then the variable names, ignoring case.
    // "userVar2" gives kind 13 with count 16, its variable index; an unknown name is kept as
    // kSourceUnmatched without an error.
    void ParseLine(LineScript::Line& line) override
    {
        PaintVarProgram& program = ProgramOf(mState);
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 1, 4);
        PaintVarSource source;
        source.mKind = kSourceUnmatched;
        source.mCount = kPaintVarCount;
        for (uint8_t k = 0; k < 13; ++k)
            if (strcasecmp(args[0], kPaintSourceNames[k]) == 0) {
                source.mKind = k;
                break;
            }
        if (source.mKind == kSourceUnmatched)
            for (uint8_t v = 0; v < kPaintVarCount; ++v)
                if (strcasecmp(args[0], kPaintVarNames[v]) == 0) {
                    source.mKind = kSourceVariable;
                    source.mCount = v;
                    break;
                }
        if (source.mKind == kSourceAge || source.mKind == kSourceVariable) {
            source.mVector[1] = 1.0f;
            if (const char* const* s = line.GetOption("scale", 1))
                source.mVector[1] = mpParser->ParseFloat(s[0]);
        } else if (source.mKind >= kSourceWorldAngle && source.mKind <= kSourceBoneAngle && count > 1) {
            float (&v)[3] = source.mVector;
            mpParser->ParseVector3(v, args[1]);
            // Dividing by the squared length makes the dot product with the written vector 1: (0,
            // 2, 0) becomes (0, 0.5, 0). The small term keeps a zero vector from dividing by zero.
            // World distance keeps its vector as written.
            if (source.mKind != kSourceWorldDist)
                Vector3Scale(v, v, 1.0f / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 1e-8f));
            // World position is scaled again so that its components add up to 1, which turns (0,
            // 0.5, 0) into (0, 1, 0).
            if (source.mKind == kSourceWorldPos)
                Vector3Scale(v, v, 1.0f / (v[0] + v[1] + v[2] + 1e-8f));
        }
        source.mFirstValue = 0;
        // No placeholders are added here, so a modifier that comes first takes slot 0 and ends the
        // reserved layout. The index must be taken before the push and be in the state before the
        // block's lines are parsed.
        mState.mSource = NextSourceIndex(program);
        program.mSources.push_back(source);
        if (mpParser)
            mpParser->PushBlock(mBlock);
    }

private:
    PaintVarScriptState& mState;
    cPaintVarModifierBlock* mBlock;
};

// Stores a compare source in its fixed slot, the normal in 0 and the position in 1, with two or
// three values. It adds no operation.
class cPaintCompare final : public LineScript::Command
{
public:
    cPaintCompare(PaintVarScriptState& state, bool position) : mState(state), mPosition(position) {}

    void ParseLine(LineScript::Line& line) override
    {
        PaintVarProgram& program = ProgramOf(mState);
        const char* const* args = line.GetArguments(mPosition ? 2 : 3);
        if (!program.InReservedLayout())
            return;
        PaintVarSource source;
        mpParser->ParseVector3(source.mVector, args[0]);
        float values[3];
        size_t n = 0;
        if (mPosition) {
            mpParser->ParseVector3(values, args[1]);
            n = 3;
        } else {
            values[0] = mpParser->ParseFloat(args[1]);
            values[1] = mpParser->ParseFloat(args[2]);
            n = 2;
        }
        source.mKind = mPosition ? kSourceComparePosition : kSourceCompareNormal;
        source.mCount = uint8_t(n);
        // The limit check comes before the placeholders, so a throw leaves the program as it was.
        source.mFirstValue = NextValueIndex(program, n);
        AddPlaceholders(program);
        // A repeated compare line replaces the source; the values of the earlier one stay in the
        // list with nothing pointing at them.
        program.mSources[mPosition ? 1 : 0] = source;
        program.mValues.insert(program.mValues.end(), values, values + n);
    }

private:
    PaintVarScriptState& mState;
    bool mPosition;
};

} // namespace

// The commands keep a reference to the state, so it must outlive them.
void AddPaintVarCommands(LineScript::CommandBlock& block, PaintVarScriptState& state)
{
    for (uint8_t v = 0; v < kPaintVarCount; ++v)
        block.AddCommand(kPaintVarNames[v], new cPaintVariable(state, v, false));
    block.AddCommand("rotate", new cPaintVariable(state, kVarRotation, false));
    // These force the curve reading, since a single number would otherwise be taken as a constant.
    block.AddCommand("varyHue", new cPaintVariable(state, kVarDiffuseHue, true));
    block.AddCommand("varySat", new cPaintVariable(state, kVarDiffuseSat, true));
    block.AddCommand("varyVal", new cPaintVariable(state, kVarDiffuseVal, true));
    block.AddCommand("modifier", new cPaintVarModifier(state));
    block.AddCommand("compareNormal", new cPaintCompare(state, false));
    block.AddCommand("comparePosition", new cPaintCompare(state, true));
}

} // namespace Skinner
