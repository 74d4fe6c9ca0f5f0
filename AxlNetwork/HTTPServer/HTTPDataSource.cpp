/*
 * Keeps the reference count shared by data sources and supplies default answers, plus a source
 * that hands out one text piece by piece through Read.
 */
#include "AxlNetwork/HTTPServer/HTTPDataSource.h"

#include <algorithm>
#include <cstring>

// The count starts at 0, so a new source needs an AddRef before its first Release.
int32_t HTTPDataSource::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t HTTPDataSource::Release()
{
    // The count left is taken from the decrement itself: once it is made, another holder may
    // delete the object at any moment.
    const int32_t left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        delete this;
        return 0;
    }
    return left;
}

int32_t HTTPDataSource::Check(AppHTTPServer*, URI&, int32_t)
{
    return 200;
}

void HTTPDataSource::WriteHeaders(AppHTTPServer*, AppHTTPServerJob*, URI&, std::vector<std::string>& lines)
{
    lines.emplace_back("Content-type: text/plain; charset=utf-8\r\n");
    lines.emplace_back("Cache-Control: no-cache\r\n");
    lines.emplace_back("Pragma: no-cache\r\n");
}

uint32_t HTTPTextDataSource::GetContentLength(AppHTTPServer*, AppHTTPServerJob*, URI&)
{
    return uint32_t(mText.size());
}

int32_t HTTPTextDataSource::Read(AppHTTPServer*, AppHTTPServerJob*, URI&, void* buffer, int32_t size)
{
    // -1 ends the job's read loop. With 1500 bytes of text and a size of 1024, the calls give
    // 1024, 476 and then -1.
    if (mPosition >= mText.size() || size <= 0)
        return -1;
    const size_t count = std::min(size_t(size), mText.size() - mPosition);
    std::memcpy(buffer, mText.data() + mPosition, count);
    mPosition += count;
    return int32_t(count);
}
