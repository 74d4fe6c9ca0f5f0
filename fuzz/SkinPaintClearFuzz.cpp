// Fuzz target: the skin paint clear's outside input. The first byte picks the reader: 0 the
// clear description (type 34, version 4), anything else script text fed line by line to an
// effect block with the clear commands. A record that reads whole must write and read back the
// same bytes; script lines may only fail with the parser's error.
#include "skinner/paint/SkinPaintClear.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Parser.h"
#include "effects/EffectStream.h"
#include "effects/IDescriptionParser.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace LineScript {
Parser* CreateParser();
}

namespace {

template <typename Write>
std::vector<uint8_t> Written(Write write)
{
    Plexa::cStreamWriter counter(nullptr);
    write(counter);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    write(writer);
    if (!writer.Ok())
        std::abort();
    return bytes;
}

void Clear(const uint8_t* data, size_t size)
{
    Zo::IO::MemoryStream in(const_cast<uint8_t*>(data), uint32_t(size), true, false);
    Plexa::cStreamReader reader(in);
    Plexa::cDescription* d = Skinner::ReadClearDescription(reader, Skinner::kClearVersion);
    if (!d)
        return;
    std::vector<uint8_t> first = Written([&](Plexa::cStreamWriter& w) { Skinner::WriteClearDescription(*d, w); });
    Zo::IO::MemoryStream again(first.data(), uint32_t(first.size()), true, false);
    Plexa::cStreamReader reader2(again);
    Plexa::cDescription* back = Skinner::ReadClearDescription(reader2, Skinner::kClearVersion);
    if (!back)
        std::abort();
    if (Written([&](Plexa::cStreamWriter& w) { Skinner::WriteClearDescription(*back, w); }) != first)
        std::abort();
    back->Release();
    d->Release();
}

class cDescriptions final : public Plexa::IDescriptionParser
{
public:
    ~cDescriptions()
    {
        for (auto& [name, d] : mNamed)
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
        description->AddRef();
        mInline.push_back(description);
    }
    std::vector<Plexa::cDescription*> mInline;
    float ParseFloat(const char*) override { return 0; }
    int32_t ParseInt(const char*) override { return 0; }
    bool ParseBool(const char*) override { return false; }
    void ParseVector3(float out[3], const char*) override { out[0] = out[1] = out[2] = 0; }
    std::map<std::string, Plexa::cDescription*> mNamed;
};

void Script(const uint8_t* data, size_t size)
{
    cDescriptions descriptions;
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    parser->RegisterCommands();
    auto* effectBlock = new LineScript::CommandBlock();
    effectBlock->AddRef();
    effectBlock->SetParser(parser, &descriptions);
    Skinner::ClearComponentType().registerCommands(*effectBlock, *parser);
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
    // Whatever was added must write and read back.
    for (Plexa::cDescription* d : descriptions.mInline) {
        std::vector<uint8_t> bytes = Written([&](Plexa::cStreamWriter& w) { Skinner::WriteClearDescription(*d, w); });
        Clear(bytes.data(), bytes.size());
    }
    effectBlock->Release();
    parser->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 0)
        Clear(data + 1, size - 1);
    else
        Script(data + 1, size - 1);
    return 0;
}
