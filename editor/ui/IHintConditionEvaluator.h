#pragma once
// What the hint manager asks about the conditions of its hints: the active editor mode answers
// whether a condition id holds. The manager never owns an evaluator.

#include <cstdint>

class IHintConditionEvaluator
{
public:
    virtual bool IsConditionMet(uint32_t conditionId) = 0;

protected:
    ~IHintConditionEvaluator() = default;
};
