// A small JSON value: what sdtool prints with --json, and what `format`
// reads when a value's fields come as a JSON object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sdtool {

class Json {
public:
    enum class Kind { Null, Bool, Signed, Unsigned, Real, String, Array, Object };

    Json() = default;
    static Json null() { return Json(); }
    static Json boolean(bool value);
    static Json number(int64_t value);
    static Json number(uint64_t value);
    static Json real(double value);  // NaN and the infinities become "NaN", "INF", "-INF"
    static Json real(float value);   // written with the fewest digits that read back as the float
    static Json string(std::string utf8);
    static Json array();
    static Json object();

    // Object members keep the order in which they were set.
    Json& set(std::string key, Json value);
    Json& push(Json value);

    Kind kind() const { return kind_; }
    bool asBool() const { return bool_; }
    int64_t asSigned() const { return signed_; }
    uint64_t asUnsigned() const { return unsigned_; }
    double asReal() const { return real_; }
    const std::string& asString() const { return string_; }
    const std::vector<Json>& items() const { return items_; }
    const std::vector<std::string>& keys() const { return keys_; }

    // Compact, one line.
    std::string dump() const;

    // Whole-text parse; on failure false and a message naming the place.
    static bool parse(std::string_view text, Json& out, std::string& error);

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    int64_t signed_ = 0;
    uint64_t unsigned_ = 0;
    double real_ = 0;
    std::string string_;  // also the text of a number as written, for Real from input
    std::vector<Json> items_;
    std::vector<std::string> keys_;  // objects: keys_[i] names items_[i]
};

}  // namespace sdtool
