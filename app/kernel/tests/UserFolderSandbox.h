#pragma once
// A scratch folder that stands in for the user's home: HOME and the XDG folders point into it
// for the test's lifetime, so nothing touches the real home folder.

#include "Core/AxlKernel/tests/ScopedEnvironment.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <memory>
#include <vector>

class UserFolderSandbox
{
public:
    UserFolderSandbox()
    {
        Set("HOME", mScratch / "home");
        Set("XDG_CONFIG_HOME", mScratch / "home/.config");
        Set("XDG_DATA_HOME", mScratch / "home/.local/share");
        Set("XDG_CACHE_HOME", mScratch / "home/.cache");
        std::filesystem::create_directories(mScratch / "home");
    }
    const Zo::Test::ScratchDirectory& Scratch() const { return mScratch; }
    std::string operator/(const std::string& name) const { return mScratch / name; }
    std::u16string Wide(const std::string& name = {}) const { return mScratch.Wide(name); }
    void Set(const char* name, const std::string& value)
    {
        mEnvironment.push_back(std::make_unique<Zo::Test::ScopedEnvironment>(name, value));
    }

private:
    Zo::Test::ScratchDirectory mScratch;
    std::vector<std::unique_ptr<Zo::Test::ScopedEnvironment>> mEnvironment;
};
