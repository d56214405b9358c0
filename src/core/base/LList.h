#pragma once
// An ordered list whose iterators stay valid while other elements are added or removed. Documents
// keep their segments in one, and edits walk it, split elements and link new ones beside the
// current one. Misuse (an iterator of another list, or one past the end) is reported on the trace
// and ignored rather than corrupting the list.

#include <cstddef>
#include <list>
#include <utility>

#include "base/LTrace.h"

namespace sonetto {

template <class T> class LList;

template <class T> class LListIterator {
public:
    LListIterator() = default;

    bool IsValid() const { return m_owner && m_it != m_owner->m_items.end(); }
    explicit operator bool() const { return IsValid(); }

    T& operator*() const { return *m_it; }
    T* operator->() const { return &*m_it; }

    LListIterator& operator++() {
        ++m_it;
        return *this;
    }
    LListIterator Next() const {
        LListIterator next = *this;
        return ++next;
    }
    bool operator==(const LListIterator& other) const = default;

private:
    friend class LList<T>;
    using Raw = typename std::list<T>::iterator;
    LListIterator(LList<T>* owner, Raw it) : m_owner(owner), m_it(it) {}

    LList<T>* m_owner = nullptr;
    Raw m_it{};
};

template <class T> class LList {
public:
    using Iterator = LListIterator<T>;

    LList() = default;
    LList(const LList&) = default;
    LList& operator=(const LList&) = default;
    LList(LList&& other) noexcept = default;
    LList& operator=(LList&& other) noexcept = default;

    Iterator First() { return Iterator(this, m_items.begin()); }
    Iterator Last() { return m_items.empty() ? End() : Iterator(this, std::prev(m_items.end())); }
    Iterator End() { return Iterator(this, m_items.end()); }

    Iterator AddHead(T value) {
        return Iterator(this, m_items.insert(m_items.begin(), std::move(value)));
    }
    Iterator AddTail(T value) {
        return Iterator(this, m_items.insert(m_items.end(), std::move(value)));
    }

    // Links a new element right after `pos`; returns it, or an invalid iterator on misuse.
    Iterator AddAfter(Iterator pos, T value) {
        if (!Owns(pos) || !pos.IsValid()) {
            LTRACE("LList<T>::AddAfter called with an invalid iterator");
            return End();
        }
        return Iterator(this, m_items.insert(std::next(pos.m_it), std::move(value)));
    }
    // Links a new element right before `pos`; `End()` appends.
    Iterator AddBefore(Iterator pos, T value) {
        if (!Owns(pos)) {
            LTRACE("LList<T>::AddBefore called with an invalid iterator");
            return End();
        }
        return Iterator(this, m_items.insert(pos.m_it, std::move(value)));
    }
    // Removes the element at `pos` and returns the one after it.
    Iterator Remove(Iterator pos) {
        if (!Owns(pos) || !pos.IsValid()) {
            LTRACE("LList<T>::Remove called with an invalid iterator");
            return End();
        }
        return Iterator(this, m_items.erase(pos.m_it));
    }

    void Clear() { m_items.clear(); }
    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }

    // Range-for over the elements.
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    friend class LListIterator<T>;
    bool Owns(const Iterator& it) const { return it.m_owner == this; }

    std::list<T> m_items;
};

} // namespace sonetto
