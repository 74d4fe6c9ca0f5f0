#pragma once
// Rig test helpers: the checked-in rig files, rig files written from text, a rig that releases
// itself, and block lookups by name.

#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/rigs/RigFile.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

inline std::string RigFixturePath(const std::string& name)
{
    return std::string(QM_RIG_FIXTURES) + "/" + name;
}

struct RigDeleter
{
    void operator()(cCreatureRig* rig) const { rig->Release(); }
};
using RigPtr = std::unique_ptr<cCreatureRig, RigDeleter>;

inline RigPtr MakeRig()
{
    cCreatureRig* rig = new cCreatureRig;
    rig->AddRef();
    return RigPtr(rig);
}

// Writes text as a rig file named after the running test (plus suffix) and returns its path.
// The files share one scratch folder, removed with them when the test process ends.
inline std::string WriteRigText(const std::string& text, const std::string& suffix = "")
{
    static const Zo::Test::ScratchDirectory folder;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = folder / (std::string(info->test_suite_name()) + "_" + info->name() + suffix + ".blocks");
    std::ofstream(path) << text;
    return path;
}

inline const RigBlock* FindRigBlock(const cCreatureRig& rig, const char* name)
{
    for (const RigBlock& block : rig.blocks)
        if (std::strcmp(block.name, name) == 0)
            return &block;
    return nullptr;
}
