/*
 * Sends one file below the document root in pieces, up to the size it had when it was opened.
 * Check keeps nothing, so Prepare maps the URL again, opens the file and sets the path, size and
 * count of bytes read that the later calls share. The stream is given up at the end of the data or
 * on a failed read, in End, at the next Prepare or in the destructor, whichever comes first.
 */
#include "AxlNetwork/HTTPServer/HTTPDataSourceFile.h"

#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/HTTPServer/AppHTTPServer.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/net/URI.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>

HTTPDataSourceFile::~HTTPDataSourceFile()
{
    CloseFile();
}

int32_t HTTPDataSourceFile::Check(AppHTTPServer* server, URI& url, int32_t method)
{
    if (method != kHTTPMethodGet && method != kHTTPMethodHead)
        return 405;
    std::string path;
    if (!server || !server->MapURLToPath(url, path) || Zo::IO::DirectoryExists(path.c_str()) ||
        !server->IsPathUnderRoot(path) || !Zo::IO::FileExists(path.c_str()))
        return 404;
    return 200;
}

int32_t HTTPDataSourceFile::Prepare(AppHTTPServer* server, AppHTTPServerJob*, URI& url, int32_t)
{
    // A source prepared again must drop its earlier stream first, or the pointer to it would be
    // overwritten and its reference lost.
    CloseFile();
    mBytesRead = 0;
    if (!server || !server->MapURLToPath(url, mPath))
        return 0;
    mFile = new Zo::IO::FileStream(mPath.c_str());
    mFile->AddRef();
    if (!mFile->Open(Zo::IO::kAccessFlagRead))
    {
        CloseFile();
        return 0;
    }
    mSize = mFile->GetSize();
    return 200;
}

uint32_t HTTPDataSourceFile::GetContentLength(AppHTTPServer*, AppHTTPServerJob*, URI&)
{
    // Gives what is left, not the full size: with 3 of 7 bytes read it is 4. The min keeps the
    // unsigned subtraction from wrapping.
    return mSize - std::min(mBytesRead, mSize);
}

void HTTPDataSourceFile::WriteHeaders(AppHTTPServer* server, AppHTTPServerJob*, URI&, std::vector<std::string>& lines)
{
    if (!server)
        return;
    // A dot counts only after the last slash: "/v1.2/readme" has no extension, because its dot
    // belongs to the folder.
    const size_t slash = mPath.rfind('/');
    const size_t dot = mPath.rfind('.');
    const std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                      ? mPath.substr(dot + 1)
                                      : std::string();
    std::string type;
    if (server->GetContentType(ConvertToString16(extension.c_str()), type, true))
        lines.push_back("Content-type: " + type + "\r\n");
}

int32_t HTTPDataSourceFile::Read(AppHTTPServer*, AppHTTPServerJob*, URI&, void* buffer, int32_t size)
{
    if (!mFile || size <= 0)
        return -1;
    // Reading stops at the size taken in Prepare, so a file that grows meanwhile sends no more
    // than that.
    const uint32_t wanted = std::min(uint32_t(size), mSize - std::min(mBytesRead, mSize));
    const uint32_t count = wanted ? mFile->Read(buffer, wanted) : 0;
    // Both results end the data; with the stream closed, a further call returns -1 at the first
    // test.
    if (count == 0 || count == 0xFFFFFFFFu)
    {
        CloseFile();
        return -1;
    }
    mBytesRead += count;
    return int32_t(count);
}

void HTTPDataSourceFile::End(AppHTTPServer*, AppHTTPServerJob*, URI&)
{
    CloseFile();
}

void HTTPDataSourceFile::CloseFile()
{
    if (!mFile)
        return;
    mFile->Close();
    mFile->Release();
    mFile = nullptr;
}
