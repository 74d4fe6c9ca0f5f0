#include "Core/VardaSDK/include/VardaSDK/TdfUnion.h"

#include "Core/VardaSDK/include/VardaSDK/TdfVisitor.h"

namespace Varda {

TdfUnion::~TdfUnion() { destroyMember(); }

void TdfUnion::destroyMember()
{
    DestroyTdf(mMember);
    mMember = nullptr;
    mIndex = kNoMember;
}

void TdfUnion::switchActiveMember(uint8_t index)
{
    destroyMember();
    if (index == kNoMember)
        return;
    mMember = createMember(index);
    mIndex = mMember ? index : kNoMember;
}

bool TdfUnion::visit(TdfVisitor& visitor, Tdf& root, const Tdf& reference)
{
    if (!mMember) {
        mIndex = kNoMember;
        return true;
    }
    const auto& other = static_cast<const TdfUnion&>(reference);
    const Tdf& memberReference = (other.mMember && other.mIndex == mIndex) ? *other.mMember : *mMember;
    return visitor.visit(root, *this, kMemberTag, *mMember, memberReference);
}

} // namespace Varda
