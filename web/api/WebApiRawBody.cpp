#include "web/api/WebApiRawBody.h"

#include <cstring>

bool cWebApiRawBody::SetSize(uint32_t size)
{
    if (size > kMaxBytes) {
        return false;
    }
    mBytes.resize(size);
    if (mPosition > mBytes.size()) {
        mPosition = mBytes.size();
    }
    return true;
}

int32_t cWebApiRawBody::GetPosition(int32_t positionType)
{
    switch (positionType) {
    case Zo::IO::kPositionTypeBegin:
        return static_cast<int32_t>(mPosition);
    case Zo::IO::kPositionTypeEnd:
        return static_cast<int32_t>(mPosition) - static_cast<int32_t>(mBytes.size());
    case Zo::IO::kPositionTypeCurrent:
        return 0;
    default:
        return -1;
    }
}

bool cWebApiRawBody::SetPosition(int32_t offset, int32_t positionType)
{
    int64_t target = offset;
    if (positionType == Zo::IO::kPositionTypeCurrent) {
        target += static_cast<int64_t>(mPosition);
    } else if (positionType == Zo::IO::kPositionTypeEnd) {
        target += static_cast<int64_t>(mBytes.size());
    } else if (positionType != Zo::IO::kPositionTypeBegin) {
        return false;
    }
    if (target < 0 || target > static_cast<int64_t>(mBytes.size())) {
        return false;
    }
    mPosition = static_cast<size_t>(target);
    return true;
}

uint32_t cWebApiRawBody::Read(void* data, uint32_t size)
{
    const size_t count = std::min<size_t>(size, mBytes.size() - mPosition);
    if (count > 0) {
        std::memcpy(data, mBytes.data() + mPosition, count);
        mPosition += count;
    }
    return static_cast<uint32_t>(count);
}

bool cWebApiRawBody::Write(const void* data, uint32_t size)
{
    if (mTooLarge || size > kMaxBytes - mBytes.size()) {
        mTooLarge = true;
        return false;
    }
    mBytes.append(static_cast<const char*>(data), size);
    return true;
}
