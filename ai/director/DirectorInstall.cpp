/*
 * Gives the simulator class a factory that returns a new heap-allocated level director on each
 * call.
 */
#include "ai/director/DirectorInstall.h"

#include "ai/director/AIDirector.h"
#include "simulator/core/GameSimulator.h"

namespace {

ILevelDirector* MakeLevelDirector()
{
    return new Director::cAIDirector();
}

} // namespace

void InstallLevelDirectors()
{
    cGameSimulator::SetLevelDirectorMaker(&MakeLevelDirector);
}
