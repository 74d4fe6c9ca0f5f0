/*
 * Implements the script commands that fill the configuration: options with numbered settings,
 * graphics card matching, alerts, the default resolution and application properties. The parser
 * passes a ConfigScriptState to each command as its context, and through it the commands work
 * together: an option or vendor line opens a block and records what is current, and the lines
 * inside act on that. The names boolProp, intProp, floatProp and keyProp exist twice, writing to a
 * setting inside an option block and to the application's list outside. Bad input is reported by
 * throwing cError.
 */
#include "app/script/config/ConfigCommands.h"

#include "app/kernel/AppAlert.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/config/ConfigScriptState.h"
#include "app/script/config/MachineFacts.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using LineScript::Line;

// Settings are numbered 0 to 255: the compiled form keeps the index in one byte.
constexpr int32_t kMaxSettingIndex = 255;

// Turns the failure value of ConfigIdFromText into a script error, so callers can use the result
// unchecked. The number 0xFFFFFFFF itself therefore cannot be used as an id in a script.
uint32_t IdFromLine(const char* text)
{
    const uint32_t id = ConfigIdFromText(text);
    if (id == 0xFFFFFFFFu)
        throw Zo::LineScript::cError("Unknown property or option name '%s'", text);
    return id;
}

// Base of the commands that need the script state. The context arrives as an untyped pointer, so
// State() compares the tag before handing it out and throws if the parser was set up with
// something else.
class ConfigCommand : public LineScript::Command
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mpState = static_cast<ConfigScriptState*>(context);
    }

protected:
    ConfigScriptState& State()
    {
        if (!mpState || mpState->mTag != ConfigScriptState::kTag)
            throw Zo::LineScript::cError("Configuration command used outside the configuration manager");
        return *mpState;
    }
    ConfigScriptState* mpState = nullptr;
};

// The list an option-block property line writes to: the current setting's, or with -list the
// extra list of that key (made when new). Null when an empty key text makes the line do
// nothing.
cPropertyList* OptionTarget(ConfigScriptState& state, Line& line)
{
    // Two conditions have to hold before a property can be stored: an option block is open and a
    // setting line has come first. EndBlock and the start of a new option both put the setting
    // index back to -1, which makes the second check fail until the next setting line.
    OptionRecord* option = state.CurrentOption();
    if (!option)
        throw Zo::LineScript::cError("Property line outside an option block");
    if (state.mSettingIndex < 0 || state.mSettingIndex >= option->GetSettingCount())
        throw Zo::LineScript::cError("Property line before the option's first setting line");
    const size_t setting = size_t(state.mSettingIndex);
    const char* const* list = line.GetOption("list", 1);
    if (!list)
        return option->mSettings[setting];
    Zo::ResourceKey key;
    // Text that is not a key is treated like empty text here, while KeyFromText throws for it.
    if (!*list[0] || !ResourceKeyFromNarrowString(key, list[0], 0, 0))
        return nullptr;
    // The slot is found by group and instance only, so two keys that differ just in type share one
    // list. Being a reference into the map, it also stores the newly made list.
    cPropertyList*& slot = option->mExtraLists[setting][{key.mGroup, key.mInstance}];
    if (!slot)
    {
        slot = new cPropertyList;
        slot->AddRef();
    }
    return slot;
}

// Empty text gives an all-zero key rather than an error, which lets a script write an empty key
// value.
Zo::ResourceKey KeyFromText(const char* text)
{
    Zo::ResourceKey key{};
    if (*text && !ResourceKeyFromNarrowString(key, text, 0, 0))
        throw Zo::LineScript::cError("Bad resource key '%s'", text);
    return key;
}

ZoVariant KeyValue(const Zo::ResourceKey& key)
{
    ZoVariant value;
    value.SetKey({{key.mInstance, key.mType, key.mGroup}});
    return value;
}

// Lets one command class serve four script commands; the kind is fixed when the command is
// registered.
enum class ValueKind
{
    kBool,
    kInt,
    kFloat,
    kKey
};

