/*
 * Reads test pictures and their transition lists from the folder that TestPath gives for
 * QM_AXLWIN_PICTURES.
 */
#include "ui/controls/framework/tests/TestPictures.h"

#include <fstream>
#include <iterator>

#include "testing/paths/TestPaths.h"

namespace Zo::AxlWin::Testing {

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PictureFolder()
{
    return QmTest::TestPath("QM_AXLWIN_PICTURES");
}

std::vector<uint8_t> PictureBytes(const std::string& name)
{
    return ReadFileBytes(PictureFolder() + "/" + name);
}

std::vector<uint32_t> ReadTransitions(const std::string& name)
{
    std::ifstream in(PictureFolder() + "/" + name + ".transitions");
    std::vector<uint32_t> out;
    uint32_t v;
    // Extraction stops at the first token that is not a number, so a missing file gives an empty
    // list and a malformed one gives the values before the bad token.
    while (in >> v)
        out.push_back(v);
    return out;
}

} // namespace Zo::AxlWin::Testing
