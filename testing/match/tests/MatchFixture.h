#pragma once
// The match options of the build: its data folder and the sample ability scripts.

#include "testing/match/MatchSimulator.h"
#include "testing/paths/TestPaths.h"

#include <string>

inline Match::cMatchOptions MatchOptions(bool physics = true)
{
    Match::cMatchOptions options;
    options.mDataDir = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/";
    options.mScriptDir = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Scripts";
    options.mPhysics = physics;
    return options;
}
