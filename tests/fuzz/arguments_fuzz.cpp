// Reads arbitrary bytes as a command payload, takes every command's arguments from it, and
// checks that what the reader accepts formats and reads back to the same value.
#include "commands/arguments.hpp"
#include "commands/json_text.hpp"
#include "host/utf8.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Aborting is how the fuzzer is told that an input broke a check.
void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

enum class Kind { Json, String, Boolean };

// Names one argument of one command and which reader must extract it.
struct Argument {
    const char* command;
    const char* key;
    Kind kind;
};

// A command with more than one argument appears once per key, as save_report_png does.
constexpr Argument arguments[] = {
    {"save_settings", "settings", Kind::Json},
    {"save_daily_stats", "stats", Kind::Json},
    {"save_report_png", "dataUrl", Kind::String},
    {"save_report_png", "filename", Kind::String},
    {"set_always_on_top", "enabled", Kind::Boolean},
    {"reveal_report_in_folder", "path", Kind::String},
};

// Every reader must either succeed or fail with an error starting with the prefix built from key
// and command, for example "invalid args `path` for command `reveal_report_in_folder`: ".
void check_extraction(const host::InvokePayload& payload) {
    using namespace brelloc;
    for (const auto& argument : arguments) {
        const std::string prefix = std::string("invalid args `") + argument.key +
                                   "` for command `" + argument.command + "`: ";
        switch (argument.kind) {
        case Kind::Json: {
            auto value = json_argument(payload, argument.command, argument.key);
            require(value.ok() || starts_with(value.error(), prefix));
            break;
        }
        case Kind::String: {
            auto value = string_argument(payload, argument.command, argument.key);
            require(value.ok() || starts_with(value.error(), prefix));
            break;
        }
        case Kind::Boolean: {
            auto value = bool_argument(payload, argument.command, argument.key);
            require(value.ok() || starts_with(value.error(), prefix));
            break;
        }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brelloc;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The raw bytes are first tried as a binary payload, then, if they parse, as JSON.
    check_extraction(std::vector<std::uint8_t>(data, data + size));

    auto value = parse_json(text);
    if (!value.ok()) {
        // Parse errors must say where they occurred.
        require(value.error().find(" at line ") != std::string::npos);
        return 0;
    }
    check_extraction(value.value());

    auto formatted = format_json(value.value());
    // Formatting is only required to succeed when the input was valid UTF-8.
    if (!host::is_valid_utf8(text)) {
        return 0;
    }
    require(formatted.ok());
    auto again = parse_json(formatted.value());
    // Round trip: the formatted text must parse to the same value, and formatting that again must
    // give identical text, so format_json output is stable.
    require(again.ok() && again.value() == value.value());
    require(format_json(again.value()).value() == formatted.value());
    return 0;
}
