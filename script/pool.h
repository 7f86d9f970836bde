// Recycled memory for the objects the evaluator makes and drops at nearly
// every step (values, scopes, arrays). Each block type keeps a small free
// list of its own, which saves most trips to the general allocator. Scripts
// run on the main thread only; the lists are per thread all the same.
// Sanitizer builds use the general allocator so that use-after-free stays
// visible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "core/object.h"

template <class T>
struct c_VMPoolAllocator {
    using value_type = T;
    c_VMPoolAllocator() = default;
    template <class U>
    c_VMPoolAllocator(const c_VMPoolAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n == 1 && m_free) {
            Block* b = m_free;
            m_free = b->next;
            --m_count;
            return reinterpret_cast<T*>(b);
        }
        return static_cast<T*>(::operator new(n == 1 ? sizeof(Block) : n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (n == 1 && m_count < kMaxFree) {
            auto* b = reinterpret_cast<Block*>(p);
            b->next = m_free;
            m_free = b;
            ++m_count;
            return;
        }
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const c_VMPoolAllocator<U>&) const {
        return true;
    }

private:
    union Block {
        Block* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    static constexpr size_t kMaxFree = 8192;
    static inline thread_local Block* m_free = nullptr;
    static inline thread_local size_t m_count = 0;
};

// Storage of short vectors that are made and dropped at every call (the
// variable table of a call scope holds its parameters and arguments): any
// request of up to kSlots elements takes one block of kSlots elements from a
// free list of its own. Larger requests, and sanitizer builds, use the
// general allocator.
template <class T>
struct c_VMSmallPoolAllocator {
    using value_type = T;
    c_VMSmallPoolAllocator() = default;
    template <class U>
    c_VMSmallPoolAllocator(const c_VMSmallPoolAllocator<U>&) {}

    T* allocate(size_t n) {
#if !defined(__SANITIZE_ADDRESS__)
        if (n <= kSlots) {
            if (m_free) {
                Block* b = m_free;
                m_free = b->next;
                --m_count;
                return reinterpret_cast<T*>(b);
            }
            return static_cast<T*>(::operator new(sizeof(Block)));
        }
#endif
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
#if !defined(__SANITIZE_ADDRESS__)
        if (n <= kSlots && m_count < kMaxFree) {
            auto* b = reinterpret_cast<Block*>(p);
            b->next = m_free;
            m_free = b;
            ++m_count;
            return;
        }
#endif
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const c_VMSmallPoolAllocator<U>&) const {
        return true;
    }

private:
    static constexpr size_t kSlots = 4;
    union Block {
        Block* next;
        alignas(T) unsigned char storage[kSlots * sizeof(T)];
    };
    static constexpr size_t kMaxFree = 4096;
    static inline thread_local Block* m_free = nullptr;
    static inline thread_local size_t m_count = 0;
};

// Storage of the element lists of arrays. A script that fills an array and
// drops it (every update, or every run of a generator) would otherwise take
// fresh memory from the system at each growth step and hand it back when the
// array goes: blocks are rounded up to a power of two and kept on a free
// list per size, up to kMaxKeptBytes in all, so the next array reuses them.
// Sanitizer builds use the general allocator.
struct c_VMBlockPool {
    static constexpr size_t kMinShift = 6;  // 64-byte blocks at least
    // Larger blocks are few and their own work dwarfs taking fresh pages:
    // they come from the general allocator at their exact size.
    static constexpr size_t kClasses = 15;  // up to 1 MB blocks
    static constexpr size_t kMaxKeptBytes = size_t(16) << 20;
    static size_t m_ClassOf(size_t bytes) {
        size_t c = 0;
        while ((size_t(1) << (c + kMinShift)) < bytes) ++c;
        return c;
    }
    static void* m_Take(size_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
        const size_t c = m_ClassOf(bytes);
        if (c < kClasses) {
            if (Block* b = m_free[c]) {
                m_free[c] = b->next;
                m_kept -= size_t(1) << (c + kMinShift);
                return b;
            }
            return ::operator new(size_t(1) << (c + kMinShift));
        }
#endif
        return ::operator new(bytes);
    }
    static void m_Give(void* p, size_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
        const size_t c = m_ClassOf(bytes);
        if (c < kClasses) {
            const size_t size = size_t(1) << (c + kMinShift);
            if (m_kept + size <= kMaxKeptBytes) {
                auto* b = static_cast<Block*>(p);
                b->next = m_free[c];
                m_free[c] = b;
                m_kept += size;
                return;
            }
        }
#endif
        ::operator delete(p);
    }

private:
    struct Block {
        Block* next;
    };
    static inline thread_local Block* m_free[kClasses] = {};
    static inline thread_local size_t m_kept = 0;
};

template <class T>
struct c_VMBlockPoolAllocator {
    using value_type = T;
    c_VMBlockPoolAllocator() = default;
    template <class U>
    c_VMBlockPoolAllocator(const c_VMBlockPoolAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(c_VMBlockPool::m_Take(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) { c_VMBlockPool::m_Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const c_VMBlockPoolAllocator<U>&) const {
        return true;
    }
};

// bb_New for the evaluator's short-lived objects.
template <class T, class... Args>
inline Ref<T> bb_zuzev_New(Args&&... args) {
#if defined(__SANITIZE_ADDRESS__)
    return bb_New<T>(std::forward<Args>(args)...);
#else
    return std::allocate_shared<T>(c_VMPoolAllocator<T>(), std::forward<Args>(args)...);
#endif
}