ZoVariant EvaluateValue(LineScript::Parser& parser, ValueKind kind, const char* text)
{
    switch (kind)
    {
    case ValueKind::kBool: return ZoVariant(parser.ParseBool(text));
    case ValueKind::kInt: return ZoVariant(parser.ParseInt(text));
    case ValueKind::kFloat: return ZoVariant(parser.ParseFloat(text));
    case ValueKind::kKey: break;
    }
    return KeyValue(KeyFromText(text));
}

class OptionProperty final : public ConfigCommand
{
public:
    explicit OptionProperty(ValueKind kind) : mKind(kind) {}
    void ParseLine(Line& line) override
    {
        cPropertyList* target = OptionTarget(State(), line);
        const char* const* args = line.GetArguments(2);
        const uint32_t id = IdFromLine(args[0]);
        // The id and value are worked out even when there is no target, so a misspelled name or
        // bad value is still reported on a line that stores nothing.
        const ZoVariant value = EvaluateValue(*mpParser, mKind, args[1]);
        if (target)
            target->SetProperty(id, value);
    }

private:
    ValueKind mKind;
};

class OptionProperties final : public ConfigCommand
{
public:
    void ParseLine(Line& line) override
    {
        cPropertyList* target = OptionTarget(State(), line);
        // The key is parsed before the checks below, so a malformed one throws, whereas a list
        // that cannot be found is skipped without an error.
        const Zo::ResourceKey key = KeyFromText(line.GetArguments(1)[0]);
        IPropertyManager* manager = GetPropertyManager();
        cPropertyList* source = nullptr;
        if (!target || !manager || !manager->GetPropertyList(key.mInstance, key.mGroup, source) || !source)
            return;
        target->MergeFrom(*source);
        // The lookup hands over a reference to the source list, which is given back once its
        // properties have been merged.
        source->Release();
    }
};

// Selects the setting that the following property lines write to. Indices may come in any order or
// be repeated: "setting 3" in a new option makes room for four entries but creates only the list
// at 3, and naming it again goes on filling the same list.
class OptionSetting final : public ConfigCommand
{
public:
    void ParseLine(Line& line) override
    {
        ConfigScriptState& state = State();
        const int32_t index = mpParser->ParseInt(line.GetArguments(1)[0]);
        OptionRecord* option = state.CurrentOption();
        if (!option)
            throw Zo::LineScript::cError("Setting line outside an option block");
        // The range is checked before the state changes, so a rejected line leaves the previous
        // setting selected.
        if (index < 0 || index > kMaxSettingIndex)
            throw Zo::LineScript::cError("Setting index %d out of range [0..%d]", index, kMaxSettingIndex);
        state.mSettingIndex = index;
        option->Resize(size_t(index) + 1);
        if (!option->mSettings[size_t(index)])
        {
            option->mSettings[size_t(index)] = new cPropertyList;
            option->mSettings[size_t(index)]->AddRef();
        }
    }
};

class OptionBlock final : public LineScript::CommandBlock
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        mpState = static_cast<ConfigScriptState*>(context);
        // SetParser may be called again with another context. The state pointer is then renewed,
        // but the inner commands must be added only once.
        if (mbAdded)
            return;
        mbAdded = true;
        AddCommand("setting", new OptionSetting);
        AddCommand("boolProp", new OptionProperty(ValueKind::kBool));
        AddCommand("intProp", new OptionProperty(ValueKind::kInt));
        AddCommand("floatProp", new OptionProperty(ValueKind::kFloat));
        AddCommand("keyProp", new OptionProperty(ValueKind::kKey));
        AddCommand("props", new OptionProperties);
    }
    void ParseLine(Line& line) override
    {
        if (!mpState)
            throw Zo::LineScript::cError("Configuration command used outside the configuration manager");
        const uint32_t id = IdFromLine(line.GetArguments(1)[0]);
        // The index is taken before AddOption, so it names the entry about to be appended: with
        // two options present it is 2.
        mpState->mOptionIndex = int32_t(mpState->mOptions.size());
        mpState->AddOption(id, 0, 0);
        mpState->mSettingIndex = -1;
        // From here on the parser gives the lines to this block's own commands until the block
        // ends.
        mpParser->PushBlock(this);
    }
    // Clears the current option and setting, so that a stray property line cannot change the
    // option just finished.
    void EndBlock(bool) override
    {
        if (mpState)
        {
            mpState->mOptionIndex = -1;
            mpState->mSettingIndex = -1;
        }
    }

