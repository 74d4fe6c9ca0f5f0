// The font engine takes its memory through the hooks the program sets at start-up; the text
// library's tests set the C library's before any test runs (a font server's Init opens the
// built-in font through the engine).
#include "text/engine/FontEngineHooks.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class cEngineHooks : public ::testing::Environment
{
public:
    void SetUp() override { ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc); }
};

[[maybe_unused]] ::testing::Environment* const gEngineHooks = ::testing::AddGlobalTestEnvironment(new cEngineHooks);

} // namespace
