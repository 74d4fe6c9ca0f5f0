#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Counts its references; records that it was let go.
struct Counted
{
    int32_t AddRef() { return ++mCount; }
    int32_t Release() { return --mCount; }
    int32_t mCount = 0;
};

TEST(MessageBasicRC, NumbersGoInAndOutOfTheSlots)
{
    OV::MessageBasicRC message(0x00F62ADE);
    EXPECT_EQ(message.GetMessageId(), 0x00F62ADEu);
    EXPECT_EQ(message.GetParamCount(), 5u);
    EXPECT_EQ(message.GetRefCount(), 0);
    EXPECT_TRUE(message.SetUInt32(0, 0x00B1B104));
    EXPECT_TRUE(message.SetInt32(1, -2));
    EXPECT_TRUE(message.SetFloat(2, 0.25f));
    EXPECT_TRUE(message.SetUInt64(4, 0x1122334455667788ull));
    EXPECT_EQ(message.GetUInt32(0), 0x00B1B104u);
    EXPECT_EQ(message.GetInt32(1), -2);
    EXPECT_EQ(message.GetUInt32(1), 0xFFFFFFFEu);
    EXPECT_EQ(message.GetFloat(2), 0.25f);
    EXPECT_EQ(message.GetUInt32(3), 0u) << "slots start at zero";
    EXPECT_EQ(message.GetUInt64(4), 0x1122334455667788ull) << "slots are pointer-wide";
    EXPECT_EQ(message.GetOwnershipMask(), 0u);
    EXPECT_EQ(message.GetGivenMask(), 0x17u) << "slots 0, 1, 2 and 4 were written";
    EXPECT_FALSE(message.IsParamGiven(3));
    EXPECT_EQ(message.GetStringParam(0), nullptr) << "a number is no text";

    // A slot beyond the kind's count, and beyond every message.
    EXPECT_FALSE(message.SetUInt32(5, 1));
    EXPECT_EQ(message.GetUInt32(5), 0u);
    OV::MessageBasicRC wide(1, 100);
    EXPECT_EQ(wide.GetParamCount(), OV::MessageBasicRC::kMaxParams);
    EXPECT_FALSE(wide.SetUInt32(OV::MessageBasicRC::kMaxParams, 1));
    OV::MessageBasicRC nine(3, 9); // the start-sound message reads its ninth slot
    EXPECT_TRUE(nine.SetUInt64(8, 0xABCDEF0123ull));
    EXPECT_EQ(nine.GetUInt64(8), 0xABCDEF0123ull);
    EXPECT_TRUE(nine.IsParamGiven(8));
    EXPECT_FALSE(nine.IsParamGiven(9));
    OV::MessageBasicRC narrow(2, 2);
    EXPECT_TRUE(narrow.SetUInt32(1, 9));
    EXPECT_FALSE(narrow.SetUInt32(2, 9));
}

TEST(MessageBasicRC, OnlyAPointerSetAsOneReadsAsAPointerParameter)
{
    int record = 0;
    Counted object;
    OV::MessageBasicRC message(1, 4);
    EXPECT_TRUE(message.SetPointer(0, &record));
    EXPECT_TRUE(message.SetUInt64(1, uint64_t(reinterpret_cast<uintptr_t>(&record))));
    EXPECT_TRUE(message.SetObjectParam(2, &object));
    EXPECT_TRUE(message.IsPointerParam(0));
    EXPECT_FALSE(message.IsPointerParam(1)) << "a number, whatever its value";
    EXPECT_FALSE(message.IsPointerParam(2)) << "an owned object";
    EXPECT_FALSE(message.IsPointerParam(3)) << "not written";
    EXPECT_FALSE(message.IsPointerParam(4)) << "beyond the count";
    // Overwritten by a number or a text, the slot is no pointer any more.
    EXPECT_TRUE(message.SetUInt32(0, 5));
    EXPECT_FALSE(message.IsPointerParam(0));
    EXPECT_TRUE(message.SetPointer(1, &record));
    EXPECT_TRUE(message.SetStringParam(1, "text"));
    EXPECT_FALSE(message.IsPointerParam(1));
    EXPECT_TRUE(message.SetPointer(2, &record));
    EXPECT_TRUE(message.IsPointerParam(2));
    EXPECT_EQ(object.mCount, 0) << "the object it replaced was released";
}

TEST(MessageBasicRC, OwnedObjectsAreReleasedWhenReplacedOrDestroyed)
{
    Counted first, second, third;
    {
        OV::MessageBasicRC message;
        EXPECT_TRUE(message.SetObjectParam(1, &first));
        EXPECT_EQ(first.mCount, 1);
        EXPECT_EQ(message.GetOwnershipMask(), 0x2u);
        EXPECT_EQ(message.GetObjectParam<Counted>(1), &first);

        EXPECT_TRUE(message.SetObjectParam(1, &second)); // the old one goes
        EXPECT_EQ(first.mCount, 0);
        EXPECT_EQ(second.mCount, 1);
        EXPECT_TRUE(message.SetObjectParam(1, &second)); // the same again: still one reference
        EXPECT_EQ(second.mCount, 1);

        EXPECT_TRUE(message.SetUInt32(1, 7)); // a number over an object
        EXPECT_EQ(second.mCount, 0);
        EXPECT_EQ(message.GetOwnershipMask(), 0u);
        EXPECT_EQ(message.GetUInt32(1), 7u);

        EXPECT_FALSE(message.SetObjectParam(6, &third)) << "no such slot: no reference kept";
        EXPECT_EQ(third.mCount, 0);
        EXPECT_TRUE(message.SetObjectParam(4, &third));
        EXPECT_TRUE(message.SetObjectParam<Counted>(0, nullptr));
        EXPECT_EQ(message.GetOwnershipMask(), 0x10u);
        EXPECT_EQ(message.GetGivenMask(), 0x13u) << "an object, even null, counts as given";
        EXPECT_TRUE(message.SetPointer(3, &first)); // borrowed
        EXPECT_EQ(message.GetPointer(3), &first);
    }
    EXPECT_EQ(third.mCount, 0) << "destruction releases the owned slots";
    EXPECT_EQ(first.mCount, 0) << "and leaves borrowed pointers alone";
}

TEST(MessageBasicRC, StringsAreCopiesHeldByTheMessage)
{
    auto* message = new OV::MessageBasicRC(0x0B75F29A);
    message->AddRef();
    std::string text = "upload failed";
    EXPECT_TRUE(message->SetStringParam(0, text.c_str()));
    text = "changed";
    ASSERT_NE(message->GetStringParam(0), nullptr);
    EXPECT_STREQ(message->GetStringParam(0), "upload failed");
    EXPECT_EQ(message->GetOwnershipMask(), 0x1u);
    EXPECT_TRUE(message->SetStringParam(0, nullptr));
    EXPECT_STREQ(message->GetStringParam(0), "");
    EXPECT_FALSE(message->SetStringParam(5, "x"));
    EXPECT_EQ(message->AddRef(), 2);
    EXPECT_EQ(message->Release(), 1);
    EXPECT_EQ(message->Release(), 0); // deleted with its text (the sanitizer checks the text)
}

} // namespace
