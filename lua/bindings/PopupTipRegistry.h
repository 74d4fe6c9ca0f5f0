#pragma once
// cPopupTipRegistry: the popup tips that scripts registered, by the lower-case FNV-1 id of the
// tip's name. Each tip names a Lua table (its namespace) with three functions: element 1 runs
// once when the tip starts, element 2 is the tip's coroutine, resumed once per frame while it
// may run, element 3 is told the new game-state id on every state change (before any tip is
// resumed in that frame). A tip is forgotten when its coroutine finishes or fails.
// Main thread only.

#include "data/descriptors/tables/CinematicUnlockWeapon.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class ILuaSystem;

struct cPopupTipEntry
{
    std::string mName;
    uint32_t mKey = 0;
    OV::PopupTip mTip{};
    uint32_t mThread = 0; // 0 while not started
};

class cPopupTipRegistry
{
public:
    static constexpr int32_t kThreadKind = 1;
    static constexpr uint32_t kThreadMode = 3;
    static constexpr int32_t kEnterFunction = 1;
    static constexpr int32_t kBodyFunction = 2;
    static constexpr int32_t kStateChangeFunction = 3;

    cPopupTipRegistry();

    // The entry of key, inserting an empty one when missing.
    cPopupTipEntry& FindOrInsert(uint32_t key);
    cPopupTipEntry* Find(uint32_t key);
    // Registers (or re-registers, keeping its thread) the tip of that name; the namespace is
    // cut to what the record holds.
    cPopupTipEntry& Register(const char* name, const char* nameSpace);
    static uint32_t KeyOf(const char* name);

    void StartAll(ILuaSystem& lua, uint64_t timeMs);
    // Once per frame with the state machine's current state.
    void Update(ILuaSystem& lua, uint64_t timeMs, int32_t currentState);
    void Remove(uint32_t key, ILuaSystem* lua);
    void Clear();

    size_t GetCount() const { return mEntries.size(); }
    int32_t GetLastState() const { return mLastState; }

private:
    void Start(cPopupTipEntry& entry, ILuaSystem& lua, uint64_t timeMs);
    static std::string NamespaceOf(const cPopupTipEntry& entry);

    std::unordered_map<uint32_t, cPopupTipEntry> mEntries;
    int32_t mLastState = -1;
};

// The one registry, created on first use.
cPopupTipRegistry& GetPopupTipRegistry();
