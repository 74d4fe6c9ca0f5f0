// Fuzz target: the skin paint distribute's outside input. The first byte picks the reader: 1 or
// 2 the distribute description of that version (type 35), anything else script text fed line by
// line to the top level and an effect block with the distribute commands (particles "a" and "b"
// are known). A record that reads whole must write and read back the same version 2 bytes;
// script lines may only fail with the parser's error.
#include "skinner/paint/SkinPaintDistribute.h"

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

void Distribute(const uint8_t* data, size_t size, uint32_t version)
{
    Zo::IO::MemoryStream in(const_cast<uint8_t*>(data), uint32_t(size), true, false);
    Plexa::cStreamReader reader(in);
    Plexa::cDescription* d = Skinner::ReadDistributeDescription(reader, version);
    if (!d)
        return;
    std::vector<uint8_t> first = Written([&](Plexa::cStreamWriter& w) { Skinner::WriteDistributeDescription(*d, w); });
    Zo::IO::MemoryStream again(first.data(), uint32_t(first.size()), true, false);
    Plexa::cStreamReader reader2(again);
    Plexa::cDescription* back = Skinner::ReadDistributeDescription(reader2, Skinner::kDistributeVersion);
    if (!back)
        std::abort();
    if (Written([&](Plexa::cStreamWriter& w) { Skinner::WriteDistributeDescription(*back, w); }) != first)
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
    for (const char* name : {"a", "b"})
        descriptions.mNamed[name] = nullptr;
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    parser->RegisterCommands();
    auto* effectBlock = new LineScript::CommandBlock();
    effectBlock->AddRef();
    effectBlock->SetParser(parser, &descriptions);
    Skinner::DistributeComponentType().registerCommands(*effectBlock, *parser);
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
    // Whatever was added or defined must write and read back.
    for (auto& [name, d] : descriptions.mNamed)
        if (d)
            descriptions.mInline.push_back(d), d->AddRef();
    for (Plexa::cDescription* d : descriptions.mInline) {
        std::vector<uint8_t> bytes = Written([&](Plexa::cStreamWriter& w) { Skinner::WriteDistributeDescription(*d, w); });
        Distribute(bytes.data(), bytes.size(), Skinner::kDistributeVersion);
    }
    effectBlock->Release();
    parser->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 1 || data[0] == 2)
        Distribute(data + 1, size - 1, data[0]);
    else
        Script(data + 1, size - 1);
    return 0;
}
