// Fuzz target: the LineScript parser and its evaluator. The input is a script; it runs as a
// stream in continue mode (every bad line reported and skipped), then line by line through
// the command queue, and every line is also tokenized, evaluated in the three expression
// grammars and parsed against an argument declaration. Bad input must come back as
// LineScript errors, never as crashes. Commands that reach the file system (include,
// sinclude) are left out.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/NullStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/CommandArgs.h"
#include "app/script/linescript/Evaluator.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

namespace {

template <class TFunction>
void Guarded(TFunction function)
{
    try
    {
        function();
    }
    catch (const Zo::LineScript::cError& error)
    {
        if (!error.GetMessage())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (size_t start = 0; start <= input.size();)
    {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        lines.push_back(input.substr(start, end - start));
        start = end + 1;
    }

    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    parser->RegisterCommands();
    parser->RemoveCommand("include");
    parser->RemoveCommand("sinclude");
    Zo::IO::NullStream* output = new Zo::IO::NullStream;
    parser->SetOutputStream(output);
    parser->SetOption(LineScript::Parser::kOptionContinueOnError, true);
    parser->SetVersionRange(1, 3);
    parser->Reset();

    Zo::IO::MemoryStream* stream = new Zo::IO::MemoryStream(const_cast<char*>(input.data()), uint32_t(size), false);
    stream->AddRef();
    Guarded([&] { parser->ParseStream(stream, "fuzz"); });
    stream->Release();
    parser->EndParse(true);

    parser->Reset();
    for (const std::string& line : lines)
        parser->QueueLine(line.c_str());
    for (int pass = 0; pass < 8 && !parser->Update(1.0f, 64); ++pass)
    {
    }
    parser->EndParse(true);

    LineScript::Evaluator& evaluator = parser->GetEvaluator();
    const char* text = nullptr;
    float x = 0;
    std::vector<float> values;
    LineScript::CommandArgs args;
    args.Define("fuzz", {"[<t:cstring>] [<v:float> ...]", &text, &values, "h", "-x^ <x:float>", 0, &x, "h"});
    for (const std::string& line : lines)
    {
        Guarded([&] { evaluator.ParseReal(line.c_str()); });
        Guarded([&] { evaluator.ParseInt(line.c_str()); });
        Guarded([&] { evaluator.ParseBool(line.c_str()); });
        float v[4];
        Guarded([&] { parser->ParseVector4(v, line.c_str()); });
        Guarded([&] { parser->ParseColorRGBA(v, line.c_str()); });
        LineScript::Line tokens;
        Guarded([&] {
            tokens.Tokenize(line.c_str());
            args.Parse(tokens, parser);
        });
    }

    parser->Shutdown();
    parser->Release();
    return 0;
}
