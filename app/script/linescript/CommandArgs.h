#pragma once
// CommandArgs: a command declares its arguments and options once in a compact notation, with
// where each parsed value goes and a help text per group; Parse then converts a tokenized line
// into those outputs, and GetHelp writes help in five forms (see LineScript::HelpMode).
//
// Declaration (Define): the description, then items in this order per group:
//   pattern [option presence bit when the pattern is "-name^ ..."] {output [presence bit]} help
// A pattern "-name a b" declares an option with arguments a and b; any other pattern declares
// positional arguments. An argument is "<name:type>", "type", or "%d" / "%f" / "%s" / "%b";
// "[" ... "]" make arguments optional, a trailing "^" asks for a presence bit, "type[]" an
// array (the token is split into elements), and a final "..." repeats the last argument.
// Types: bool, int, float, double, cstr/cstring (the token text), string (std::string),
// vector2, vector3, vector4, colorRGB, colorRGBA (float arrays), and declared enum types:
// ":name" with a keyword table of values, "*name" with a table of texts (the output receives
// the value, or for text tables the text pointer). Array outputs are std::vectors of the
// element type (std::array<float, N> for vectors and colours, const char* for cstr).
//
// Parse throws Zo::LineScript::cError carrying the message (the help text for -help / -h).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/Line.h"

namespace LineScript {

class Parser;

class CommandArgs
{
public:
    // One declaration item: a pattern or help text, an output pointer, a presence bit or a
    // keyword table.
    struct Item
    {
        enum Kind : uint8_t
        {
            kNull,
            kText,
            kPointer,
            kNumber,
            kValueTable,
            kTextTable,
        };
        Item(std::nullptr_t) : mKind(kNull) {}
        Item(const char* text) : mKind(text ? kText : kNull), mpText(text) {}
        Item(void* pointer) : mKind(pointer ? kPointer : kNull), mpPointer(pointer) {}
        Item(int number) : mKind(kNumber), mNumber(number) {}
        Item(const EnumEntry* table) : mKind(kValueTable), mpValues(table) {}
        Item(const EnumTextEntry* table) : mKind(kTextTable), mpTexts(table) {}

        Kind mKind;
        const char* mpText = nullptr;
        void* mpPointer = nullptr;
        int32_t mNumber = -1;
        const EnumEntry* mpValues = nullptr;
        const EnumTextEntry* mpTexts = nullptr;
    };

    // Result codes of Define.
    static constexpr int32_t kDefineOk = 0;
    static constexpr int32_t kDefineUnbalanced = 1;
    static constexpr int32_t kDefineMisplacedEllipsis = 2;
    static constexpr int32_t kDefineUnknownType = 3;

    explicit CommandArgs(bool helpEnabled = true);
    CommandArgs(const CommandArgs&) = delete;
    CommandArgs& operator=(const CommandArgs&) = delete;
    ~CommandArgs();

    // Replaces the declaration; a null pattern ends it early. Never throws.
    int32_t Define(const char* description, std::initializer_list<Item> items);
    // Converts the line's tokens (token 0 is the command name) into the outputs; with a
    // parser, numbers, vectors and colours are expressions. Throws on any fault.
    void Parse(Line& line, Parser* parser = nullptr);
    // The help of the mode, kept as the message.
    const char* GetHelp(const char* name, int32_t mode);

    uint32_t GetPresenceMask() const { return mPresenceMask; }
    const char* GetMessage() const { return mMessage.c_str(); }

private:
    struct Argument
    {
        uint32_t mType = 0;
        std::string mName;
        void* mpOutput = nullptr;
        bool mbRequired = true;
        int32_t mPresenceBit = -1;
    };
    struct OptionDeclaration
    {
        std::string mName;
        std::string mHelp;
        std::vector<Argument> mArguments;
        int32_t mPresenceBit = -1;
    };
    struct EnumType
    {
        std::string mName;
        const EnumEntry* mpValues = nullptr;
        const EnumTextEntry* mpTexts = nullptr;
    };

    uint32_t TypeFromWord(const std::string& word, int32_t& result) const;
    const char* TypeName(uint32_t type) const;
    void Usage(std::string& out, const std::vector<Argument>& arguments, bool html, bool newline) const;
    void TypeList(std::string& out, bool html) const;
    void Convert(const Argument& argument, const char* token, Parser* parser);
    void ConvertOne(uint32_t type, void* output, const char* token, Parser* parser, bool array);
    [[noreturn]] void Fail(const char* format, ...);

    std::string mDescription;
    std::string mArgumentHelp;
    std::vector<Argument> mArguments;
    std::vector<OptionDeclaration> mOptions;
    std::vector<EnumType> mEnumTypes;
    bool mbHelpEnabled;
    uint32_t mPresenceMask = 0;
    // The tokens of array arguments, one line per array, kept until the next Parse.
    std::vector<std::unique_ptr<Line>> mArrayLines;
    std::string mMessage = "no error";
};

} // namespace LineScript
