// The common object base and the reference types every subsystem uses.
//
// Objects are shared by reference: a holder keeps a Ref<T> (std::shared_ptr)
// and the object lives while anything refers to it. Parents, owners and other
// back-references are non-owning (WeakRef<T>, or a plain pointer where the
// referee provably outlives the holder), so ownership never forms a cycle and
// nothing leaks when a game mode ends.
#pragma once

#include <memory>
#include <utility>

class c_Object : public std::enable_shared_from_this<c_Object> {
public:
    c_Object() = default;
    c_Object(const c_Object&) = default;
    c_Object& operator=(const c_Object&) = default;
    virtual ~c_Object() = default;
};

template <class T>
using Ref = std::shared_ptr<T>;

template <class T>
using WeakRef = std::weak_ptr<T>;

// Shorthand for the m_new factories: `return bb_New<c_Foo>(args...);`
template <class T, class... Args>
inline Ref<T> bb_New(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// A Ref<T> to an object derived from c_Object, taken from inside one of its
// own methods (the object must already be owned by a Ref).
template <class T>
inline Ref<T> bb_Self(T* self) {
    return std::static_pointer_cast<T>(self->shared_from_this());
}

// Base of every exception the game's own code throws. Nothing throws for
// control; an exception that escapes a call into the application ends the
// process with "Mardovan Runtime Error : Uncaught Mardovan Exception".
class c_ThrowableObject : public c_Object {
public:
    virtual ~c_ThrowableObject() = default;
};
