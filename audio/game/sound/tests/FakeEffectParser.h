// A description parser that records the inline components added through it, with the command
// block of an effect definition and a line parser's top level for a type's commands; numbers
// are read with strtof.
#pragma once

#include "effects/Description.h"
#include "effects/IDescriptionParser.h"

#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <cstdlib>
#include <vector>

namespace SoundTesting
{

// Stands in for the effect parser so that a test can feed it description commands and look at the
// result. Inline components end up in mInlines with a reference each, while named descriptions and
// resources are reported as not found. The constructor ties mEffectBlock to mLineParser and to
// this object, and the destructor gives all references back.
class cFakeEffectParser final : public Plexa::IDescriptionParser
{
public:
    struct Inline
    {
        uint32_t mType;
        Plexa::cDescription* mDescription; // with a reference
        bool mIgnoreLength;
    };

    cFakeEffectParser()
    {
        mLineParser = LineScript::CreateParser();
        mLineParser->AddRef();
        mEffectBlock = new LineScript::CommandBlock;
        mEffectBlock->AddRef();
        // The block is given this object's address, so the object must stay where it is while the
        // block is in use.
        mEffectBlock->SetParser(mLineParser, this);
    }
    ~cFakeEffectParser()
    {
        for (Inline& entry : mInlines)
            entry.mDescription->Release();
        // The block goes before the parser it was set up with.
        mEffectBlock->Release();
        mLineParser->Release();
    }
    // A copy would release the same descriptions, block and parser a second time.
    cFakeEffectParser(const cFakeEffectParser&) = delete;
    cFakeEffectParser& operator=(const cFakeEffectParser&) = delete;

    int32_t FindNamedDescriptionIndex(const char*, uint32_t) override { return -1; }
    Plexa::cDescription* FindNamedDescription(const char* const*, int32_t, uint32_t) override { return nullptr; }
    void RegisterNamedDescription(const char*, uint32_t, Plexa::cDescription*) override {}
    uint64_t FindResourceId(uint32_t, const char*) override { return Plexa::kNoResource; }
    void AddNamedComponent(LineScript::Line&, const char*, uint32_t, bool) override {}
    void AddInlineComponent(LineScript::Line&, uint32_t type, Plexa::cDescription* description,
                            bool ignoreLength) override
    {
        // Taken before the pointer is stored; the destructor releases it.
        description->AddRef();
        mInlines.push_back({type, description, ignoreLength});
    }
    float ParseFloat(const char* text) override { return std::strtof(text, nullptr); }
    int32_t ParseInt(const char* text) override { return int32_t(std::strtol(text, nullptr, 10)); }
    // Numbers only: "2" is true, while "true" reads as 0 and is false.
    bool ParseBool(const char* text) override { return ParseInt(text) != 0; }
    // Reads one number into all three parts, so "1 2 3" gives (1, 1, 1).
    void ParseVector3(float out[3], const char* text) override { out[0] = out[1] = out[2] = ParseFloat(text); }

    LineScript::Parser* mLineParser = nullptr;
    LineScript::CommandBlock* mEffectBlock = nullptr;
    std::vector<Inline> mInlines;
};

} // namespace SoundTesting
