// Variables, namespace scopes and definitions of LineScript::Parser.
#include <cstring>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/CharClass.h"
#include "app/script/linescript/Parser.h"
#include "app/script/linescript/ParserDefinition.h"
#include "app/script/linescript/ParserState.h"
#include "app/script/linescript/VariableProvider.h"

namespace LineScript {

using Zo::LineScript::cError;

namespace {

bool IsVariableStart(char c) { return IsScriptLetter(c) || c == '_' || c == ':'; }
bool IsVariableChar(char c) { return IsScriptLetter(c) || IsScriptDigit(c) || c == '_' || c == ':'; }
bool IsParameterStart(char c) { return IsScriptLetter(c) || c == '_'; }
bool IsParameterChar(char c) { return IsScriptLetter(c) || IsScriptDigit(c) || c == '_'; }

// The limit itself already fails: 2047 characters pass, 2048 throw.
void CheckExpandedLength(const std::string& text)
{
    if (text.size() >= Parser::kMaxExpandedLength)
        throw cError("buffer overflow");
}

// Rebuilds text with every reference replaced: the sigil, an optional '{', a name (first
// character by isStart, the others by isChar) and the '}' of the braced form. A plain
// reference's value goes between parentheses when parenthesizePlain is set; a braced one is
// inserted as it is. lookup(name) gives the value or throws.
template <class TLookup>
std::string Substitute(const char* text, char sigil, bool (*isStart)(char), bool (*isChar)(char),
                       const char* missingName, const char* badName, bool parenthesizePlain, TLookup lookup)
{
    std::string out;
    const char* p = text;
    for (;;)
    {
        // Copies the text up to the next sigil, then replaces the reference. Inserted values go
        // only to the output, so a sigil inside a value is not expanded again.
        const char* mark = std::strchr(p, sigil);
        if (!mark)
        {
            out.append(p);
            return out;
        }
        out.append(p, mark);
        p = mark + 1;
        const bool braced = *p == '{';
        if (braced)
            ++p;
        // A sigil always has to begin a reference: one at the end of the text throws, and a
        // doubled one throws too, because the second is no valid first character.
        if (*p == '\0')
            throw cError("%s", missingName);
        if (!isStart(*p))
            throw cError("%s", badName);
        const char* nameStart = p;
        // The name runs as far as its characters allow, so "$a.b" reads the name "a" and keeps
        // ".b". Braces are needed where a letter or digit follows directly: "${a}1".
        while (isChar(*p))
            ++p;
        const std::string name(nameStart, p);
        if (braced)
        {
            if (*p != '}')
                throw cError("missing '}'");
            ++p;
        }
        const char* value = lookup(name);
        if (parenthesizePlain && !braced)
        {
            out += '(';
            out += value;
            out += ')';
        }
        else
            out += value;
        CheckExpandedLength(out);
    }
}

} // namespace

// References in the value are resolved now, not when the variable is read: with a = 2, the value
// "$a+1" is stored as "2+1" and later changes of a do not reach it. If expansion throws, the old
// value stays.
void Parser::SetVariable(const char* name, const char* value)
{
    std::string text = value ? value : "";
    ExpandVariables(text, false);
    SetScopedVariable(name, text.c_str());
}

void Parser::SetScopedVariable(const char* name, const char* value)
{
    State& s = *mpState;
    // The prefix is empty at the root and otherwise ends in ':', so x set inside scopes a and b
    // gets the key "a:b:x". A null value stores an empty text; it does not remove the variable.
    std::string key = s.mScopePrefix;
    key += name ? name : "";
    s.mVariables[key] = value ? value : "";
}

// The text returned for a stored variable belongs to the map entry, so it must be used or copied
// before that variable is set again or removed.
const char* Parser::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    State& s = *mpState;
    if (name[0] == ':')
    {
        // Root variables are stored without a prefix, so the leading ':' is cut off for the
        // search.
        const auto it = s.mVariables.find(std::string(name + 1));
        if (it != s.mVariables.end())
            return it->second.c_str();
    }
    else
    {
        std::string key = s.mScopePrefix;
        key += name;
        auto it = s.mVariables.find(key);
        // Each stack entry is the length the prefix had before a scope was pushed, so walking it
        // backwards shortens the prefix by one scope at a time. With prefix "a:b:" and stack 0, 2,
        // the name x is tried as "a:b:x", "a:x" and "x".
        for (size_t i = s.mScopeStack.size(); it == s.mVariables.end() && i > 0; --i)
        {
            key.assign(s.mScopePrefix, 0, s.mScopeStack[i - 1]);
            key += name;
            it = s.mVariables.find(key);
        }
        if (it != s.mVariables.end())
            return it->second.c_str();
    }
    // Persistent variables have no scopes, so both "x" and ":x" find the entry "x". The provider
    // below gets the name as it was written, with its colon.
    const char* bare = name[0] == ':' ? name + 1 : name;
    const auto persistent = s.mPersistentVariables.find(std::string(bare));
    if (persistent != s.mPersistentVariables.end())
        return persistent->second.c_str();
    return s.mpProvider ? s.mpProvider->Lookup(name) : nullptr;
}

void Parser::SetPersistentVariable(const char* name, const char* value)
{
    if (!name)
        return;
    State& s = *mpState;
    if (value)
        s.mPersistentVariables[name] = value;
    else
        s.mPersistentVariables.erase(name);
}

void Parser::SetVariableProvider(VariableProvider* provider)
{
    zostl::IntrusivePtrAssign(mpState->mpProvider, provider);
}

