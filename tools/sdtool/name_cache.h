// A small direct-mapped cache of name-to-id lookups for `sdtool check`: one
// slot per hash value, the name kept inline, so that a lookup neither
// allocates nor grows. A name too long for a slot is simply not cached, and a
// slot that two names share keeps the later one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tavsd/sdtypes.h"

namespace sdtool {

struct Lookup {
    SDResult result;
    SDId id;
};

class NameCache {
public:
    // The lookup of `name` in namespace `ns` on element `scope`, or null.
    const Lookup* find(uint16_t ns, SDId scope, std::string_view name) const {
        const Slot& slot = slots_[slotOf(ns, scope, name)];
        if (slot.length == 0 || slot.ns != ns || slot.scope != scope || slot.length != name.size() ||
            std::memcmp(slot.name, name.data(), name.size()) != 0)
            return nullptr;
        return &slot.lookup;
    }

    void store(uint16_t ns, SDId scope, std::string_view name, Lookup lookup) {
        if (name.empty() || name.size() > sizeof(Slot::name)) return;
        Slot& slot = slots_[slotOf(ns, scope, name)];
        slot.ns = ns;
        slot.scope = scope;
        slot.length = static_cast<uint8_t>(name.size());
        std::memcpy(slot.name, name.data(), name.size());
        slot.lookup = lookup;
    }

private:
    static constexpr size_t kSlots = 1024;

    struct Slot {
        SDId scope = 0;
        uint16_t ns = 0;
        uint8_t length = 0;  // 0: empty
        char name[45];
        Lookup lookup{};
    };

    static size_t slotOf(uint16_t ns, SDId scope, std::string_view name) {
        // FNV-1a over the name, with the namespace and element mixed in.
        uint64_t hash = 0xcbf29ce484222325ull ^ (uint64_t{ns} << 32 | scope);
        for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        return static_cast<size_t>((hash ^ (hash >> 29)) & (kSlots - 1));
    }

    Slot slots_[kSlots];
};

}  // namespace sdtool
