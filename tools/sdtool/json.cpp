/*
 * Builds JSON values, writes them as text and reads them back. A value holds its kind and the
 * field that goes with it; arrays and objects keep their children in items_. Parsing runs a
 * recursive-descent Reader: document() calls value(), which picks a method by the next character,
 * and object() and array() call value() again for their children. The first failure records a
 * message with the offset, and false passes up through the callers.
 */
#include "json.h"

#include <cmath>

#include "text.h"

namespace sdtool {

Json Json::boolean(bool value) {
    Json j;
    j.kind_ = Kind::Bool;
    j.bool_ = value;
    return j;
}

Json Json::number(int64_t value) {
    Json j;
    j.kind_ = Kind::Signed;
    j.signed_ = value;
    return j;
}

Json Json::number(uint64_t value) {
    Json j;
    j.kind_ = Kind::Unsigned;
    j.unsigned_ = value;
    return j;
}

Json Json::real(double value) {
    // JSON has no literal for NaN or the infinities, so the result is a String, and callers that
    // look at kind() must expect that.
    if (!std::isfinite(value)) return string(realText(value));
    Json j;
    j.kind_ = Kind::Real;
    j.real_ = value;
    j.string_ = realText(value);
    return j;
}

Json Json::real(float value) {
    Json j = real(static_cast<double>(value));
    // The text is made again from the float, since widening shows digits the float never had: 0.1f
    // as a double is about 0.10000000149. A String from a non-finite value is left alone.
    if (j.kind_ == Kind::Real) j.string_ = realText(value);
    return j;
}

Json Json::string(std::string utf8) {
    Json j;
    j.kind_ = Kind::String;
    j.string_ = std::move(utf8);
    return j;
}

Json Json::array() {
    Json j;
    j.kind_ = Kind::Array;
    return j;
}

Json Json::object() {
    Json j;
    j.kind_ = Kind::Object;
    return j;
}

Json& Json::set(std::string key, Json value) {
    // A key that is already there keeps its place and gets the new value, so reading
    // {"a":1,"b":2,"a":3} gives {"a":3,"b":2}. The search is linear, which suits small objects.
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            items_[i] = std::move(value);
            return *this;
        }
    }
    // Both vectors must grow together, as dump() pairs them by index.
    keys_.push_back(std::move(key));
    items_.push_back(std::move(value));
    return *this;
}

Json& Json::push(Json value) {
    items_.push_back(std::move(value));
    return *this;
}

std::string Json::dump() const {
    switch (kind_) {
        case Kind::Null: return "null";
        case Kind::Bool: return bool_ ? "true" : "false";
        case Kind::Signed: return std::to_string(signed_);
        case Kind::Unsigned: return std::to_string(unsigned_);
        case Kind::Real: return string_;
        case Kind::String: return jsonQuoted(string_);
        case Kind::Array: {
            std::string out = "[";
            for (size_t i = 0; i < items_.size(); ++i) out += (i ? "," : "") + items_[i].dump();
            return out + "]";
        }
        case Kind::Object: {
            std::string out = "{";
            for (size_t i = 0; i < items_.size(); ++i)
                out += (i ? "," : "") + jsonQuoted(keys_[i]) + ":" + items_[i].dump();
            return out + "}";
        }
    }
    return "null";
}

namespace {

// Holds a view, so the text must outlive the Reader. pos_ never passes the end of the text, which
// keeps substr(pos_) from throwing.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool document(Json& out) {
        if (!value(out, 0)) return false;
        skipSpace();
        if (pos_ != text_.size()) return fail("unexpected text after the value");
        return true;
    }

    std::string error;

