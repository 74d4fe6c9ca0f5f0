/*
 * Builds script values as a kind plus the one member that matches it; the other members keep their
 * defaults, so an accessor of the wrong kind returns false, 0 or an empty container. Set and
 * Append return the value itself, which lets nested tables be built in one chained expression.
 */
#include "simulator/globaldata/ScriptValue.h"

namespace OV {

cScriptValue cScriptValue::Boolean(bool value)
{
    cScriptValue v;
    v.mKind = eKind::kBoolean;
    v.mBoolean = value;
    return v;
}

cScriptValue cScriptValue::Number(double value)
{
    cScriptValue v;
    v.mKind = eKind::kNumber;
    v.mNumber = value;
    return v;
}

cScriptValue cScriptValue::Text(std::string value)
{
    cScriptValue v;
    v.mKind = eKind::kText;
    v.mText = std::move(value);
    return v;
}

cScriptValue cScriptValue::Table()
{
    cScriptValue v;
    v.mKind = eKind::kTable;
    return v;
}

cScriptValue cScriptValue::Numbers(std::initializer_list<double> values)
{
    cScriptValue v = Table();
    for (double n : values)
        v.Append(Number(n));
    return v;
}

// A repeated key is not replaced: both entries stay, in order.
cScriptValue& cScriptValue::Set(std::string key, cScriptValue value)
{
    if (mKind == eKind::kTable)
        mEntries.emplace_back(std::move(key), std::move(value));
    return *this;
}

cScriptValue& cScriptValue::Append(cScriptValue value)
{
    if (mKind == eKind::kTable)
        mElements.push_back(std::move(value));
    return *this;
}

} // namespace OV
