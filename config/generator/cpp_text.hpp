#pragma once

#include <string>
#include <string_view>

// Text as a C++ string literal: UTF-8 bytes kept as they are, quotes, backslashes and
// control characters escaped.
std::string cpp_string_literal(std::string_view text);

// A number as C++ source that reads back to the same double.
std::string cpp_number(double value);
