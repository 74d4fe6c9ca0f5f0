/*
 * Turns the words of a command line into typed values in the caller's variables. Define reads
 * patterns, output pointers and help texts into declarations; Parse then walks a line against
 * them, with Convert and ConvertOne writing each value as its token is met; GetHelp prints the
 * same declarations as usage text. Define has to come first, and the output variables must stay
 * alive and match the declared types, since they are held as untyped pointers. Errors and help
 * texts share mMessage, so each replaces the one before.
 */
#include "app/script/linescript/CommandArgs.h"

#include <array>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "app/script/linescript/CharClass.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/Parser.h"

namespace LineScript {

namespace {

using Zo::LineScript::cError;

// The low 14 bits hold the type number, and the two bits above them are flags: a repeated int is 2
// with both flags set, 0xC002.
constexpr uint32_t kTypeMask = 0x3FFF;
constexpr uint32_t kArray = 0x4000;
constexpr uint32_t kRepeated = 0x8000;
// Enum types declared in Define are numbered from here by their place in mEnumTypes, so this has
// to stay above the last built-in type.
constexpr uint32_t kFirstEnumType = 12;

enum : uint32_t
{
    kTypeInvalid = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeFloat = 3,
    kTypeDouble = 4,
    kTypeCString = 5,
    kTypeString = 6,
    kTypeVector2 = 7,
    kTypeVector3 = 8,
    kTypeVector4 = 9,
    kTypeColorRGB = 10,
    kTypeColorRGBA = 11,
};

bool IsOptionToken(const char* token)
{
    // A letter must follow the dash, so "-5" and a lone "-" are values, while "-x" is an option.
    return token[0] == '-' && IsScriptLetter(token[1]);
}

// Splits at blanks alone, without regard for brackets: "<a:int> [<b:int>]" gives two words, and
// Define takes the square brackets off later.
std::vector<std::string> SplitWords(const char* pattern)
{
    std::vector<std::string> words;
    const char* p = pattern;
    for (;;)
    {
        while (*p == ' ' || *p == '\t' || *p == '\n')
            ++p;
        if (*p == '\0')
            return words;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n')
            ++p;
        words.emplace_back(start, p);
    }
}

// Help text lines, each as prefix, line and line feed; the text after the last line feed
// counts as a line too.
void HelpLines(std::string& out, const std::string& text, const char* prefix)
{
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find('\n', start);
        out += prefix;
        out.append(text, start, end == std::string::npos ? std::string::npos : end - start);
        out += '\n';
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}

int32_t DecimalInt(const char* token)
{
    // Reads 64 bits and keeps the low 32, so large values wrap: "4294967295" gives -1.
    return int32_t(uint32_t(uint64_t(Zo::StdC::StrtoI64(token, nullptr, 10))));
}

// The output is untyped, so the caller's variable must be exactly a T, or a std::vector<T> for an
// array. Array values are appended and nothing here empties the vector, so elements from an
// earlier Parse stay.
template <class T>
void Store(void* output, bool array, const T& value)
{
    if (array)
        static_cast<std::vector<T>*>(output)->push_back(value);
    else
        *static_cast<T*>(output) = value;
}

template <size_t N>
void StoreFloats(void* output, bool array, const float* values)
{
    if (array)
    {
        std::array<float, N> element;
        std::memcpy(element.data(), values, sizeof(float) * N);
        static_cast<std::vector<std::array<float, N>>*>(output)->push_back(element);
    }
    else
        std::memcpy(output, values, sizeof(float) * N);
}

} // namespace

CommandArgs::CommandArgs(bool helpEnabled) : mbHelpEnabled(helpEnabled)
{
}

CommandArgs::~CommandArgs() = default;

void CommandArgs::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    zostl::FixedString256 text;
    FormatAssign(text, format, args);
    va_end(args);
    // Kept in mMessage as well, so that Parse can add the option's name. The "%s" keeps percent
    // signs in the finished text from being read as a format.
    mMessage = text.c_str();
    throw cError("%s", mMessage.c_str());
}

