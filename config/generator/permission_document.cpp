/*
 * Turns one permission document into a ManifestEntry. It checks every key and the kind of every
 * value, and fails with a runtime_error whose message starts with a dotted path such as
 * "m.folders.scopes". read_permission_document feeds an Entries accumulator in a fixed order: the
 * allow/deny pair for each command, the allowWith extensions, the explicit permissions, the
 * folder-derived scopes and sets, and then the explicit sets. Entries keys everything by
 * identifier, so a clash between any two sources fails, and the output is sorted by identifier
 * whatever order the document used.
 */
#include "permission_document.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& problem) {
    throw std::runtime_error(where + ": " + problem);
}

// Checks run in a fixed order: a non-object first, then any key in neither list, then any required
// key that is absent. An object with both an unknown key and a missing key reports the unknown
// one; optional keys may simply be absent.
void check_keys(const json& object, std::initializer_list<std::string_view> required,
                std::initializer_list<std::string_view> optional, const std::string& where) {
    if (!object.is_object()) {
        fail(where, "expected an object");
    }
    for (const auto& [name, value] : object.items()) {
        if (std::find(required.begin(), required.end(), name) == required.end() &&
            std::find(optional.begin(), optional.end(), name) == optional.end()) {
            fail(where, "unknown key \"" + name + "\"");
        }
    }
    for (auto key : required) {
        if (!object.contains(key)) {
            fail(where, "missing key \"" + std::string(key) + "\"");
        }
    }
}

// Callers reach this only after check_keys or contains has shown the key is present, because
// operator[] on a const json needs that.
const json& object_at(const json& parent, std::string_view key, const std::string& where) {
    const auto& value = parent[key];
    if (!value.is_object()) {
        fail(where + "." + std::string(key), "expected an object");
    }
    return value;
}

std::string text(const json& value, const std::string& where) {
    if (!value.is_string()) {
        fail(where, "expected a text");
    }
    return value.get<std::string>();
}

// Each element's error path carries its index, e.g. "m.commands[2]: expected a text".
std::vector<std::string> texts(const json& value, const std::string& where) {
    if (!value.is_array()) {
        fail(where, "expected a list of texts");
    }
    std::vector<std::string> list;
    for (std::size_t i = 0; i < value.size(); ++i) {
        list.push_back(text(value[i], where + "[" + std::to_string(i) + "]"));
    }
    return list;
}

// An absent key gives an empty list, so a permission with neither "allow" nor "deny" is accepted.
std::vector<std::string> texts_if_present(const json& object, std::string_view key,
                                          const std::string& where) {
    if (!object.contains(key)) {
        return {};
    }
    return texts(object[key], where + "." + std::string(key));
}

// Only lower-case ASCII letters, digits and underscores are allowed: "read_file" passes, while
// "readFile" and "read-file" fail.
bool is_command_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::islower(c) || std::isdigit(c) || c == '_';
    });
}