private:
    ConfigScriptState* mpState = nullptr;
    bool mbAdded = false;
};

// Compares one device number with the machine's card. It does nothing unless the enclosing vendor
// block matched, and the first match wins because later card lines return early.
class CardCommand final : public ConfigCommand
{
public:
    void ParseLine(Line& line) override
    {
        ConfigScriptState& state = State();
        const char* const* args = line.GetArguments(2);
        if (state.mCurrentVendor.empty() || state.mbCardFound)
            return;
        const uint32_t device = uint32_t(mpParser->ParseInt(args[0]));
        if (device == state.mDeviceId)
        {
            state.mbCardFound = true;
            state.mMatchedCard = args[1];
            mpParser->SetVariable("cardName", args[1]);
            // The list of text facts may still be short, so it is extended before the indexed
            // write.
            if (state.mTextFacts.size() < ConfigScriptState::kTextFactCount)
                state.mTextFacts.resize(ConfigScriptState::kTextFactCount);
            state.mTextFacts[kFactGraphicsCardRemapped] = args[1];
        }
        // Set on failed comparisons too, so that a script can read "0" instead of a missing
        // variable. After a match it stays "1", as later lines do not get this far.
        mpParser->SetVariable("isCardFound", state.mbCardFound ? "1" : "0");
    }
};

class VendorBlock final : public LineScript::CommandBlock
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        mpState = static_cast<ConfigScriptState*>(context);
        if (!mbAdded)
        {
            mbAdded = true;
            AddCommand("card", new CardCommand);
        }
    }
    void ParseLine(Line& line) override
    {
        if (!mpState)
            throw Zo::LineScript::cError("Configuration command used outside the configuration manager");
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 2, INT32_MAX);
        // The block is opened even if the vendor does not match or a card was found earlier,
        // because its card lines still have to be parsed and its end matched.
        mpParser->PushBlock(this);
        // Clearing the name is what switches off the card lines of a vendor that does not match;
        // CardCommand tests it for emptiness.
        mpState->mCurrentVendor.clear();
        if (mpState->mbCardFound)
            return;
        // The first argument is the vendor's name and the rest are its ids, so a line with the ids
        // 5 and 9 matches a machine whose vendor id is 9.
        for (int32_t i = 1; i < count; ++i)
        {
            if (uint32_t(mpParser->ParseInt(args[i])) == mpState->mVendorId)
            {
                mpState->mCurrentVendor = args[0];
                mpState->mMatchedVendor = args[0];
                mpParser->SetVariable("cardVendor", args[0]);
            }
        }
    }

private:
    ConfigScriptState* mpState = nullptr;
    bool mbAdded = false;
};

class SetVariablesCommand final : public ConfigCommand
{
public:
    void ParseLine(Line&) override { PublishFacts(State(), *mpParser); }
};

class SetOptionCommand final : public ConfigCommand
{
public:
    void ParseLine(Line& line) override
    {
        ConfigScriptState& state = State();
        const char* const* args = line.GetArguments(2);
        const uint32_t id = IdFromLine(args[0]);
        const int32_t index = mpParser->ParseInt(args[1]);
        // An option that has not been defined is passed over without an error, though its name and
        // value have been checked by then. The option block must therefore come earlier in the
        // script.
        if (OptionRecord* option = state.FindOption(id))
            option->mDefault = index;
    }
};

