/*
 * Reads named arguments out of a command's IPC payload. find_argument does the lookup: it refuses
 * a payload that is not JSON, finds the key in a JSON object, and returns a pointer into the
 * payload. typed_argument adds a type check, through a pointer to a json member function, and then
 * converts the value with get<T>. The public functions only choose the check and the words naming
 * the expected type.
 */
#include "commands/arguments.hpp"

#include "commands/value_description.hpp"

namespace brelloc {

namespace {

// E.g. command "save", key "path" and reason "r" give "invalid args `path` for command `save`: r".
std::string failure_text(std::string_view command, std::string_view key, std::string_view reason) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: ").append(reason);
    return text;
}

host::Expected<const nlohmann::json*>
find_argument(const host::InvokePayload& payload, std::string_view command, std::string_view key) {
    using Found = host::Expected<const nlohmann::json*>;
    // get_if yields null when the variant holds anything other than JSON.
    const auto* json = std::get_if<nlohmann::json>(&payload);
    if (!json) {
        return Found::failure(failure_text(command, key,
                                           std::string("command ")
                                               .append(command)
                                               .append(" expected a value for key ")
                                               .append(key)
                                               .append(" but the IPC call used a bytes payload")));
    }
    // A payload that is JSON but not an object falls through to the missing-key message.
    if (json->is_object()) {
        if (auto member = json->find(key); member != json->end()) {
            // The pointer refers into `payload`, so it is valid only while the payload lives
            // unchanged.
            return Found(&*member);
        }
    }
    return Found::failure(failure_text(
        command, key,
        std::string("command ").append(command).append(" missing required key ").append(key)));
}

template <class T>
host::Expected<T> typed_argument(const host::InvokePayload& payload, std::string_view command,
                                 std::string_view key, bool (nlohmann::json::*has_type)() const,
                                 std::string_view expected) {
    auto found = find_argument(payload, command, key);
    if (!found) {
        return host::Expected<T>::failure(found.error());
    }
    const nlohmann::json& value = *found.value();
    // E.g. for string_argument this calls value.is_string().
    if (!(value.*has_type)()) {
        return host::Expected<T>::failure(failure_text(command, key,
                                                       "invalid type: " + describe_value(value) +
                                                           ", expected " + std::string(expected)));
    }
    // The type was checked first, so get<T> receives a value of the matching kind.
    return host::Expected<T>(value.get<T>());
}

} // namespace

host::Expected<const nlohmann::json*>
json_argument(const host::InvokePayload& payload, std::string_view command, std::string_view key) {
    return find_argument(payload, command, key);
}

host::Expected<std::string> string_argument(const host::InvokePayload& payload,
                                            std::string_view command, std::string_view key) {
    return typed_argument<std::string>(payload, command, key, &nlohmann::json::is_string,
                                       "a string");
}

host::Expected<bool> bool_argument(const host::InvokePayload& payload, std::string_view command,
                                   std::string_view key) {
    return typed_argument<bool>(payload, command, key, &nlohmann::json::is_boolean, "a boolean");
}

} // namespace brelloc
