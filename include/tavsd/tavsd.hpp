/** @file
 * A small header-only C++17 layer over tavsd.h: an init guard, a context that
 * destroys itself, std::u16string_view in, and calls that return the result
 * code together with the value. Nothing here throws, so it also builds with
 * exceptions turned off; everything not wrapped is the C interface itself,
 * which the layer leaves fully usable (Context::get()).
 *
 * @code
 * tavsd::Library library;                          // SDInit ... SDDeInit
 * auto [created, context] = tavsd::Context::create();  // SD_OK and the context
 * auto ns = context.namespaceId(u"http://www.w3.org/XML/1998/namespace");
 * auto when = tavsd::parse(SDDateTimeFromString, u"2004-04-12T10:00:00Z");
 * SDChar buffer[64];
 * auto text = tavsd::format(SDDateTimeToString, when.value, buffer);
 * @endcode
 */
#ifndef TAVSD_TAVSD_HPP
#define TAVSD_TAVSD_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

#include "tavsd.h"

namespace tavsd {

/** A result code with the value that comes with it. */
template <class T>
struct Result {
    SDResult code; /**< SD_OK or one of the SDERR_ codes */
    T value;       /**< what the call wrote: meaningful on SD_OK, and where tavsd.h says so on others */

    /** Whether the call succeeded. */
    bool ok() const noexcept { return code == SD_OK; }
    /** The same as ok(). */
    explicit operator bool() const noexcept { return ok(); }
};

/** What a formatter delivered. */
struct Formatted {
    SDResult code;            /**< SD_OK or one of the SDERR_ codes */
    std::u16string_view text; /**< on SD_OK the text: in the buffer, or library or host text (see tavsd.h) */
    uint32_t length;          /**< the formatter's out->length: the text's length on SD_OK, the length needed on
                                SDERR_BUFFERTOOSMALL where the formatter reports it, else the capacity */

    /** Whether the formatter succeeded. */
    bool ok() const noexcept { return code == SD_OK; }
    /** The same as ok(). */
    explicit operator bool() const noexcept { return ok(); }
};

/** A namespace's URI, DTD name or prefix, copied out of the registry (at most 255 units). */
struct NamespaceText {
    SDChar units[256]; /**< the text and its terminator */
    uint32_t length;   /**< the number of units before the terminator */

    /** The text as a view into this record. */
    std::u16string_view view() const noexcept { return {units, length}; }
};

namespace detail {

template <class T>
struct Identity {
    using Type = T;
};

// The C interface reads zero-terminated text and a view need not be; short
// texts are copied onto the stack, longer ones to the heap without throwing.
class TerminatedText {
public:
    explicit TerminatedText(std::u16string_view text) noexcept {
        if (text.size() < kLocalUnits) {
            data_ = local_;
        } else {
            heap_.reset(new (std::nothrow) SDChar[text.size() + 1]);
            data_ = heap_.get();
        }
        if (data_ == nullptr) return;
        for (std::size_t i = 0; i < text.size(); ++i) data_[i] = text[i];
        data_[text.size()] = 0;
    }
    TerminatedText(const TerminatedText&) = delete;
    TerminatedText& operator=(const TerminatedText&) = delete;