// "\n", "\r" and "\t" become their characters; any other backslash stays.
void Unescape(std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A backslash at the very end has no partner and is copied as it is. A doubled backslash
        // is no escape either: the first is copied, and the second still combines with a following
        // n, r or t.
        if (text[i] == '\\' && i + 1 < text.size())
        {
            const char next = text[i + 1];
            if (next == 'n' || next == 'r' || next == 't')
            {
                out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : '\t');
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    text.swap(out);
}

// Shows a message, or drops it, depending on its severity and the display settings in the state.
// Only an alert that is still an error at the end sets mbErrorRaised; one lowered to a warning
// does not.
class AlertCommand final : public ConfigCommand
{
public:
    void ParseLine(Line& line) override
    {
        ConfigScriptState& state = State();
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 1, 2);
        const bool warning = line.HasFlag("warning");
        const bool info = line.HasFlag("info");
        const bool always = line.HasFlag("always");
        const int32_t code = count > 1 ? mpParser->ParseInt(args[1]) : 2000;
        // Without a flag the alert is an error, and "warning" wins if both flags are given.
        int32_t severity = warning ? kAlertWarning : info ? kAlertInformation : kAlertError;
        bool visible = true;
        if (!always)
        {
            // Visibility is decided from the original severity, so an error lowered to a warning
            // below is still shown even when ordinary warnings are not visible.
            visible = state.mbTreatWarningsAsVisible || severity == kAlertError;
            if (severity == kAlertError)
            {
                // With errors switched off, an error is shown as a warning if warnings are on, and
                // otherwise dropped completely.
                if (!state.mbShowErrors)
                {
                    if (!state.mbShowWarnings)
                        return;
                    severity = kAlertWarning;
                }
            }
            else if (!state.mbShowWarnings)
                return;
        }
        if (visible)
        {
            std::string message = args[0];
            Unescape(message);
            ShowAlert(message.c_str(), code, severity);
        }
        if (severity == kAlertError)
            state.mbErrorRaised = true;
    }
};

// Makes the setting closest to the screen's shape, the requested number of pixels and the refresh
// rate the default of the resolution option. Settings lacking one of the three values, or with a
// height of 0, are left out.
class SetResolutionCommand final : public ConfigCommand
{
public:
    void ParseLine(Line& line) override
    {
        ConfigScriptState& state = State();
        const int64_t requested = mpParser->ParseInt(line.GetArguments(1)[0]);
        OptionRecord* option = state.FindOption(ConfigManager::kOptionResolution);
        if (!option)
            return;
        auto fact = [&state](int32_t index) {
            // A fact that has not been collected counts as 0, which the code below handles for the
            // height and the refresh rate.
            return size_t(index) < state.mNumericFacts.size() ? double(state.mNumericFacts[size_t(index)]) : 0.0;
        };
        const double w = fact(kFactScreenWidth), h = fact(kFactScreenWidth + 1);
        double r = fact(kFactScreenWidth + 3);
        if (r == 0)
            r = 60;
        const double aspect = h > 0 ? w / h : 0.0;
        // The request is a pixel count, capped at what the screen has: 5000000 on a 1920x1080
        // screen becomes 2073600.
        const double target = std::min(double(requested), w * h);
        int32_t best = -1;
        double bestScore = 0;
        for (int32_t i = 0; i < option->GetSettingCount(); ++i)
        {
            const cPropertyList* list = option->mSettings[size_t(i)];
            int32_t sw = 0, sh = 0, sr = 0;
            if (!cPropertyList::GetInt32(list, ConfigManager::kPropScreenWidth, sw) ||
                !cPropertyList::GetInt32(list, ConfigManager::kPropScreenHeight, sh) ||
                !cPropertyList::GetInt32(list, ConfigManager::kPropRefreshRate, sr) || sh == 0)
                continue;
            // The lowest score wins. On a 1920x1080 screen at 60 with 1000000 requested, 1280x720
            // at 60 scores 78400 from pixels alone. 1024x768 scores about 133333 for its shape
            // plus 213568 for pixels. One step of refresh rate weighs as much as one pixel, so it
            // mostly decides between settings of equal size.
            const double score = std::fabs(aspect - double(sw) / double(sh)) * 300000.0 +
                                 std::fabs(double(sw) * double(sh) - target) + std::fabs(double(sr) - r);
            // The strict comparison keeps the earlier setting on a tie.
            if (best < 0 || score < bestScore)
            {
                best = i;
                bestScore = score;
            }
        }
        // If no setting could be scored, the default falls back to the first one.
        option->mDefault = best < 0 ? 0 : best;
    }
};

