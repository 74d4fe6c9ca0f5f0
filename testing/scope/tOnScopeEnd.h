#pragma once
// Runs an action when its scope ends, however the scope ends: the normal way out, a return or a
// fatal test assertion. A test that puts a global in place (a slot, a service, a log capture)
// declares one right after it, so the tests that run next never meet a dead or foreign object:
//
//     SetPropertyManager(&lists);
//     const Zo::Test::tOnScopeEnd restore{[&] { SetPropertyManager(previous); }};
//
// Guards in one scope run in the reverse order of their declaration, as destructors do.

#include <utility>

namespace Zo::Test {

template <class TAction>
class tOnScopeEnd
{
public:
    explicit tOnScopeEnd(TAction action) : mAction(std::move(action)) {}
    ~tOnScopeEnd() { mAction(); }
    tOnScopeEnd(const tOnScopeEnd&) = delete;
    tOnScopeEnd& operator=(const tOnScopeEnd&) = delete;

private:
    TAction mAction;
};

} // namespace Zo::Test
