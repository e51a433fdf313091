#pragma once

#include <string>

namespace brelloc {

// A finite double as the JSON files hold it: the shortest digits that read back as the same
// double, with ".0" on whole numbers and an exponent outside 1e-5..1e16 ("1.0", "1e300").
std::string json_float_text(double value);

// A double as the argument-type failures show it: plain decimal, never an exponent, with ".0"
// on whole numbers ("1.5", "100000.0", "-0.0"); "NaN", "inf" and "-inf" otherwise.
std::string plain_float_text(double value);

} // namespace brelloc
