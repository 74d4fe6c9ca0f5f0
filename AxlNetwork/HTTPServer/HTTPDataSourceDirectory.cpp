/*
 * Answers a request for a folder with an HTML page listing its entries. Check maps the URL to a
 * folder and keeps the path in mFolder; Prepare reads the entries from there and has BuildPage
 * render them into mText. The inherited length and Read methods then serve that text, so the whole
 * page is built before the head is sent. The page is put together from templates whose marks
 * Replace fills in.
 */
#include "AxlNetwork/HTTPServer/HTTPDataSourceDirectory.h"

#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/IPv4.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "AxlNetwork/HTTPServer/AppHTTPServer.h"
#include "Core/AxlKernel/io/DirectoryIterator.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <arpa/inet.h>

#include <algorithm>
#include <ctime>

namespace {

constexpr char kHeader[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n<html>\r\n<head>\r\n"
                           "<title>Index of ___DIR___</title>\r\n"
                           "<meta content=\"text/html;charset=utf-8\" http-equiv=\"Content-Type\">\r\n</head>\r\n"
                           "<body>\r\n<h1>Index of ___DIR___</h1>\r\n";
constexpr char kTableHead[] = "<table>\r\n<tr>\r\n    <th></th>\r\n    <th>Name</th>\r\n    <th>Modified</th>\r\n"
                              "    <th>Size</th>\r\n</tr>\r\n<tr>\r\n    <th colspan=\"4\"><hr></th>\r\n</tr>\r\n";
constexpr char kFolderRow[] = "<tr>\r\n<td valign=\"top\"><img alt=\"[dir]\" src='/Images/Folder.png'></td>\r\n"
                              "<td><a href=\"__NAME__\">__NAME__</a></td>\r\n"
                              "<td align=\"right\">&nbsp;&nbsp;&nbsp;__DATE__&nbsp;&nbsp;&nbsp;</td>\r\n"
                              "<td align=\"right\"></td>\r\n</tr>\r\n";
constexpr char kFileRow[] = "<tr>\r\n<td valign=\"top\"><img alt=\"[file]\" src='/Images/File.png'></td>\r\n"
                            "<td><a href=\"__NAME__\">__NAME__</a></td>\r\n"
                            "<td align=\"right\">&nbsp;&nbsp;&nbsp;__DATE__&nbsp;&nbsp;&nbsp;</td>\r\n"
                            "<td align=\"right\">__SIZE__</td>\r\n</tr>\r\n";
constexpr char kFooter[] = "<tr>\r\n    <th colspan=\"4\"><hr></th>\r\n</tr>\r\n</table>\r\n"
                           "<address>___SERVER___</address>\r\n</body>\r\n</html>\r\n";

// Replaces the first count (all when 0) occurrences of mark.
void Replace(std::string& text, const std::string& mark, const std::string& value, int count = 0)
{
    size_t at = 0;
    // The search goes on behind the inserted value, so a value that contains the mark is not
    // replaced again and the loop ends even with a count of 0.
    for (int done = 0; (count == 0 || done < count) && (at = text.find(mark, at)) != std::string::npos; ++done)
    {
        text.replace(at, mark.size(), value);
        at += value.size();
    }
}

std::string ServerText(AppHTTPServer* server)
{
    if (!server)
        return {};
    uint32_t address = 0;
    uint16_t port = 0;
    server->GetAddress(address, port);
    char dotted[16] = {};
    FormatIPv4(address, dotted, sizeof dotted, true);
    const std::string version = server->GetServerVersionName();
    const std::string name = server->GetServerName();
    std::string text = version + " at ";
    // A server named by its own address shows it once; otherwise the address follows the name in
    // brackets, as in "version at name (address) port 80".
    if (Zo::StdC::Stricmp(name.c_str(), dotted) == 0)
        text += std::string(dotted);
    else
        text += name + " (" + dotted + ")";
    // The port is held in network byte order, so ntohs is needed to print the usual number.
    return text + " port " + std::to_string(ntohs(port));
}

} // namespace

// Gives 405 for a method other than GET and HEAD before looking at the path. Without a server no
// URL can be mapped, so that is a 404.
int32_t HTTPDataSourceDirectory::Check(AppHTTPServer* server, URI& url, int32_t method)
{
    if (method != kHTTPMethodGet && method != kHTTPMethodHead)
        return 405;
    std::string path;
    if (!server || !server->MapURLToPath(url, path) || !Zo::IO::DirectoryExists(path.c_str()) ||
        !server->IsPathUnderRoot(path))
        return 404;
    mFolder = path;
    return 200;
}

int32_t HTTPDataSourceDirectory::Prepare(AppHTTPServer* server, AppHTTPServerJob*, URI& url, int32_t)
{
    // mFolder is empty when Check has not found a folder first; the path is then mapped here, and
    // 0 tells the job that there is no answer.
    if (mFolder.empty() && (!server || !server->MapURLToPath(url, mFolder)))
        return 0;
    std::string folder = mFolder;
    // The slash is needed because entry names are appended directly to folder below.
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    Zo::IO::EntryList list;
    Zo::IO::DirectoryIterator::Read(ConvertToString16(folder.c_str()).c_str(), list, nullptr,
                                    Zo::IO::DirectoryIterator::kReadDirectories | Zo::IO::DirectoryIterator::kReadFiles |
                                        Zo::IO::DirectoryIterator::kReadAddParent);
    mEntries.clear();
    for (const Zo::IO::DirectoryEntry& found : list)
    {
        Entry entry;
        entry.mName = ConvertToString8(found.mName.c_str());
        entry.mName.resize(std::min<size_t>(entry.mName.size(), 260));
        entry.mIsFolder = found.mType == Zo::IO::kEntryTypeDirectory;
        const std::string full = folder + entry.mName;
        entry.mModified = Zo::IO::GetFileTime(full.c_str(), Zo::IO::kFileTimeModification);
        if (!entry.mIsFolder)
        {
            const uint32_t size = Zo::IO::GetFileSize(full.c_str());
            // 0xFFFFFFFF in place of a size is listed as 0 instead of as about 4 GB.
            entry.mSize = size == 0xFFFFFFFFu ? 0 : size;
        }
        mEntries.push_back(std::move(entry));
    }
    mText = BuildPage(server, URIParser::GetComponent(url, URIParser::kPath), mEntries);
    // Read starts again at the front of the new text.
    mPosition = 0;
    return 200;
}

// Replaces the inherited lines, so the no-cache headers are not sent. The job uses this line
// instead of the server's default type.
void HTTPDataSourceDirectory::WriteHeaders(AppHTTPServer*, AppHTTPServerJob*, URI&, std::vector<std::string>& lines)
{
    lines.emplace_back("Content-Type: text/html; charset=utf-8\r\n");
}

std::string HTTPDataSourceDirectory::FormatTime(int64_t seconds)
{
    // A time of 0 leaves the date cell empty.
    if (seconds == 0)
        return {};
    const time_t value = time_t(seconds);
    tm local{};
    if (!localtime_r(&value, &local))
        return {};
    char text[64];
    const size_t length = strftime(text, sizeof text, "%b %d, %Y, %I:%M:%S %p", &local);
    return std::string(text, length);
}

std::string HTTPDataSourceDirectory::BuildPage(AppHTTPServer* server, const std::string& urlPath,
                                               std::vector<Entry>& entries)
{
    // Sorts the caller's vector itself, folders and files mixed. Names that differ only in letter
    // case compare equal and keep the order in which they were read.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return Zo::StdC::Stricmp(a.mName.c_str(), b.mName.c_str()) < 0;
    });
    std::string page = kHeader;
    // Filled in before any row is added, so the marks are looked for in the header alone: once in
    // the title and once in the heading.
    Replace(page, "___DIR___", urlPath, 2);
    page += kTableHead;
    for (const Entry& entry : entries)
    {
        std::string row = entry.mIsFolder ? kFolderRow : kFileRow;
        // The name last, so that a name holding a mark stays as it is.
        Replace(row, "__DATE__", FormatTime(entry.mModified), 1);
        // A folder row has no such mark, so this changes nothing there.
        Replace(row, "__SIZE__", std::to_string(entry.mSize), 1);
        // The name stands twice in a row, as the link target and as its text.
        Replace(row, "__NAME__", entry.mName, 2);
        page += row;
    }
    std::string footer = kFooter;
    Replace(footer, "___SERVER___", ServerText(server), 1);
    return page + footer;
}
