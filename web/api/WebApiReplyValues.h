#pragma once
// The status envelope of every web API reply and the rules by which reply readers turn element
// text into values.
//
// Envelope: the document element is "response"; "response/stat" says "ok" (exact, lower case)
// when the call succeeded; "response/code" holds the decimal error number of a failed call.

#include <cstdint>
#include <string>
#include <string_view>

class cWebApiXmlNode;

// True when the root has "response/stat" whose text is exactly "ok". Tests presence without
// growing the tree.
bool IsWebApiReplyOk(const cWebApiXmlNode& root);
// "response/code" of a failed reply as a 32-bit integer (0 when missing).
int32_t ReadWebApiErrorCode(cWebApiXmlNode& root);

// Signed decimal 64-bit integer: optional leading blanks and sign, then digits; stops at the
// first other character; empty or non-numeric text gives 0.
int64_t ReadWebApiInteger(const cWebApiXmlNode& node);
// The same rule, truncated to 32 bits.
int32_t ReadWebApiSmallInteger(const cWebApiXmlNode& node);
// Decimal floating-point number, locale-independent; empty text gives 0.
float ReadWebApiReal(const cWebApiXmlNode& node);
// The text as UTF-8.
std::string ReadWebApiText(const cWebApiXmlNode& node);
// The same readers over the named child of parent (an absent child reads as empty text).
int64_t ReadWebApiInteger(cWebApiXmlNode& parent, const char* name);
int32_t ReadWebApiSmallInteger(cWebApiXmlNode& parent, const char* name);
std::string ReadWebApiText(cWebApiXmlNode& parent, const char* name);
// Compares the text with an ASCII literal, optionally ignoring ASCII case.
bool ReadWebApiFlag(const cWebApiXmlNode& node, std::string_view literal, bool ignoreCase);
