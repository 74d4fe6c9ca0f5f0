#pragma once
// Character classes of the LineScript tokenizer, the evaluator and variable names, by byte:
// white space is space, tab, line feed, vertical tab, form feed, carriage return and 0xA0;
// letters are A-Z, a-z and 0xC0-0xFF except 0xF7; digits are 0-9.

namespace LineScript {

inline bool IsScriptSpace(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0xA0;
}

inline bool IsScriptLetter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u != 0xF7);
}

inline bool IsScriptDigit(char c) { return c >= '0' && c <= '9'; }

inline const char* SkipScriptSpace(const char* p)
{
    while (IsScriptSpace(*p))
        ++p;
    return p;
}

} // namespace LineScript
