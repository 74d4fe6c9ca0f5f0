#pragma once
// Test support of the object families: a patch engine with the object library, one box under
// test whose outlets each feed a probe, and messages sent to its inlets as patch text.

#include "../PatchTestSupport.h"

#include "audio/patches/PdTypes.h"

#include <string>
#include <vector>

namespace ZoPd {
struct t_canvas;
struct t_object;
} // namespace ZoPd

namespace ZoPd::PdTest {

// One message a probe received: "out<n>: <text>" in Pure Data's print form ("out0: 5",
// "out1: bang", "out2: symbol foo", "out0: list a 1", "out0: 1 2", "out0: foo 1"), and its
// float atoms.
struct Received
{
    std::string line;
    std::vector<float> floats;
};

class cObjectFixture
{
public:
    cObjectFixture();
    ~cObjectFixture();

    // Loads a patch with the box text in it, outlet n connected to a probe named out<n>; the box,
    // or null when it was not created.
    t_object* Box(const std::string& box, int outlets = 1);
    // Loads a whole patch text whose probes are written "probe <name>"; the canvas or null.
    t_canvas* Patch(const std::string& text);
    // Evaluates the message text (";"-free) to inlet n of object, as a message box would.
    void Send(t_object* object, const std::string& message, int inlet = 0);
    // The lines received so far, and clears them.
    std::vector<std::string> Take();
    // The single float received since the last Take (NaN when there is not exactly one), and
    // clears.
    float TakeFloat();
    // Advances logical time to t seconds: clocks due before t + 1 microsecond fire.
    void At(double t);

    cPatchEngine engine;
    std::vector<Received> received;
};

} // namespace ZoPd::PdTest
