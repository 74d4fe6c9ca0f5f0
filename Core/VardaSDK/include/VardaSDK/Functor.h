#pragma once
// Functor: a callback that holds either a member function of an object (called through an
// invoker) or a plain function. Calling an empty functor does nothing.

#include <cstring>
#include <type_traits>

namespace Varda {

template <class... Args>
class Functor
{
public:
    using Function = void (*)(Args...);

    Functor() = default;
    Functor(Function function) : mFunction(function) {}

    template <class C>
    static Functor make(C* object, void (C::*member)(Args...))
    {
        using Member = void (C::*)(Args...);
        static_assert(sizeof(Member) <= sizeof(mMember), "member function pointer too large");
        Functor functor;
        functor.mObject = object;
        std::memcpy(functor.mMember, &member, sizeof member);
        functor.mInvoker = [](const Functor& self, Args... args) {
            Member call;
            std::memcpy(&call, self.mMember, sizeof call);
            (static_cast<C*>(self.mObject)->*call)(args...);
        };
        return functor;
    }

    void operator()(Args... args) const
    {
        if (mInvoker)
            mInvoker(*this, args...);
        else if (mFunction)
            mFunction(args...);
    }
    bool isEmpty() const { return !mInvoker && !mFunction; }
    // The object of a member-function functor, else null.
    const void* getObject() const { return mObject; }

private:
    using Invoker = void (*)(const Functor&, Args...);
    Invoker mInvoker = nullptr;
    void* mObject = nullptr;
    alignas(8) unsigned char mMember[16] = {};
    Function mFunction = nullptr;
};

} // namespace Varda
