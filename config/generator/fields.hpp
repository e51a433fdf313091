#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How a configuration value becomes C++ source for one member of a host record.
enum class ValueKind {
    Bool,
    Number,
    Text,
    TextList,
    Enum,        // a text from the field's enumeration
    Color,       // "#rrggbb" or "#rrggbbaa"
    Position,    // {"x": .., "y": ..}
    Margin,      // true (no margin), false, or {"width": .., "height": ..}
    ByteArray16, // sixteen numbers from 0 to 255
    TextMap,     // an object of texts
    Object,      // a nested record with fields of its own
    Unsupported, // only null is accepted
};

struct Field {
    std::string_view key;
    std::string_view member;
    ValueKind kind;
    bool nullable = false;
    // Enum: configuration text -> C++ enumerator.
    std::vector<std::pair<std::string_view, std::string_view>> enumerators = {};
    // Object: the nested record's fields.
    std::vector<Field> fields = {};
    // The host's own value, the only one a field that this host does not honour may have.
    nlohmann::json host_default = nullptr;
};

extern const std::vector<Field> window_fields;
extern const std::vector<Field> security_fields;
extern const std::vector<Field> tray_fields;
extern const std::vector<Field> packaging_fields;

// Writes one assignment per field to `target` (a C++ lvalue), in table order. Every key of
// the table must be present in `object` and no other key may be; `where` names the object in
// error messages.
void write_assignments(std::ostream& out, const nlohmann::json& object,
                       const std::vector<Field>& fields, const std::string& target,
                       const std::string& where);

// Fails unless `object` is a JSON object whose keys are exactly `keys`.
void require_keys(const nlohmann::json& object, const std::vector<std::string_view>& keys,
                  const std::string& where);
