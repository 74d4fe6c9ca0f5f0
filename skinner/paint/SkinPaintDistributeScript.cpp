// The distribute's script side: the "ovSkinPaintDistribute" definition block with its particle,
// particleSelect (entries up to "end"), spacing, limit and region lines, and the line inside an
// effect that either uses a named distribute or makes one inline with -effect.

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "effects/IDescriptionParser.h"
#include "skinner/paint/SkinPaintDistribute.h"
#include "skinner/paint/SkinPaintParticle.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Skinner {

// Works in place on raw probabilities, where a negative value means unspecified. With 0.5,
// unspecified, unspecified, the share is (1 - 0.5) / 2 = 0.25 and the entries become 0.5, 0.75,
// 1.0. Call it once per selection: a second pass would add up the running sums, here to 2.25, and
// throw.
void CloseDistributeSelection(SkinPaintDistributeDescription& d)
{
    if (d.mSelection.empty())
        throw Zo::LineScript::cError("no particles specified\n");
    // In this mode the values stay as independent probabilities, one per entry, and are neither
    // summed nor checked against 1.
    if (d.mSelectAll)
        return;
    float assigned = 0.0f;
    int32_t unspecified = 0;
    for (const auto& entry : d.mSelection) {
        if (entry.second >= 0.0f)
            assigned += entry.second;
        else
            ++unspecified;
    }
    // The margin lets through sums such as ten times 0.1 that land slightly above 1 in float
    // arithmetic.
    if (assigned > 1.0001f)
        throw Zo::LineScript::cError("total selection probability is greater than 1.0\n");
    // With nothing unspecified the share is 0 and the given values are not scaled up: 0.2 and 0.4
    // end as 0.2 and 0.6.
    const float share = unspecified > 0 ? (1.0f - assigned) / float(unspecified) : 0.0f;
    float running = 0.0f;
    // Order matters from here on: an entry's own probability is its value minus that of the entry
    // before it.
    for (auto& entry : d.mSelection) {
        if (entry.second < 0.0f)
            entry.second = share;
        running += entry.second;
        entry.second = running;
    }
}

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;

// Turns a particle name into its index, or throws. A missing description parser gives -1 and so
// raises the same error as an unknown name.
int32_t ParticleIndex(Plexa::IDescriptionParser* parser, const char* name)
{
    const int32_t index = parser ? parser->FindNamedDescriptionIndex(name, kParticleComponentType) : -1;
    if (index < 0)
        throw Zo::LineScript::cError("unknown particle type '%s'\n", name);
    return index;
}

// Copies the settings but not mCollectionIndex, so a target made fresh keeps -1. A field added to
// the description has to be added here too, or it is lost both when a block starts from a base and
// when the finished block is registered.
void CopyFields(const SkinPaintDistributeDescription& from, SkinPaintDistributeDescription& to)
{
    to.mEffectName = from.mEffectName;
    to.mParticleIndex = from.mParticleIndex;
    to.mSpacing = from.mSpacing;
    to.mLimit = from.mLimit;
    to.mRegionFlags = from.mRegionFlags;
    to.mBackCos = from.mBackCos;
    to.mBellyCos = from.mBellyCos;
    to.mBodyRangeMin = from.mBodyRangeMin, to.mBodyRangeMax = from.mBodyRangeMax;
    to.mInverse = from.mInverse, to.mCenterOnly = from.mCenterOnly;
    to.mCover = from.mCover, to.mOrdered = from.mOrdered;
    to.mSelection = from.mSelection;
    to.mSelectAll = from.mSelectAll;
}

class cDistributeBlock;
using DistributeKeyword = void (*)(cDistributeBlock& block, LineScript::Parser& parser, LineScript::Line& line);

// Adapts a plain function to a script command, so that the block's keywords can be static
// functions sharing the block's state. It holds the block by reference and must not be used after
// the block is gone.
class cDistributeKeyword final : public LineScript::Command
{
public:
    cDistributeKeyword(cDistributeBlock& block, DistributeKeyword function) : mBlock(block), mFunction(function) {}
    void ParseLine(LineScript::Line& line) override
    {
        if (mpParser)
            mFunction(mBlock, *mpParser, line);
    }

private:
    cDistributeBlock& mBlock;
    DistributeKeyword mFunction;
};

// The raw entry lines of "particleSelect" up to "end".
class cSelectionEntries final : public LineScript::MetaCommand
{
public:
    explicit cSelectionEntries(cDistributeBlock& block) : mBlock(block) {}
    // Empty because the entries arrive as raw text through ConsumeLine, not as split lines.
    void ParseLine(LineScript::Line&) override {}
    bool ConsumeLine(const char* text) override;
    void EndMeta(bool abandoned) override;

private:
    cDistributeBlock& mBlock;
};

