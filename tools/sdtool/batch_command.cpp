// sdtool parse --batch: TYPE<TAB>TEXT lines in, one answer a line out. Built
// for bulk: the line, its UTF-16 text, the value and the answer all live in
// buffers that are reused from line to line, so a line allocates nothing
// once the longest line has been seen.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands.h"
#include "input_limits.h"
#include "line_reader.h"
#include "notes.h"
#include "output.h"
#include "target.h"
#include "text.h"
#include "values.h"

namespace sdtool {

namespace {

// TYPE texts already resolved, with what they gave: a target, or the error
// that every line of that TYPE gets. Bounded, so that a stream of distinct
// types cannot grow it without end.
class TargetCache {
public:
    struct Entry {
        bool ok = false;
        Target target;
        CommandError error{kExitFailed, {}};
    };

    const Entry& resolve(Session& session, std::string_view type) {
        // Most batches use a few types over and over: a slot per hash of the
        // type's length and outer bytes answers before the map is asked.
        Recent& recent = recent_[recentSlot(type)];
        if (recent.entry != nullptr && recent.key == type) return *recent.entry;
        if (auto found = entries_.find(type); found != entries_.end()) {
            recent = Recent{found->first, &found->second};
            return found->second;
        }
        Entry entry;
        try {
            entry.target = resolveTarget(session, std::string(type));
            entry.ok = true;
        } catch (const CommandError& error) {
            entry.error = error;
            // Within a batch a bad line fails the batch; it is no usage error.
            entry.error.exitCode = kExitFailed;
        }
        if (entries_.size() >= kLimit) {
            scratch_ = std::move(entry);
            return scratch_;
        }
        auto& stored = *entries_.emplace(std::string(type), std::move(entry)).first;
        recent = Recent{stored.first, &stored.second};
        return stored.second;
    }

private:
    struct Recent {
        std::string_view key;  // the map's own key, stable while it stands
        const Entry* entry = nullptr;
    };
    static size_t recentSlot(std::string_view type) {
        uint64_t head = 0, tail = 0;
        std::memcpy(&head, type.data(), std::min<size_t>(type.size(), 8));
        if (type.size() > 8) std::memcpy(&tail, type.data() + type.size() - 8, 8);
        uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ type.size();
        return static_cast<size_t>(hash >> 58);  // 64 slots
    }
    Recent recent_[64];
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    static constexpr size_t kLimit = 4096;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
    Entry scratch_;
};

// The file of --batch FILE, or standard input for "-" and for no file.
class BatchInput {
public:
    explicit BatchInput(const std::string& file) {
        if (file.empty() || file == "-") return;
        fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) failOpen(file, errno);
        owned_ = true;
    }
    BatchInput(const BatchInput&) = delete;
    BatchInput& operator=(const BatchInput&) = delete;
    ~BatchInput() {
        if (owned_) close(fd_);
    }
    int fd() const { return fd_; }

private:
    [[noreturn]] static void failOpen(const std::string& file, int error) {
        throw CommandError{kExitUsage, "cannot read \"" + file + "\": " + std::strerror(error)};
    }
    int fd_ = 0;
    bool owned_ = false;
};

class Batch {
public:
    Batch(const Invocation& invocation, Output& out)
        : json_(invocation.json), capacity_(invocation.capacity), out_(out), buffer_(capacity_ == 0 ? 1 : capacity_) {}

    // One line; false when it failed.
    bool line(uint64_t number, std::string_view line) {
        size_t badOffset = 0;
        if (!units_.decode(line, badOffset)) {
            fail(number, CommandError{kExitFailed, utf8Complaint(line, badOffset)});
            return false;
        }
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            fail(number, CommandError{kExitFailed, "a line must be TYPE<TAB>TEXT"});
            return false;
        }
        const TargetCache::Entry& entry = targets_.resolve(session_, line.substr(0, tab));
        if (!entry.ok) {
            fail(number, entry.error);
            return false;
        }
        // The tab is ASCII, so the text's units follow the first tab unit.
        size_t unitTab = units_.view().find(u'\t');
        const SDChar* text = units_.data() + unitTab + 1;
        size_t length = units_.size() - unitTab - 1;
        return answer(entry.target, line.substr(tab + 1), text, length);
    }

private:
    Value& valueOf(ValueKind kind) {
        auto& slot = values_[static_cast<size_t>(kind)];
        if (!slot) slot = std::make_unique<Value>(kind);
        return *slot;
    }

