/*
 * Builds one patch class for each row of a conversion table. The row's index is a template
 * argument that ties together the class in gClasses, its creator and its float handler, so setup
 * must fill gClasses before an object is made. A finite float passes through the row's function
 * and leaves by the object's outlet.
 */
#include "audio/patches/objects/AcousticObjects.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"
#include "audio/patches/objects/ObjectLibrary.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace ZoPd {

namespace {

// The constants are single-precision values, widened as they are.
constexpr double F(float f) { return double(f); }

// Note 69 gives about 440. The cap at 1499 keeps the result near 3.3e38, just inside the range of
// a float; one note more would overflow it.
double Mtof(double v)
{
    if (v <= -1500.0)
        return 0.0;
    return F(8.175799f) * std::exp(F(0.057762265f) * std::fmin(v, 1499.0));
}

// Zero and negative input has no logarithm and gives -1500, which Mtof turns back into 0.
double Ftom(double v) { return v > 0.0 ? F(17.31234f) * std::log(F(0.1223122f) * v) : -1500.0; }

// With rmstodb's factor 0.1 gives 80, with powtodb's 90. Results below 0 are clamped to 0.
double ToDecibels(double v, double factor)
{
    if (v <= 0.0)
        return 0.0;
    const double r = 100.0 + factor * std::log(v);
    return r < 0.0 ? 0.0 : r;
}

// An input of 120 gives about 10 with dbtorms's factor and 100 with dbtopow's. Zero and below
// means silence, exactly 0, not the small value the formula would give.
double FromDecibels(double v, double factor, double top)
{
    return v <= 0.0 ? 0.0 : std::exp(factor * (std::fmin(v, top) - 100.0));
}

struct tConversion
{
    const char* name;
    double (*fn)(double v);
};

const tConversion kConversions[] = {
    {"mtof", Mtof},
    {"ftom", Ftom},
    {"rmstodb", [](double v) { return ToDecibels(v, F(8.685889f)); }},
    {"powtodb", [](double v) { return ToDecibels(v, F(4.3429446f)); }},
    {"dbtopow", [](double v) { return FromDecibels(v, F(0.23025851f), 870.0); }},
    {"dbtorms", [](double v) { return FromDecibels(v, F(0.115129255f), 485.0); }},
};
// A new row in the table gets its class without further changes, since setup covers kCount
// indices.
constexpr size_t kCount = sizeof kConversions / sizeof kConversions[0];

t_class* gClasses[kCount];

struct tConversionObject : t_object
{
    t_outlet* out;
};

template <size_t I>
tConversionObject* NewConversion()
{
    auto* x = static_cast<tConversionObject*>(NewReceiver(gClasses[I]));
    if (x)
        x->out = NewOutlet(x, gSymFloat);
    return x;
}

template <size_t I>
void ConversionFloat(t_receiver* r, float v)
{
    if (!std::isfinite(v))
    {
        // NaN and the infinities have no acoustic value: said, and nothing goes out.
        char value[32];
        char text[96];
        const t_atom atom = FloatAtom(v);
        AtomToText(&atom, value, sizeof value);
        FormatText(text, sizeof text, "%s: bad float '%s'\n", kConversions[I].name, value);
        GetPrintFunction()(text);
        return;
    }
    OutletFloat(static_cast<tConversionObject*>(r)->out, float(kConversions[I].fn(double(v))));
}

template <size_t I>
bool SetupConversion()
{
    t_class* c = NewObjectClass(InternSymbol(kConversions[I].name), Method<&NewConversion<I>>(), nullptr,
                          sizeof(tConversionObject), 0);
    gClasses[I] = c;
    if (!c)
        return false;
    c->helpName = InternSymbol("acoustics.pd");
    // Words ("nan", "inf" and any other) are no numbers: reported, not dropped unseen.
    return SetFloatMethod(c, ConversionFloat<I>) && SetAnythingMethod(c, ReportUnknownMessage);
}

template <size_t... I>
bool SetupAll(std::index_sequence<I...>)
{
    // The setup call stands left of &&, so a failed class does not keep the later ones from being
    // set up.
    bool ok = true;
    ((ok = SetupConversion<I>() && ok), ...);
    return ok;
}

} // namespace

bool SetupAcousticObjects() { return SetupAll(std::make_index_sequence<kCount>{}); }

} // namespace ZoPd
