// Fuzz target: gait script text parsed line by line through the gait keyword handlers into a
// gait description with a few keys of each kind. Bad lines must end as LineScript errors;
// the key lists never change size.
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "animation/runtime/GaitKeywords.h"
#include "app/script/linescript/Parser.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    ProceduralAnim::GaitDescription gait;
    GaitTrackSet keys;
    keys.position.resize(2);
    keys.rotation.resize(1);
    gait.keys = &keys;
    ProceduralAnim::GaitDescription* current = &gait;

    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    RegisterGaitKeywords(*parser, &current);
    int32_t lineNumber = 0;
    for (size_t start = 0; start <= input.size(); ++lineNumber)
    {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        // Every fourth line the key mode moves on (3 is no list at all).
        gait.keyMode = lineNumber / 4 % 4;
        parser->TryParseLine(input.substr(start, end - start).c_str());
        start = end + 1;
    }
    if (keys.position.size() != 2 || keys.rotation.size() != 1 || !keys.scalar.empty())
        __builtin_trap();
    parser->Shutdown();
    parser->Release();
    return 0;
}
