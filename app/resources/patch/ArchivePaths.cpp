#include "app/resources/patch/ArchivePaths.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"

bool ArchivePaths(const char16_t* archive, const char16_t* destination, std::string& archivePath,
                  std::string& destinationPath)
{
    using Zo::IO::CaseInsensitivePath;
    if (archive == nullptr || destination == nullptr)
        return false;
    std::string text;
    if (!Zo::IO::PathToNative(archive, text) || !Zo::IO::PathToNative(destination, destinationPath))
        return false;
    // When resolution fails the normalised text is kept, and the open reports the error.
    CaseInsensitivePath::Resolve(archive, archivePath);
    std::string resolved;
    if (CaseInsensitivePath::Resolve(destination, resolved))
        destinationPath = resolved;
    return true;
}
