#pragma once
// cMasterGameSimulator: the one program-wide simulator that only owns a script system with
// the simulator bindings, whose state and heap server-mode simulators share.

#include <cstdint>

class IScriptSystem;

class cMasterGameSimulator
{
public:
    // Makes the master (replacing none: a second call does nothing and returns the first) over
    // the given script system: 1024 thread slots, creation value 60, a heap of (n + 3) x 2 MiB,
    // then the simulator bindings. The script system is borrowed.
    static cMasterGameSimulator* Create(uint32_t n, IScriptSystem* scriptSystem);
    // Shuts its script system down and frees it.
    static void Destroy();
    static cMasterGameSimulator* Get();
    // The master's script system, or null without a master.
    static IScriptSystem* GetScriptSystem();

    uint32_t mWords[2] = {0, 0};
    IScriptSystem* mScriptSystem = nullptr;
};
