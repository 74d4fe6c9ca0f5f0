// The allocation hooks are set before any test of the font engine runs.
#include "text/engine/tests/support/EngineTestSupport.h"

namespace {

class HooksEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ZoTextEngineTest::InstallHooks(); }
};

const ::testing::Environment* const gHooks = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

} // namespace
