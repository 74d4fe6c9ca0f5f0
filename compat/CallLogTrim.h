#pragma once
// The platform layers' call logs keep their newest calls only: once a log reaches its limit,
// the oldest entries go, down to half the limit, so a long run holds a bounded log and a test
// still reads the calls it has just made.

#include <cstddef>

namespace compat {

template <class tLog>
void TrimCallLog(tLog& log, size_t limit)
{
    if (log.size() >= limit)
        log.erase(log.begin(), log.begin() + long(log.size() - limit / 2));
}

} // namespace compat
