/*
 * Formats the error page into the inherited text during Prepare and returns the stored status, so
 * that page and answer carry the same number.
 */
#include "AxlNetwork/HTTPServer/HTTPDataSourceHTTPError.h"

#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "Core/AxlKernel/text/Sprintf.h"

#include <algorithm>

int32_t HTTPDataSourceHTTPError::Prepare(AppHTTPServer*, AppHTTPServerJob*, URI&, int32_t)
{
    const char* text = HTTPStatusText(mStatus);
    char page[512];
    const int length = Zo::StdC::Snprintf(page, sizeof page,
                                          "<HTML><HEAD><TITLE>%u %s</TITLE></HEAD><BODY><h1>%u %s</h1></BODY></HTML>",
                                          unsigned(mStatus), text, unsigned(mStatus), text);
    // A length beyond the buffer is clamped to the 511 characters that fit before the terminator;
    // a negative one gives an empty page.
    mText.assign(page, length > 0 ? std::min<size_t>(size_t(length), sizeof page - 1) : 0);
    mPosition = 0;
    return mStatus;
}

void HTTPDataSourceHTTPError::WriteHeaders(AppHTTPServer*, AppHTTPServerJob*, URI&, std::vector<std::string>& lines)
{
    lines.emplace_back("Content-type: text/html; charset=utf-8\r\n");
}