private:
    bool fail(const std::string& what) {
        error = what + " at offset " + std::to_string(pos_);
        return false;
    }

    void skipSpace() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    // Compares a prefix only: "truex" gets past this, and the caller then stops at the 'x' as
    // unexpected text.
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool value(Json& out, int depth) {
        // Bounds the recursion, so that deeply nested input cannot exhaust the stack. The
        // outermost value is at depth 0, so 33 nested arrays are accepted if the innermost is
        // empty; anything inside it would be at depth 33.
        if (depth > 32) return fail("nesting too deep");
        skipSpace();
        if (pos_ >= text_.size()) return fail("a value is missing");
        char c = text_[pos_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            std::string s;
            if (!string(s)) return false;
            out = Json::string(std::move(s));
            return true;
        }
        if (literal("true")) return (out = Json::boolean(true)), true;
        if (literal("false")) return (out = Json::boolean(false)), true;
        if (literal("null")) return (out = Json::null()), true;
        return number(out);
    }

    bool object(Json& out, int depth) {
        out = Json::object();
        ++pos_;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
        for (;;) {
            skipSpace();
            std::string key;
            // This check also runs after a comma, so {"a":1,} is refused.
            if (pos_ >= text_.size() || text_[pos_] != '"') return fail("a member name in quotes is expected");
            if (!string(key)) return false;
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != ':') return fail("':' is expected");
            ++pos_;
            Json member;
            if (!value(member, depth + 1)) return false;
            out.set(std::move(key), std::move(member));
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
            return fail("',' or '}' is expected");
        }
    }

    bool array(Json& out, int depth) {
        out = Json::array();
        ++pos_;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
        for (;;) {
            Json item;
            // After a comma an item must follow: in [1,] the ']' reaches number(), which finds no
            // digits and fails.
            if (!value(item, depth + 1)) return false;
            out.push(std::move(item));
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
            return fail("',' or ']' is expected");
        }
    }

    bool hex4(uint32_t& code) {
        if (pos_ + 4 > text_.size()) return fail("a \\u escape needs four hexadecimal digits");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[pos_++];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) return fail("a \\u escape needs four hexadecimal digits");
            // Each digit shifts the earlier ones up by four bits: 00e9 goes 0, 0, 14, 233.
            code = code * 16 + static_cast<uint32_t>(digit);
        }
        return true;
    }

    bool string(std::string& out) {
        ++pos_;
        std::u16string units;  // escapes may give surrogate halves; pair them at the end
        std::string pending;
        auto flush = [&] {
            units += toUtf16(pending);
            pending.clear();
        };
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') {
                flush();
                // Converting the whole string at once lets two escapes form one character: D83D
                // followed by DE00 becomes U+1F600.
                out = toUtf8(units);
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) return fail("a control character inside a string");
            if (c != '\\') {
                pending += c;
                continue;
            }
            // Leaves the loop, not a switch, so a lone backslash at the end of the text is
            // reported as an unclosed string.
            if (pos_ >= text_.size()) break;
            char e = text_[pos_++];
            switch (e) {
                case '"': pending += '"'; break;
                case '\\': pending += '\\'; break;
                case '/': pending += '/'; break;
                case 'b': pending += '\b'; break;
                case 'f': pending += '\f'; break;
                case 'n': pending += '\n'; break;
                case 'r': pending += '\r'; break;
                case 't': pending += '\t'; break;
                case 'u': {
                    uint32_t code = 0;
                    if (!hex4(code)) return false;
                    // The text before the escape has to go in first, or the characters would
                    // change order.
                    flush();
                    units += static_cast<char16_t>(code);
                    break;
                }
                default: return fail(std::string("an unknown escape \\") + e);
            }
        }
        return fail("a string is not closed");
    }

    bool number(Json& out) {
        // The scan only finds where the number ends. It takes "1-2" whole and leaves it to
        // parseReal to judge the form.
        size_t start = pos_;
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        bool integral = true;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c >= '0' && c <= '9') {
                ++pos_;
            } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                integral = false;
                ++pos_;
            } else {
                break;
            }
        }
        std::string_view written = text_.substr(start, pos_ - start);
        if (written.empty() || written == "-") return fail("a value is expected");
        if (integral) {
            // The sign picks the kind: 5 becomes Unsigned and -5 Signed, so a reader of integers
            // has to handle both. Together they cover INT64_MIN to UINT64_MAX.
            if (written[0] == '-') {
                if (auto v = parseSigned(written, INT64_MIN, INT64_MAX)) return (out = Json::number(*v)), true;
            } else if (auto v = parseUnsigned(written, UINT64_MAX)) {
                return (out = Json::number(*v)), true;
            }
            // A large integer is refused rather than rounded to a double: 18446744073709551616
            // fails here, while 1e19, having an exponent, is read as a real.
            return fail("an integer out of range");
        }
        auto v = parseReal(written);
        if (!v) return fail("a malformed number");
        out = Json::real(*v);
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

// On failure `out` may hold the part read so far, so callers should use it only after true.
// `error` is written only on failure.
bool Json::parse(std::string_view text, Json& out, std::string& error) {
    Reader reader(text);
    if (reader.document(out)) return true;
    error = reader.error;
    return false;
}

}  // namespace sdtool