// Collects one definition at a time in mDistribute. ParseLine resets it and opens the block, the
// keyword functions fill it in, and EndBlock registers a copy under the stored name. The same
// object then serves the next definition.
class cDistributeBlock final : public LineScript::CommandBlock
{
public:
    explicit cDistributeBlock(Plexa::IDescriptionParser* parser) : mDescriptionParser(parser), mEntries(*this) {}

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        // The entry reader is a member and not a registered command, so it has to be given the
        // parser here.
        mEntries.SetParser(parser, context);
        AddCommand("particle", new cDistributeKeyword(*this, &Particle));
        AddCommand("particleSelect", new cDistributeKeyword(*this, &ParticleSelect));
        AddCommand("spacing", new cDistributeKeyword(*this, &Spacing));
        AddCommand("limit", new cDistributeKeyword(*this, &Limit));
        AddCommand("region", new cDistributeKeyword(*this, &Region));
    }

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 1, 3);
        // Clears what the previous definition left behind, since this object is reused.
        mDistribute = SkinPaintDistributeDescription();
        mName = args[0];
        // The three-argument form starts from the settings of an existing distribute; the lines
        // inside the block then override them one by one.
        if (count == 3 && mDescriptionParser)
            if (auto* base = dynamic_cast<SkinPaintDistributeDescription*>(
                    mDescriptionParser->FindNamedDescription(args, count, kDistributeComponentType)))
                CopyFields(*base, mDistribute);
        mOpen = true;
        if (mpParser)
            mpParser->PushBlock(this);
    }

    void EndBlock(bool abandoned) override
    {
        // An abandoned block registers nothing, but the name and the open mark are still reset
        // below.
        if (!abandoned && mOpen && mDescriptionParser) {
            auto* d = new SkinPaintDistributeDescription();
            // Our own reference keeps the description alive during registration and is dropped
            // right after, so whoever keeps it needs a reference of its own.
            d->AddRef();
            CopyFields(mDistribute, *d);
            mDescriptionParser->RegisterNamedDescription(mName.c_str(), kDistributeComponentType, d);
            d->Release();
        }
        mName.clear();
        mOpen = false;
    }

    SkinPaintDistributeDescription& Distribute() { return mDistribute; }
    Plexa::IDescriptionParser* DescriptionParser() { return mDescriptionParser; }

private:
    static void Particle(cDistributeBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        const char* name = line.GetArguments(1)[0];
        block.mDistribute.mParticleIndex = ParticleIndex(block.mDescriptionParser, name);
    }

    static void ParticleSelect(cDistributeBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        const bool all = line.HasFlag("all");
        line.GetArguments(0);
        // A base distribute may have brought a closed selection whose entries are already running
        // sums. New entries are appended, so the old ones must go first or they would be summed
        // again.
        block.mDistribute.mSelection.clear();
        // Must be set before the entries are read, because ConsumeLine picks the default
        // probability from it.
        block.mDistribute.mSelectAll = all ? 1 : 0;
        parser.PushMeta(&block.mEntries, "end");
    }

    // Replaces all three settings: a spacing line without -cover or -ordered turns those off, even
    // when a base had them on.
    static void Spacing(cDistributeBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        const bool cover = line.HasFlag("cover");
        const bool ordered = line.HasFlag("ordered");
        const char* const* args = line.GetArguments(1);
        block.mDistribute.mSpacing = parser.ParseFloat(args[0]);
        block.mDistribute.mCover = cover ? 1 : 0;
        block.mDistribute.mOrdered = ordered ? 1 : 0;
    }

    static void Limit(cDistributeBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        block.mDistribute.mLimit = parser.ParseInt(line.GetArguments(1)[0]);
    }

    // Gathers the whole line in locals and stores at the end, so an error thrown part way leaves
    // the earlier region untouched.
    static void Region(cDistributeBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        SkinPaintDistributeDescription& d = block.mDistribute;
        // Starts from 0, not from the old flags, so a second region line replaces the first
        // instead of adding to it. As an example, -torso with -back gives 0x1 | 0x8 = 0x9.
        uint32_t flags = 0;
        if (line.HasFlag("torso"))
            flags |= 0x1;
        if (line.HasFlag("limbs"))
            flags |= 0x2;
        if (line.HasFlag("parts"))
            flags |= 0x4;
        if (line.HasFlag("joints"))
            flags |= 0x20;
        const bool centerOnly = line.HasFlag("centerOnly");
        const bool inverse = line.HasFlag("inverse");
        // The cosines are carried over when their option is absent, but their flag bits are then
        // clear in the new flags.
        float backCos = d.mBackCos, bellyCos = d.mBellyCos;
        if (const char* const* v = line.GetOption("back", 1)) {
            const float a = LineScript::CheckArgumentFloatInRange(parser.ParseFloat(v[0]), 0.0f, 2.0f);
            flags |= 0x8;
            // The argument counts quarter turns: 0.5 is 45 degrees and gives about 0.707, 1 gives
            // 0, and 2 gives -1.
            backCos = std::cos(a * kHalfPi);
        }
        if (const char* const* v = line.GetOption("belly", 1)) {
            const float a = LineScript::CheckArgumentFloatInRange(parser.ParseFloat(v[0]), 0.0f, 2.0f);
            flags |= 0x10;
            // The same angle scale with the sign turned round: 0.5 gives about -0.707 and 2 gives
            // 1.
            bellyCos = -std::cos(a * kHalfPi);
        }
        // Unlike the cosines, the body range falls back to 0 to 1 when the line does not name it,
        // even if a base had narrowed it.
        float rangeMin = 0.0f, rangeMax = 1.0f;
        if (const char* const* v = line.GetOption("bodyRange", 2)) {
            rangeMin = LineScript::CheckArgumentFloatInRange(parser.ParseFloat(v[0]), 0.0f, 1.0f);
            rangeMax = LineScript::CheckArgumentFloatInRange(parser.ParseFloat(v[1]), 0.0f, 1.0f);
        }
        line.GetArguments(0);
        d.mRegionFlags = flags;
        d.mBackCos = backCos;
        d.mBellyCos = bellyCos;
        d.mBodyRangeMin = rangeMin, d.mBodyRangeMax = rangeMax;
        d.mCenterOnly = centerOnly ? 1 : 0;
        d.mInverse = inverse ? 1 : 0;
    }

    Plexa::IDescriptionParser* mDescriptionParser;
    SkinPaintDistributeDescription mDistribute;
    std::string mName;
    bool mOpen = false;
    cSelectionEntries mEntries;
};

