#include "core/CLHashIndex.h"

#include "core/CLException.h"

size_t CLHashIndex::_capacityFor(size_t count) {
    size_t capacity = 8;
    while (capacity < count * 2)
        capacity *= 2;
    return capacity;
}

void CLHashIndex::reset(size_t count) {
    _slots.assign(_capacityFor(count), 0);
}

void CLHashIndex::reserve(size_t count) {
    if (!_needsRoomFor(count))
        return;
    std::vector<uint64_t> old(_capacityFor(count), 0);
    old.swap(_slots);
    for (uint64_t slot : old)
        if (slot)
            _place(slot);
}

void CLHashIndex::clear() {
    std::vector<uint64_t>().swap(_slots);
}

void CLHashIndex::insert(uint32_t hash, size_t place) {
    CL_PARAMETER_ASSERT(place < kMaxPlaces, "place < 2^32 - 1");
    _place(_slot(hash, place));
}

void CLHashIndex::_place(uint64_t slot) {
    const size_t mask = _slots.size() - 1;
    size_t i = _hashOf(slot) & mask;
    while (_slots[i])
        i = (i + 1) & mask;
    _slots[i] = slot;
}

size_t CLHashIndex::_slotOf(uint32_t hash, size_t place) const {
    const size_t mask = _slots.size() - 1;
    size_t i = hash & mask;
    while (_slots[i] != _slot(hash, place))
        i = (i + 1) & mask;
    return i;
}

void CLHashIndex::erase(uint32_t hash, size_t place) {
    const size_t mask = _slots.size() - 1;
    size_t i = _slotOf(hash, place);
    _slots[i] = 0;
    // Slots after the hole move back where a search would otherwise stop short of them.
    for (size_t next = (i + 1) & mask; _slots[next]; next = (next + 1) & mask) {
        const size_t home = _hashOf(_slots[next]) & mask;
        if (((next - home) & mask) >= ((next - i) & mask)) {
            _slots[i] = _slots[next];
            _slots[next] = 0;
            i = next;
        }
    }
}

void CLHashIndex::move(uint32_t hash, size_t from, size_t to) {
    _slots[_slotOf(hash, from)] = _slot(hash, to);
}