uint32_t CommandArgs::TypeFromWord(const std::string& word, int32_t& result) const
{
    std::string typeWord = word;
    uint32_t flags = 0;
    if (typeWord.size() > 2 && typeWord.compare(typeWord.size() - 2, 2, "[]") == 0)
    {
        flags = kArray;
        typeWord.resize(typeWord.size() - 2);
    }
    static const struct
    {
        const char* mpName;
        uint32_t mType;
    } kKeywords[] = {
        {"bool", kTypeBool},         {"int", kTypeInt},           {"float", kTypeFloat},
        {"double", kTypeDouble},     {"string", kTypeString},     {"cstr", kTypeCString},
        {"cstring", kTypeCString},   {"vector2", kTypeVector2},   {"vector3", kTypeVector3},
        {"vector4", kTypeVector4},   {"colorRGB", kTypeColorRGB}, {"colorRGBA", kTypeColorRGBA},
    };
    for (const auto& keyword : kKeywords)
    {
        // A keyword may be shortened to any beginning of it, and the first match in the table
        // wins: "str" is string, "vector" is vector2 and "color" is colorRGB. Enum types are
        // looked up afterwards, so an enum name that begins a keyword is taken as the keyword.
        if (Zo::StdC::Strnicmp(keyword.mpName, typeWord.c_str(), typeWord.size()) == 0 &&
            std::strlen(keyword.mpName) >= typeWord.size())
            return keyword.mType | flags;
    }
    // Enum names must match in full, apart from letter case, and be declared before the pattern
    // that uses them.
    for (size_t i = 0; i < mEnumTypes.size(); ++i)
    {
        if (Zo::StdC::Stricmp(mEnumTypes[i].mName.c_str(), typeWord.c_str()) == 0)
            return uint32_t(kFirstEnumType + i) | flags;
    }
    // Define notes this and goes on, so the code is returned at the end unless a pattern error
    // comes first.
    result = kDefineUnknownType;
    return kTypeInvalid | flags;
}

