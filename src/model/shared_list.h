#pragma once

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace plomvex {

// A list whose copies share their elements. Copying the list copies pointers; an element is copied
// only when a list changes it while another list still holds it. The record keeps its history of
// sessions this way: every change works on a copy of the whole record, and with years of history a
// deep copy would cost far more than the change itself.
//
// Reading works as with a std::vector (iteration gives const references). Writing goes through
// push_back, the non-const element accessors (which give the caller its own copy of a shared
// element first) and the usual size changes.
template <typename T>
class SharedList {
    using Slot = std::shared_ptr<T>;
    using Slots = std::vector<Slot>;

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        explicit const_iterator(typename Slots::const_iterator at) : at_(at) {}

        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }

        const_iterator& operator++() { ++at_; return *this; }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() { --at_; return *this; }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator& operator+=(difference_type n) { at_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { at_ -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }

        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        std::strong_ordering operator<=>(const const_iterator& other) const
        {
            return (at_ - other.at_) <=> 0;
        }

    private:
        typename Slots::const_iterator at_;
    };
    using iterator = const_iterator; // elements change only through the accessors below
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reverse_iterator = const_reverse_iterator;

    SharedList() = default;
    SharedList(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    SharedList(const std::vector<T>& values) { assign(values.begin(), values.end()); } // NOLINT: a vector converts

    size_type size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    void reserve(size_type count) { slots_.reserve(count); }
    void clear() { slots_.clear(); }

    const_iterator begin() const { return const_iterator(slots_.cbegin()); }
    const_iterator end() const { return const_iterator(slots_.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    const T& operator[](size_type i) const { return *slots_[i]; }
    const T& at(size_type i) const { return *slots_.at(i); }
    const T& front() const { return *slots_.front(); }
    const T& back() const { return *slots_.back(); }

    // A holder of element `i` as it is now. While it is held, a list that changes the element
    // changes its own copy, so the held value never changes: a cache can tie what it derived
    // from an element to the element itself.
    std::shared_ptr<const T> share(size_type i) const { return slots_.at(i); }

    // Writable access: a shared element is first copied, so other lists keep what they had.
    T& operator[](size_type i) { return own(slots_[i]); }
    T& at(size_type i) { return own(slots_.at(i)); }
    T& front() { return own(slots_.front()); }
    T& back() { return own(slots_.back()); }

    void push_back(const T& value) { slots_.push_back(std::make_shared<T>(value)); }
    void push_back(T&& value) { slots_.push_back(std::make_shared<T>(std::move(value))); }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        return *slots_.emplace_back(std::make_shared<T>(std::forward<Args>(args)...));
    }
    void pop_back() { slots_.pop_back(); }
    const_iterator erase(const_iterator first, const_iterator last)
    {
        const auto from = slots_.begin() + (first - begin());
        return const_iterator(slots_.erase(from, from + (last - first)));
    }
    const_iterator erase(const_iterator at) { return erase(at, std::next(at)); }

    // Equal elements in the same order; shared elements compare without being read.
    bool operator==(const SharedList& other) const
    {
        if (slots_.size() != other.slots_.size())
            return false;
        for (size_type i = 0; i < slots_.size(); ++i) {
            if (slots_[i] != other.slots_[i] && !(*slots_[i] == *other.slots_[i]))
                return false;
        }
        return true;
    }

private:
    template <typename It>
    void assign(It first, It last)
    {
        slots_.reserve(std::size_t(std::distance(first, last)));
        for (; first != last; ++first)
            slots_.push_back(std::make_shared<T>(*first));
    }

    static T& own(Slot& slot)
    {
        if (slot.use_count() > 1)
            slot = std::make_shared<T>(std::as_const(*slot));
        return *slot;
    }

    Slots slots_;
};

} // namespace plomvex