    bool answer(const Target& target, std::string_view utf8, const SDChar* text, size_t length) {
        SDContext* context = target.needsContext ? session_.context() : nullptr;
        ValueKind kind = target.datatype.parseKind;
        Value& value = valueOf(kind);
        SDResult result = value.parse(context, target.id, text, length);
        bool converts = kind != ValueKind::None && kind != ValueKind::NotImplemented;
        SDStringRef formatted{};
        SDResult formatResult = SD_OK;
        if (converts) {
            formatResult = value.formatInto(context, target.id, buffer_.data(), capacity_, formatted);
            // A converter that copies into the buffer never reports more than fits.
            if (formatted.text == buffer_.data() && formatted.length > capacity_) formatted.length = capacity_;
        }
        bool hasText = converts && formatResult == SD_OK;
        const char* note = lenientNote(kind, utf8, result);
        const char* formattedNote =
            hasText ? sdtool::formattedNote(target.datatype.formatKind, formatted.text, formatted.length) : nullptr;
        if (json_) {
            out_.put("{\"type\":");
            out_.putJsonString(target.type);
            out_.put(",\"code\":");
            out_.putUnsigned(target.datatype.code);
            out_.put(",\"text\":");
            out_.putJsonString(utf8);
            putResult("result", result);
            if (converts) {
                out_.put(",\"value\":{");
                value.writeFields(out_, Value::FieldStyle::JsonMembers);
                out_.put('}');
                putResult("formatResult", formatResult);
                if (hasText) {
                    out_.put(",\"formatted\":");
                    out_.putJsonString(formatted.text, formatted.length);
                }
            }
            if (note != nullptr) {
                out_.put(",\"note\":");
                out_.putJsonString(note);
            }
            if (formattedNote != nullptr) {
                out_.put(",\"formattedNote\":");
                out_.putJsonString(formattedNote);
            }
            out_.put('}');
        } else {
            putResultName(out_, result);
            out_.put('\t');
            if (hasText) out_.putTabSafe(formatted.text, formatted.length);
            out_.put('\t');
            if (converts) value.writeFields(out_, Value::FieldStyle::Pairs);
            // One more column when there is something to note.
            if (note != nullptr || formattedNote != nullptr) out_.put('\t');
            if (note != nullptr) {
                out_.put("note: ");
                out_.put(note);
            }
            if (formattedNote != nullptr) {
                out_.put(note != nullptr ? "; note on the formatted text: " : "note on the formatted text: ");
                out_.put(formattedNote);
            }
        }
        out_.endLine();
        return result == SD_OK;
    }

    void putResult(const char* key, SDResult result) {
        out_.put(",\"");
        out_.put(key);
        out_.put("\":\"");
        putResultName(out_, result);
        out_.put("\",\"");
        out_.put(key);
        out_.put("Code\":");
        out_.putSigned(result);
    }

    void fail(uint64_t number, const CommandError& error) {
        if (json_) {
            writeErrorJson(out_, error, &number);
        } else {
            out_.put("error\tline ");
            out_.putUnsigned(number);
            out_.put(": ");
            out_.putTabSafe(errorText(error));
        }
        out_.endLine();
    }

    bool json_;
    uint32_t capacity_;
    Output& out_;
    Session session_;
    TargetCache targets_;
    Utf16Text units_;
    std::vector<SDChar> buffer_;
    std::unique_ptr<Value> values_[static_cast<size_t>(ValueKind::Schema) + 1];
};

}  // namespace

int runBatch(const Invocation& invocation) {
    if (invocation.arguments.size() > 1)
        failUsage("parse --batch reads TYPE<TAB>TEXT lines from one FILE, or from standard input ('-' or none)");
    BatchInput input(invocation.arguments.empty() ? std::string() : invocation.arguments[0]);
    Output out(stdout);
    Batch batch(invocation, out);
    LineReader reader(
        input.fd(), [](void* output) { static_cast<Output*>(output)->flush(); }, &out,
        static_cast<size_t>(std::min<uint64_t>(invocation.limits.lineBytes, SIZE_MAX - 2)));
    int exitCode = kExitOk;
    uint64_t number = 0;
    std::string_view line;
    while (!out.failed() && reader.next(line)) {
        if (!batch.line(++number, line)) exitCode = kExitFailed;
    }
    out.flush();
    if (reader.overlong()) {
        // The answers so far stand; the rest of the input is not read.
        std::string where =
            invocation.arguments.empty() || invocation.arguments[0] == "-" ? "<stdin>" : invocation.arguments[0];
        throw CommandError{kExitUsage, where + ":" + std::to_string(number + 1) + ": a line longer than " +
                                           std::to_string(invocation.limits.lineBytes) + " bytes (" +
                                           raiseHint("--max-line-bytes") + ")"};
    }
    if (reader.error() != 0)
        throw CommandError{kExitUsage, std::string("the batch input cannot be read: ") + std::strerror(reader.error())};
    return exitCode;
}

}  // namespace sdtool
