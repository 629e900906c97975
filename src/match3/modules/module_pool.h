#pragma once
// An allocator for modules made and dropped by the dozen every move (blocks): freed chunks of
// one size wait on a per-thread list for the next module instead of going back to the heap.
// Used with std::allocate_shared, so the module and its control block share one chunk.
// Under AddressSanitizer it hands every request to the heap, so a use after free still shows.

#include <cstddef>
#include <new>

#include "platform/util/address_sanitizer.h"

namespace Quillmoor::Match3::Cells::Modules {

namespace Detail {

template <std::size_t Size, std::size_t Align>
class ChunkList {
public:
    // A list keeps this many chunks at most; the rest go back to the heap.
    static constexpr std::size_t kMaxKept = 512;

    static void* Take() {
        if constexpr (kPooling) {
            if (Alive()) {
                ChunkList& list = Local();
                if (Node* n = list._head) {
                    list._head = n->next;
                    --list._count;
                    return n;
                }
            }
        }
        return ::operator new(Size, std::align_val_t(Align));
    }

    static void Give(void* p) noexcept {
        if constexpr (kPooling) {
            // A chunk freed while the thread's list is being torn down goes straight back.
            if (Alive()) {
                ChunkList& list = Local();
                if (list._count < kMaxKept) {
                    auto* n = static_cast<Node*>(p);
                    n->next = list._head;
                    list._head = n;
                    ++list._count;
                    return;
                }
            }
        }
        ::operator delete(p, std::align_val_t(Align));
    }

    ~ChunkList() {
        Alive() = false;
        while (_head) {
            Node* n = _head;
            _head = n->next;
            ::operator delete(n, std::align_val_t(Align));
        }
    }

private:
    static constexpr bool kPooling = !QUILL_ASAN;

    struct Node {
        Node* next;
    };
    static_assert(Size >= sizeof(Node));

    static ChunkList& Local() {
        static thread_local ChunkList list;
        return list;
    }
    // Trivially destructible, so it can still be read after the list's destructor ran.
    static bool& Alive() {
        static thread_local bool alive = true;
        return alive;
    }

    Node* _head = nullptr;
    std::size_t _count = 0;
};

}  // namespace Detail

template <typename T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
        return static_cast<T*>(Detail::ChunkList<sizeof(T), alignof(T)>::Take());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) {
            ::operator delete(p, std::align_val_t(alignof(T)));
            return;
        }
        Detail::ChunkList<sizeof(T), alignof(T)>::Give(p);
    }

    template <typename U>
    friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace Quillmoor::Match3::Cells::Modules
