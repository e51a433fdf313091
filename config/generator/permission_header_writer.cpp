#include "permission_header_writer.hpp"

#include "cpp_text.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The texts that the tables point into, gathered while the rows are written.
class TextPool {
  public:
    // A span over `list` as C++ source: "{texts.data() + first, count}", or "{}".
    std::string span_of(const std::vector<std::string>& list) {
        if (list.empty()) {
            return "{}";
        }
        const auto first = texts_.size();
        texts_.insert(texts_.end(), list.begin(), list.end());
        return "{texts.data() + " + std::to_string(first) + ", " + std::to_string(list.size()) +
               "}";
    }
    const std::vector<std::string>& texts() const { return texts_; }

  private:
    std::vector<std::string> texts_;
};

std::string range(std::string_view table, std::size_t first, std::size_t count) {
    if (count == 0) {
        return "{}";
    }
    // Appended, as "{" + std::string&& draws a false -Wrestrict from GCC 12.
    std::string text = "{";
    text.append(table).append(".data() + ").append(std::to_string(first)).append(", ");
    return text.append(std::to_string(count)).append("}");
}

} // namespace

void write_permission_header(std::ostream& out, std::vector<ManifestEntry> manifests) {
    std::sort(manifests.begin(), manifests.end(),
              [](const auto& a, const auto& b) { return a.module < b.module; });
    auto twice =
        std::adjacent_find(manifests.begin(), manifests.end(),
                           [](const auto& a, const auto& b) { return a.module == b.module; });
    if (twice != manifests.end()) {
        throw std::runtime_error("module \"" + twice->module + "\" has two manifests");
    }

    TextPool pool;
    std::ostringstream permission_rows, set_rows, manifest_rows;
    std::size_t permission_count = 0, set_count = 0;
    for (const auto& manifest : manifests) {
        const auto default_members = pool.span_of(manifest.default_members);
        for (const auto& permission : manifest.permissions) {
            permission_rows << "    PermissionRecord{" << cpp_string_literal(permission.identifier)
                            << ", " << pool.span_of(permission.allowed_commands) << ", "
                            << pool.span_of(permission.denied_commands) << ", ";
            if (permission.allow_scope_paths) {
                permission_rows << "Texts" << pool.span_of(*permission.allow_scope_paths);
            } else {
                permission_rows << "std::nullopt";
            }
            permission_rows << "},\n";
        }
        for (const auto& set : manifest.sets) {
            set_rows << "    SetRecord{" << cpp_string_literal(set.identifier) << ", "
                     << pool.span_of(set.members) << "},\n";
        }
        manifest_rows << "    ManifestRecord{" << cpp_string_literal(manifest.module) << ", "
                      << default_members << ", "
                      << range("permissions", permission_count, manifest.permissions.size()) << ", "
                      << range("sets", set_count, manifest.sets.size()) << "},\n";
        permission_count += manifest.permissions.size();
        set_count += manifest.sets.size();
    }

    out << "// Generated from the permission documents; do not edit.\n"
        << "#pragma once\n\n"
        << "#include <array>\n#include <optional>\n#include <span>\n#include <string_view>\n\n"
        << "namespace permission_data {\n\n"
        << "using Texts = std::span<const std::string_view>;\n\n"
        << "struct PermissionRecord {\n"
        << "    std::string_view identifier;\n"
        << "    Texts allowed_commands;\n"
        << "    Texts denied_commands;\n"
        << "    std::optional<Texts> allow_scope_paths;\n"
        << "};\n\n"
        << "struct SetRecord {\n"
        << "    std::string_view identifier;\n"
        << "    Texts members;\n"
        << "};\n\n"
        << "// Permissions and sets ascending by identifier, manifests ascending by module name.\n"
        << "struct ManifestRecord {\n"
        << "    std::string_view module;\n"
        << "    Texts default_members;\n"
        << "    std::span<const PermissionRecord> permissions;\n"
        << "    std::span<const SetRecord> sets;\n"
        << "};\n\n";

    out << "inline constexpr std::array<std::string_view, " << pool.texts().size() << "> texts{\n";
    for (const auto& text : pool.texts()) {
        out << "    " << cpp_string_literal(text) << ",\n";
    }
    out << "};\n\n"
        << "inline constexpr std::array<PermissionRecord, " << permission_count
        << "> permissions{\n"
        << permission_rows.str() << "};\n\n"
        << "inline constexpr std::array<SetRecord, " << set_count << "> sets{\n"
        << set_rows.str() << "};\n\n"
        << "inline constexpr std::array<ManifestRecord, " << manifests.size() << "> manifests{\n"
        << manifest_rows.str() << "};\n\n"
        << "} // namespace permission_data\n";
}