    // Null when the heap refused the room.
    const SDChar* get() const noexcept { return data_; }

private:
    static constexpr std::size_t kLocalUnits = 128;
    SDChar local_[kLocalUnits];
    std::unique_ptr<SDChar[]> heap_;
    SDChar* data_ = nullptr;
};

}  // namespace detail

/** A parser of tavsd.h: SDIntFromString, SDDateTimeFromString and the others. */
template <class T>
using Parser = SDResult (*)(const SDChar* text, T* value);

/** A formatter of tavsd.h: SDIntToString, SDDateTimeToString and the others. */
template <class T>
using Formatter = SDResult (*)(const T* value, SDStringRef* out);

/**
 * Converts @p text with @p parser, for example parse(SDIntFromString, u"42").
 * The text is read up to its end or its first zero unit, whichever comes
 * first, as the C parsers read it.
 * @param parser the parser of the datatype
 * @param text the text to convert
 * @return the parser's result and value; SDERR_NOMEMORY when a text of 128
 *         units or more cannot be copied for its terminator
 */
template <class T>
Result<T> parse(Parser<T> parser, std::u16string_view text) noexcept {
    static_assert(!std::is_same_v<T, SDChar>,
                  "SDStringFromString and SDAnyUriFromString copy the text: call them with room for it");
    Result<T> result{SDERR_NOMEMORY, T{}};
    detail::TerminatedText terminated(text);
    if (terminated.get() != nullptr) result.code = parser(terminated.get(), &result.value);
    return result;
}

/**
 * Formats @p value with @p formatter into @p buffer, for example
 * format(SDIntToString, 42, buffer, 16).
 * @param formatter the formatter of the datatype
 * @param value the value to format
 * @param buffer the caller's room for the text
 * @param capacity the room's size in units
 * @return the formatter's result, its text and its length
 */
template <class T>
Formatted format(Formatter<T> formatter, const typename detail::Identity<T>::Type& value, SDChar* buffer,
                 uint32_t capacity) noexcept {
    SDStringRef out{capacity, buffer};
    const SDResult code = formatter(&value, &out);
    Formatted result{code, {}, out.length};
    if (code == SD_OK) result.text = std::u16string_view(out.text, out.length);
    return result;
}

/**
 * Formats @p value with @p formatter into an array.
 * @param formatter the formatter of the datatype
 * @param value the value to format
 * @param buffer the caller's room for the text, its capacity taken from its size
 * @return the formatter's result, its text and its length
 */
template <class T, std::size_t N>
Formatted format(Formatter<T> formatter, const typename detail::Identity<T>::Type& value,
                 SDChar (&buffer)[N]) noexcept {
    static_assert(N <= UINT32_MAX, "a capacity counts in 32 bits");
    return format(formatter, value, buffer, static_cast<uint32_t>(N));
}

/**
 * One counted use of the library for the guard's lifetime: SDInit when
 * made, the balancing SDDeInit when destroyed (only if SDInit succeeded).
 * Guards nest and may live on several threads; a moved-from guard counts
 * nothing.
 */
class Library {
public:
    /** Calls SDInit; result() tells how it went. */
    Library() noexcept : code_(SDInit()) {}
    ~Library() { release(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    /** Takes over @p other's use of the library. */
    Library(Library&& other) noexcept : code_(other.code_) { other.code_ = SDERR_NOTINITIALISED; }
    /** Gives up this guard's use, then takes over @p other's. */
    Library& operator=(Library&& other) noexcept {
        if (this != &other) {
            release();
            code_ = other.code_;
            other.code_ = SDERR_NOTINITIALISED;
        }
        return *this;
    }

    /** SDInit's result: SD_OK while this guard holds a use of the library. */
    SDResult result() const noexcept { return code_; }
    /** Whether this guard holds a use of the library. */
    bool ok() const noexcept { return code_ == SD_OK; }
    /** The same as ok(). */
    explicit operator bool() const noexcept { return ok(); }

private:
    void release() noexcept {
        if (code_ == SD_OK) SDDeInit();
        code_ = SDERR_NOTINITIALISED;
    }

    SDResult code_;
};

/** Destroys a context: the deleter of Context's pointer. */
struct ContextDeleter {
    /** SDDestroy, which accepts null. */
    void operator()(SDContext* context) const noexcept { SDDestroy(context); }
};

/**
 * A context of tavsd.h that destroys itself. Move-only; an empty Context
 * (default-made, moved from, or from a failed create()) holds none, and its
 * calls must not be made. Like the C context, one Context must not be used
 * by two threads at once.
 */
class Context {
public:
    Context() noexcept = default;
    /** Takes ownership of a context made with SDCreate. */
    explicit Context(SDContext* context) noexcept : context_(context) {}

    /**
     * Makes a context (SDCreate): needs a use of the library (a Library or
     * SDInit) for as long as the context is made, not for its life.
     * @return SD_OK and the context; SDERR_NOTINITIALISED or SDERR_NOMEMORY
     *         and an empty Context
     */
    static Result<Context> create() noexcept {
        SDContext* context = nullptr;
        const SDResult code = SDCreate(&context);
        return {code, Context(code == SD_OK ? context : nullptr)};
    }

    /** The C context, for the calls this layer does not wrap; null when empty. */
    SDContext* get() const noexcept { return context_.get(); }
    /** Whether a context is held. */
    explicit operator bool() const noexcept { return context_ != nullptr; }

    /**
     * The index of namespace @p uri (SDGetNamespaceId), appended to the
     * context when the registry holds it.
     * @param uri the namespace URI, compared unit by unit
     * @return SD_OK and the index; SDERR_NOTFOUND, SDERR_TABLEFULL or SDERR_NOMEMORY
     */
    Result<uint16_t> namespaceId(std::u16string_view uri) const noexcept {
        Result<uint16_t> result{SDERR_NOMEMORY, 0};
        detail::TerminatedText terminated(uri);
        if (terminated.get() != nullptr) result.code = SDGetNamespaceId(get(), terminated.get(), &result.value);
        return result;
    }

    /**
     * The id of element @p name in namespace @p ns (SDGetElementIdFromName).
     * @param ns the namespace index in this context
     * @param name the element's local name
     * @return the schema's result and the id
     */
    Result<SDId> elementId(uint16_t ns, std::u16string_view name) const noexcept {
        Result<SDId> result{SDERR_NOMEMORY, 0};
        detail::TerminatedText terminated(name);
        if (terminated.get() != nullptr)
            result.code = SDGetElementIdFromName(get(), ns, terminated.get(), &result.value);
        return result;
    }

    /**
     * The id of attribute @p name of namespace @p ns on @p element
     * (SDGetAttributeIdFromName).
     * @param ns the attribute's namespace index in this context
     * @param element the element's id, of any namespace
     * @param name the attribute's local name
     * @return the schema's result and the id
     */
    Result<SDId> attributeId(uint16_t ns, SDId element, std::u16string_view name) const noexcept {
        Result<SDId> result{SDERR_NOMEMORY, 0};
        detail::TerminatedText terminated(name);
        if (terminated.get() != nullptr)
            result.code = SDGetAttributeIdFromName(get(), ns, element, terminated.get(), &result.value);
        return result;
    }

    /**
     * The name of an element or attribute id (SDGetNameFromId).
     * @param id the id, with its namespace index
     * @return the schema's result and its own text, valid while the schema stays registered
     */
    Result<std::u16string_view> name(SDId id) const noexcept {
        const SDStringRef* record = nullptr;
        Result<std::u16string_view> result{SDGetNameFromId(get(), id, &record), {}};
        if (result.ok() && record != nullptr && record->text != nullptr)
            result.value = std::u16string_view(record->text, record->length);
        return result;
    }

    /**
     * The schema's element count (SDGetElementCount).
     * @param ns the namespace index
     * @return SD_OK and the count; SDERR_NOTFOUND and 0
     */
    Result<uint32_t> elementCount(uint16_t ns) const noexcept {
        Result<uint32_t> result{SD_OK, 0};
        result.code = SDGetElementCount(get(), ns, &result.value);
        return result;
    }

    /**
     * The namespace's URI (SDGetNamespaceUri).
     * @param ns the namespace index
     * @return SD_OK and the URI; SDERR_NOTFOUND
     */
    Result<NamespaceText> namespaceUri(uint16_t ns) const noexcept { return copyText(SDGetNamespaceUri, ns); }
    /**
     * The namespace's DTD name, empty when it has none (SDGetNamespaceDTD).
     * @param ns the namespace index
     * @return SD_OK and the name; SDERR_NOTFOUND
     */
    Result<NamespaceText> namespaceDtd(uint16_t ns) const noexcept { return copyText(SDGetNamespaceDTD, ns); }
    /**
     * The namespace's customary prefix (SDGetNamespacePrefix).
     * @param ns the namespace index
     * @return SD_OK and the prefix; SDERR_NOTFOUND
     */
    Result<NamespaceText> namespacePrefix(uint16_t ns) const noexcept { return copyText(SDGetNamespacePrefix, ns); }

    /**
     * Converts an attribute's text to its value with the converter that the
     * datatype code of @p id selects (SDAttributeFromString).
     * @param id the attribute's id
     * @param text the attribute's text
     * @param value room for the value, in the layout of the converter
     * @return the converter's or the schema's result; SDERR_NOMEMORY as parse() gives it
     */
    SDResult attributeFromString(SDId id, std::u16string_view text, void* value) const noexcept {
        detail::TerminatedText terminated(text);
        if (terminated.get() == nullptr) return SDERR_NOMEMORY;
        return SDAttributeFromString(get(), id, terminated.get(), value);
    }

    /**
     * Formats an attribute's value with the converter that the datatype code
     * of @p id selects (SDAttributeToString).
     * @param id the attribute's id
     * @param value the value, in the layout of the converter
     * @param buffer the caller's room for the text
     * @param capacity the room's size in units
     * @return the converter's or the schema's result, its text and its length
     */
    Formatted attributeToString(SDId id, const void* value, SDChar* buffer, uint32_t capacity) const noexcept {
        SDStringRef out{capacity, buffer};
        const SDResult code = SDAttributeToString(get(), id, value, &out);
        Formatted result{code, {}, out.length};
        if (code == SD_OK) result.text = std::u16string_view(out.text, out.length);
        return result;
    }

private:
    using TextQuery = SDResult (*)(SDContext*, uint16_t, SDChar*, uint32_t*);

    Result<NamespaceText> copyText(TextQuery query, uint16_t ns) const noexcept {
        Result<NamespaceText> result{SD_OK, {}};
        uint32_t capacity = sizeof(result.value.units) / sizeof(result.value.units[0]);
        result.code = query(get(), ns, result.value.units, &capacity);
        result.value.length = result.ok() ? capacity : 0;
        return result;
    }

    std::unique_ptr<SDContext, ContextDeleter> context_;
};

}  // namespace tavsd

#endif /* TAVSD_TAVSD_HPP */
