#pragma once
// The script side the game's effect component types share: the common description header of
// the aura and creature types, the block that defines a named description ("tarnAura name
// [x base] ... end") with its keyword commands, and the helpers of the keywords (the life
// line and the list keywords).
//
// A block line takes one to three arguments: the name, a word that is not read, and the name
// of an existing description of the type to start from (the defaults when unknown). The block's
// keywords write into the working description; at "end" a copy is registered with the effects
// system's description parser under the name (the first of a name wins).

#include "graphics/renderers/effects/blocks/EffectCurves.h"

#include "effects/Description.h"
#include "effects/IDescriptionParser.h"

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GameEffects
{

// The first fields of the aura and creature descriptions.
class cTimedDescription : public Plexa::cDescription
{
public:
    static constexpr uint32_t kFlagAnimated = 0x1;
    static constexpr uint32_t kFlagSustain = 0x4000000;
    static constexpr uint32_t kStoredFlagMask = 0x07FFFFFF;

    explicit cTimedDescription(uint32_t typeTag) : mTypeTag(typeTag) {}

    uint32_t mTypeTag;
    uint32_t mFlags = 0;
    float mLife = 0.0f;
    uint16_t mRepeat = 0; // 0: forever
};

// The positional arguments of a list keyword: at least one.
std::vector<const char*> ListArguments(LineScript::Line& line);

// "life seconds [-single | -loop [n] | -sustain [n]]": sets the animated bit and the life;
// -single wins over -loop, -loop over -sustain; without them the repeat count stays.
void ParseLifeLine(cTimedDescription& description, LineScript::Parser& values, LineScript::Line& line);

// A list keyword: the list is emptied and the animated bit and the keyword's bit are set; one
// value goes to the fixed field, several fill the list.
template <class T, class ParseValue>
void ParseListKeyword(uint32_t& flags, uint32_t bit, T& fixed, std::vector<T>& list, LineScript::Line& line,
                      ParseValue parse)
{
    const std::vector<const char*> arguments = ListArguments(line);
    list.clear();
    flags |= cTimedDescription::kFlagAnimated | bit;
    if (arguments.size() == 1) {
        fixed = parse(arguments[0]);
        return;
    }
    for (const char* text : arguments)
        list.push_back(parse(text));
}

Float2 ParseFloat2(LineScript::Parser& values, const char* text);
Float3 ParseFloat3(LineScript::Parser& values, const char* text);
Float4 ParseFloat4(LineScript::Parser& values, const char* text);

// The block that defines one named description of type Data (copyable, default constructed
// with the type's defaults, with the static kComponentType).
template <class Data>
class tDescriptionBlock final : public LineScript::CommandBlock
{
public:
    using KeywordFunction = void (*)(Data& description, LineScript::Parser& values, Plexa::IDescriptionParser* parser,
                                     LineScript::Line& line);
    struct Keyword
    {
        const char* mName;
        KeywordFunction mFunction;
    };

    tDescriptionBlock(Plexa::IDescriptionParser* parser, uint32_t blockTag, const Keyword* keywords, size_t count)
        : mDescriptionParser(parser), mBlockTag(blockTag), mKeywords(keywords, keywords + count)
    {
    }

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* arguments = line.GetArgumentsRange(&count, 1, 3);
        mName = arguments[0];
        mWorking = Data();
        if (count == 3 && mDescriptionParser)
            if (auto* base =
                    dynamic_cast<Data*>(mDescriptionParser->FindNamedDescription(arguments, count, Data::kComponentType)))
                mWorking = *base;
        if (mpParser)
            mpParser->PushBlock(this);
    }

    void SetParser(LineScript::Parser* parser, void*) override
    {
        LineScript::CommandBlock::SetParser(parser, this);
        for (const Keyword& keyword : mKeywords)
            AddCommand(keyword.mName, new cKeyword(keyword.mFunction));
    }

    void EndBlock(bool abandoned) override
    {
        if (!abandoned && mDescriptionParser && !mName.empty()) {
            auto* description = new Data(mWorking);
            description->AddRef();
            mDescriptionParser->RegisterNamedDescription(mName.c_str(), Data::kComponentType, description);
            description->Release(); // the store keeps its own reference
        }
        mName.clear();
    }

    Data& Working() { return mWorking; }
    uint32_t BlockTag() const { return mBlockTag; }

private:
    class cKeyword final : public LineScript::Command
    {
    public:
        explicit cKeyword(KeywordFunction function) : mFunction(function) {}
        void SetParser(LineScript::Parser* parser, void* context) override
        {
            LineScript::Command::SetParser(parser, context);
            mOwner = static_cast<tDescriptionBlock*>(context);
        }
        void ParseLine(LineScript::Line& line) override
        {
            if (mOwner && mpParser)
                mFunction(mOwner->mWorking, *mpParser, mOwner->mDescriptionParser, line);
        }

    private:
        KeywordFunction mFunction;
        tDescriptionBlock* mOwner = nullptr;
    };

    Plexa::IDescriptionParser* mDescriptionParser;
    uint32_t mBlockTag;
    std::vector<Keyword> mKeywords;
    Data mWorking;
    std::string mName;
};

} // namespace GameEffects
