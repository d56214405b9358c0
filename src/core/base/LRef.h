#pragma once
// Counted references. An object that derives from LRefCounted dies when the last LRef to it goes.
// The count is a plain 16-bit counter: an object and its references are used by one thread at a
// time (players and recorders own what they read while they run).

#include <cstdint>
#include <utility>

#include "base/LTrace.h"

namespace sonetto {

class LRefCounted {
public:
    LRefCounted() = default;
    LRefCounted(const LRefCounted&) = delete;
    LRefCounted& operator=(const LRefCounted&) = delete;
    virtual ~LRefCounted() = default;

    void AddRef() { ++m_refCount; }
    // Drops one reference and destroys the object with the last one.
    void Release() {
        if (--m_refCount == 0)
            delete this;
    }
    uint16_t GetRefCount() const { return m_refCount; }

private:
    uint16_t m_refCount = 0;
};

template <class T> class LRef {
public:
    LRef() = default;
    // Takes a new object (or one already referenced elsewhere) and adds this reference to it.
    explicit LRef(T* object) : m_object(object) {
        if (m_object)
            m_object->AddRef();
        else
            LTRACE("LRef<T>::LRef Assigning a NULL object to a LRef object - do a pointer validity "
                   "check first!");
    }
    LRef(const LRef& other) : m_object(other.m_object) {
        if (m_object)
            m_object->AddRef();
    }
    LRef(LRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U> LRef(const LRef<U>& other) : m_object(other.Get()) {
        if (m_object)
            m_object->AddRef();
    }
    ~LRef() { Reset(); }

    // The new object gains its reference before the old one loses its own, so assigning a
    // reference to itself keeps the object alive.
    LRef& operator=(const LRef& other) {
        if (other.m_object)
            other.m_object->AddRef();
        T* old = std::exchange(m_object, other.m_object);
        if (old)
            old->Release();
        return *this;
    }
    LRef& operator=(LRef&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(m_object, std::exchange(other.m_object, nullptr));
            if (old)
                old->Release();
        }
        return *this;
    }

    void Reset() {
        if (T* old = std::exchange(m_object, nullptr))
            old->Release();
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Makes a new counted object and its first reference.
template <class T, class... Args> LRef<T> MakeRef(Args&&... args) {
    return LRef<T>(new T(std::forward<Args>(args)...));
}

} // namespace sonetto
