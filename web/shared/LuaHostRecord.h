#pragma once
// The process-wide record that holds a Lua system with a few values beside it. Nothing writes
// it after construction; the sign-in flow reads its second flag (GetLuaHostFlag), which stays
// false, so the flow always asks for the terms-of-service dialog.

#include <cstdint>
#include <string>
#include <vector>

class ILuaSystem;

struct cLuaHostRecord
{
    ILuaSystem* mLuaSystem = nullptr; // none until a Lua system is installed
    std::string mText;
    uint32_t mValue = 0;
    uint8_t mFirstFlag = 0;
    uint8_t mSecondFlag = 0;
    std::vector<uint32_t> mFirstList;
    std::vector<uint32_t> mSecondList;
    float mFirstPoint[3] = {};
    float mSecondPoint[3] = {};
    uint32_t mValues[3] = {};
};

cLuaHostRecord& LuaHostRecord();
bool GetLuaHostFlag();
