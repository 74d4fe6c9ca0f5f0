/*
 * Reads splitting kernels from script or stream, writes them back and draws concrete ones from
 * them. Inside a splitter block, each command edits the block's working kernel through
 * cKernelCommand, and EndBlock copies that kernel into a registered description. Script commands,
 * stream functions and Draw all rely on the same value positions: a plane or sphere uses values 0
 * to 3, a cylinder 0 to 6. The kind decides which values count, so it has to be known before any
 * of them are set or read.
 */
#include "graphics/objects/game_components/SplitterDescription.h"

#include "graphics/objects/game_components/DescriptionCommands.h"

#include "effects/core/EffectDescriptionParser.h"

#include "app/script/linescript/CommandBlock.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/time/Random.h"

#include <cmath>
#include <string>

namespace GameComponents
{

namespace
{

using Line = LineScript::Line;
using Values = LineScript::Parser;

// The numbers must equal those of SplitKernel::eKind, because the looked-up value is stored as the
// kind without conversion.
const LineScript::EnumEntry kKinds[] = {{"plane", 0}, {"sphere", 1}, {"cylinder", 2}, {nullptr, 0}};

void Normalise(float* v)
{
    // A zero vector is left as it is, which avoids a division by zero.
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// A value command: sets the base (and the vary of its option) at the value offset, for the
// kinds it names.
void SetValues(SplitKernel& k, Values& v, Line& line, uint32_t at, bool vector, std::initializer_list<int32_t> kinds)
{
    const char* const* a = line.GetArguments(1);
    const char* const* vary = line.GetOption("vary", 1);
    // A command that doesn't fit the current kind is ignored. With no kind set yet nothing
    // applies, so the type line (or a template) must come before the values.
    bool applies = false;
    for (int32_t kind : kinds)
        applies |= k.mKind == kind;
    if (!applies)
        return;
    // Without the vary option the variation is written as 0, which also clears one inherited from
    // a template. A vector fills three values from the offset, so offset 3 sets values 3 to 5.
    if (vector) {
        const Float3 base = ParseVector(v, a[0]);
        const Float3 change = vary ? ParseVector(v, vary[0]) : Float3{};
        for (int i = 0; i < 3; ++i)
            k.mBase.mValues[at + uint32_t(i)] = base[size_t(i)], k.mVary.mValues[at + uint32_t(i)] = change[size_t(i)];
    } else {
        k.mBase.mValues[at] = v.ParseFloat(a[0]);
        k.mVary.mValues[at] = vary ? v.ParseFloat(vary[0]) : 0.0f;
    }
}

class cSplitterBlock;

// Ties a script word to a function that edits the block's kernel. The kernel is looked up through
// the block for each line, so one set of commands serves every block in turn. The function is a
// plain pointer, so the lambdas passed in cannot capture anything.
class cKernelCommand final : public LineScript::Command
{
public:
    using Function = void (*)(SplitKernel& kernel, Values& values, Line& line);
    cKernelCommand(cSplitterBlock& block, Function function) : mBlock(block), mFunction(function) {}
    void ParseLine(Line& line) override;

private:
    cSplitterBlock& mBlock;
    Function mFunction;
};

// "splitter name [word template] ... end": the kernel is registered as a resource
// description of type 16 (the first of a name wins).
class cSplitterBlock final : public LineScript::CommandBlock
{
public:
    explicit cSplitterBlock(Plexa::IDescriptionParser* parser) : mParser(ConcreteParser(parser)) {}

    void SetParser(LineScript::Parser* parser, void*) override
    {
        // The block passes itself as the context in place of the one it was given.
        LineScript::CommandBlock::SetParser(parser, this);
        AddCommand("type", new cKernelCommand(*this, [](SplitKernel& k, Values&, Line& line) {
                       const int32_t kind = LineScript::EnumLookup(line.GetArguments(1)[0], kKinds);
                       // Only the first type line takes effect. A kernel copied from a template
                       // already has its kind, so it keeps both kind and values whatever type is
                       // written here.
                       if (k.mKind == SplitKernel::kNone) {
                           k.mKind = kind;
                           k.mBase = SplitShape{};
                           k.mVary = SplitShape{};
                       }
                   }));
        AddCommand("offset", new cKernelCommand(*this, [](SplitKernel& k, Values& v, Line& line) {
                       SetValues(k, v, line, 3, false, {SplitKernel::kPlane});
                   }));
        AddCommand("radius", new cKernelCommand(*this, [](SplitKernel& k, Values& v, Line& line) {
                       // A cylinder's radius sits at 6 because its direction takes 3 to 5, while a
                       // sphere's follows the origin at 3.
                       SetValues(k, v, line, k.mKind == SplitKernel::kCylinder ? 6 : 3, false,
                                 {SplitKernel::kSphere, SplitKernel::kCylinder});
                   }));
        AddCommand("normal", new cKernelCommand(*this, [](SplitKernel& k, Values& v, Line& line) {
                       SetValues(k, v, line, 0, true, {SplitKernel::kPlane});
                   }));
        AddCommand("direction", new cKernelCommand(*this, [](SplitKernel& k, Values& v, Line& line) {
                       SetValues(k, v, line, 3, true, {SplitKernel::kCylinder});
                   }));
        AddCommand("origin", new cKernelCommand(*this, [](SplitKernel& k, Values& v, Line& line) {
                       SetValues(k, v, line, 0, true, {SplitKernel::kSphere, SplitKernel::kCylinder});
                   }));
    }

    void ParseLine(Line& line) override
    {
        int32_t count = 0;
        const char* const* arguments = line.GetArgumentsRange(&count, 1, 3);
        mName = arguments[0];
        // Cleared first so that nothing carries over from the previous block, which used the same
        // object.
        mKernel = SplitKernel{};
        // A template needs all three arguments. Its kernel is copied by value, so later lines
        // change this block's copy and not the template. If the lookup finds no splitter, the
        // kernel stays empty.
        if (count == 3 && mParser)
            if (auto* base = dynamic_cast<cSplitterDescription*>(
                    mParser->FindNamedResourceDescription(arguments, count, kSplitterResourceType)))
                mKernel = base->mKernel;
        if (mpParser)
            mpParser->PushBlock(this);
    }

    void EndBlock(bool abandoned) override
    {
        // An abandoned block registers nothing. A block without a type still registers, with kind
        // kNone and no values to draw.
        if (!abandoned && mParser && !mName.empty()) {
            auto* description = new cSplitterDescription;
            description->mKernel = mKernel;
            description->AddRef();
            mParser->RegisterNamedResourceDescription(mName.c_str(), kSplitterResourceType, description);
            description->Release();
        }
        mName.clear();
    }

    SplitKernel mKernel;

private:
    Plexa::cEffectDescriptionParser* mParser;
    std::string mName;
};

void cKernelCommand::ParseLine(Line& line)
{
    if (mpParser)
        mFunction(mBlock.mKernel, *mpParser, line);
}

} // namespace

uint32_t SplitKernel::ValueCount() const
{
    // Any other kind counts 0 values, so Draw leaves the shape at zeros.
    return mKind == kPlane || mKind == kSphere ? 4 : mKind == kCylinder ? 7 : 0;
}

SplitKernel SplitKernel::Draw(Zo::StdC::Random& random) const
{
    SplitKernel out;
    out.mKind = mKind;
    // One random number is taken for each value, even where the variation is 0, so a plane or
    // sphere uses 4 and a cylinder 7. With base 2, vary 0.5 and r = 0.75 the value is 2 + 0.5 x
    // 0.5 = 2.25.
    for (uint32_t i = 0; i < ValueCount(); ++i)
        out.mBase.mValues[i] =
            mBase.mValues[i] + (2.0f * Zo::StdC::Random::RandomFloat(random) - 1.0f) * mVary.mValues[i];
    // Normalising comes after the variation, which can change the vector's length. The plane's
    // offset is not rescaled with it.
    if (mKind == kPlane)
        Normalise(out.mBase.mValues);
    if (mKind == kCylinder)
        Normalise(out.mBase.mValues + 3);
    // The varied radius is squared, so 2.25 becomes 5.0625. A drawn kernel must not go through
    // Draw again, or its radius would be squared twice.
    if (mKind == kSphere)
        out.mBase.mValues[3] *= out.mBase.mValues[3];
    if (mKind == kCylinder)
        out.mBase.mValues[6] *= out.mBase.mValues[6];
    return out;
}

// Returns the description with one reference for the caller, or null when the stream failed. The
// version is not looked at.
Plexa::cDescription* ReadSplitterDescription(Plexa::cStreamReader& in, uint32_t)
{
    auto* d = new cSplitterDescription;
    d->AddRef();
    SplitKernel& k = d->mKernel;
    k.mKind = in.I32();
    // Planes and spheres share one layout, three raw floats and a single one, first for the base
    // and then for the variation.
    if (k.mKind == SplitKernel::kPlane || k.mKind == SplitKernel::kSphere) {
        in.Raw(k.mBase.mValues, 3);
        k.mBase.mValues[3] = in.Float();
        in.Raw(k.mVary.mValues, 3);
        k.mVary.mValues[3] = in.Float();
    } else if (k.mKind == SplitKernel::kCylinder) {
        for (SplitShape* shape : {&k.mBase, &k.mVary}) {
            in.Raw(shape->mValues, 6);
            shape->mValues[6] = in.Float();
        }
    }
    // The stream is checked once, after all reads. On failure the only reference is dropped, which
    // discards the partly filled description.
    if (!in.Ok()) {
        d->Release();
        return nullptr;
    }
    return d;
}

bool WriteSplitterDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    const auto* d = dynamic_cast<const cSplitterDescription*>(&description);
    if (!d)
        return false;
    const SplitKernel& k = d->mKernel;
    // The order of writes must mirror ReadSplitterDescription. The kind goes first because the
    // reader picks the layout by it, and an unknown kind is written with no values after it.
    out.I32(k.mKind);
    if (k.mKind == SplitKernel::kPlane || k.mKind == SplitKernel::kSphere) {
        out.Raw(k.mBase.mValues, 3);
        out.Float(k.mBase.mValues[3]);
        out.Raw(k.mVary.mValues, 3);
        out.Float(k.mVary.mValues[3]);
    } else if (k.mKind == SplitKernel::kCylinder) {
        for (const SplitShape* shape : {&k.mBase, &k.mVary}) {
            out.Raw(shape->mValues, 6);
            out.Float(shape->mValues[6]);
        }
    }
    return out.Ok();
}

void RegisterSplitterScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // The context must be the description parser, which the block uses for template lookups and
    // registration.
    topLevel.AddCommand("splitter", new cSplitterBlock(static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext())));
}

} // namespace GameComponents
