/*
 * Builds volume descriptions from script lines or a stored stream, and writes them back to a
 * stream. The constructor sets up a box two units wide, and the "set" lines then move its corners,
 * so their order matters: a later line overwrites the coordinates it shares with an earlier one.
 * The corner numbering, one bit for each axis, is relied on by the constructor, by "set" and by
 * the slicer's neighbour table. Reader and writer have to keep the same field order.
 */
#include "graphics/objects/game_components/VolumeDescription.h"

#include "graphics/objects/game_components/DescriptionCommands.h"
#include "graphics/renderers/effects/blocks/GameEffectBlock.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <iterator>

namespace GameComponents
{

namespace
{

using Line = LineScript::Line;
using Values = LineScript::Parser;
using Parser = Plexa::IDescriptionParser;
using Volume = cVolumeDescription;

void Alpha(Volume& d, Values& v, Parser*, Line& line)
{
    d.mAlpha = v.ParseFloat(line.GetArguments(1)[0]);
}

void Color(Volume& d, Values& v, Parser*, Line& line)
{
    v.ParseColorRGB(d.mColor, line.GetArguments(1)[0]);
}

void SliceSpacing(Volume& d, Values& v, Parser*, Line& line)
{
    d.mSliceSpacing = v.ParseFloat(line.GetArguments(1)[0]);
}

void Material(Volume& d, Values&, Parser*, Line& line)
{
    // Only the hash of the name is kept. It is taken in lower case, so the case of the letters in
    // the script makes no difference.
    d.mMaterialKey = Zo::StdC::FNV1HashString8(line.GetArguments(1)[0], Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

const LineScript::EnumEntry kSetWords[] = {{"corner", 0}, {"bottom", 1}, {"top", 2}, {"width", 3}, {nullptr, 0}};

void Set(Volume& d, Values& v, Parser*, Line& line)
{
    int32_t count = 0;
    // Two to eight arguments, counting the word itself; each case below narrows that range for its
    // own word.
    const char* const* a = line.GetArgumentsRange(&count, 2, 8);
    const int32_t word = LineScript::EnumLookup(a[0], kSetWords);
    auto value = [&](int32_t i) { return v.ParseFloat(a[i]); };
    switch (word) {
    case 0: {
        // The word, the corner index and three coordinates are the least that can place a corner.
        if (count < 5)
            throw Zo::LineScript::cError("Expecting at least %d arguments", 5);
        const int32_t corner = VolumeCornerIndex(v.ParseInt(a[1]));
        if (corner < 0)
            throw Zo::LineScript::cError("corner '%s' names no corner of the box", a[1]);
        for (int i = 0; i < 3; ++i)
            d.mCorners[corner].mPosition[i] = value(2 + i);
        // The texture coordinate changes only when all eight arguments are present; otherwise the
        // corner keeps the one it had.
        if (count == 8)
            for (int i = 0; i < 3; ++i)
                d.mCorners[corner].mTexture[i] = value(5 + i);
        break;
    }
    case 1:
    case 2: {
        if (count > 3)
            throw Zo::LineScript::cError("Expecting at most %d arguments", 3);
        // Bit 2 of the index is z, so corners 0 to 3 form the bottom and 4 to 7 the top. Only z
        // changes, and the third texture coordinate too when a third argument is given.
        const int first = word == 1 ? 0 : 4;
        for (int c = first; c < first + 4; ++c) {
            d.mCorners[c].mPosition[2] = value(1);
            if (count == 3)
                d.mCorners[c].mTexture[2] = value(2);
        }
        break;
    }
    default: {
        if (count > 2)
            throw Zo::LineScript::cError("Expecting at most %d arguments", 2);
        // The full width is split evenly around the origin: 3 puts x and y at -1.5 and 1.5.
        // Heights and texture coordinates are left alone.
        const float half = value(1) * 0.5f;
        for (int c = 0; c < 8; ++c) {
            d.mCorners[c].mPosition[0] = (c & 1) ? half : -half;
            d.mCorners[c].mPosition[1] = (c & 2) ? half : -half;
        }
        break;
    }
    }
}

using Block = GameEffects::tDescriptionBlock<Volume>;
const Block::Keyword kKeywords[] = {
    {"alpha", &Alpha}, {"color", &Color}, {"slicespacing", &SliceSpacing}, {"material", &Material}, {"set", &Set},
};

} // namespace

cVolumeDescription::cVolumeDescription()
{
    for (int c = 0; c < 8; ++c)
        for (int axis = 0; axis < 3; ++axis) {
            // Corner 5 is binary 101, so x and z are set and y is clear: position (1, -1, 1),
            // texture coordinate (1, 0, 1).
            const bool set = (c >> axis) & 1;
            mCorners[c].mPosition[axis] = set ? 1.0f : -1.0f;
            mCorners[c].mTexture[axis] = set ? 1.0f : 0.0f;
        }
}

int32_t VolumeCornerIndex(int32_t index)
{
    if (index >= 0 && index <= 7)
        return index;
    // Negative numbers and 8 end here; 0 to 7 have already returned.
    if (index < 9)
        return -1;
    // Only whether a digit is odd counts. 110 gives 0 + 2 + 4 = 6, and 10 gives 2. The result
    // stays within 0 to 7, so it can index the corners directly.
    return ((index % 10) & 1) | (((index / 10) % 10) & 1) << 1 | (index >= 100 ? 4 : 0);
}

Plexa::cDescription* ReadVolumeDescription(Plexa::cStreamReader& in, uint32_t)
{
    auto* d = new cVolumeDescription;
    d->AddRef();
    // Colour and alpha keep their constructor values, as the stream does not hold them.
    in.Raw(d->mSliceAnchor, 3);
    d->mSliceSpacing = in.Float();
    d->mMaterialKey = in.U64();
    for (VolumeCorner& corner : d->mCorners) {
        in.Raw(corner.mPosition, 3);
        in.Raw(corner.mTexture, 3);
    }
    // One check covers all the reads above; on failure the reference is given up and the caller
    // gets null.
    if (!in.Ok()) {
        d->Release();
        return nullptr;
    }
    return d;
}

bool WriteVolumeDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    // Another description type is turned down before any output.
    const auto* d = dynamic_cast<const cVolumeDescription*>(&description);
    if (!d)
        return false;
    out.Raw(d->mSliceAnchor, 3);
    out.Float(d->mSliceSpacing);
    out.U64(d->mMaterialKey);
    for (const VolumeCorner& corner : d->mCorners) {
        out.Raw(corner.mPosition, 3);
        out.Raw(corner.mTexture, 3);
    }
    return out.Ok();
}

void RegisterVolumeScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("volume", new Block(parser, cVolumeDescription::kBlockId, kKeywords, std::size(kKeywords)));
    // The null builder means this line, unlike "text", has no function for making a description
    // out of its own options.
    effectBlock.AddCommand("volume", new cGroupCommand(cVolumeDescription::kComponentType, nullptr));
}

} // namespace GameComponents
