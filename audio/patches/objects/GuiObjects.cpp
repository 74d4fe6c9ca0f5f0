/*
 * Turns incoming messages into the output of buttons, toggles, sliders and curve objects. The
 * first three share tGui and its helpers: a constructor sets defaults, takes saved settings if
 * enough arguments came, and adds the outlet; each output then goes to the outlet and, if
 * SendsToName agrees, to the named receivers. The curve object stands apart, with its points in a
 * linked list that NewFunction fills, FunctionFloat searches, SaveFunction writes out and
 * FreeFunction releases. SetupGuiObjects ties these functions to their classes.
 */
#include "audio/patches/objects/GuiObjects.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"

namespace ZoPd {

namespace {

t_class* gBngClass = nullptr;
t_class* gToggleClass = nullptr;
t_class* gSliderClass = nullptr;
t_class* gFunctionClass = nullptr;

// What the button, the toggle and the sliders share.
struct tGui : t_object
{
    // Nonzero when the object sends its output on "loadbang".
    int32_t init;
    t_symbol send;    // "empty": none
    t_symbol receive; // compared with send only; never bound
    t_outlet* out;
};

t_symbol Empty() { return InternSymbol("empty"); }

// Runs before the arguments are read, so an object made without saved settings sends to no name.
void GuiDefaults(tGui* x)
{
    x->send = Empty();
    x->receive = Empty();
}

// The send names take the output too, unless "empty" or the same as the receive name.
bool SendsToName(const tGui* x) { return !SameSymbol(x->send, Empty()) && !SameSymbol(x->send, x->receive); }

// ---- "bng" -----------------------------------------------------------------------------------

tGui* NewBng(t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tGui*>(NewReceiver(gBngClass));
    if (!x)
        return nullptr;
    GuiDefaults(x);
    if (argc == 14)
    {
        x->init = AtomGetFloatArg(3, argc, argv) != 0.0f;
        x->send = AtomGetSymbolArg(4, argc, argv);
        x->receive = AtomGetSymbolArg(5, argc, argv);
    }
    x->out = NewOutlet(x, gSymBang);
    return x;
}

// The outlet is served before the named receivers.
void BngFire(t_receiver* r)
{
    auto* x = static_cast<tGui*>(r);
    OutletBang(x->out);
    if (SendsToName(x))
        SendBangToName(x->send);
}

void BngAnything(t_receiver* r, t_symbol, int, t_atom*) { BngFire(r); }

// Shared by the button and the sliders. The bang goes through the object's own class, so a button
// fires and a slider sends its current value.
void GuiLoadbang(tGui* x)
{
    if (x->init)
        SendBang(x);
}

// ---- "toggle" --------------------------------------------------------------------------------

struct tToggle : tGui
{
    uint8_t on;
    float nonZero;
};

tToggle* NewToggle(t_symbol, int argc, t_atom* argv)
{
    auto* x = static_cast<tToggle*>(NewReceiver(gToggleClass));
    if (!x)
        return nullptr;
    GuiDefaults(x);
    // A toggle without saved settings alternates between 0 and 1.
    x->nonZero = 1.0f;
    if (argc == 14)
    {
        x->init = AtomGetFloatArg(1, argc, argv) != 0.0f;
        x->send = AtomGetSymbolArg(2, argc, argv);
        x->receive = AtomGetSymbolArg(3, argc, argv);
        x->on = AtomGetFloatArg(12, argc, argv) != 0.0f;
        x->nonZero = AtomGetFloatArg(13, argc, argv);
    }
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

// Sends the current state without changing it, for ToggleBang, ToggleFloat and ToggleLoadbang
// alike.
void ToggleFire(tToggle* x)
{
    const float v = x->on ? x->nonZero : 0.0f;
    OutletFloat(x->out, v);
    if (SendsToName(x))
        SendFloatToName(x->send, v);
}

void ToggleBang(t_receiver* r)
{
    auto* x = static_cast<tToggle*>(r);
    x->on = !x->on;
    ToggleFire(x);
}

// A nonzero float is remembered as the new "on" value, while 0 only switches off. After 5, a bang
// sends 0 and the next bang sends 5 again.
void ToggleFloat(t_receiver* r, float f)
{
    auto* x = static_cast<tToggle*>(r);
    x->on = f != 0.0f;
    if (f != 0.0f)
        x->nonZero = f;
    ToggleFire(x);
}

// Does not use GuiLoadbang, because a bang would flip the saved state instead of sending it.
void ToggleLoadbang(tToggle* x)
{
    if (x->init)
        ToggleFire(x);
}

// ---- sliders ---------------------------------------------------------------------------------

struct tSlider : tGui
{
    float value;
    float minimum;
    float maximum;
};

// Makes both kinds of slider, which share one class. They differ only in which argument gives the
// length in pixels: the second for a vertical one, the first for a horizontal one.
tSlider* NewSlider(bool vertical, int argc, t_atom* argv)
{
    auto* x = static_cast<tSlider*>(NewReceiver(gSliderClass));
    if (!x)
        return nullptr;
    GuiDefaults(x);
    // Without at least 18 arguments the upper end is 127.
    x->maximum = 127.0f;
    if (argc >= 18)
    {
        x->minimum = AtomGetFloatArg(2, argc, argv);
        x->maximum = AtomGetFloatArg(3, argc, argv);
        x->init = AtomGetFloatArg(5, argc, argv) != 0.0f;
        x->send = AtomGetSymbolArg(6, argc, argv);
        x->receive = AtomGetSymbolArg(7, argc, argv);
        x->value = AtomGetFloatArg(16, argc, argv);
        // A saved start value is in the editor's units (hundredths of a pixel step), unless
        // argument 18 says it is a plain value. A slider of one pixel has no steps: kept as is.
        const float size = AtomGetFloatArg(vertical ? 1 : 0, argc, argv);
        const float steps = (size - 1.0f) * 100.0f;
        // A length of 128 gives 12700 steps, so with the range 0 to 127 a saved 6400 becomes 127 *
        // 6400 / 12700 + 0 = 64.
        if (x->init && !(AtomGetFloatArg(18, argc, argv) > 0.0f) && steps != 0.0f)
            x->value = (x->maximum - x->minimum) * x->value / steps + x->minimum;
    }
    // The ends are swapped only after the conversion above, which needs them as saved: with 127 to
    // 0, a saved 0 means 127. SliderFloat needs the lower end in minimum.
    if (x->minimum > x->maximum)
    {
        const float low = x->maximum;
        x->maximum = x->minimum;
        x->minimum = low;
    }
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

tSlider* NewHorizontalSlider(t_symbol, int argc, t_atom* argv) { return NewSlider(false, argc, argv); }
tSlider* NewVerticalSlider(t_symbol, int argc, t_atom* argv) { return NewSlider(true, argc, argv); }

// Sends the value again without changing it; SliderFloat also ends here.
void SliderBang(t_receiver* r)
{
    auto* x = static_cast<tSlider*>(r);
    OutletFloat(x->out, x->value);
    if (SendsToName(x))
        SendFloatToName(x->send, x->value);
}

void SliderFloat(t_receiver* r, float f)
{
    auto* x = static_cast<tSlider*>(r);
    // With the range 0 to 127, an input of 200 is stored and sent as 127, and -5 as 0.
    x->value = f > x->maximum ? x->maximum : f < x->minimum ? x->minimum : f;
    SliderBang(r);
}

// ---- "function" ------------------------------------------------------------------------------

struct tPoint
{
    tPoint* next;
    tPoint* previous;
    float x;
    float y;
};

struct tFunction : t_object
{
    t_outlet* out;
    float inMinimum;
    float inRange;
    float outMinimum;
    float outRange;
    // Its own x and y are not used. Nodes point back to this member, so the object must keep its
    // address while the list is in use.
    tPoint points; // sentinel of the circular list, in the order given
    // The canvas that was current at creation; NewFunction fails without one.
    t_canvas* canvas;
    int32_t drawWidth; // width and height less 10
    int32_t drawHeight;
    int32_t width;
    int32_t height;
    // Not used in any calculation, only kept so that SaveFunction can write it back.
    int32_t appearance[3];
};

// Appends a node in front of the sentinel, which is the end of the circle. The sentinel must
// already be linked, to itself when the list is empty.
bool AddPoint(tFunction* x, float px, float py)
{
    auto* p = static_cast<tPoint*>(PdAlloc(sizeof(tPoint), "ZoPd/FunctionNode"));
    if (!p)
        return false;
    p->x = px;
    p->y = py;
    p->next = &x->points;
    p->previous = x->points.previous;
    x->points.previous->next = p;
    x->points.previous = p;
    return true;
}

void FreeFunction(t_receiver* r)
{
    auto* x = static_cast<tFunction*>(r);
    // A null link means that the list was never set up, so there is nothing to walk.
    if (!x->points.next)
        return;
    for (tPoint* p = x->points.next; p != &x->points;)
    {
        // Read before the node is freed, as its link is gone afterwards.
        tPoint* next = p->next;
        PdFree(p, sizeof(tPoint));
        p = next;
    }
    // Leaves a valid empty list.
    x->points.next = x->points.previous = &x->points;
}

// Accepts either no arguments or at least the nine fixed ones: width, height, three appearance
// numbers, then minimum and range for input and output. Pairs of point coordinates follow.
tFunction* NewFunction(t_symbol, int argc, t_atom* argv)
{
    if (argc >= 1 && argc <= 8)
        return nullptr;
    // Arguments 0 to 8 and every whole pair after them must be floats; a last single one is
    // ignored.
    const int checked = argc >= 9 ? 9 + (argc - 9) / 2 * 2 : 0;
    // With 14 arguments, 9 + 5 / 2 * 2 = 13 are checked and the last is ignored. Checking before
    // the object exists means a refusal has nothing to free, and the direct reads of w.f below
    // rely on it.
    for (int i = 0; i < checked; ++i)
        if (argv[i].type != kAtomFloat)
            return nullptr;
    t_canvas* canvas = CurrentCanvas();
    if (!canvas)
        return nullptr;
    auto* x = static_cast<tFunction*>(NewReceiver(gFunctionClass));
    if (!x)
        return nullptr;
    // Must come before the first AddPoint and before any FreeReceiver, since both ends of the list
    // work through these links.
    x->points.next = x->points.previous = &x->points;
    x->canvas = canvas;
    x->width = 200;
    x->height = 100;
    x->appearance[0] = 3549;
    x->appearance[1] = 0;
    x->appearance[2] = 4080;
    // Ranges of 1 with minimums of 0 pass fractions through unscaled.
    x->inRange = 1.0f;
    x->outRange = 1.0f;
    if (argc >= 9)
    {
        x->width = AtomGetInt(&argv[0]);
        x->height = AtomGetInt(&argv[1]);
        for (int i = 0; i < 3; ++i)
            x->appearance[i] = AtomGetInt(&argv[2 + i]);
        x->inMinimum = argv[5].w.f;
        x->inRange = argv[6].w.f;
        x->outMinimum = argv[7].w.f;
        x->outRange = argv[8].w.f;
        for (int i = 9; i + 1 < argc; i += 2)
        {
            if (!AddPoint(x, argv[i].w.f, argv[i + 1].w.f))
            {
                // FreeFunction releases the points added so far.
                FreeReceiver(x);
                return nullptr;
            }
        }
    }
    x->drawWidth = x->width - 10;
    x->drawHeight = x->height - 10;
    x->out = NewOutlet(x, gSymFloat);
    return x;
}

// Scales the input to a fraction, finds the curve's height there and scales that to the output
// range. With points (0, 0) and (1, 1), input range 0 to 127 and output range 0 to 10, an input of
// 63.5 gives 0.5 and sends 5. Without points the output is the minimum.
void FunctionFloat(t_receiver* r, float in)
{
    auto* x = static_cast<tFunction*>(r);
    const float c = (in - x->inMinimum) / x->inRange;
    float y = 0.0f;
    const tPoint* first = x->points.next;
    if (first != &x->points)
    {
        // Stays in force when no point reaches c: inputs beyond the curve take the height of the
        // last point.
        y = x->points.previous->y;
        for (const tPoint* p = first; p != &x->points; p = p->next)
        {
            // Points are taken in the order given, not sorted, and the first one at or beyond c
            // decides.
            if (!(p->x >= c))
                continue;
            // Inputs before the first point take its height. On an exact hit the point's own
            // height is used, so of two points with the same x the earlier one counts.
            if (p == first || p->x == c)
                y = p->y;
            else
            {
                const tPoint* q = p->previous;
                // The previous point was passed over as lying before c and this one lies beyond
                // it, so the divisor is not zero.
                y = q->y + (p->y - q->y) * (c - q->x) / (p->x - q->x);
            }
            break;
        }
    }
    OutletFloat(x->out, x->outRange * y + x->outMinimum);
}

// The ends may come in either order: 10 and 2 give a minimum of 2 and a range of 8. Equal ends are
// ignored, because a range of 0 would make FunctionFloat divide by zero.
void SetRange(float a, float b, float* minimum, float* range)
{
    if (a == b)
        return;
    *minimum = a < b ? a : b;
    *range = (a < b ? b : a) - *minimum;
}

void FunctionInRange(tFunction* x, float a, float b) { SetRange(a, b, &x->inMinimum, &x->inRange); }
void FunctionOutRange(tFunction* x, float a, float b) { SetRange(a, b, &x->outMinimum, &x->outRange); }

// Writes the values in the order in which NewFunction reads them, so the two must change together.
// All nine fixed values are written even without points, since NewFunction refuses one to eight.
void SaveFunction(t_receiver* r, t_binbuf* b)
{
    auto* x = static_cast<tFunction*>(r);
    AppendFormatted(b, "ssiisiiiii", gSymHashX, InternSymbol("obj"), int(x->x), int(x->y), InternSymbol("function"),
                    x->width, x->height, x->appearance[0], x->appearance[1], x->appearance[2]);
    AppendFormatted(b, "ffff", double(x->inMinimum), double(x->inRange), double(x->outMinimum), double(x->outRange));
    for (const tPoint* p = x->points.next; p != &x->points; p = p->next)
        AppendFormatted(b, "ff", double(p->x), double(p->y));
    AppendSemicolon(b);
}

// Stops at the first failure, so the methods after it are not added.
bool AddGuiMethods(t_class* c, t_bangmethod bang, t_floatmethod f, t_method loadbang)
{
    return SetBangMethod(c, bang) && SetFloatMethod(c, f) && AddMethod(c, loadbang, InternSymbol("loadbang"));
}

} // namespace

bool SetupGuiObjects()
{
    const std::initializer_list<int32_t> all = {kArgAll};
    gBngClass = NewObjectClass(InternSymbol("bng"), Method<&NewBng>(), nullptr, sizeof(tGui), 0, all);
    gToggleClass = NewObjectClass(InternSymbol("toggle"), Method<&NewToggle>(), nullptr, sizeof(tToggle), 0, all);
    // The one class for all sliders, registered under the horizontal name; the vertical names are
    // added below as further creators.
    gSliderClass = NewObjectClass(InternSymbol("hslider"), Method<&NewHorizontalSlider>(), nullptr, sizeof(tSlider), 0, all);
    gFunctionClass =
        NewObjectClass(InternSymbol("function"), Method<&NewFunction>(), FreeFunction, sizeof(tFunction), 0, all);
    if (!gBngClass || !gToggleClass || !gSliderClass || !gFunctionClass)
        return false;
    bool ok = AddCreator(Method<&NewToggle>(), InternSymbol("tgl"), all);
    ok = AddCreator(Method<&NewHorizontalSlider>(), InternSymbol("hsl"), all) && ok;
    ok = AddCreator(Method<&NewVerticalSlider>(), InternSymbol("vslider"), all) && ok;
    ok = AddCreator(Method<&NewVerticalSlider>(), InternSymbol("vsl"), all) && ok;
    // The button drops the value of a float or symbol and just fires.
    ok = AddGuiMethods(gBngClass, BngFire, [](t_receiver* r, float) { BngFire(r); }, Method<&GuiLoadbang>()) && ok;
    ok = SetSymbolMethod(gBngClass, [](t_receiver* r, t_symbol) { BngFire(r); }) && ok;
    ok = SetListMethod(gBngClass, BngAnything) && SetAnythingMethod(gBngClass, BngAnything) && ok;
    ok = AddGuiMethods(gToggleClass, ToggleBang, ToggleFloat, Method<&ToggleLoadbang>()) && ok;
    ok = AddGuiMethods(gSliderClass, SliderBang, SliderFloat, Method<&GuiLoadbang>()) && ok;
    ok = SetFloatMethod(gFunctionClass, FunctionFloat) && ok;
    ok = AddMethod(gFunctionClass, Method<&FunctionInRange>(), InternSymbol("inrange"), {kAtomFloat, kAtomFloat}) && ok;
    ok = AddMethod(gFunctionClass, Method<&FunctionOutRange>(), InternSymbol("outrange"), {kAtomFloat, kAtomFloat}) &&
         ok;
    SetSaveFunction(gFunctionClass, SaveFunction);
    return ok;
}

} // namespace ZoPd
