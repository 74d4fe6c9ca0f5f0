#pragma once
// A fresh folder under $TMPDIR for one test, removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace Zo::Test {

class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/qm-io-XXXXXX";
        if (::mkdtemp(pattern.data()))
            mPath = pattern;
    }
    ~ScratchDirectory()
    {
        std::error_code error;
        if (!mPath.empty())
        {
            // Write bits back first so that nothing a test locked keeps the folder.
            for (auto it = std::filesystem::recursive_directory_iterator(mPath, error);
                 !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
                if (!it->is_symlink())
                    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                 std::filesystem::perm_options::add, error);
            std::filesystem::remove_all(mPath, error);
        }
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }
    std::u16string Wide(const std::string& name = {}) const
    {
        const std::string text = name.empty() ? mPath : mPath + "/" + name;
        return std::u16string(text.begin(), text.end()); // test names are ASCII
    }

    void WriteFile(const std::string& name, const std::string& content) const
    {
        const std::filesystem::path file = mPath + "/" + name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(mPath + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const
    {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(mPath + "/" + name, error));
    }
    void MakeDirectory(const std::string& name) const { std::filesystem::create_directories(mPath + "/" + name); }

private:
    std::string mPath;
};

inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

inline std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

} // namespace Zo::Test
