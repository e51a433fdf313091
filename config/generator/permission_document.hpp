#pragma once

#include "permission_model.hpp"

#include <nlohmann/json.hpp>

#include <string>

// Reads one permission document and writes out what it declares:
//
//   "module":      the module name, the manifest's key;
//   "commands":    the module's commands; each command `c` gets "allow-c" allowing it and
//                  "deny-c" denying it, underscores in the identifier written as hyphens;
//   "allowWith":   optional, command -> further commands that its allow permission allows
//                  after its own;
//   "permissions": optional, further permissions {"identifier", "allow", "deny"}, both lists
//                  optional;
//   "folders":     optional, scope permissions and sets formed per folder word:
//                  "variables" (each "$NAME" gives the word "name"), "groups" (word -> its
//                  variables, in order), "scopes" (identifier -> path patterns) and "sets"
//                  (identifier -> members), where {w} stands for the word and {V} for each of
//                  its variables in turn;
//   "sets":        optional, further sets {"identifier", "members"};
//   "default":     the members of the default set, in order.
//
// Fails with std::runtime_error, naming `where`, on an unknown key, a value of the wrong kind or
// an identifier given twice.
ManifestEntry read_permission_document(const nlohmann::json& document, const std::string& where);
