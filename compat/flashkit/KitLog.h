#pragma once
// The log of the headless Flash kit: values deep-copied at the call, and one entry per invoke,
// member write, frame label played or 3D matrix set, each with one text form:
//   HarloChat/chatMC.DisplayChatMessage("hi", 8, "bob", false)
//   HarloChat._visible = true
// 8-bit strings print as "text", 16-bit ones as u"text", arrays as [..], objects as {a: 1}.

#include "compat/flashkit/FlashValue.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FlashKit {

// A value as the log keeps it (and as tests and fixtures write one): kind without the
// managed bit; strings and node paths in mText (UTF-8); arrays in mElements; objects in
// mMemberNames and mMemberValues.
struct cLoggedValue
{
    uint32_t mKind = kValueUndefined;
    bool mBool = false;
    double mNumber = 0.0;
    std::string mText;
    std::vector<cLoggedValue> mElements;
    std::vector<std::string> mMemberNames;
    std::vector<cLoggedValue> mMemberValues;

    static cLoggedValue Undefined();
    static cLoggedValue Null();
    static cLoggedValue Boolean(bool value);
    static cLoggedValue Number(double value);
    static cLoggedValue String(const std::string& text);
    static cLoggedValue StringW(const std::string& utf8);
    static cLoggedValue Array(std::vector<cLoggedValue> elements);
    static cLoggedValue Object(const std::vector<std::pair<std::string, cLoggedValue>>& members);
    // The member of the name (undefined when absent).
    cLoggedValue Member(const std::string& name) const;

    // The one text form of the log.
    std::string Text() const;
};

// One entry of the log.
struct cLogEntry
{
    enum Kind : int32_t
    {
        kInvoke,
        kSetMember,
        kGotoAndPlay,
        kSetMatrix,
        kSetDisplayInfo,    // x, y, visible
        kSetColorTransform, // the four multipliers, then the four additions
        kCreateObject,      // the new object's path, its class and the constructor's arguments
    };
    Kind mKind = kInvoke;
    std::string mTarget; // the node's path
    std::string mName;   // function, member or frame label
    std::vector<cLoggedValue> mArguments; // the member's value for kSetMember; 16 numbers for kSetMatrix
    std::string Text() const;
};

} // namespace FlashKit
