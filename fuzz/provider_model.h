// The model the provider-record target holds the library against: which
// records the registry accepts, in which order, what a context's entries
// are, and which entry a namespace URI resolves to.
#pragma once

#include <vector>

#include "fuzz_support.h"
#include "tavsd/provider.h"

namespace fuzz {

// Units before the first zero of an array of `room` units; `room` when the
// array has no zero.
inline size_t textLength(const SDChar* units, size_t room) {
    size_t length = 0;
    while (length < room && units[length] != 0) ++length;
    return length;
}

// The rules for a registered schema, with each length field equal to the
// units before the first zero of its array (and the array holding a zero).
inline bool accepted(const SDSchemaInfo& info) {
    const auto fits = [](const SDChar* units, size_t room, uint16_t length) {
        const size_t actual = textLength(units, room);
        return actual < room && actual == length;
    };
    return info.namespaceNumber != 0 && info.uriLength != 0 && info.nodeFactory[0] != nullptr &&
           info.nodeFactory[1] != nullptr && info.getNameFromId != nullptr && info.getElementIdFromName != nullptr &&
           info.getAttributeIdFromName != nullptr && info.attributeFromString58 != nullptr &&
           info.attributeFromString59 != nullptr && info.attributeToString58 != nullptr &&
           info.attributeToString59 != nullptr && fits(info.uri, 256, info.uriLength) &&
           fits(info.dtd, 256, info.dtdLength) && fits(info.prefix, 33, info.prefixLength);
}

inline bool sameText(const SDChar* a, const SDChar* b) {
    size_t i = 0;
    while (a[i] != 0 && a[i] == b[i]) ++i;
    return a[i] == b[i];
}

// The built-in namespaces as a client sees them.
struct Builtin {
    uint16_t number;
    const char16_t* uri;
    const char16_t* prefix;
};
inline constexpr Builtin kXml{2, u"http://www.w3.org/XML/1998/namespace", u"xml"};
inline constexpr Builtin kXsi{4, u"http://www.w3.org/2001/XMLSchema-instance", u"xsi"};

class RegistryModel {
public:
    struct Record {
        SDSchemaInfo info;
        int variant;
        int registration;
    };
    // What one context entry stands for.
    struct Entry {
        enum Kind { Empty, Registered, Xml, Xsi } kind = Empty;
        const Record* record = nullptr;
    };

    // One SDRegisterModule of a module whose records are `records`.
    RegistryModel() { records_.reserve(64); }

    int registerModule(const std::vector<SDSchemaInfo>& records, const std::vector<int>& variants, int module) {
        const int registration = static_cast<int>(registrations_.size());
        registrations_.push_back({module, false});
        for (size_t i = 0; i < records.size(); ++i)
            if (accepted(records[i])) records_.push_back({records[i], variants[i], registration});
        return registration;
    }
    // SDDeRegisterModule: the first live registration of the module; false
    // when there is none.
    bool deregister(int module) {
        for (auto& r : registrations_) {
            if (r.module == module && !r.removed) {
                r.removed = true;
                return true;
            }
        }
        return false;
    }
    void shutDown() { alive_ = false; }

    bool live(const Record* record) const { return alive_ && !registrations_[record->registration].removed; }

    // Entries 0 to 64 of a new context.
    std::vector<const Record*> newContextRecords() const {
        std::vector<const Record*> chosen(65, nullptr);
        for (const Record& r : records_)
            if (live(&r) && r.info.namespaceNumber < 65 && chosen[r.info.namespaceNumber] == nullptr)
                chosen[r.info.namespaceNumber] = &r;
        return chosen;
    }
    const std::vector<Record>& records() const { return records_; }
    bool alive() const { return alive_; }

private:
    struct Registration {
        int module;
        bool removed;
    };
    std::vector<Registration> registrations_;
    std::vector<Record> records_;  // accepted, in table order; stable once filled
    bool alive_ = true;
};

class ContextModel {
public:
    using Entry = RegistryModel::Entry;

    explicit ContextModel(const RegistryModel& registry) : registry_(&registry) {
        const auto chosen = registry.newContextRecords();
        for (uint16_t n = 0; n < 65; ++n) {
            if (chosen[n] != nullptr)
                entries_.push_back({Entry::Registered, chosen[n]});
            else if (n == kXml.number)
                entries_.push_back({Entry::Xml, nullptr});
            else if (n == kXsi.number)
                entries_.push_back({Entry::Xsi, nullptr});
            else
                entries_.push_back({});
        }
    }

    uint32_t count() const { return static_cast<uint32_t>(entries_.size()); }

    // What index `index` answers as now: withdrawn records as empty entries.
    Entry resolve(uint32_t index) const {
        if (index >= entries_.size()) return {};
        const Entry& e = entries_[index];
        if (e.kind == Entry::Registered && !registry_->live(e.record)) return {};
        return e;
    }

    static const SDChar* uriOf(const Entry& e) {
        switch (e.kind) {
            case Entry::Registered: return e.record->info.uri;
            case Entry::Xml: return kXml.uri;
            case Entry::Xsi: return kXsi.uri;
            default: return nullptr;
        }
    }

    // SDGetNamespaceId: the context's own entries first, then the first live
    // registry record of that URI, appended.
    SDResult namespaceId(const SDChar* uri, uint16_t& index) {
        for (uint32_t i = 0; i < entries_.size(); ++i) {
            const Entry e = resolve(i);
            if (e.kind != Entry::Empty && sameText(uriOf(e), uri)) {
                index = static_cast<uint16_t>(i);
                return SD_OK;
            }
        }
        for (const auto& r : registry_->records()) {
            if (!registry_->live(&r) || !sameText(r.info.uri, uri)) continue;
            if (entries_.size() >= 4095) return SDERR_TABLEFULL;
            entries_.push_back({Entry::Registered, &r});
            index = static_cast<uint16_t>(entries_.size() - 1);
            return SD_OK;
        }
        return SDERR_NOTFOUND;
    }

private:
    const RegistryModel* registry_;
    std::vector<Entry> entries_;
};

}  // namespace fuzz
