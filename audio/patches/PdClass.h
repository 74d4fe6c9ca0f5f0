#pragma once
// Classes of the patch engine and typed message dispatch.
//
// Every receiver belongs to a t_class: its size, creation and free functions, five special
// methods (bang, float, symbol, list, anything) and a table of named methods with argument
// signatures. A message (selector, atoms) finds its method by selector hash, searching the
// table from the last entry, and reaches the handler only when its atoms match the signature;
// anything else is dropped without a report. The object maker turns class names into objects.
//
// Method handlers all have one shape (t_method); Method<&Fn>() adapts a typed function:
//   void Fn(tMine* x, t_symbol s, float f)       receiver, then symbols and floats in order
//   void Fn(tMine* x, t_symbol sel, int argc, t_atom* argv)      signature {kArgAll}
//   tMine* Fn(t_symbol s, float f)                creators: no receiver, return the object

#include "audio/patches/PdTypes.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ZoPd {

struct t_binbuf;
struct t_widgetbehaviour;

inline constexpr int kMaxSignatureCodes = 6;

// What a handler receives once its signature is checked.
struct t_methodcall
{
    t_symbol selector;
    int argc;
    t_atom* argv;
    t_symbol symbols[kMaxSignatureCodes];
    float floats[kMaxSignatureCodes];
};

// receiver is null for creators (methods of the object maker), whose result is the new object.
using t_method = void* (*)(t_receiver* receiver, const t_methodcall& call);
using t_bangmethod = void (*)(t_receiver* receiver);
using t_floatmethod = void (*)(t_receiver* receiver, float value);
using t_symbolmethod = void (*)(t_receiver* receiver, t_symbol s);
using t_listmethod = void (*)(t_receiver* receiver, t_symbol selector, int argc, t_atom* argv);
using t_freemethod = void (*)(t_receiver* receiver);
using t_savefunction = void (*)(t_receiver* receiver, t_binbuf* b);
using t_propertiesfunction = void (*)(t_receiver* receiver);

struct t_methodentry
{
    t_symbol selector;
    t_method handler;
    int32_t args[kMaxSignatureCodes]; // a 0 code ends the signature
};

// Class type flags: the low two bits (0 means 3), and the no-first-inlet flag.
enum : int32_t
{
    kClassPlain = 1,
    kClassGraphical = 2,
    kClassPatchable = 3,
    kClassNoFirstInlet = 8,
};

struct t_class
{
    t_symbol name;
    t_symbol helpName;
    t_symbol directory;
    uint32_t size;
    t_methodentry* methods; // "ZoPd/t_methodentry"
    uint32_t methodCount;
    t_freemethod freeMethod;
    t_bangmethod bangMethod;
    t_floatmethod floatMethod;
    t_symbolmethod symbolMethod;
    t_listmethod listMethod;
    t_listmethod anythingMethod;
    const t_widgetbehaviour* widgetBehaviour;
    t_savefunction saveFunction;
    t_propertiesfunction propertiesFunction;
    uint8_t isGraphical;
    uint8_t isPatchable;
    uint8_t hasFirstInlet;
    t_class* next;
};

// ---- classes ---------------------------------------------------------------------------------
// Registers creator on the object maker under name (when given), then makes the class and links
// it at the head of the class list. Null when the record cannot be allocated.
t_class* NewClass(t_symbol name, t_method creator, t_freemethod freeMethod, uint32_t size, int32_t flags,
                  std::initializer_list<int32_t> argTypes = {});
// Appends {selector, handler, codes}; false without class or handler or when the table cannot
// grow (the table is then unchanged). A later entry for a selector hides an earlier one.
bool AddMethod(t_class* cls, t_method handler, t_symbol selector, std::initializer_list<int32_t> argTypes = {});
bool SetBangMethod(t_class* cls, t_bangmethod method);
bool SetFloatMethod(t_class* cls, t_floatmethod method);
bool SetSymbolMethod(t_class* cls, t_symbolmethod method);
bool SetListMethod(t_class* cls, t_listmethod method);
bool SetAnythingMethod(t_class* cls, t_listmethod method);
void SetWidgetBehaviour(t_class* cls, const t_widgetbehaviour* behaviour);
void SetSaveFunction(t_class* cls, t_savefunction function);
void SetPropertiesFunction(t_class* cls, t_propertiesfunction function);
// Adds a creation method to the object maker; false before the object maker exists.
bool AddCreator(t_method handler, t_symbol selector, std::initializer_list<int32_t> argTypes = {});

// The newest class first; null when there is none.
t_class* FirstClass();
// Frees every class record and method table and empties the list.
void FreeAllClasses();

// What patchable classes get as widget behaviour and save function (the text objects set
// them); other classes get none and a save function that does nothing.
void SetTextBehaviour(const t_widgetbehaviour* behaviour, t_savefunction save);

