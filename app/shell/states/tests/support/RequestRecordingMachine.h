#pragma once
// A state machine without states that records the states asked for ("machine.request 10")
// and accepts every request.

#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/CallLog.h"

#include <string>

class cRequestRecordingMachine final : public cStateMachine
{
public:
    explicit cRequestRecordingMachine(cCallLog& log) : mLog(log) {}
    bool RequestState(int32_t id) override
    {
        mLog.Add("machine.request " + std::to_string(id));
        return true;
    }

private:
    cCallLog& mLog;
};
