#pragma once
// LineScript::Line: one script line cut into tokens. The command name is token 0; the
// positional arguments follow it, then each option ("-name", a '-' and a letter) with its own
// arguments. A double-quoted or parenthesized span is one token without its outer quotes or
// parentheses ("a b" and (1 2) are single tokens); "-5" and "-.5" are arguments.
//
// Handlers read positional arguments through GetArguments (exact count) or GetArgumentsRange,
// options through GetOption / GetOptionRange / HasFlag. Every accessor that finds the wrong
// number of arguments, and Tokenize on malformed text, throws Zo::LineScript::cError.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LineScript {

class Line
{
public:
    struct Option
    {
        const char* mpName = nullptr; // the option token after its '-'
        int32_t mFirstArgument = 0;   // token index of its first argument
        int32_t mCount = 0;           // number of its arguments
        bool mbUsed = false;
    };

    Line() = default;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line() = default;

    // An empty line, then Tokenize(text).
    explicit Line(const char* text) { Tokenize(text); }

    // Replaces the contents by the tokens of text. Throws "missing end quote",
    // "unexpected ')'", "missing ')'" or "option has no label"; the line then holds the tokens
    // completed before the fault.
    void Tokenize(const char* text);

    // The remaining positional arguments (null when none), their number in *count. Throws
    // "Expecting at least %d arguments" / "Expecting at most %d arguments" outside [min, max].
    const char* const* GetArgumentsRange(int32_t* count, int32_t minimum, int32_t maximum) const;
    // Exactly n remaining positional arguments.
    const char* const* GetArguments(int32_t n) const { return GetArgumentsRange(nullptr, n, n); }

    // The first unused option of that name (ASCII case ignored): marks it used and returns its
    // arguments (null when it has none or when there is no such option). Throws when its
    // argument count lies outside [min, max].
    const char* const* GetOptionRange(const char* name, int32_t* count, int32_t minimum, int32_t maximum);
    const char* const* GetOption(const char* name, int32_t n) { return GetOptionRange(name, nullptr, n, n); }
    // True (and used) for the first unused option of that name; throws when it has arguments.
    bool HasFlag(const char* name);
    // Whether any option, used or not, has the name.
    bool HasOption(const char* name) const;
    void MarkAllOptionsUsed();

    // All tokens, options included (null array when there are none).
    void GetAllArguments(int32_t* count, const char* const** arguments) const;
    int32_t GetArgumentCount() const { return int32_t(mTokens.size()); }
    // The token at index (index below GetArgumentCount).
    const char* GetArgument(int32_t index) const { return mTokens[size_t(index)]; }
    // The token as a decimal number (0 when it does not start with one).
    float GetArgumentFloat(int32_t index) const;
    // The next positional argument, or null.
    const char* PeekArgument() const { return mRemaining > 0 ? mTokens[size_t(mCurrent)] : nullptr; }
    void SkipArgument();

    int32_t GetRemainingCount() const { return mRemaining; }
    const std::vector<Option>& GetOptions() const { return mOptions; }

private:
    std::vector<char> mBuffer;
    std::vector<const char*> mTokens;
    std::vector<Option> mOptions;
    int32_t mCurrent = 0;
    int32_t mRemaining = 0;
};

} // namespace LineScript