// ---- dispatch --------------------------------------------------------------------------------
void SendBang(t_receiver* r);
void SendFloat(t_receiver* r, float value);
void SendSymbol(t_receiver* r, t_symbol s);
void SendList(t_receiver* r, int argc, t_atom* argv);
void SendTypedMessage(t_receiver* r, t_symbol selector, int argc, t_atom* argv);
// Atoms from format: 'f' a double, 'i' an int, 's' a t_symbol; at most six; the first other
// character ends the list.
// Atoms from a format of 'f' (double), 'i' (int) and 's' (t_symbol) codes, and with separators
// also ';' and ',', until the format ends, another code comes or maximum atoms are made; their
// count.
int FormatAtoms(t_atom* atoms, int maximum, const char* format, va_list args, bool separators);
void SendFormattedMessage(t_receiver* r, t_symbol selector, const char* format, ...);
// The handler for selector, searching from the last entry; null (or a handler that does
// nothing) when there is none.
t_method FindMethod(const t_receiver* r, t_symbol selector);
t_method FindMethodOrNothing(const t_receiver* r, t_symbol selector);

// The default special methods every class starts with.
void DefaultBang(t_receiver* r);
void DefaultFloat(t_receiver* r, float value);
void DefaultSymbol(t_receiver* r, t_symbol s);
void DefaultList(t_receiver* r, t_symbol selector, int argc, t_atom* argv);
// An anything method that reports the message through the print function as
// "<class>: no method for '<selector>'" and otherwise drops it, for classes whose input is
// checked.
void ReportUnknownMessage(t_receiver* r, t_symbol selector, int argc, t_atom* argv);

// ---- the makers ------------------------------------------------------------------------------
t_receiver* GetObjectMaker();
t_receiver* GetCanvasMaker();
// The object most recently returned by a creation handler (null when the last gave none).
t_receiver* GetNewestObject();
void SetNewestObject(t_receiver* object);

// Opens the patch of a name that is no class (the instance manager's OpenPatch); returns the
// canvas or null. None installed: unknown names yield no object.
using OpenPatchFunction = t_receiver* (*)(t_symbol name, int argc, t_atom* argv);
void SetOpenPatchFunction(OpenPatchFunction function);
// Called after an unknown object's patch was opened, to drop pending creation arguments.
using ClearPendingFunction = void (*)();
void SetClearPendingFunction(ClearPendingFunction function);

// Creates the "objectmaker" and "canvasmaker" classes and records; binds the canvas maker to
// "#N". False when a class cannot be made.
bool SetupObjectMaker();
// Unbinds the canvas maker from "#N" and forgets both makers.
void ShutdownMakers();
// The engine's class set-up: the makers, the inlet classes and every set-up function added
// with AddClassSetup, in that order; true only when every step succeeded.
bool SetupKernel();
using ClassSetupFunction = bool (*)();
// Adds a class set-up to SetupKernel's list (the canvas class, the built-in objects); false
// when the list is full.
bool AddClassSetup(ClassSetupFunction function);
// Empties SetupKernel's list of class set-ups.
void ClearClassSetups();

// ---- typed handlers --------------------------------------------------------------------------
namespace detail {

template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)>
{
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr size_t kCount = sizeof...(A);
    static constexpr bool kTakesAll = (std::is_same_v<A, int> || ...);
};

// How many parameters of type T come before position I.
template <class Args, class T, size_t I>
constexpr int CountBefore()
{
    return []<size_t... J>(std::index_sequence<J...>) {
        return (0 + ... + int(std::is_same_v<std::tuple_element_t<J, Args>, T>));
    }(std::make_index_sequence<I>{});
}

template <class Traits, size_t I>
decltype(auto) Argument(t_receiver* r, const t_methodcall& c)
{
    using Args = typename Traits::Args;
    using P = std::tuple_element_t<I, Args>;
    if constexpr (std::is_same_v<P, int>)
        return c.argc;
    else if constexpr (std::is_same_v<P, t_atom*>)
        return c.argv;
    else if constexpr (std::is_pointer_v<P>)
        return reinterpret_cast<P>(r);
    else if constexpr (std::is_same_v<P, t_symbol>)
    {
        if constexpr (Traits::kTakesAll)
            return c.selector;
        else
            return c.symbols[CountBefore<Args, t_symbol, I>()];
    }
    else
    {
        static_assert(std::is_same_v<P, float>, "handler parameters: receiver, t_symbol, float, int, t_atom*");
        return c.floats[CountBefore<Args, float, I>()];
    }
}

template <auto Fn, size_t... I>
void* Call(t_receiver* r, const t_methodcall& c, std::index_sequence<I...>)
{
    using Traits = FnTraits<decltype(Fn)>;
    if constexpr (std::is_void_v<typename Traits::Result>)
    {
        Fn(Argument<Traits, I>(r, c)...);
        return nullptr;
    }
    else
    {
        return reinterpret_cast<void*>(Fn(Argument<Traits, I>(r, c)...));
    }
}

template <auto Fn>
void* Thunk(t_receiver* r, const t_methodcall& c)
{
    return Call<Fn>(r, c, std::make_index_sequence<FnTraits<decltype(Fn)>::kCount>{});
}

} // namespace detail

template <auto Fn>
constexpr t_method Method()
{
    return &detail::Thunk<Fn>;
}

} // namespace ZoPd
