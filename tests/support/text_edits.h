// Every text one edit away from a text: what a differential test of a fast
// path runs beside the usual texts, so that each unit the fast path looks at
// is also seen replaced, doubled or missing. Header only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// Each unit replaced by, or preceded by, each unit of the alphabet (and the
// alphabet's units also appended), and each unit removed.
inline std::vector<std::u16string> oneEditAway(std::u16string_view text, std::u16string_view alphabet) {
    std::vector<std::u16string> edits;
    const std::u16string original(text);
    for (std::size_t at = 0; at <= original.size(); ++at) {
        for (const char16_t unit : alphabet) {
            std::u16string inserted = original;
            inserted.insert(at, 1, unit);
            edits.push_back(inserted);
            if (at < original.size()) {
                std::u16string replaced = original;
                replaced[at] = unit;
                edits.push_back(replaced);
            }
        }
        if (at < original.size()) edits.push_back(original.substr(0, at) + original.substr(at + 1));
    }
    return edits;
}

}  // namespace support
