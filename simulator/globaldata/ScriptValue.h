#pragma once
// A script value as the definition scripts hand it to the registration entry points: nil, a
// boolean, a number, a text or a table with string-keyed entries (in insertion order) and an
// array part (elements 1, 2, ... in order).

#include <string>
#include <utility>
#include <vector>

namespace OV {

class cScriptValue
{
public:
    enum class eKind
    {
        kNil,
        kBoolean,
        kNumber,
        kText,
        kTable,
    };

    cScriptValue() = default;
    static cScriptValue Boolean(bool value);
    static cScriptValue Number(double value);
    static cScriptValue Text(std::string value);
    static cScriptValue Table();
    // An array table of numbers.
    static cScriptValue Numbers(std::initializer_list<double> values);

    // Adds a string-keyed entry (a table only; ignored otherwise); returns this table.
    cScriptValue& Set(std::string key, cScriptValue value);
    // Appends an array element (a table only); returns this table.
    cScriptValue& Append(cScriptValue value);

    eKind Kind() const { return mKind; }
    bool IsTable() const { return mKind == eKind::kTable; }
    bool AsBoolean() const { return mBoolean; }
    double AsNumber() const { return mNumber; }
    const std::string& AsText() const { return mText; }
    const std::vector<std::pair<std::string, cScriptValue>>& Entries() const { return mEntries; }
    const std::vector<cScriptValue>& Elements() const { return mElements; }

private:
    eKind mKind = eKind::kNil;
    bool mBoolean = false;
    double mNumber = 0.0;
    std::string mText;
    std::vector<std::pair<std::string, cScriptValue>> mEntries;
    std::vector<cScriptValue> mElements;
};

} // namespace OV