std::string hyphenated(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// The search resumes after the inserted value, so a value that contains the placeholder is not
// expanded again. filled("{w}-read", "{w}", "home") gives "home-read".
std::string filled(std::string pattern, std::string_view placeholder, std::string_view value) {
    for (auto at = pattern.find(placeholder); at != std::string::npos;
         at = pattern.find(placeholder, at + value.size())) {
        pattern.replace(at, placeholder.size(), value);
    }
    return pattern;
}

// "$APPDATA" gives "appdata".
std::string folder_word(const std::string& variable, const std::string& where) {
    // The text after '$' must be upper-case letters only, so "$APP_DATA" fails at the underscore
    // and a bare "$" fails the length check.
    if (variable.size() < 2 || variable[0] != '$' ||
        !std::all_of(variable.begin() + 1, variable.end(),
                     [](unsigned char c) { return std::isupper(c); })) {
        fail(where, "expected a folder variable \"$NAME\"");
    }
    std::string word = variable.substr(1);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word;
}

// The entries of one manifest, kept in identifier order; an identifier may be given once.
class Entries {
  public:
    explicit Entries(std::string where) : where_(std::move(where)) {}

    // The identifier is copied before the entry is moved into the map. emplace returns false for
    // an identifier that is already taken, and that is reported as a duplicate.
    void add(PermissionEntry permission) {
        auto identifier = permission.identifier;
        if (!permissions_.emplace(identifier, std::move(permission)).second) {
            fail(where_, "permission \"" + identifier + "\" is given twice");
        }
    }
    void add(SetEntry set) {
        auto identifier = set.identifier;
        if (!sets_.emplace(identifier, std::move(set)).second) {
            fail(where_, "set \"" + identifier + "\" is given twice");
        }
    }
    // The returned reference points into the std::map and stays valid while later entries are
    // inserted.
    PermissionEntry& permission(const std::string& identifier) {
        auto found = permissions_.find(identifier);
        if (found == permissions_.end()) {
            fail(where_, "no permission \"" + identifier + "\"");
        }
        return found->second;
    }

    std::vector<PermissionEntry> permissions() const { return values(permissions_); }
    std::vector<SetEntry> sets() const { return values(sets_); }

  private:
    // A std::map iterates in key order, so both lists come out ascending by identifier.
    template <typename T> static std::vector<T> values(const std::map<std::string, T>& map) {
        std::vector<T> list;
        for (const auto& [identifier, value] : map) {
            list.push_back(value);
        }
        return list;
    }

    std::string where_;
    std::map<std::string, PermissionEntry> permissions_;
    std::map<std::string, SetEntry> sets_;
};

// The command "read_file" gives "allow-read-file", which allows read_file, and "deny-read-file",
// which denies it. A command listed twice fails as a duplicate identifier.
void add_command_pairs(Entries& entries, const json& document, const std::string& where) {
    for (const auto& command : texts(document["commands"], where + ".commands")) {
        if (!is_command_name(command)) {
            fail(where + ".commands", "\"" + command + "\" is not a lower-case command name");
        }
        entries.add(PermissionEntry{"allow-" + hyphenated(command), {command}, {}, std::nullopt});
        entries.add(PermissionEntry{"deny-" + hyphenated(command), {}, {command}, std::nullopt});
    }
    // allowWith runs after the pairs exist, and each of its keys must name a listed command,
    // because permission() fails on an unknown identifier. An explicit permission cannot be
    // extended here, since those are added later.
    if (!document.contains("allowWith")) {
        return;
    }
    for (const auto& [command, further] : object_at(document, "allowWith", where).items()) {
        auto& allowed = entries.permission("allow-" + hyphenated(command)).allowed_commands;
        for (auto& each : texts(further, where + ".allowWith." + command)) {
            allowed.push_back(std::move(each));
        }
    }
}

// An explicit identifier such as "allow-read-file" collides with the generated pair and fails as
// given twice.
void add_permissions(Entries& entries, const json& list, const std::string& where) {
    if (!list.is_array()) {
        fail(where, "expected a list");
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto place = where + "[" + std::to_string(i) + "]";
        const auto& entry = list[i];
        check_keys(entry, {"identifier"}, {"allow", "deny"}, place);
        entries.add(PermissionEntry{text(entry["identifier"], place + ".identifier"),
                                    texts_if_present(entry, "allow", place),
                                    texts_if_present(entry, "deny", place), std::nullopt});
    }
}

void add_sets(Entries& entries, const json& list, const std::string& where) {
    if (!list.is_array()) {
        fail(where, "expected a list");
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto place = where + "[" + std::to_string(i) + "]";
        check_keys(list[i], {"identifier", "members"}, {}, place);
        entries.add(SetEntry{text(list[i]["identifier"], place + ".identifier"),
                             texts(list[i]["members"], place + ".members")});
    }
}

// Words come from the variables first and the groups second, and each word gets one entry per
// scope pattern and per set pattern. A word that appears under both, or a pattern without {w} when
// there are two or more words, produces a duplicate identifier and fails.
void add_folder_entries(Entries& entries, const json& folders, const std::string& where) {
    check_keys(folders, {"variables", "groups", "scopes", "sets"}, {}, where);

    // Each folder word with the variables it stands for.
    std::vector<std::pair<std::string, std::vector<std::string>>> words;
    for (const auto& variable : texts(folders["variables"], where + ".variables")) {
        words.push_back({folder_word(variable, where + ".variables"), {variable}});
    }
    for (const auto& [word, variables] : object_at(folders, "groups", where).items()) {
        words.push_back({word, texts(variables, where + ".groups." + word)});
    }

    for (const auto& [word, variables] : words) {
        for (const auto& [pattern, paths] : object_at(folders, "scopes", where).items()) {
            std::vector<std::string> scope;
            for (const auto& variable : variables) {
                for (const auto& path : texts(paths, where + ".scopes." + pattern)) {
                    scope.push_back(filled(path, "{V}", variable));
                }
            }
            // The scope is always stored as present, even when it is empty, so these permissions
            // never carry std::nullopt.
            entries.add(PermissionEntry{filled(pattern, "{w}", word), {}, {}, std::move(scope)});
        }
        for (const auto& [pattern, members] : object_at(folders, "sets", where).items()) {
            std::vector<std::string> filled_members;
            for (const auto& member : texts(members, where + ".sets." + pattern)) {
                filled_members.push_back(filled(member, "{w}", word));
            }
            entries.add(SetEntry{filled(pattern, "{w}", word), std::move(filled_members)});
        }
    }
}

} // namespace

// The optional sections are read in the order permissions, folders, sets, whatever their order in
// the document. This order decides which of two clashing entries is reported as given twice.
ManifestEntry read_permission_document(const json& document, const std::string& where) {
    check_keys(document, {"module", "commands", "default"},
               {"allowWith", "permissions", "folders", "sets"}, where);
    Entries entries(where);
    add_command_pairs(entries, document, where);
    if (document.contains("permissions")) {
        add_permissions(entries, document["permissions"], where + ".permissions");
    }
    if (document.contains("folders")) {
        add_folder_entries(entries, document["folders"], where + ".folders");
    }
    if (document.contains("sets")) {
        add_sets(entries, document["sets"], where + ".sets");
    }
    // The default members are taken as given and are not matched against the identifiers collected
    // above.
    return ManifestEntry{text(document["module"], where + ".module"),
                         texts(document["default"], where + ".default"), entries.permissions(),
                         entries.sets()};
}
