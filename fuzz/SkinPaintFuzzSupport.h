#pragma once
// What the skin paint fuzz targets share: the bytes a writer writes, the read, write and
// read-back check of a description, the description parser their scripts register into and
// script text fed line by line to a parser with a component's commands.

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Parser.h"
#include "effects/Description.h"
#include "effects/EffectStream.h"
#include "effects/IDescriptionParser.h"
#include "fuzz/WrittenBytes.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace LineScript {
Parser* CreateParser();
}

namespace SkinPaintFuzz {

using FuzzStream::Written;

// A description that read (read(reader), null when it does not) must write bytes that read
// back (readBack(reader)) into a description writing the same bytes (write(description, writer)).
template <typename Read, typename ReadBack, typename Write>
void CheckDescription(const uint8_t* data, size_t size, Read read, ReadBack readBack, Write write)
{
    Zo::IO::MemoryStream in(const_cast<uint8_t*>(data), uint32_t(size), true, false);
    Plexa::cStreamReader reader(in);
    Plexa::cDescription* d = read(reader);
    if (!d)
        return;
    std::vector<uint8_t> first = Written([&](Plexa::cStreamWriter& w) { write(*d, w); });
    Zo::IO::MemoryStream again(first.data(), uint32_t(first.size()), true, false);
    Plexa::cStreamReader reader2(again);
    Plexa::cDescription* back = readBack(reader2);
    if (!back)
        std::abort();
    if (Written([&](Plexa::cStreamWriter& w) { write(*back, w); }) != first)
        std::abort();
    back->Release();
    d->Release();
}

// Keeps the named descriptions a script registers (a name may stand for none) and, when asked,
// the inline ones it adds, each with a reference.
class cDescriptions final : public Plexa::IDescriptionParser
{
public:
    explicit cDescriptions(bool keepInline) : mKeepInline(keepInline) {}
    ~cDescriptions()
    {
        for (auto& [name, d] : mNamed)
            if (d)
                d->Release();
        for (Plexa::cDescription* d : mInline)
            d->Release();
    }
    int32_t FindNamedDescriptionIndex(const char* name, uint32_t) override { return mNamed.count(name) ? 0 : -1; }
    Plexa::cDescription* FindNamedDescription(const char* const* arguments, int32_t count, uint32_t) override
    {
        if (count <= 2)
            return nullptr;
        auto it = mNamed.find(arguments[2]);
        return it == mNamed.end() ? nullptr : it->second;
    }
    void RegisterNamedDescription(const char* name, uint32_t, Plexa::cDescription* description) override
    {
        if (mNamed.count(name))
            return;
        description->AddRef();
        mNamed[name] = description;
    }
    uint64_t FindResourceId(uint32_t, const char*) override { return ~0ull; }
    void AddNamedComponent(LineScript::Line&, const char*, uint32_t, bool) override {}
    void AddInlineComponent(LineScript::Line&, uint32_t, Plexa::cDescription* description, bool) override
    {
        if (!mKeepInline)
            return;
        description->AddRef();
        mInline.push_back(description);
    }
    float ParseFloat(const char*) override { return 0; }
    int32_t ParseInt(const char*) override { return 0; }
    bool ParseBool(const char*) override { return false; }
    void ParseVector3(float out[3], const char*) override { out[0] = out[1] = out[2] = 0; }

    std::map<std::string, Plexa::cDescription*> mNamed;
    std::vector<Plexa::cDescription*> mInline;

private:
    bool mKeepInline;
};

// Feeds the text line by line (lines holding a NUL are passed over) to a parser whose effect
// block registers into descriptions and carries the commands registerCommands(block, parser)
// adds; with pushBlock that block is the current one from the start. A line may only fail
// with the parser's error. check() runs after the parse ends, while the parser lives.
template <typename Register, typename Check>
void ParseScript(const uint8_t* data, size_t size, cDescriptions& descriptions, bool pushBlock,
                 Register registerCommands, Check check)
{
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    parser->RegisterCommands();
    auto* effectBlock = new LineScript::CommandBlock();
    effectBlock->AddRef();
    effectBlock->SetParser(parser, &descriptions);
    registerCommands(*effectBlock, *parser);
    if (pushBlock)
        parser->PushBlock(effectBlock);
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find('\0') == std::string::npos) {
            try {
                parser->ParseLine(line.c_str());
            } catch (const Zo::LineScript::cError&) {
            }
        }
        start = end + 1;
    }
    parser->EndParse(true);
    check();
    effectBlock->Release();
    parser->Release();
}

} // namespace SkinPaintFuzz
