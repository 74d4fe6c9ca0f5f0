#pragma once
// Objects of the patch language that shape canvases and relay messages: the subpatch "inlet"
// and "outlet" objects, the GUI connector ("guiconnect"), "menu", and the value, naming and
// messaging objects ("int", "float", "symbol", "bang", "send", "forward", "receive", "value",
// "loadbang", "namecanvas", "print").

#include "audio/patches/PdObject.h"

namespace ZoPd {

struct t_canvas;

// An "inlet" object gives its canvas's box an inlet; what arrives there leaves its outlet.
struct tSubpatchInlet : t_object
{
    t_canvas* canvas;
    t_inlet* boxInlet;
    t_outlet* out;
};

// An "outlet" object gives its canvas's box an outlet; what it receives leaves through it.
struct tSubpatchOutlet : t_object
{
    t_canvas* canvas;
    t_outlet* boxOutlet;
    t_inlet* in;
};

// A named relay to an owner that may go away.
struct tGuiConnect : t_receiver
{
    t_receiver* owner;
    t_symbol name;
    tGuiConnect* next;
    tGuiConnect* previous;
};

// The connector bound to name, given the new owner, or a new one bound to name.
tGuiConnect* NewGuiConnect(t_receiver* owner, t_symbol name);
// The owner is gone: messages are dropped from now on; without a name the connector is freed.
void GuiConnectOwnerGone(tGuiConnect* connector);

bool SetupSubpatchObjects();
bool SetupValueObjects();
// Adds every class set-up of the canvases and built-in objects to the kernel's list.
bool AddPatchObjectSetups();

} // namespace ZoPd
