// Fuzz target: "Properties.txt" run through the property manager's parser with its four
// commands (property, propertyGroup, propertyList, appProperties). The script runs as a
// stream in continue mode; bad lines come back as LineScript errors reported on the output,
// never as crashes, hangs or leaks. Commands that reach the file system (include, sinclude)
// are left out.
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/NullStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 14)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    auto* manager = new cPropertyManager(nullptr);
    manager->Initialize();
    LineScript::Parser* parser = manager->GetParser();
    if (parser)
    {
        manager->SetLenientSyntax(size % 2 == 1); // as with the switch "orvel"
        parser->RemoveCommand("include");
        parser->RemoveCommand("sinclude");
        parser->SetOutputStream(new Zo::IO::NullStream);
        parser->Reset();
        auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(input.data()), uint32_t(size), false);
        stream->AddRef();
        try
        {
            parser->ParseStream(stream, "Properties.txt");
        }
        catch (const Zo::LineScript::cError&)
        {
        }
        stream->Release();
        parser->EndParse(true);
    }
    std::vector<uint32_t> groups;
    manager->GetPropertyGroupIDs(groups);
    manager->Dispose();
    manager->Release();
    AppPropertyList().Clear();
    return 0;
}
