#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An open-addressed index of places (positions of entries in a container its owner keeps) by a 32-bit hash.
// A slot holds the hash and the place in eight bytes, so a search that misses reads no entry; at most half the
// slots are used, so a search ends after a probe or two.
class CLHashIndex {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    // Places go up to this, exclusive.
    static constexpr size_t kMaxPlaces = 0xffffffffU;

    // Empty, with room for `count` places.
    void reset(size_t count);
    void clear();
    // Room for `count` places, keeping those there are (moved in the order of their slots, so the larger index
    // is written nearly in sequence).
    void reserve(size_t count);
    void insert(uint32_t hash, size_t place);
    void erase(uint32_t hash, size_t place);
    // The place of an entry that moved in the owner's container.
    void move(uint32_t hash, size_t from, size_t to);

    // The first place of that hash that `matches` accepts, or npos.
    template <typename Matches> size_t find(uint32_t hash, Matches matches) const {
        if (_slots.empty())
            return npos;
        const size_t mask = _slots.size() - 1;
        for (size_t i = hash & mask; _slots[i]; i = (i + 1) & mask)
            if (_hashOf(_slots[i]) == hash && matches(_placeOf(_slots[i])))
                return _placeOf(_slots[i]);
        return npos;
    }

    // Calls `visit` with every place of that hash.
    template <typename Visit> void forEach(uint32_t hash, Visit visit) const {
        find(hash, [&visit](size_t place) {
            visit(place);
            return false;
        });
    }

private:
    static uint32_t _hashOf(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
    static size_t _placeOf(uint64_t slot) { return static_cast<size_t>(slot & 0xffffffffU) - 1; }
    static uint64_t _slot(uint32_t hash, size_t place) {
        return (static_cast<uint64_t>(hash) << 32) | static_cast<uint64_t>(place + 1);
    }
    static size_t _capacityFor(size_t count);
    bool _needsRoomFor(size_t count) const { return count * 2 > _slots.size(); }
    void _place(uint64_t slot);
    // The slot holding exactly that hash and place.
    size_t _slotOf(uint32_t hash, size_t place) const;

    // 0 marks an empty slot.
    std::vector<uint64_t> _slots;
};
