// Fuzz target: configuration and application-states scripts. The input runs as a
// configuration script (option and vendor blocks, alerts, properties, facts) in continue
// mode, and as an application-states file whose states are then entered in turn. Bad input
// must come back as LineScript errors, never as crashes. Commands that reach the file system
// (include, sinclude) are left out; alert boxes are answered at once.
#include <cstdint>
#include <vector>

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/script/config/ConfigCommands.h"
#include "app/script/config/ConfigScriptState.h"
#include "app/script/config/MachineFacts.h"
#include "app/script/linescript/Parser.h"
#include "app/script/states/AppStateManager.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/trace/AssertDialog.h"

namespace {

Zo::Trace::AlertAnswer NoBox(const char*, const char*, void*)
{
    return Zo::Trace::AlertAnswer::kIgnore;
}

void RunStream(LineScript::Parser* parser, const uint8_t* data, size_t size)
{
    auto* stream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(data), uint32_t(size), false);
    stream->AddRef();
    try
    {
        parser->ParseStream(stream, "fuzz");
    }
    catch (const Zo::LineScript::cError&)
    {
    }
    stream->Release();
    parser->EndParse(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    Zo::Trace::SetAlertHandler(NoBox, nullptr);
    cPropertyManager properties;
    properties.DeclareProperty("detail", 0x7E01, 9);
    properties.DeclareProperty("bloom", 0x7E02, 1);
    SetPropertyManager(&properties);

    ConfigScriptState state;
    state.mVendorId = 0x10DE;
    state.mDeviceId = 0x0402;
    MachineFactSources sources;
    GatherFacts(state, sources);
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    parser->RegisterCommands();
    parser->RemoveCommand("include");
    parser->RemoveCommand("sinclude");
    parser->SetCommandContext(&state);
    RegisterConfigCommands(*parser);
    parser->SetOption(LineScript::Parser::kOptionContinueOnError, true);
    parser->Reset();
    RunStream(parser, data, size);
    parser->Shutdown();
    parser->Release();

    auto* states = new AppStateManager;
    states->Initialize(nullptr);
    LineScript::Parser* stateParser = states->GetParser();
    stateParser->RemoveCommand("include");
    stateParser->RemoveCommand("sinclude");
    stateParser->SetOption(LineScript::Parser::kOptionContinueOnError, true);
    RunStream(stateParser, data, size);
    std::vector<int32_t> ids;
    for (const auto& entry : states->GetStateNames())
        ids.push_back(entry.second);
    for (int32_t id : ids)
    {
        states->GotoState(id);
        states->GotoPendingState();
    }
    states->GotoPreviousState();
    states->Shutdown();
    states->Release();

    for (uint32_t id : {0x7E01u, 0x7E02u})
        AppPropertyList().RemoveProperty(id);
    SetPropertyManager(nullptr);
    Zo::Trace::SetAlertHandler(nullptr, nullptr);
    return 0;
}
