#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

// The longest message the bridge reads, in UTF-8 bytes of its JSON text as the page posts
// it: far above the largest real message, a certificate's data URL of a few MB.
inline constexpr std::size_t message_limit = std::size_t{64} << 20;
inline constexpr std::string_view message_too_large = "message too large: the limit is 64 MiB";

// A message posted by the page, read as JSON. The values of its top-level "bytes" array are
// taken out while they are read, since each would cost a JSON value of many times its byte:
// `fields` keeps that array empty.
struct PageMessage {
    nlohmann::json fields; // discarded when the text is not JSON at all
    std::vector<std::uint8_t> bytes;
    bool bytes_valid = true; // false when one of the values is not a whole number from 0 to 255
};

PageMessage parse_message(std::string_view text);

// The call id of a message as the bridge script writes it with `key`, from the message's
// first characters alone; nothing when they are not such a beginning.
std::optional<std::uint64_t> own_call_id(std::string_view head, std::string_view key);

} // namespace host
