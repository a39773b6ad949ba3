/*
 * Turns XML text into a tree of XmlElement nodes by driving expat's namespace-aware push parser.
 * The two entry points at the end enforce the size limit and hand bytes to a Parse, whose expat
 * callbacks grow the tree inside a shared Builder. A failure in any step fills the caller's
 * XmlParseError and yields a null tree, so a partly built one never escapes. The finished root is
 * moved out once the last chunk has been accepted.
 */
#include "xml_tree.h"

#include <expat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavsd::xsd {

namespace {

// U+0001 is not a legal XML 1.0 character, so the first one in a name expat reports marks the
// border between URI and local name.
constexpr char kSeparator = '\x01';
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

struct Builder {
    XML_Parser parser = nullptr;
    std::unique_ptr<XmlElement> root;
    XmlElement* current = nullptr;
    uint32_t depth = 0;
    std::vector<std::pair<std::string, std::string>> pending;
    std::string failure;

    // A name in a namespace arrives as URI, separator, local name: "urn:a\x01item" gives "urn:a"
    // and "item". Without a separator the name has no namespace.
    void splitName(const char* name, std::string& uri, std::string& local) {
        const char* separator = std::strchr(name, kSeparator);
        if (separator == nullptr) {
            uri.clear();
            local = name;
        } else {
            uri.assign(name, separator);
            local = separator + 1;
        }
    }

