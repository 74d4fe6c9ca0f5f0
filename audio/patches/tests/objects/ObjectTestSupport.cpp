/*
 * Implements the fixture with a class of its own, "probe", which turns each message it receives
 * into a text line plus its float atoms. Box and Patch load patch text, Send parses a message and
 * evaluates it on an inlet, and the probes append to the fixture's record, which Take and
 * TakeFloat read and clear. Probe methods are plain functions, so they find the fixture through a
 * global pointer; only one fixture can be active at a time.
 */
#include "ObjectTestSupport.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/Canvas.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"
#include "audio/patches/SymbolTable.h"

#include <cmath>

namespace ZoPd::PdTest {

namespace {

cObjectFixture* gFixture = nullptr;
t_class* gProbeClass = nullptr;

struct tProbe : t_object
{
    t_symbol name;
};

tProbe* NewProbe(t_symbol name)
{
    auto* x = static_cast<tProbe*>(NewReceiver(gProbeClass));
    if (x)
        x->name = name;
    return x;
}

void Record(t_receiver* r, const std::string& head, int argc, const t_atom* argv)
{
    // The pointer is null once the fixture's destructor has run, and a late message is then
    // ignored.
    if (!gFixture)
        return;
    Received m;
    m.line = std::string(static_cast<tProbe*>(r)->name.text) + ":" + head;
    for (int i = 0; i < argc; ++i)
    {
        char text[1000];
        AtomToText(&argv[i], text, sizeof text);
        m.line += std::string(" ") + text;
        // Kept as numbers too, so that tests can compare values without the rounding of the print
        // form.
        if (argv[i].type == kAtomFloat)
            m.floats.push_back(argv[i].w.f);
    }
    gFixture->received.push_back(m);
}

void ProbeAnything(t_receiver* r, t_symbol s, int argc, t_atom* argv)
{
    Record(r, std::string(" ") + s.text, argc, argv);
}

void ProbeList(t_receiver* r, t_symbol, int argc, t_atom* argv)
{
    // A list that starts with a float prints without a selector, as in "out0: 1 2"; otherwise the
    // atom count picks the word, so two symbols give "list a b", one gives "symbol a" and none
    // "bang".
    if (argc > 0 && argv[0].type == kAtomFloat)
        Record(r, "", argc, argv);
    else
        Record(r, argc > 1 ? " list" : argc == 1 ? " symbol" : " bang", argc, argv);
}

} // namespace

cObjectFixture::cObjectFixture()
{
    // The engine member is already constructed here, so the class can be added to it.
    gFixture = this;
    gProbeClass =
        NewClass(InternSymbol("probe"), Method<&NewProbe>(), nullptr, sizeof(tProbe), 0, {kArgOptionalSymbol});
    SetListMethod(gProbeClass, ProbeList);
    SetAnythingMethod(gProbeClass, ProbeAnything);
    engine.ready = engine.ready && gProbeClass;
}

// Members are destroyed after this body, so the engine is torn down with the pointer already null.
cObjectFixture::~cObjectFixture() { gFixture = nullptr; }

t_object* cObjectFixture::Box(const std::string& box, int outlets)
{
    // The box is object 0 and the probe of outlet i is object i + 1; outlet 1 gives "#X connect 0
    // 1 2 0".
    std::string text = "#N canvas 0 0 450 300 12;\n#X obj 10 10 " + box + ";\n";
    for (int i = 0; i < outlets; ++i)
        text += "#X obj 10 40 probe out" + std::to_string(i) + ";\n#X connect 0 " + std::to_string(i) + " " +
                std::to_string(i + 1) + " 0;\n";
    t_canvas* c = Patch(text);
    // A box whose creation failed stays in the canvas as a plain "text" record.
    if (!c || !c->objects || c->objects->cls == gProbeClass || SameSymbol(c->objects->cls->name, Sym("text")))
        return nullptr;
    return c->objects;
}

t_canvas* cObjectFixture::Patch(const std::string& text) { return engine.Load(text); }

void cObjectFixture::Send(t_object* object, const std::string& message, int inlet)
{
    t_receiver* target = object;
    if (inlet > 0 || !object->cls->hasFirstInlet)
    {
        t_inlet* in = object->inlets;
        // The first inlet is the object itself and not in the list, so counting starts at 1 when
        // it exists: inlet 2 is then one step past the head.
        for (int i = object->cls->hasFirstInlet ? 1 : 0; in && i < inlet; ++i)
            in = in->next;
        // The message is dropped silently; a wrong inlet number shows only as missing output.
        if (!in)
            return;
        target = in;
    }
    t_binbuf* b = NewBinbuf();
    ParseText(b, message.data(), message.size());
    Evaluate(b, target, 0, nullptr);
    FreeBinbuf(b);
}

std::vector<std::string> cObjectFixture::Take()
{
    std::vector<std::string> lines;
    for (const Received& m : received)
        lines.push_back(m.line);
    received.clear();
    return lines;
}

float cObjectFixture::TakeFloat()
{
    // NaN equals nothing, itself included, so a missing or extra output fails the caller's
    // comparison.
    const float f = received.size() == 1 && received[0].floats.size() == 1 ? received[0].floats[0] : NAN;
    received.clear();
    return f;
}

void cObjectFixture::At(double t) { engine.Update(t, 1e-6f); }

} // namespace ZoPd::PdTest