// Takes items in a fixed order: a pattern, then an output pointer for each argument word, followed
// by a bit number if the word ends in '^', then the help text. An option name ending in '^' takes
// its own bit number before those. So "<x:int> [<y:float>]", &x, &y, "help", "-fast^", 3, "more"
// declares two positional arguments and an option that sets bit 3.
int32_t CommandArgs::Define(const char* description, std::initializer_list<Item> items)
{
    mDescription = description ? description : "";
    mArgumentHelp.clear();
    mArguments.clear();
    mOptions.clear();
    mEnumTypes.clear();
    mMessage = "no error";
    int32_t result = kDefineOk;

    auto it = items.begin();
    auto next = [&]() -> const Item* { return it != items.end() ? &*it++ : nullptr; };
    for (;;)
    {
        const Item* patternItem = next();
        if (!patternItem || patternItem->mKind != Item::kText)
            return result;
        const char* pattern = patternItem->mpText;
        // ':' declares an enum whose names stand for integers, '*' one whose names stand for
        // texts; the table is the next item.
        if (pattern[0] == ':' || pattern[0] == '*')
        {
            EnumType type;
            type.mName = pattern + 1;
            if (const Item* table = next())
            {
                type.mpValues = pattern[0] == ':' ? table->mpValues : nullptr;
                type.mpTexts = pattern[0] == '*' ? table->mpTexts : nullptr;
            }
            mEnumTypes.push_back(type);
            continue;
        }

        const std::vector<std::string> words = SplitWords(pattern);
        const bool isOption = !words.empty() && words[0].size() >= 2 && words[0][0] == '-' &&
                              IsScriptLetter(words[0][1]);
        OptionDeclaration option;
        std::vector<Argument>& target = isOption ? option.mArguments : mArguments;
        size_t first = 0;
        if (isOption)
        {
            option.mName = words[0].substr(1);
            if (!option.mName.empty() && option.mName.back() == '^')
            {
                option.mName.pop_back();
                const Item* bit = next();
                option.mPresenceBit = bit ? bit->mNumber : -1;
            }
            first = 1;
        }
        int32_t depth = 0;
        int32_t previousDepth = 0;
        // Positional arguments from several patterns gather in one vector; this mark keeps "..."
        // from attaching to an argument of an earlier pattern.
        const size_t groupStart = target.size();
        for (size_t i = first; i < words.size(); ++i)
        {
            std::string word = words[i];
            size_t lead = 0;
            while (lead < word.size() && word[lead] == '[')
            {
                ++lead;
                ++depth;
            }
            word.erase(0, lead);
            Argument argument;
            // An argument is optional when its bracket depth differs from that of the word before.
            // In "[<a:int> <b:int>]" a sees depth 1 after 0 and is optional; b sees 1 after 1 and
            // is required, which means required once a is given.
            argument.mbRequired = depth == previousDepth;
            // Closing brackets count only after mbRequired is settled. An array type has to stand
            // inside angle brackets, as in "<n:int[]>", because the ']' of a bare "int[]" is taken
            // as the end of an optional group.
            while (!word.empty() && word.back() == ']')
            {
                word.pop_back();
                --depth;
            }
            if (word == "...")
            {
                if (i + 1 != words.size() || target.size() == groupStart)
                    return kDefineMisplacedEllipsis;
                target.back().mType |= kArray | kRepeated;
                continue;
            }
            const Item* output = next();
            argument.mpOutput = output ? output->mpPointer : nullptr;
            if (!word.empty() && word.back() == '^')
            {
                word.pop_back();
                const Item* bit = next();
                argument.mPresenceBit = bit ? bit->mNumber : -1;
            }
            if (word.size() >= 2 && word[0] == '%')
            {
                switch (word[1])
                {
                case 'b': argument.mType = kTypeBool; break;
                case 'd': argument.mType = kTypeInt; break;
                case 'f':
                case 'g': argument.mType = kTypeFloat; break;
                case 's': argument.mType = kTypeCString; break;
                default: argument.mType = kTypeInvalid; break;
                }
            }
            else
            {
                if (word.size() >= 2 && word.front() == '<' && word.back() == '>')
                    word = word.substr(1, word.size() - 2);
                const size_t colon = word.find(':');
                std::string typeWord = word;
                if (colon != std::string::npos)
                {
                    argument.mName = word.substr(0, colon);
                    typeWord = word.substr(colon + 1);
                }
                argument.mType = TypeFromWord(typeWord, result);
            }
            target.push_back(argument);
            previousDepth = depth;
        }
        if (depth != 0)
            return kDefineUnbalanced;
        const Item* help = next();
        const char* helpText = help && help->mKind == Item::kText ? help->mpText : "";
        if (isOption)
        {
            option.mHelp = helpText;
            mOptions.push_back(std::move(option));
        }
        else
            mArgumentHelp += helpText;
    }
}

