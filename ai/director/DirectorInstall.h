#pragma once
// The program's level directors: every simulator created without one gets its own cAIDirector,
// made and deleted with it.

void InstallLevelDirectors();
