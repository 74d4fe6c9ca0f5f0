// The record types are finalised once before any test, as the program does at start-up.

#include "data/descriptors/TypeRegistry.h"

#include <gtest/gtest.h>

namespace {

class cFinalizedTypes : public ::testing::Environment
{
public:
    void SetUp() override { OV::FinalizeTypeDescriptors(); }
};

[[maybe_unused]] ::testing::Environment* const gFinalizedTypes =
    ::testing::AddGlobalTestEnvironment(new cFinalizedTypes);

} // namespace