// Writes directly to the application's property list. It does not call State(), so unlike the
// property lines of an option block it needs neither an open block nor a tagged context.
class AppProperty final : public ConfigCommand
{
public:
    explicit AppProperty(ValueKind kind) : mKind(kind) {}
    void ParseLine(Line& line) override
    {
        const char* const* args = line.GetArguments(2);
        const uint32_t id = IdFromLine(args[0]);
        cDirectPropertyList& app = AppPropertyList();
        switch (mKind)
        {
        case ValueKind::kBool: app.SetBool(id, mpParser->ParseBool(args[1])); break;
        case ValueKind::kInt: app.SetInt32(id, mpParser->ParseInt(args[1])); break;
        case ValueKind::kFloat: app.SetFloat(id, mpParser->ParseFloat(args[1])); break;
        case ValueKind::kKey: app.SetProperty(id, KeyValue(KeyFromText(args[1]))); break;
        }
    }

private:
    ValueKind mKind;
};

} // namespace

// Accepts a number or a property name and returns 0xFFFFFFFF on failure. Text starting with a
// digit is treated as a number only and is not looked up as a name.
uint32_t ConfigIdFromText(const char* text)
{
    if (!text || !*text)
        return 0xFFFFFFFFu;
    if (*text >= '0' && *text <= '9')
    {
        errno = 0;
        char* end = nullptr;
        // Base 0 lets the prefix choose the notation: "0x10" gives 16 and "010", being octal,
        // gives 8. Trailing characters as in "12ab", or a value beyond 32 bits, count as failure.
        const unsigned long long value = std::strtoull(text, &end, 0);
        if (errno != 0 || !end || *end != 0 || value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
        return uint32_t(value);
    }
    IPropertyManager* manager = GetPropertyManager();
    if (!manager)
        return 0xFFFFFFFFu;
    // The full manager reports success separately from the id. The plain interface returns only an
    // id, so there 0 has to mean that the name is unknown.
    if (auto* full = dynamic_cast<cPropertyManager*>(manager))
    {
        uint32_t id = 0;
        return full->GetPropertyID(text, id) ? id : 0xFFFFFFFFu;
    }
    const uint32_t id = manager->GetPropertyID(text);
    return id ? id : 0xFFFFFFFFu;
}

const char* PropertyNameOf(IPropertyManager* manager, uint32_t id)
{
    return manager ? manager->GetPropertyName(id) : nullptr;
}

// Adds the top-level commands. "setting", "props" and "card" are absent because their blocks
// register them, so they are known only inside an option or vendor block.
void RegisterConfigCommands(LineScript::Parser& parser)
{
    parser.AddCommand("option", new OptionBlock);
    parser.AddCommand("vendor", new VendorBlock);
    parser.AddCommand("setVariables", new SetVariablesCommand);
    parser.AddCommand("setOption", new SetOptionCommand);
    parser.AddCommand("alert", new AlertCommand);
    parser.AddCommand("setResolution", new SetResolutionCommand);
    parser.AddCommand("boolProp", new AppProperty(ValueKind::kBool));
    parser.AddCommand("intProp", new AppProperty(ValueKind::kInt));
    parser.AddCommand("floatProp", new AppProperty(ValueKind::kFloat));
    parser.AddCommand("keyProp", new AppProperty(ValueKind::kKey));
}
