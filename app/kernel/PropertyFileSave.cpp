#include "app/kernel/PropertyFileSave.h"

#include "app/kernel/PropertyTextReader.h"

#include <cstdio>
#include <fstream>

// Reads the whole old file into memory, lets a cPropertyTextReader merge the list into that text,
// and brings the result into place by way of path + ".saving".
bool SavePropertyFile(const std::string& path, LineScript::Parser& parser, const cPropertyList& list,
                      IPropertyManager* manager)
{
    // Only a file read to its end is rewritten.
    std::string old;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    char chunk[8192];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        old.append(chunk, got);
    // fread returns 0 at the end of the file and on an error alike; ferror tells the two apart.
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed)
        return false;
    cPropertyTextReader reader(false, manager);
    const std::string text = reader.MergeText(old, parser, list);
    const std::string temporary = path + ".saving";
    {
        // The inner block ends the stream's life, so the temporary file is closed before it is
        // renamed.
        std::ofstream outFile(temporary, std::ios::binary | std::ios::trunc);
        if (!outFile)
            return false;
        outFile.write(text.data(), std::streamsize(text.size()));
        outFile.flush();
        if (!outFile)
        {
            // Closed first, because some platforms do not delete a file that is still open.
            outFile.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