void Parser::ExpandVariables(std::string& text, bool parenthesize)
{
    // Text without a reference returns here unchanged and is not held to the length limit.
    if (text.find('$') == std::string::npos)
        return;
    CheckExpandedLength(text);
    std::string out = Substitute(text.c_str(), '$', &IsVariableStart, &IsVariableChar, "missing variable name",
                                 "bad variable name", parenthesize, [this](const std::string& name) {
                                     const char* value = GetVariable(name.c_str());
                                     if (!value)
                                         throw cError("Unknown variable: '%s'", name.c_str());
                                     return value;
                                 });
    // Swapped in only after every reference was resolved, so an error leaves the caller's text as
    // it was.
    text.swap(out);
}

void Parser::PushScope(const char* name)
{
    State& s = *mpState;
    // The length is noted before the name is added, which lets PopScope cut the prefix back
    // exactly, even when the name contains ':' itself.
    s.mScopeStack.push_back(s.mScopePrefix.size());
    s.mScopePrefix += name ? name : "";
    s.mScopePrefix += ':';
}

void Parser::PopScope()
{
    State& s = *mpState;
    // A pop without a matching push is ignored.
    if (s.mScopeStack.empty())
        return;
    s.mScopePrefix.resize(s.mScopeStack.back());
    s.mScopeStack.pop_back();
}

// The prefix is compared with the full stored key, case included, and the current scope is not
// added to it: "a:" removes "a:x" and "a:b:y" but keeps "ab". Persistent variables are left alone.
void Parser::PurgeVariables(const char* prefix)
{
    if (!prefix)
        return;
    const size_t length = std::strlen(prefix);
    auto& variables = mpState->mVariables;
    for (auto it = variables.begin(); it != variables.end();)
    {
        if (it->first.compare(0, length, prefix) == 0)
            it = variables.erase(it);
        else
            ++it;
    }
}

const char* Parser::GetScope()
{
    return mpState->mScopePrefix.c_str();
}

bool Parser::DefinitionExists(const char* name)
{
    return FindDefinition(name) != nullptr;
}

ParserDefinition* Parser::FindDefinition(const char* name)
{
    if (!name)
        return nullptr;
    State& s = *mpState;
    // Keys are stored in lower case, so the searched name must be lowered too. The scratch text is
    // shared and overwritten by the next search.
    AssignLowercase(name, s.mNameScratch);
    const auto it = s.mDefinitions.find(s.mNameScratch);
    return it == s.mDefinitions.end() ? nullptr : it->second;
}

void Parser::StoreDefinition(ParserDefinition* definition)
{
    if (!definition)
        return;
    State& s = *mpState;
    std::string key;
    AssignLowercase(definition->mName.c_str(), key);
    // For a new name the index operator first creates a null slot, which the assignment then
    // fills.
    zostl::IntrusivePtrAssign(s.mDefinitions[key], definition);
}

bool Parser::RemoveDefinition(const char* name)
{
    if (!name)
        return false;
    State& s = *mpState;
    std::string key;
    AssignLowercase(name, key);
    const auto it = s.mDefinitions.find(key);
    if (it == s.mDefinitions.end())
        return false;
    // The pointer is saved because erasing ends the iterator, and the entry goes before the
    // release so that the table does not hold a pointer to a deleted definition.
    ParserDefinition* definition = it->second;
    s.mDefinitions.erase(it);
    definition->Release();
    return true;
}

// Replays each recorded line through ParseLine after putting the arguments in. With parameters (a
// b) and arguments (1 2), the line "&a + &{b}" runs as "(1) + 2".
void Parser::Instantiate(const char* name, Line& arguments)
{
    State& s = *mpState;
    ParserDefinition* definition = FindDefinition(name);
    if (!definition)
        throw cError("Unknown definition: '%s'", name ? name : "");
    if (definition->mParameters.GetArgumentCount() != arguments.GetArgumentCount())
        throw cError("Wrong number of arguments");
    // The definition may be replaced or removed by its own lines: hold it while it runs.
    definition->AddRef();
    // The destructor gives the reference back on both ways out, including when a line throws.
    struct Hold
    {
        ParserDefinition* mpDefinition;
        ~Hold() { mpDefinition->Release(); }
    } hold{definition};

    const int32_t parameterCount = definition->mParameters.GetArgumentCount();
    std::string text;
    for (size_t index = 0; index < definition->mLines.size(); ++index)
    {
        const int32_t sourceLine = definition->mLines[index].mSourceLine;
        try
        {
            text = Substitute(definition->GetLineText(index), '&', &IsParameterStart, &IsParameterChar,
                              "missing parameter name", "bad parameter name", true,
                              [&](const std::string& parameter) {
                                  for (int32_t i = 0; i < parameterCount; ++i)
                                  {
                                      // Parameter names are matched with case, unlike definition
                                      // names.
                                      if (parameter == definition->mParameters.GetArgument(i))
                                          return arguments.GetArgument(i);
                                  }
                                  throw cError("Unknown parameter: %s", parameter.c_str());
                              });
            if (definition->mStartLine != 0)
            {
                // Set again for each line, because a line that instantiates another definition
                // moves the position to that one's source. A start line of 0 leaves the position
                // untouched.
                s.mCurrentFile = definition->mSourceFile;
                s.mCurrentLine = sourceLine;
            }
            // While Update runs the queue this only queues the line, so an error in it appears
            // later and does not pass through the catch below.
            ParseLine(text.c_str());
        }
        catch (const cError& error)
        {
            const int32_t relative = sourceLine - definition->mStartLine;
            if (definition->mStartLine != 0)
                throw cError("\n%s(%d): %s\n      in definition '%s', line %d", definition->mSourceFile.c_str(),
                             sourceLine, error.GetMessage(), definition->mName.c_str(), relative);
            throw cError("%s\n  in definition '%s', line %d", error.GetMessage(), definition->mName.c_str(),
                         relative);
        }
    }
}

} // namespace LineScript
