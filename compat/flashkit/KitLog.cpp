/*
 * Builds logged values and turns them and the log's entries into text. An entry's Text writes its
 * target and name, then hands its arguments to Joined, which calls each value's Text; arrays and
 * objects recurse the same way down to plain values. The text depends on the stored fields alone,
 * so equal entries print alike.
 */
#include "compat/flashkit/KitLog.h"

#include <charconv>

namespace FlashKit {

namespace {

std::string NumberText(double value)
{
    char buffer[64];
    // Without a format or precision, to_chars gives the shortest text that reads back as the same
    // double, whatever the locale: 8.0 prints as 8 and 0.5 as 0.5. The result has no terminating
    // zero, hence the string is built from the end pointer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end.ptr);
}

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        // Only quotes and backslashes are escaped, so a"b becomes "a\"b" while a line break passes
        // through. Going byte by byte is sound for UTF-8, whose multi-byte sequences never contain
        // these two values.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

template <typename T>
std::string Joined(const std::vector<T>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + values[i].Text();
    return out;
}

} // namespace

cLoggedValue cLoggedValue::Undefined() { return cLoggedValue(); }

cLoggedValue cLoggedValue::Null()
{
    cLoggedValue value;
    value.mKind = kValueNull;
    return value;
}

cLoggedValue cLoggedValue::Boolean(bool flag)
{
    cLoggedValue value;
    value.mKind = kValueBoolean;
    value.mBool = flag;
    return value;
}

cLoggedValue cLoggedValue::Number(double number)
{
    cLoggedValue value;
    value.mKind = kValueNumber;
    value.mNumber = number;
    return value;
}

cLoggedValue cLoggedValue::String(const std::string& text)
{
    cLoggedValue value;
    value.mKind = kValueString;
    value.mText = text;
    return value;
}

cLoggedValue cLoggedValue::StringW(const std::string& utf8)
{
    cLoggedValue value = String(utf8);
    value.mKind = kValueStringW;
    return value;
}

cLoggedValue cLoggedValue::Array(std::vector<cLoggedValue> elements)
{
    cLoggedValue value;
    value.mKind = kValueArray;
    value.mElements = std::move(elements);
    return value;
}

cLoggedValue cLoggedValue::Object(const std::vector<std::pair<std::string, cLoggedValue>>& members)
{
    cLoggedValue value;
    value.mKind = kValueObject;
    for (const auto& [name, member] : members)
    {
        // The two lists must stay the same length and order, since Member and Text find a value by
        // its name's index. Duplicate names are all kept.
        value.mMemberNames.push_back(name);
        value.mMemberValues.push_back(member);
    }
    return value;
}

// Returns a copy of the first match, so a later duplicate shows in Text but can't be reached here.
cLoggedValue cLoggedValue::Member(const std::string& name) const
{
    for (size_t i = 0; i < mMemberNames.size(); ++i)
        if (mMemberNames[i] == name)
            return mMemberValues[i];
    return {};
}

std::string cLoggedValue::Text() const
{
    switch (mKind)
    {
    case kValueNull:
        return "null";
    case kValueBoolean:
        return mBool ? "true" : "false";
    case kValueNumber:
        return NumberText(mNumber);
    case kValueString:
        return Quoted(mText);
    case kValueStringW:
        return "u" + Quoted(mText);
    case kValueArray:
        return "[" + Joined(mElements) + "]";
    case kValueObject:
    {
        std::string out = "{";
        for (size_t i = 0; i < mMemberNames.size(); ++i)
            out += (i ? ", " : "") + mMemberNames[i] + ": " + mMemberValues[i].Text();
        return out + "}";
    }
    // A node path prints without quotes, which tells it from a string of the same text.
    case kValueDisplayObject:
        return mText;
    default:
        return "undefined";
    }
}

std::string cLogEntry::Text() const
{
    switch (mKind)
    {
    case kSetMember:
        // A write with no argument prints as undefined; the empty check must come before the first
        // argument is indexed.
        return mTarget + "." + mName + " = " + (mArguments.empty() ? std::string("undefined") : mArguments[0].Text());
    case kGotoAndPlay:
        return mTarget + ".gotoAndPlay(" + Quoted(mName) + ")";
    case kSetMatrix:
        return mTarget + ".SetMatrix3D(" + Joined(mArguments) + ")";
    case kSetDisplayInfo:
        return mTarget + ".SetDisplayInfo(" + Joined(mArguments) + ")";
    case kSetColorTransform:
        return mTarget + ".SetColorTransform(" + Joined(mArguments) + ")";
    case kCreateObject:
        return mTarget + " = new " + mName + "(" + Joined(mArguments) + ")";
    // Invokes end here, and with no arguments still print their brackets, as in a.b().
    default:
        return mTarget + "." + mName + "(" + Joined(mArguments) + ")";
    }
}

} // namespace FlashKit
