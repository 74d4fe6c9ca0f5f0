// LineScript throughput: parsing and running a 10,000-line configuration script from a file,
// and evaluating 1,000,000 short expressions.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/Evaluator.h"
#include "app/script/linescript/Parser.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

namespace {

// A configuration script of the usual kinds of lines, 10,000 lines long.
std::string MakeConfigScript()
{
    // The header defines the option command that each block below calls, so it has to come first.
    // It accounts for the three lines the counter starts with.
    std::string script = "define option (name value)\n  set &{name} &value\nenddef\n";
    int lines = 3;
    // Whole blocks are added until the count reaches 10,000, so the script runs slightly over: 834
    // blocks give 3 + 834 * 12 = 10,011 lines.
    for (int i = 0; lines < 10000; ++i)
    {
        char block[512];
        // The count is i * 4 + 1, so group 24 has 97 and takes the else branch, while group 25 has
        // 101 and takes the first. A filled block stays well under the 512-byte buffer.
        std::snprintf(block, sizeof block,
                      "# option group %d\n"
                      "namespace group%d\n"
                      "  seti count %d*4+1\n"
                      "  setf scale %d.5/2 # half\n"
                      "  set name \"Option %d\"\n"
                      "  if ($count > 100 and varExists(name))\n"
                      "    setb large 1\n"
                      "  else\n"
                      "    setb large 0\n"
                      "  endif\n"
                      "  create option (mode%d $count)\n"
                      "end\n",
                      i, i, i, i, i, i);
        script += block;
        lines += 12;
    }
    return script;
}

void BM_ParseConfigScript(benchmark::State& state)
{
    const std::string path = Zo::Test::ProcessScratchDirectory() / "linescript-bench.txt";
    const std::string script = MakeConfigScript();
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the first ParseFile. Binary mode keeps the file's size equal to script.size(), which
    // the byte rate uses.
    std::ofstream(path, std::ios::binary) << script;
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    parser->RegisterCommands();
    int64_t lines = 0;
    for (auto _ : state)
    {
        parser->Reset();
        parser->ParseFile(path.c_str());
        // EndParse's return value is summed over the passes, since the item rate covers the whole
        // run.
        lines += parser->EndParse(false);
    }
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
    parser->Shutdown();
    parser->Release();
    std::filesystem::remove(path);
}
BENCHMARK(BM_ParseConfigScript)->Unit(benchmark::kMillisecond);

void BM_EvaluateShortExpressions(benchmark::State& state)
{
    static const char* const kReal[] = {"1+2*3", "2^3^2", "-7%3", "sqrt(16)+1.5", "round(-2.5)*pi"};
    static const char* const kInt[] = {"7/2", "0x1F+010", "abs(-5)*3", "(1+2)*(3+4)", "2^10-1"};
    static const char* const kBool[] = {"not 1 == 2", "1 < 2 and 3 >= 3", "on or off", "(4 != 4) or true"};
    LineScript::Evaluator evaluator;
    constexpr int kCount = 1000000;
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            // The remainder by 3 picks the result type and a second remainder the text: i = 7
            // gives ParseInt on kInt[2], "abs(-5)*3". The table lengths 5 and 4 share no factor
            // with 3, so every expression gets its turn.
            switch (i % 3)
            {
            case 0: benchmark::DoNotOptimize(evaluator.ParseReal(kReal[i % 5])); break;
            case 1: benchmark::DoNotOptimize(evaluator.ParseInt(kInt[i % 5])); break;
            default: benchmark::DoNotOptimize(evaluator.ParseBool(kBool[i % 4])); break;
            }
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK(BM_EvaluateShortExpressions)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
