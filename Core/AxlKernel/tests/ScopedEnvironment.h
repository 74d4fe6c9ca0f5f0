#pragma once
// Sets an environment variable for one scope and restores (or removes) it at the end.

#include <cstdlib>
#include <optional>
#include <string>

namespace Zo::Test {

class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (mOld)
            ::setenv(mName, mOld->c_str(), 1);
        else
            ::unsetenv(mName);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* mName;
    std::optional<std::string> mOld;
};

} // namespace Zo::Test