// Positional tokens and options may be mixed: in "cmd -n 3 foo", with n taking one argument, 3
// goes to n and foo is the first positional argument. Values are stored as tokens are read, so
// outputs written before an error keep their new values. Outputs of arguments not given are left
// alone, so callers can set defaults beforehand.
void CommandArgs::Parse(Line& line, Parser* parser)
{
    mMessage = "no error";
    mPresenceMask = 0;
    // Frees the tokens of the previous call, so cstr elements stored in arrays by that call are no
    // longer valid.
    mArrayLines.clear();
    line.MarkAllOptionsUsed();
    const int32_t count = line.GetArgumentCount();
    size_t positional = 0;
    int32_t i = 1;
    while (i < count)
    {
        const char* token = line.GetArgument(i);
        if (!IsOptionToken(token))
        {
            if (positional >= mArguments.size())
                Fail("Too many default arguments (expecting at most %d)\n", int32_t(mArguments.size()));
            const Argument& argument = mArguments[positional];
            Convert(argument, token, parser);
            ++i;
            // A repeated last argument stays current, so it takes every further positional token.
            if (!((argument.mType & kRepeated) && positional + 1 == mArguments.size()))
                ++positional;
            continue;
        }
        const char* name = token + 1;
        // Tested before the declared options, so with help enabled "-h" and "-help" do not reach
        // an option of that name. The help text goes out as the text of the thrown error.
        if (mbHelpEnabled && (Zo::StdC::Stricmp(name, "help") == 0 || Zo::StdC::Stricmp(name, "h") == 0))
        {
            GetHelp(line.GetArgument(0), kHelpFull);
            throw cError("%s", mMessage.c_str());
        }
        const OptionDeclaration* option = nullptr;
        for (const OptionDeclaration& candidate : mOptions)
        {
            if (Zo::StdC::Stricmp(candidate.mName.c_str(), name) == 0)
            {
                option = &candidate;
                break;
            }
        }
        if (!option)
            Fail("Unknown option '%s'", name);
        if (option->mPresenceBit >= 0 && option->mPresenceBit < 32)
            mPresenceMask |= 1u << option->mPresenceBit;
        ++i;
        try
        {
            const std::vector<Argument>& arguments = option->mArguments;
            for (size_t a = 0; a < arguments.size(); ++a)
            {
                const Argument& argument = arguments[a];
                // The next option also ends the arguments of this one. With three required
                // arguments and one token given, a is 1 here and the count below reports 2 more.
                if (i >= count || IsOptionToken(line.GetArgument(i)))
                {
                    if (argument.mbRequired)
                    {
                        int32_t missing = 0;
                        for (size_t b = a; b < arguments.size() && arguments[b].mbRequired; ++b)
                            ++missing;
                        Fail("Not enough arguments: expecting at least %d more", missing);
                    }
                    break;
                }
                if ((argument.mType & kRepeated) && a + 1 == arguments.size())
                {
                    while (i < count && !IsOptionToken(line.GetArgument(i)))
                        Convert(argument, line.GetArgument(i++), parser);
                    break;
                }
                Convert(argument, line.GetArgument(i++), parser);
            }
        }
        catch (const cError&)
        {
            // Fail has left its text in mMessage, so its error reads like "Not enough arguments:
            // expecting at least 1 more in -pos".
            mMessage += " in -";
            mMessage += option->mName;
            throw cError("%s", mMessage.c_str());
        }
    }
    if (positional < mArguments.size())
    {
        const Argument& left = mArguments[positional];
        // A repeated last argument does not advance positional, so it is still the current one
        // after taking tokens. It is exempt from the error here, whether or not it got any.
        const bool repeatedAndGiven = (left.mType & kRepeated) != 0;
        if (left.mbRequired && !repeatedAndGiven)
            Fail("Not enough arguments");
    }
}

void CommandArgs::Convert(const Argument& argument, const char* token, Parser* parser)
{
    if (argument.mPresenceBit >= 0 && argument.mPresenceBit < 32)
        mPresenceMask |= 1u << argument.mPresenceBit;
    // Without an output the token is accepted unread, but its presence bit has been set.
    if (!argument.mpOutput)
        return;
    const uint32_t type = argument.mType & kTypeMask;
    if ((argument.mType & kArray) == 0)
    {
        ConvertOne(type, argument.mpOutput, token, parser, false);
        return;
    }
    // Vector and color elements need a parser. Enum types lie above both limits, so arrays of
    // enums are refused.
    const uint32_t last = parser ? kTypeColorRGBA : kTypeString;
    if (type < kTypeBool || type > last)
        Fail("Unknown stl::vector arg type %d", int32_t(type));
    // Each array keeps its own tokens: cstr elements point into them until the next Parse.
    mArrayLines.push_back(std::make_unique<Line>());
    // Each Line is allocated by itself, so it stays in place when mArrayLines grows. The token is
    // split again: "1 2 3" for an int array appends three elements.
    Line& elements = *mArrayLines.back();
    elements.Tokenize(token);
    for (int32_t e = 0; e < elements.GetArgumentCount(); ++e)
        ConvertOne(type, argument.mpOutput, elements.GetArgument(e), parser, true);
}

