#include "header_writer.hpp"

#include "cpp_text.hpp"
#include "fields.hpp"

#include <stdexcept>
#include <string>

namespace {

using nlohmann::json;

std::string text_constant(const json& value, const std::string& where) {
    if (!value.is_string()) {
        throw std::runtime_error(where + ": expected a text");
    }
    return cpp_string_literal(value.get<std::string>());
}

bool flag(const json& value, const std::string& where) {
    if (!value.is_boolean()) {
        throw std::runtime_error(where + ": expected true or false");
    }
    return value.get<bool>();
}

void write_constant(std::ostream& out, std::string_view name, const json& value,
                    const std::string& where) {
    out << "inline constexpr std::string_view " << name << " = " << text_constant(value, where)
        << ";\n";
}

void write_windows(std::ostream& out, const json& windows) {
    if (!windows.is_array()) {
        throw std::runtime_error("app.windows: expected a list");
    }
    out << "inline std::vector<host::WindowConfiguration> windows() {\n"
        << "    std::vector<host::WindowConfiguration> list(" << windows.size() << ");\n";
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto index = std::to_string(i);
        write_assignments(out, windows[i], window_fields, "list[" + index + "]",
                          "app.windows[" + index + "]");
    }
    out << "    return list;\n}\n\n";
}

void write_record(std::ostream& out, std::string_view function, std::string_view type,
                  const json& object, const std::vector<Field>& fields, const std::string& where) {
    out << "inline " << type << " " << function << "() {\n    " << type << " value;\n";
    write_assignments(out, object, fields, "value", where);
    out << "    return value;\n}\n\n";
}

void write_tray_icon(std::ostream& out, const json& tray) {
    out << "inline std::optional<host::TrayConfiguration> tray_icon() {\n";
    if (tray.is_null()) {
        out << "    return std::nullopt;\n}\n\n";
        return;
    }
    out << "    host::TrayConfiguration value;\n";
    write_assignments(out, tray, tray_fields, "value", "app.trayIcon");
    out << "    return value;\n}\n\n";
}

void write_plugins(std::ostream& out, const json& plugins) {
    if (!plugins.is_object()) {
        throw std::runtime_error("plugins: expected an object");
    }
    out << "inline std::map<std::string, nlohmann::json> plugins() {\n"
        << "    std::map<std::string, nlohmann::json> settings;\n";
    for (const auto& [name, settings] : plugins.items()) {
        const auto text = settings.dump();
        if (text.find(")json\"") != std::string::npos) {
            throw std::runtime_error("plugins." + name + ": settings cannot be embedded");
        }
        out << "    settings[" << cpp_string_literal(name) << "] = nlohmann::json::parse(R\"json("
            << text << ")json\");\n";
    }
    out << "    return settings;\n}\n\n";
}

} // namespace

void write_configuration_header(std::ostream& out, const json& document) {
    require_keys(
        document,
        {"productName", "version", "identifier", "package", "app", "build", "packaging", "plugins"},
        "configuration");
    const auto& package = document["package"];
    require_keys(package, {"name", "authors", "description"}, "package");
    const auto& app = document["app"];
    require_keys(app,
                 {"windows", "security", "trayIcon", "withGlobalBridge", "macosPrivateApi",
                  "enableGtkAppId"},
                 "app");
    const auto& build = document["build"];
    require_keys(build, {"devUrl", "frontendDist"}, "build");

    out << "// Generated from the application configuration document; do not edit.\n"
        << "#pragma once\n\n"
        << "#include \"host/context.hpp\"\n\n"
        << "#include <array>\n#include <cstdint>\n#include <map>\n#include <optional>\n"
        << "#include <string>\n#include <string_view>\n#include <vector>\n\n"
        << "#include <nlohmann/json.hpp>\n\n"
        << "namespace app_config {\n\n";

    write_constant(out, "product_name", document["productName"], "productName");
    write_constant(out, "version", document["version"], "version");
    write_constant(out, "identifier", document["identifier"], "identifier");
    out << "\n";
    write_windows(out, app["windows"]);
    write_record(out, "security", "host::SecurityConfiguration", app["security"], security_fields,
                 "app.security");
    write_tray_icon(out, app["trayIcon"]);
    for (const auto& [key, name] : {std::pair{"withGlobalBridge", "with_global_bridge"},
                                    std::pair{"macosPrivateApi", "macos_private_api"},
                                    std::pair{"enableGtkAppId", "enable_gtk_app_id"}}) {
        out << "inline constexpr bool " << name << " = "
            << (flag(app[key], std::string("app.") + key) ? "true" : "false") << ";\n";
    }
    out << "\n";
    write_constant(out, "dev_url", build["devUrl"], "build.devUrl");
    write_constant(out, "frontend_dist", build["frontendDist"], "build.frontendDist");
    out << "\n";
    write_record(out, "packaging", "host::PackagingConfiguration", document["packaging"],
                 packaging_fields, "packaging");
    write_plugins(out, document["plugins"]);
    write_constant(out, "package_name", package["name"], "package.name");
    write_constant(out, "authors", package["authors"], "package.authors");
    write_constant(out, "description", package["description"], "package.description");
    out << "\n} // namespace app_config\n";
}