    // XML_FALSE makes the stop final, so XML_Parse returns an error and feed() reports this
    // message in place of expat's own.
    void stop(std::string message) {
        failure = std::move(message);
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL onStart(void* data, const char* name, const char** attributes) {
    auto* builder = static_cast<Builder*>(data);
    // The root counts as depth 1, so with a limit of 256 the 257th nested level stops the parse.
    if (++builder->depth > kMaxXmlDepth) {
        builder->stop("elements nested deeper than " + std::to_string(kMaxXmlDepth));
        return;
    }
    auto element = std::make_unique<XmlElement>();
    builder->splitName(name, element->uri, element->local);
    element->line = static_cast<uint32_t>(XML_GetCurrentLineNumber(builder->parser));
    // Expat counts lines from 1 but columns from 0.
    element->column = static_cast<uint32_t>(XML_GetCurrentColumnNumber(builder->parser)) + 1;
    // Expat passes names and values alternately, ending with a null pointer.
    for (size_t i = 0; attributes[i] != nullptr; i += 2) {
        std::string uri;
        std::string local;
        builder->splitName(attributes[i], uri, local);
        element->attributes.emplace_back(uri.empty() ? local : "{" + uri + "}" + local, attributes[i + 1]);
    }
    // Expat reports an element's namespace declarations just before its start tag, so pending
    // holds exactly those of this element. The clear() is needed because a moved-from vector has
    // no guaranteed content.
    element->namespaces = std::move(builder->pending);
    builder->pending.clear();
    element->parent = builder->current;
    // Taken before the move empties element. The node itself stays put on the heap when a children
    // vector grows, so parent and current pointers remain valid.
    XmlElement* raw = element.get();
    if (builder->current == nullptr) {
        builder->root = std::move(element);
    } else {
        builder->current->children.push_back(std::move(element));
    }
    builder->current = raw;
}

void XMLCALL onEnd(void* data, const char*) {
    auto* builder = static_cast<Builder*>(data);
    --builder->depth;
    if (builder->current != nullptr) builder->current = const_cast<XmlElement*>(builder->current->parent);
}

void XMLCALL onNamespace(void* data, const char* prefix, const char* uri) {
    auto* builder = static_cast<Builder*>(data);
    // A null prefix means the default namespace; a null URI means xmlns="", which removes it. Both
    // are stored as "".
    builder->pending.emplace_back(prefix == nullptr ? "" : prefix, uri == nullptr ? "" : uri);
}

class Parse {
public:
    Parse() : parser_(XML_ParserCreateNS(nullptr, kSeparator)) {
        if (parser_ == nullptr) return;
        builder_.parser = parser_;
        XML_SetUserData(parser_, &builder_);
        XML_SetElementHandler(parser_, onStart, onEnd);
        XML_SetStartNamespaceDeclHandler(parser_, onNamespace);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~Parse() {
        if (parser_ != nullptr) XML_ParserFree(parser_);
    }
    // Expat holds the address of builder_, and the destructor frees parser_, so a copy would share
    // both.
    Parse(const Parse&) = delete;
    Parse& operator=(const Parse&) = delete;

    bool feed(const char* data, size_t size, bool last, XmlParseError& error) {
        if (parser_ == nullptr) {
            error.message = "out of memory";
            return false;
        }
        // The cast cannot overflow: callers pass at most 64 MiB. The last flag makes expat reject
        // input that ends with elements still open.
        if (XML_Parse(parser_, data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            error.line = static_cast<uint32_t>(XML_GetCurrentLineNumber(parser_));
            error.column = static_cast<uint32_t>(XML_GetCurrentColumnNumber(parser_)) + 1;
            error.message = builder_.failure.empty()
                                ? std::string("not well-formed XML: ") + XML_ErrorString(XML_GetErrorCode(parser_))
                                : builder_.failure;
            return false;
        }
        return true;
    }

    std::unique_ptr<XmlElement> result(XmlParseError& error) {
        if (builder_.root == nullptr) {
            error.message = "no root element";
            return nullptr;
        }
        return std::move(builder_.root);
    }

private:
    XML_Parser parser_;
    Builder builder_;
};

}  // namespace

// Null means absent, while a present but empty value gives a pointer to "". The pointer refers
// into this element's own storage.
const std::string* XmlElement::attribute(std::string_view name) const {
    for (const auto& [key, value] : attributes) {
        if (key == name) return &value;
    }
    return nullptr;
}

// Walks from this element to the root, so the innermost declaration wins. An undeclared prefix
// gives nullopt, but an undeclared default gives "", meaning no namespace.
std::optional<std::string> XmlElement::namespaceOf(std::string_view prefix) const {
    if (prefix == "xml") return std::string(kXmlNamespace);
    for (const XmlElement* scope = this; scope != nullptr; scope = scope->parent) {
        for (const auto& [declared, boundUri] : scope->namespaces) {
            if (declared == prefix) return boundUri;
        }
    }
    if (prefix.empty()) return std::string();
    return std::nullopt;
}

std::unique_ptr<XmlElement> parseXmlText(std::string_view text, XmlParseError& error) {
    if (text.size() > kMaxXmlFileBytes) {
        error.message = "file larger than " + std::to_string(kMaxXmlFileBytes >> 20) + " MiB";
        return nullptr;
    }
    Parse parse;
    if (!parse.feed(text.data(), text.size(), true, error)) return nullptr;
    return parse.result(error);
}

std::unique_ptr<XmlElement> parseXmlFile(const std::string& path, XmlParseError& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error.message = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    Parse parse;
    char buffer[1 << 16];
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        size_t got = std::fread(buffer, 1, sizeof buffer, file);
        total += got;
        // Checked before feeding, so expat never sees bytes beyond the limit; a file of exactly 64
        // MiB passes.
        if (total > kMaxXmlFileBytes) {
            error.message = "file larger than " + std::to_string(kMaxXmlFileBytes >> 20) + " MiB";
            ok = false;
            break;
        }
        // A short read means end of file or an error, which ferror tells apart. A file of exactly
        // 65536 bytes needs a second read of 0 bytes, fed as an empty last chunk.
        bool last = got < sizeof buffer;
        if (last && std::ferror(file)) {
            error.message = "read error";
            ok = false;
            break;
        }
        if (!parse.feed(buffer, got, last, error)) {
            ok = false;
            break;
        }
        if (last) break;
    }
    // Failures inside the loop break out rather than return, so the file is closed on every path.
    std::fclose(file);
    if (!ok) return nullptr;
    return parse.result(error);
}

}  // namespace tavsd::xsd
