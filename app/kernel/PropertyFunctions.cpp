/*
 * Lets LineScript expressions read property values, look up declared ids and compute hashes and
 * character codes. Each function object reads its own bracketed arguments by moving the shared
 * cursor, so a form with a fixed result still has to evaluate them. The property functions go
 * through WithProperty, which picks the list and resolves the name, and then through Value, which
 * checks the stored type. RegisterPropertyFunctions ties one object of each class to its script
 * name.
 */
#include "app/kernel/PropertyFunctions.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/script/linescript/Evaluator.h"
#include "app/script/linescript/Function.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/TimeSince2005.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using LineScript::Evaluator;

// Integer functions: the real and bool forms go through the integer.
class IntFunction : public LineScript::Function
{
public:
    // The integer form runs just to move the cursor past the arguments; in a real expression the
    // result is 0 whatever the integer is.
    float EvaluateReal(const char*& cursor, Evaluator& evaluator) override
    {
        (void)EvaluateInt(cursor, evaluator);
        return 0.0f;
    }
    bool EvaluateBool(const char*& cursor, Evaluator& evaluator) override
    {
        return EvaluateInt(cursor, evaluator) != 0;
    }
};

// Reads "(" text ")".
std::string ReadTextArgument(const char*& cursor, Evaluator& evaluator)
{
    evaluator.Expect(cursor, '(');
    std::string text;
    evaluator.ReadString(cursor, text);
    evaluator.Expect(cursor, ')');
    return text;
}

// 0 stands for an undeclared name as well as for no manager, so callers look up id 0 in that case.
uint32_t PropertyId(const std::string& name)
{
    IPropertyManager* manager = GetPropertyManager();
    return manager ? manager->GetPropertyID(name.c_str()) : 0;
}

// Reads "(" name ")" or "(" key "," name ")"; calls use(list, id) with the list (null when the
// key names no list) and releases a list taken from the manager.
template <typename Use>
auto WithProperty(const char*& cursor, Evaluator& evaluator, Use use)
{
    evaluator.Expect(cursor, '(');
    std::string first;
    evaluator.ReadString(cursor, first);
    // With a name alone the App list is used, and it is not released afterwards because no
    // reference was taken.
    cPropertyList* list = &AppPropertyList();
    bool held = false;
    std::string name = first;
    // The comma decides what the first text was: without one it is the property name, with one it
    // is the key of a list and the name follows.
    if (evaluator.Accept(cursor, ','))
    {
        evaluator.ReadString(cursor, name);
        // From here on the App list is out of play: a key that names no list gives null, not the
        // App's value.
        list = nullptr;
        Zo::ResourceKey key;
        IPropertyManager* manager = GetPropertyManager();
        if (manager && ResourceKeyFromNarrowString(key, first.c_str(), 0, 0) &&
            manager->GetPropertyList(key.mInstance, key.mGroup, list) && list)
            held = true;
        else
            list = nullptr;
    }
    evaluator.Expect(cursor, ')');
    // The result is computed before the release, since that may drop the last reference to the
    // list and its values with it.
    const auto result = use(list, PropertyId(name));
    if (held)
        list->Release();
    return result;
}

// Reads a value only when its type matches exactly. Nothing is converted: an int32 property asked
// for as a float gives the fallback.
template <typename T>
T Value(const cPropertyList* list, uint32_t id, uint16_t type, T fallback)
{
    const ZoVariant* value = nullptr;
    if (!list || !list->GetProperty(id, value) || !value || value->GetType() != type || !value->GetDataPtr())
        return fallback;
    // Copied byte by byte, so the data needs no particular alignment for T.
    T out;
    std::memcpy(&out, value->GetDataPtr(), sizeof out);
    return out;
}

// Only the bool form carries the answer. The real and int forms evaluate it to consume the
// arguments and then give 0.
class HasProp : public LineScript::Function
{
public:
    float EvaluateReal(const char*& cursor, Evaluator& evaluator) override
    {
        (void)EvaluateBool(cursor, evaluator);
        return 0.0f;
    }
    int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) override
    {
        (void)EvaluateBool(cursor, evaluator);
        return 0;
    }
    bool EvaluateBool(const char*& cursor, Evaluator& evaluator) override
    {
        return WithProperty(cursor, evaluator,
                            [](const cPropertyList* list, uint32_t id) { return list && list->HasProperty(id); });
    }
    const char* GetHelp() override { return "returns true if the given property exists"; }
};

// Takes the real and int forms from HasProp. These call the virtual EvaluateBool, so they consume
// the arguments through the override here and still give 0.
class BoolProp : public HasProp
{
public:
    bool EvaluateBool(const char*& cursor, Evaluator& evaluator) override
    {
        return WithProperty(cursor, evaluator, [](const cPropertyList* list, uint32_t id) {
            return Value<uint8_t>(list, id, kVariantTypeBool, 0) != 0;
        });
    }
    const char* GetHelp() override { return "returns given bool property"; }
};

