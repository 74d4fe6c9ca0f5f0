#pragma once
// Canvases: a patch is a canvas, a patchable object that owns a list of objects and the
// connections between them. "#N canvas" records make canvases (5 arguments: a toplevel patch
// with an environment of its own; 6: a subpatch that shares its owner's), "#X pop" and
// "#X restore" complete them. A completed canvas gets "loadbang" through the callback pool at
// the next update: inner canvases complete, and so load, first.
//
// The environment holds the creation arguments ("$1"...) and the "$0" value, counted from 1000.
// A canvas named N is bound to "pd-N" unless N is "Pd". Every drawing and window text goes to a
// sink that does nothing: the engine has no display.

#include "audio/patches/PdObject.h"

#include <cstdint>

namespace ZoPd {

struct CallbackEntry;
struct Instance;
struct t_canvas;
struct t_editor;

// The drawing and editing callbacks of patchable objects. Only delete does work here (a box's
// connections go with it); the others belong to an editor this engine never shows.
struct t_widgetbehaviour
{
    void (*getRect)(t_receiver* r, t_canvas* canvas, int* x1, int* y1, int* x2, int* y2);
    void (*displace)(t_receiver* r, t_canvas* canvas, int dx, int dy);
    void (*select)(t_receiver* r, t_canvas* canvas, int on);
    void (*activate)(t_receiver* r, t_canvas* canvas, int on);
    void (*deleteObject)(t_receiver* r, t_canvas* canvas);
    void (*visible)(t_receiver* r, t_canvas* canvas, int on);
    int (*click)(t_receiver* r, t_canvas* canvas, int x, int y, int shift, int alt, int dbl, int doit);
};

struct t_canvasenvironment
{
    t_symbol directory;
    int32_t argc;
    t_atom* argv; // "ZoPd/t_canvas_atoms"
    int32_t dollarZero;
};

enum : uint32_t
{
    kCanvasHasWindow = 1u << 0,
    kCanvasMapped = 1u << 1,
    kCanvasModified = 1u << 2,
    kCanvasLoading = 1u << 3,
    kCanvasWillBeVisible = 1u << 4,
    kCanvasEditMode = 1u << 5,
    kCanvasDeleting = 1u << 6,
    kCanvasGraphRect = 1u << 7,
    kCanvasIsGraph = 1u << 8,
};

struct t_canvas : t_object
{
    t_object* objects; // chained by the header's next link, in creation order
    t_canvas* owner;
    int32_t pixelWidth, pixelHeight;
    float x1, y1, x2, y2;
    int32_t screenX1, screenY1, screenX2, screenY2;
    int32_t xMargin, yMargin;
    t_editor* editor;
    t_symbol name;
    int32_t font;
    t_canvas* nextToplevel;
    t_canvasenvironment* environment; // null for subpatches
    uint32_t flags;
    Instance* instance;
    CallbackEntry* loadbangEntry;
};

struct t_rtext;

struct t_editor
{
    t_binbuf* connectBuffer;
    t_binbuf* deleteBuffer;
    t_canvas* canvas;
    t_symbol stubName; // ".x%lx" when the canvas has a window, else empty
    t_rtext* texts;    // one box text per patchable object while editing
};

// The class "canvas" and its methods, then the text objects' and the canvas lists' set-ups.
bool SetupCanvas();
t_class* GetCanvasClass();
// The receiver as a canvas, or null.
t_canvas* AsCanvas(t_receiver* r);

// The instance manager's hook: a new toplevel canvas asks it for its instance. None installed:
// toplevel canvases get no instance.
using RegisterInstanceFunction = Instance* (*)(t_canvas* canvas);
void SetRegisterInstanceFunction(RegisterInstanceFunction function);

// The arguments and the name the next toplevel canvas takes (copied when its environment is
// made; the name is the empty symbol when none).
void SetCanvasArgs(int argc, const t_atom* argv);
void SetCanvasName(t_symbol name);

// The canvas bound to "#X" when it is a canvas, else null.
t_canvas* CurrentCanvas();
Instance* GetCurrentInstance();
t_canvasenvironment* GetCanvasEnvironment(t_canvas* canvas);
// The current canvas's "$0" (0 without one) and creation arguments (none without one).
int32_t GetDollarZero();
void GetCanvasArgs(int* argc, t_atom** argv);
// A symbol starting with "$" and a digit expanded against the canvas's arguments (unfilled
// numbers kept as written); any other symbol unchanged.
t_symbol RealizeCanvasDollar(t_canvas* canvas, t_symbol s);
t_symbol GetCanvasDirectory(t_canvas* canvas);
t_symbol GetCanvasName(t_canvas* canvas);
// The number of objects before object in the canvas's list (the list length when absent).
int IndexOfObject(const t_canvas* canvas, const t_object* object);

// Sends "loadbang" to every object of the canvas whose class has that method, in list order.
void CanvasLoadbang(t_canvas* canvas);
// Sends "pause" f the same way.
void PauseCanvas(t_canvas* canvas, float f);
void RenameCanvas(t_canvas* canvas, t_symbol name, t_symbol directory);

// Walking every connection of a canvas: objects in list order, their outlets, their connections.
struct t_linetraverser
{
    t_canvas* canvas;
    t_object* source;
    t_outlet* outlet;
    t_outconnect* next;
    int outletIndex;
    t_object* sink;
    t_inlet* inlet;
    int inletIndex;
};
void StartLineTraverse(t_linetraverser* t, t_canvas* canvas);
// The next connection (its ends in t), or null after the last.
t_outconnect* NextLine(t_linetraverser* t);
// Removes every connection from or to object.
void DeleteLinesFor(t_canvas* canvas, t_object* object);
// Removes the connections leaving object through outlet or reaching it through inlet.
void DeleteLinesForInletOutlet(t_canvas* canvas, t_object* object, t_inlet* inlet, t_outlet* outlet);

// Editing state: switching on makes the editor record, off frees it.
void SetCanvasEditing(t_canvas* canvas, bool on);

bool IsGraph(const t_canvas* canvas);
bool IsToplevel(const t_canvas* canvas);
bool IsCanvasVisible(const t_canvas* canvas);
bool HasOwnEnvironment(const t_canvas* canvas);
int32_t CanvasFont(const t_canvas* canvas);

// The newest toplevel canvas first.
t_canvas* FirstToplevelCanvas();
// Frees every toplevel canvas and dialog stub, forgets the pending arguments and name and
// restarts "$0" at 1000.
void ResetCanvases();

// The sink of every editor and window text (it does nothing).
void GuiCommand(const char* format, ...);

// ---- object lists and subpatch inlets and outlets --------------------------------------------
// Appends object to the canvas's list.
void AddToCanvas(t_canvas* canvas, t_object* object);
// Removes the object's connections (its delete behaviour), unlinks and frees it. Inside a walk
// it is only marked deleted (RetireObject): named lookups and deliveries skip it at once, and
// it unbinds its names and loses its memory when it is freed after the walk ends.
void DeleteFromCanvas(t_canvas* canvas, t_object* object);
// Marks object deleted, with everything a canvas holds (its boxes, and the subcanvases "pop"
// completed inside it): from now on nothing reaches them, by name or by connection, though
// their memory and bindings stay until the walks under way end and each is freed.
void RetireObject(t_object* object);
// Deletes the first object until none is left.
void ClearCanvas(t_canvas* canvas);
// An inlet (outlet) on the canvas's box in its parent.
t_inlet* AddSubpatchInlet(t_canvas* canvas, t_receiver* receiver, t_symbol selector);
t_outlet* AddSubpatchOutlet(t_canvas* canvas, t_symbol type);
void RemoveSubpatchInlet(t_canvas* canvas, t_inlet* inlet);
void RemoveSubpatchOutlet(t_canvas* canvas, t_outlet* outlet);
// Orders the box's inlets (outlets) by the x of the inlet (outlet) objects, leftmost first.
void SortSubpatchInlets(t_canvas* canvas);
void SortSubpatchOutlets(t_canvas* canvas);
// The canvas in whose window the canvas's boxes are drawn.
t_canvas* DrawingCanvas(t_canvas* canvas);
// The box text records of an editor: one for a patchable object, dropped with the object, all
// freed with the editor. Their text is the object's text as printed ("ZoPd/t_rtext").
void AddBoxText(t_canvas* canvas, t_object* object);
void RemoveBoxText(t_canvas* canvas, t_object* object);
void FreeBoxTexts(t_editor* editor);
// The number of box text records of the canvas's editor (0 without one).
int CountBoxTexts(const t_canvas* canvas);

// ---- dialog stubs ----------------------------------------------------------------------------
// A "gfxstub" relays a dialog's answers to its owner under the name ".gfxstub<address>". Making
// one first detaches every stub of the same key; a command longer than 3950 characters makes
// none. "signoff" frees a stub; "cancel" detaches every stub of its key from its owner (they
// stay bound until they sign off); any other message reaches the owner while it has one.
struct tGfxStub;
tGfxStub* NewGfxStub(t_receiver* owner, const void* key, const char* command);
// Detaches every stub of key from its owner and takes it off the stub list.
void DetachGfxStubs(const void* key);
t_symbol GetGfxStubName(const tGfxStub* stub);
// Frees every stub, signed off or not.
void ReleaseGfxStubs();

// ---- set-ups of the other box families (called by SetupCanvas) -------------------------------
// Makes the box widget behaviour and save function those of every patchable class made after.
void InstallTextBehaviour();
bool SetupTextObjects(t_class* canvasClass);
bool SetupCanvasLists(t_class* canvasClass);
// A box for an already made object: kind 1, text from atoms 3 on, position from atoms 1 and 2.
void PlaceObjectBox(t_object* box, t_canvas* canvas, int argc, t_atom* argv);
// The subpatch "inlet" and "outlet" classes (null before their set-up).
t_class* GetSubpatchInletClass();
t_class* GetSubpatchOutletClass();

} // namespace ZoPd
