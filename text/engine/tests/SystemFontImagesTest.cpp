// The client's system fonts (the Debian faces of data/default/Config/SystemFonts.txt) render
// their Latin letters with images, one-bit and grey, from 8 to 48 pixels.
#include "testing/paths/TestPaths.h"
#include "text/engine/FontObject.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// Takes the second field of each line as a font path. Reading stops at white space, so a path with
// a space would be cut short, and fields after it are ignored.
std::vector<std::string> SystemFontFiles()
{
    std::ifstream table(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Config/SystemFonts.txt");
    std::vector<std::string> files;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name, path;
        // Drops blank lines, lines starting with # and lines with fewer than two fields.
        if (line.empty() || line[0] == '#' || !(fields >> name >> path))
            continue;
        files.push_back(path);
    }
    return files;
}

class SystemFontImagesTest : public EngineTest
{
};

} // namespace

TEST_F(SystemFontImagesTest, LatinLettersHaveImages)
{
    const std::vector<std::string> files = SystemFontFiles();
    // A missing or unreadable table gives an empty list, and without this check the loop would
    // pass having tested nothing.
    ASSERT_GE(files.size(), 10u);
    for (const std::string& file : files) {
        const Bytes bytes = ReadFile(file);
        ASSERT_FALSE(bytes.empty()) << file;
        int error = -1;
        FontObject* font = Open(bytes, kFontKindTrueType, &error);
        ASSERT_EQ(error, 0) << file;
        GlyphScaler* scaler = GlyphScaler_New(mMem, font, &error);
        ASSERT_EQ(error, 0);
        for (const int32_t pixels : {8, 11, 16, 23, 32, 48}) {
            // The size sits on the diagonal as a 16.16 number. At 72 dots per inch a point is one
            // pixel, so 16 << 16 asks for 16 pixels.
            const int32_t matrix[4] = {pixels << 16, 0, 0, pixels << 16};
            GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
            ASSERT_EQ(error, 0);
            // Level 0 gives the one-bit image and 4 the grey one.
            for (const uint8_t level : {uint8_t(0), uint8_t(4)}) {
                for (const char* letter = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"; *letter; ++letter) {
                    GlyphScaler_RenderGlyph(scaler, uint8_t(*letter), 0, 0, level, kRenderImage | kRenderGridFit, &error);
                    ASSERT_EQ(error, 0) << file << " " << *letter << " at " << pixels;
                    ASSERT_NE(scaler->image, nullptr) << file << " " << *letter << " at " << pixels;
                    ASSERT_GT(scaler->width, 0);
                    ASSERT_GT(scaler->height, 0);
                    // Counts bytes that are not zero instead of pixels, so the same loop serves
                    // both image forms. A blank image of the right size would pass the checks
                    // above but not this one.
                    int32_t ink = 0;
                    for (int32_t i = 0; i < scaler->rowBytes * scaler->height; ++i)
                        ink += scaler->image[i] != 0;
                    EXPECT_GT(ink, 0) << file << " " << *letter << " at " << pixels << " level " << int(level);
                }
            }
        }
        // The scaler was made from the font, so it goes before the font is closed.
        GlyphScaler_Delete(scaler, &error);
        ASSERT_EQ(error, 0);
        Close(font);
    }
}
