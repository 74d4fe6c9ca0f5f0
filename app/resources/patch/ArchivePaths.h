#pragma once
// The system paths of an archive (found without regard to case) and of its destination
// folder, from the caller's UTF-16 texts; false when either text does not convert.

#include <string>

bool ArchivePaths(const char16_t* archive, const char16_t* destination, std::string& archivePath,
                  std::string& destinationPath);
