// Our side of the cross-check against Pure Data: loads one patch file, runs the engine's updates
// (callbacks, then clocks, every 10 ms of logical time from 0) until the patch sends "pd quit" or two
// seconds have passed, and writes what its "print" objects printed, one line each, in Pure
// Data's form. The random generator starts from a fixed seed.
#include "../PatchTestSupport.h"

#include "audio/patches/Canvas.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/SymbolTable.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool gQuit = false;

void Quit(ZoPd::t_receiver*) { gQuit = true; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s patch.pd\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();

    using namespace ZoPd;
    PdTest::cPatchEngine engine;
    if (!engine.ready)
        return 1;
    std::vector<std::string> lines;
    PdTest::InstallRecordingPrint(&lines);
    // The receiver "pd" takes "quit".
    t_class* pdClass = NewClass(InternSymbol("pd"), nullptr, nullptr, sizeof(t_receiver), kClassPlain);
    AddMethod(pdClass, Method<&Quit>(), InternSymbol("quit"));
    t_receiver pd{pdClass};
    BindReceiver(&pd, InternSymbol("pd"));

    if (!engine.Load(text.str()))
    {
        std::fprintf(stderr, "%s made no canvas\n", argv[1]);
        return 1;
    }
    // The first update runs at time 0, where Pure Data sends loadbang.
    for (int step = 0; step <= 200 && !gQuit; ++step)
        engine.Update(step * 0.01, 0.01f);
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    UnbindReceiver(&pd, InternSymbol("pd"));
    return 0;
}
