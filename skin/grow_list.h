#pragma once
// The skin engine's list of records: room for 32 at the start, 16 more each
// time it is full. UI-thread code only; it allocates as it grows. The room is
// bookkeeping: the storage itself grows geometrically, so a skin with tens of
// thousands of records is not copied over and over.
#include <cstddef>
#include <utility>
#include <vector>

template <typename T>
class GrowList {
public:
    static constexpr std::size_t kInitialRoom = 32;
    static constexpr std::size_t kGrowth = 16;

    GrowList() { items.reserve(kInitialRoom); }

    void append(T item) {
        if (items.size() == listRoom) listRoom += kGrowth;
        items.push_back(std::move(item));
    }
    // Empties the list and keeps its room.
    void clear() { items.clear(); }

    std::size_t count() const { return items.size(); }
    std::size_t room() const { return listRoom; }
    bool empty() const { return items.empty(); }

    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }

    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    std::vector<T> items;
    std::size_t listRoom = kInitialRoom;
};