// Unlike the IntFunction classes, its real form passes the integer on, rounded to the nearest
// float above 24 bits.
class IntProp : public LineScript::Function
{
public:
    float EvaluateReal(const char*& cursor, Evaluator& evaluator) override
    {
        return float(EvaluateInt(cursor, evaluator));
    }
    int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) override
    {
        return WithProperty(cursor, evaluator, [](const cPropertyList* list, uint32_t id) {
            return Value<int32_t>(list, id, kVariantTypeInt32, 0);
        });
    }
    bool EvaluateBool(const char*& cursor, Evaluator& evaluator) override
    {
        return EvaluateInt(cursor, evaluator) != 0;
    }
    const char* GetHelp() override { return "returns given int property"; }
};

// The bool form goes through the truncated integer, so 0.5 counts as false and 1.5 as true.
class FloatProp : public LineScript::Function
{
public:
    float EvaluateReal(const char*& cursor, Evaluator& evaluator) override
    {
        return WithProperty(cursor, evaluator, [](const cPropertyList* list, uint32_t id) {
            return Value<float>(list, id, kVariantTypeFloat, 0.0f);
        });
    }
    int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) override
    {
        // 2.9 gives 2 and -2.9 gives -2. A NaN fails every comparison, so it enters the first
        // branch below, where real != real picks it out and gives 0.
        const float real = EvaluateReal(cursor, evaluator);
        // Truncated toward zero; out-of-range values saturate instead of being undefined.
        if (!(real > -2147483648.0f))
            return real != real ? 0 : INT32_MIN;
        // 2147483648 is the first float above INT32_MAX; the next lower float, 2147483520, still
        // converts.
        if (real >= 2147483648.0f)
            return INT32_MAX;
        return int32_t(real);
    }
    bool EvaluateBool(const char*& cursor, Evaluator& evaluator) override
    {
        return EvaluateInt(cursor, evaluator) != 0;
    }
    const char* GetHelp() override { return "returns given float property"; }
};

class Hash : public IntFunction
{
public:
    int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) override
    {
        // The unsigned hash keeps its bits, so one of 0x80000000 or more shows as a negative
        // number. The temporary text lives until the hash call has returned.
        return int32_t(Zo::StdC::FNV1HashString8NoCase(ReadTextArgument(cursor, evaluator).c_str()));
    }
    const char* GetHelp() override { return "returns resource-system-compatible hash of string"; }
};

// Takes the four characters raw from the cursor instead of through ReadString, so quotes or
// brackets among them count as characters.
class FourCC : public IntFunction
{
public:
    int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) override
    {
        evaluator.Expect(cursor, '(');
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i)
        {
            // Text that ends too early gives 0 at once, without asking for the closing bracket.
            if (!*cursor)
                return 0;
            // The cast to uint8_t keeps a character above 0x7F from spreading sign bits over the
            // higher bytes. ABCD gives 0x41 | 0x4200 | 0x430000 | 0x44000000 = 0x44434241.
            code |= uint32_t(uint8_t(*cursor++)) << (8 * i);
        }
        evaluator.Expect(cursor, ')');
        return int32_t(code);
    }
    const char* GetHelp() override { return "returns fourcc code as an int"; }
};

class Guid : public IntFunction
{
public:
    int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) override
    {
        evaluator.Expect(cursor, '(');
        evaluator.Expect(cursor, ')');
        uint32_t seconds = 0;
        SecondsSince2005(&seconds);
        return int32_t(seconds);
    }
    const char* GetHelp() override { return "returns a GUID"; }
};

class PropId : public IntFunction
{
public:
    int32_t EvaluateInt(const char*& cursor, Evaluator& evaluator) override
    {
        return int32_t(PropertyId(ReadTextArgument(cursor, evaluator)));
    }
    const char* GetHelp() override { return "returns ID of given property"; }
};

} // namespace

void RegisterPropertyFunctions(LineScript::Parser* parser)
{
    if (!parser)
        return;
    Evaluator& evaluator = parser->GetEvaluator();
    // No pointer to the new objects is kept here; from this call on they are the evaluator's.
    evaluator.RegisterFunction("hasProp", new HasProp);
    evaluator.RegisterFunction("boolProp", new BoolProp);
    evaluator.RegisterFunction("intProp", new IntProp);
    evaluator.RegisterFunction("floatProp", new FloatProp);
    evaluator.RegisterFunction("hash", new Hash);
    evaluator.RegisterFunction("fourCC", new FourCC);
    evaluator.RegisterFunction("guid", new Guid);
    evaluator.RegisterFunction("propID", new PropId);
}
