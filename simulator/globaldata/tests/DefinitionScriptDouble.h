#pragma once
// A definition script system whose scripts are C++ functions and whose global tables are
// maps of function names and integer keys that the test fills.

#include "simulator/globaldata/IDefinitionScriptSystem.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV {

class cDefinitionScriptDouble : public IDefinitionScriptSystem
{
public:
    struct cTable
    {
        std::set<std::string> mNames;
        std::set<int32_t> mKeys;
    };

    ~cDefinitionScriptDouble() override
    {
        if (mLogOut)
            *mLogOut = mLog;
    }

    void Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes) override
    {
        mLog.push_back("Init " + std::to_string(threadSlots) + " " + std::to_string(creationValue) + " " +
                       std::to_string(heapBytes));
    }
    void RegisterSimulatorBindings() override
    {
        mLog.push_back("RegisterSimulatorBindings");
        for (auto& script : mScripts)
            script(*this);
    }
    void Shutdown() override { mLog.push_back("Shutdown"); }
    bool HasFunction(const char* tableName, const char* name) const override
    {
        const auto it = mTables.find(tableName);
        return it != mTables.end() && it->second.mNames.count(name);
    }
    bool HasFunction(const char* tableName, int32_t key) const override
    {
        const auto it = mTables.find(tableName);
        return it != mTables.end() && it->second.mKeys.count(key);
    }
    uint32_t RedefinitionCount() const override { return mRedefinitions; }

    std::vector<std::function<void(cDefinitionScriptDouble&)>> mScripts;
    std::map<std::string, cTable> mTables;
    uint32_t mRedefinitions = 0;
    std::vector<std::string> mLog;
    std::vector<std::string>* mLogOut = nullptr; // receives the log when the double goes
};

} // namespace OV
