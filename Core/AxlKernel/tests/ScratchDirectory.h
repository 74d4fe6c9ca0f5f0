#pragma once
// A fresh folder under $TMPDIR for one test (or, made static, for one test process), removed
// with everything in it when it ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace Zo::Test {

// The temporary folder tests make their folders in: $TMPDIR when set, else /tmp.
inline std::string TemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] ? tmp : "/tmp";
}

// A fresh folder made in the temporary folder, named prefix and six random characters; empty
// when none can be made. The caller removes it.
inline std::string MakeTemporaryFolder(const std::string& prefix)
{
    std::string pattern = TemporaryFolder() + "/" + prefix + "XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

class ScratchDirectory
{
public:
    ScratchDirectory() : mPath(MakeTemporaryFolder("qm-io-")) {}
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

// The test process's own scratch folder, made at the first call and removed when the process
// ends. A process that never asks for it makes none: a death test's child, which ends without
// running the destructors of statics, leaves nothing behind.
inline const ScratchDirectory& ProcessScratchDirectory()
{
    static const ScratchDirectory folder;
    return folder;
}

inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

inline std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

} // namespace Zo::Test