// Reads one entry, a name with an optional -prob value. Returns true for blank lines too, which
// add nothing.
bool cSelectionEntries::ConsumeLine(const char* text)
{
    char name[128] = {};
    float probability = -1.0f;
    // The width 127 leaves room for the terminator in the 128-byte buffer. The result is 2 for
    // "spot -prob 0.25", 1 for "spot" alone, and below 1 for a blank line.
    const int read = std::sscanf(text, " %127s -prob %f", name, &probability);
    if (read < 1)
        return true; // an empty line
    SkinPaintDistributeDescription& d = mBlock.Distribute();
    // Without a value the entry is certain under "all"; otherwise -1 marks it for an equal share
    // in CloseDistributeSelection. A negative value written in the script counts as unspecified in
    // the same way.
    if (read < 2)
        probability = d.mSelectAll ? 1.0f : -1.0f;
    d.mSelection.emplace_back(ParticleIndex(mBlock.DescriptionParser(), name), probability);
    return true;
}

// Runs at "end", before the block itself closes, so EndBlock copies a selection that already holds
// running sums.
void cSelectionEntries::EndMeta(bool abandoned)
{
    if (!abandoned)
        CloseDistributeSelection(mBlock.Distribute());
}

// "ovSkinPaintDistribute" inside an effect: "name" uses a named distribute; no name and
// -effect makes one inline.
class cDistributeInline final : public LineScript::Command
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mParser = static_cast<Plexa::IDescriptionParser*>(context);
    }

    // The options are collected before the form is known. With a name they have no effect, since
    // the named description supplies the settings; without one, -effect is required and the rest
    // fall back to a spacing of 0.2 and no limit.
    void ParseLine(LineScript::Line& line) override
    {
        if (!mpParser)
            return;
        LineScript::Parser& parser = *mpParser;
        const char* const* effect = line.GetOption("effect", 1);
        const char* const* spacing = line.GetOption("spacing", 1);
        const char* const* limit = line.GetOption("limit", 1);
        const bool cover = line.HasFlag("cover");
        const bool ordered = line.HasFlag("ordered");
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        if (count == 1) {
            if (mParser)
                mParser->AddNamedComponent(line, args[0], kDistributeComponentType, false);
            return;
        }
        if (!effect)
            throw Zo::LineScript::cError("must specify block name or use inline -effect ... syntax");
        auto* d = new SkinPaintDistributeDescription();
        d->AddRef();
        // Parsing a number or adding the component may throw, so the catch gives back the
        // reference taken above before passing the error on.
        try {
            d->mEffectName = effect[0];
            d->mParticleIndex = -1;
            d->mSpacing = spacing ? parser.ParseFloat(spacing[0]) : 0.2f;
            d->mLimit = limit ? parser.ParseInt(limit[0]) : -1;
            d->mRegionFlags = ~0u;
            d->mBackCos = 0.0f, d->mBellyCos = 0.0f;
            d->mBodyRangeMin = 0.0f, d->mBodyRangeMax = 1.0f;
            d->mCover = cover ? 1 : 0;
            d->mOrdered = ordered ? 1 : 0;
            d->mSelectAll = 0;
            if (mParser)
                mParser->AddInlineComponent(line, kDistributeComponentType, d, false);
        } catch (...) {
            d->Release();
            throw;
        }
        d->Release();
    }

private:
    Plexa::IDescriptionParser* mParser = nullptr;
};

} // namespace

// Registers one keyword in two places with different meanings: at the top level it opens a
// definition block, inside an effect it adds a component.
void RegisterDistributeCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // The context is an untyped pointer, so it must have been set from an IDescriptionParser
    // pointer before this call; the cast checks nothing.
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("ovSkinPaintDistribute", new cDistributeBlock(parser));
    effectBlock.AddCommand("ovSkinPaintDistribute", new cDistributeInline);
}

} // namespace Skinner
