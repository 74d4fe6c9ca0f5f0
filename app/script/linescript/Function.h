#pragma once
// LineScript::Function: a named function that the expression evaluator calls when it meets
// the name. The cursor stands just behind the name; the function reads its own arguments with
// the evaluator's reading operations and leaves the cursor behind them. Throws
// Zo::LineScript::cError on bad input.

#include <cstdint>

#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace LineScript {

class Evaluator;

// Counted: the evaluator holds one reference per registration; the last Release deletes.
class Function : public Zo::RefCounted
{
public:
    Function() = default;
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    virtual float EvaluateReal(const char*& cursor, Evaluator& evaluator) = 0;
    virtual int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) = 0;
    virtual bool EvaluateBool(const char*& cursor, Evaluator& evaluator) = 0;
    virtual const char* GetHelp() = 0;
};

} // namespace LineScript
