#pragma once
// LineScript::Function: a named function that the expression evaluator calls when it meets
// the name. The cursor stands just behind the name; the function reads its own arguments with
// the evaluator's reading operations and leaves the cursor behind them. Throws
// Zo::LineScript::cError on bad input.

#include <cstdint>

namespace LineScript {

class Evaluator;

class Function
{
public:
    Function() = default;
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;
    virtual ~Function() = default;

    virtual float EvaluateReal(const char*& cursor, Evaluator& evaluator) = 0;
    virtual int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) = 0;
    virtual bool EvaluateBool(const char*& cursor, Evaluator& evaluator) = 0;
    virtual const char* GetHelp() = 0;

    int32_t AddRef() { return ++mRefCount; }
    // Deletes the function when the count reaches 0.
    int32_t Release()
    {
        const int32_t count = --mRefCount;
        if (count <= 0)
            delete this;
        return count;
    }

private:
    int32_t mRefCount = 0;
};

} // namespace LineScript