// With a parser, numbers are read by its parse functions; without one they are read as plain text,
// where a bool is true for any integer but 0.
void CommandArgs::ConvertOne(uint32_t type, void* output, const char* token, Parser* parser, bool array)
{
    float values[4] = {};
    switch (type)
    {
    case kTypeBool:
        Store<bool>(output, array, parser ? parser->ParseBool(token) : DecimalInt(token) != 0);
        return;
    case kTypeInt: Store<int32_t>(output, array, parser ? parser->ParseInt(token) : DecimalInt(token)); return;
    case kTypeFloat:
        Store<float>(output, array, parser ? parser->ParseFloat(token) : float(Zo::StdC::Atof(token)));
        return;
    case kTypeDouble:
        Store<double>(output, array, parser ? double(parser->ParseFloat(token)) : Zo::StdC::Atof(token));
        return;
    // Stores a pointer to the token itself, valid only as long as the line that holds the token,
    // whereas the string type makes a copy.
    case kTypeCString: Store<const char*>(output, array, token); return;
    case kTypeString: Store<std::string>(output, array, std::string(token)); return;
    default: break;
    }
    if (type >= kTypeVector2 && type <= kTypeColorRGBA)
    {
        if (!parser)
            Fail("Unknown arg type %d", int32_t(type));
        switch (type)
        {
        case kTypeVector2:
            parser->ParseVector2(values, token);
            StoreFloats<2>(output, array, values);
            return;
        case kTypeVector3:
        case kTypeColorRGB:
            if (type == kTypeVector3)
                parser->ParseVector3(values, token);
            else
                parser->ParseColorRGB(values, token);
            StoreFloats<3>(output, array, values);
            return;
        case kTypeVector4:
            parser->ParseVector4(values, token);
            StoreFloats<4>(output, array, values);
            return;
        default:
            parser->ParseColorRGBA(values, token);
            StoreFloats<4>(output, array, values);
            return;
        }
    }
    // Enum types index mEnumTypes once kFirstEnumType is taken off: 13 is the second enum
    // declared. The invalid type 0 ends here too.
    if (type < kFirstEnumType || type - kFirstEnumType >= mEnumTypes.size())
        Fail("Unknown arg type %d", int32_t(type));
    const EnumType& enumType = mEnumTypes[type - kFirstEnumType];
    if (parser && enumType.mpTexts)
    {
        const char* text = nullptr;
        // The output receives a pointer, not a copy of the text, so that text must outlive the
        // output.
        if (LookupByName(token, enumType.mpTexts, text))
        {
            *static_cast<const char**>(output) = text;
            return;
        }
    }
    int32_t value = 0;
    if (LookupByName(token, enumType.mpValues, value))
    {
        *static_cast<int32_t*>(output) = value;
        return;
    }
    Fail("Unknown enum '%s' of type %s", token, enumType.mName.c_str());
}

const char* CommandArgs::TypeName(uint32_t type) const
{
    static const char* const kNames[] = {"invalid", "bool",    "int",     "float",   "double", "string",
                                         "string",  "vector2", "vector3", "vector4", "rgb",    "rgba"};
    // The flags have to go before the lookup, as kNames is indexed by the bare type number, in the
    // order of the type constants.
    type &= kTypeMask;
    if (type < kFirstEnumType)
        return kNames[type];
    const size_t index = type - kFirstEnumType;
    return index < mEnumTypes.size() ? mEnumTypes[index].mName.c_str() : "invalid";
}

// Prints optional arguments as nested groups and closes every bracket at the end, whatever
// grouping Define was given: "[<a:int>] [<b:int>]" comes out as "[<a:int> [<b:int>]]".
void CommandArgs::Usage(std::string& out, const std::vector<Argument>& arguments, bool html, bool newline) const
{
    size_t closers = 0;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const Argument& argument = arguments[i];
        if (i > 0)
            out += ' ';
        if (!argument.mbRequired)
        {
            out += '[';
            ++closers;
        }
        out += html ? "&lt;" : "<";
        if (!argument.mName.empty())
        {
            out += argument.mName;
            out += ':';
        }
        out += TypeName(argument.mType);
        // Repeated arguments carry kArray too, but are shown by the dots alone.
        if ((argument.mType & kArray) && !(argument.mType & kRepeated))
            out += "[]";
        out += html ? "&gt;" : ">";
        if (argument.mType & kRepeated)
            out += " ...";
    }
    out.append(closers, ']');
    if (newline)
        out += '\n';
}

