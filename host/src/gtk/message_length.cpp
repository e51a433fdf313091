#include "message_length.hpp"

#include "object_ptr.hpp"
#include "page_message.hpp"

#include <cstddef>

namespace host {

namespace {

// Counts the UTF-8 bytes of a text, a lone surrogate as the three of U+FFFD, until the count
// passes the limit. It runs in the text's own context, the host's, which no page reaches.
constexpr const char* utf8_length_script = R"JS((text, limit) => {
  let bytes = 0;
  for (let i = 0; i < text.length && bytes <= limit; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit < 0xdc00 && unit >= 0xd800 && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      i++;
    } else bytes += 3;
  }
  return bytes;
})JS";

std::size_t utf16_length(JSCValue* text) {
    ObjectPtr<JSCValue> length(jsc_value_object_get_property(text, "length"));
    return static_cast<std::size_t>(jsc_value_to_double(length.get()));
}

double utf8_length_up_to_limit(JSCValue* text) {
    ObjectPtr<JSCValue> count(jsc_context_evaluate(jsc_value_get_context(text), utf8_length_script, -1));
    ObjectPtr<JSCValue> bytes(jsc_value_function_call(count.get(), JSC_TYPE_VALUE, text, G_TYPE_DOUBLE,
                                                      static_cast<double>(message_limit), G_TYPE_NONE));
    return jsc_value_to_double(bytes.get());
}

} // namespace

// A UTF-16 unit takes one to three bytes (a surrogate pair four for two), so only a length
// between a third of the limit and the limit needs counting.
bool exceeds_message_limit(JSCValue* text) {
    const std::size_t units = utf16_length(text);
    if (units > message_limit) return true;
    if (units <= message_limit / 3) return false;
    return utf8_length_up_to_limit(text) > static_cast<double>(message_limit);
}

} // namespace host
