#pragma once
// The game UI's web engine: the base path its pages are found under, and the per-frame and
// shutdown hooks (they have no work; the web views run in the web engine host).

#include <string>

class cWebEngine
{
public:
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/cWebEngine";
    // Any path is taken.
    bool SetBasePath(const std::u16string& path)
    {
        mBasePath = path;
        return true;
    }
    const std::u16string& GetBasePath() const { return mBasePath; }
    void Update() {}
    void Shutdown() {}

private:
    std::u16string mBasePath;
};