void CommandArgs::TypeList(std::string& out, bool html) const
{
    out += '\n';
    for (const EnumType& type : mEnumTypes)
    {
        if (html)
            StringAppendFormat(out, "<p><b>%s</b></p><blockquote><i>", type.mName.c_str());
        else
            StringAppendFormat(out, "%s%s:\n", "    ", type.mName.c_str());
        if (type.mpValues)
        {
            // Tables have no count; an entry with a null name ends them.
            for (const EnumEntry* e = type.mpValues; e->mpName; ++e)
            {
                if (html)
                    StringAppendFormat(out, "%s</br>\n", e->mpName);
                else
                    StringAppendFormat(out, "%s   %s\n", "    ", e->mpName);
            }
        }
        if (type.mpTexts)
        {
            for (const EnumTextEntry* e = type.mpTexts; e->mpName; ++e)
            {
                if (html)
                    StringAppendFormat(out, "%s: %s</br>\n", e->mpName, e->mpValue);
                else
                    StringAppendFormat(out, "%s   %s: %s\n", "    ", e->mpName, e->mpValue);
            }
        }
        if (html)
            out += "</i></blockquote>";
    }
}

// The result points into mMessage, so it is good until the next GetHelp, Parse, Define or error.
// An unknown mode gives an empty string.
const char* CommandArgs::GetHelp(const char* name, int32_t mode)
{
    if (!name)
        name = "";
    std::string out;
    switch (mode)
    {
    case kHelpDescription: out = mDescription; break;
    case kHelpFull:
        out = name;
        out += ' ';
        Usage(out, mArguments, false, true);
        HelpLines(out, mArgumentHelp, "    ");
        out += "\n    Options:\n";
        for (const OptionDeclaration& option : mOptions)
        {
            StringAppendFormat(out, "    -%s ", option.mName.c_str());
            Usage(out, option.mArguments, false, true);
            HelpLines(out, option.mHelp, "        ");
        }
        if (!mEnumTypes.empty())
            TypeList(out, false);
        break;
    // Gives one table row with an anchor named after the command; the table around it is up to the
    // caller.
    case kHelpHtml:
        StringAppendFormat(out, "<tr><td><a name=\"%s\"></a><b>%s</b> ", name, name);
        out += "<i>";
        Usage(out, mArguments, true, false);
        out += "</i>\n";
        if (!mArgumentHelp.empty())
        {
            out += "<br><blockquote><p>";
            HelpLines(out, mArgumentHelp, "");
        }
        out += " Options:</p>";
        for (const OptionDeclaration& option : mOptions)
        {
            StringAppendFormat(out, "<b>-%s</b> ", option.mName.c_str());
            Usage(out, option.mArguments, true, true);
            out += "<br><blockquote>";
            HelpLines(out, option.mHelp, "");
            out += "</blockquote>";
        }
        if (!mEnumTypes.empty())
        {
            out += "\n<p>Types:</p>";
            TypeList(out, true);
        }
        out += "</blockquote></td></tr>";
        break;
    case kHelpUsage:
        Usage(out, mArguments, false, true);
        for (const OptionDeclaration& option : mOptions)
            Usage(out, option.mArguments, false, true);
        break;
    case kHelpUsageLine:
        Usage(out, mArguments, false, false);
        for (const OptionDeclaration& option : mOptions)
        {
            StringAppendFormat(out, " -%s ", option.mName.c_str());
            Usage(out, option.mArguments, false, false);
        }
        break;
    default: break;
    }
    // The text is built apart and assigned last, so name may itself point into mMessage.
    mMessage = out;
    return mMessage.c_str();
}

} // namespace LineScript
