#pragma once
// TdfUnion: the base of generated unions. At most one member is active; the active member
// is a Tdf made for its index in the union's group and owned by the union. Index 127 means
// no member. A union visits its active member through the visitor's struct slot with the
// member tag below.

#include "Core/VardaSDK/include/VardaSDK/Tdf.h"

namespace Varda {

class TdfUnion : public Tdf
{
public:
    static constexpr uint8_t kNoMember = 127;
    static constexpr uint32_t kMemberTag = 0xDA1B3500u;

    explicit TdfUnion(MemoryGroupId group) : Tdf(group) {}
    ~TdfUnion() override;

    // Destroys the current member and makes the one for index; an unknown index gives 127.
    virtual void switchActiveMember(uint8_t index);
    virtual uint8_t getActiveMemberIndex() const { return mIndex; }

    bool visit(TdfVisitor& visitor, Tdf& root, const Tdf& reference) override;
    Tdf* getActiveMember() const { return mMember; }

protected:
    // The member for index made in the union's group, or null for an index the class lacks.
    virtual Tdf* createMember(uint8_t index) = 0;
    void destroyMember();

    uint8_t mIndex = kNoMember;
    Tdf* mMember = nullptr;
};

} // namespace Varda
