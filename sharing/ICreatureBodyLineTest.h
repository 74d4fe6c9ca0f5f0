#pragma once
// The creature body's line test as the editor's picking reaches it: a line from an origin along a
// direction against the body made from the parts of a part's model, answering whether it hit and
// the nearest hit point. Content sharing publishes it in the slot while it runs; an empty slot
// means no body test (callers keep their defaults). Main thread only.

class cEditorRigblock;

// The record of one line query: origin, direction, the hit byte (cleared when made) and the
// nearest hit point.
struct BodyLineQuery
{
    float mOrigin[3] = {0, 0, 0};
    float mDirection[3] = {0, 0, 0};
    unsigned char mbHit = 0;
    float mHitPoint[3] = {0, 0, 0};
};

// A query record for the line from origin along direction.
inline BodyLineQuery InitLineQuery(const float origin[3], const float direction[3])
{
    BodyLineQuery query;
    for (int i = 0; i < 3; ++i)
    {
        query.mOrigin[i] = origin[i];
        query.mDirection[i] = direction[i];
    }
    return query;
}

class ICreatureBodyLineTest
{
public:
    // Fills the record's hit byte and hit point (the body made from the parts of part's model).
    virtual void TestLineAgainstBody(BodyLineQuery& query, const cEditorRigblock* part, const cEditorRigblock* other,
                                     const float origin[3], const float direction[3]) = 0;

protected:
    ~ICreatureBodyLineTest() = default;
};

inline ICreatureBodyLineTest*& CreatureBodyLineTestSlot()
{
    static ICreatureBodyLineTest* sTest = nullptr;
    return sTest;
}
