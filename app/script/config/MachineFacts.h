#pragma once
// The machine facts the configuration scripts test: 37 numbers and 15 texts about the
// processor, memory, operating system, program and graphics device, each under a fixed
// variable name. GatherFacts fills them into the script state; PublishFacts sets them as
// the interpreter's variables (numbers with at most 6 decimals, trailing zeros dropped).

#include <cstdint>
#include <string>

struct ConfigScriptState;
struct cSystemInfo;
class IDisplayFacts;
class cPropertyList;

namespace LineScript {
class Parser;
}

// Indexes of the facts that other code reads by number.
enum NumericFact : int32_t
{
    kFactCpuSpeed = 0,
    kFactDriverBuild = 2,
    kFactHasDebugger = 3,
    kFactScreenWidth = 9,
    kFactTextureMemory = 15,
    kFactMaxPSConstants = 21,
    kFactFpBlending = 27,
    kFactOs64Bit = 32,
};
enum TextFact : int32_t
{
    kFactAppName = 2,
    kFactPlatform = 7,
    kFactGraphicsDriver = 10,
    kFactGraphicsCardRemapped = 12,
    kFactGraphicsCardIDs = 13,
};

// The variable names, by index (null past the end).
const char* GetNumericFactName(int32_t index);
const char* GetTextFactName(int32_t index);

struct MachineFactSources
{
    const cSystemInfo* mpSystem = nullptr;
    IDisplayFacts* mpDisplay = nullptr; // null: no graphics facts
    const cPropertyList* mpAppProperties = nullptr;
    bool mbDebuggerAttached = false;
};

// Sizes and fills both fact arrays; copies the adapter's vendor and device ids into the state
// unless they are overridden.
void GatherFacts(ConfigScriptState& state, const MachineFactSources& sources);
// Sets every fact as a variable of the interpreter, as it stands: a '$' in a machine's name
// or a card's description is not expanded.
void PublishFacts(const ConfigScriptState& state, LineScript::Parser& parser);
// A number as the scripts see it ("2400.5", "1", "0.25").
std::string FormatFactValue(float value);
