#include "app/kernel/PropertyFileSave.h"

#include "app/kernel/PropertyTextReader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

bool SavePropertyFile(const std::string& path, LineScript::Parser& parser, const cPropertyList& list)
{
    std::string old;
    {
        std::ifstream in(path, std::ios::binary);
        if (in)
            old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    cPropertyTextReader reader;
    const std::string text = reader.MergeText(old, parser, list);
    const std::string temporary = path + ".saving";
    {
        std::ofstream outFile(temporary, std::ios::binary | std::ios::trunc);
        if (!outFile)
            return false;
        outFile.write(text.data(), std::streamsize(text.size()));
        outFile.flush();
        if (!outFile)
        {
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
