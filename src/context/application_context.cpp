/*
 * Assembles the host's ApplicationContext from the compile-time constants in app_config: the
 * configuration, package description, images, access control and page assets. The development
 * address and the version string are parsed here. A malformed constant therefore throws from
 * parse_url or parse_semantic_version before any context exists. The asset table is moved into a
 * heap-owned table that the context holds.
 */
#include "context/application_context.hpp"

#include "config/app_configuration.hpp"
#include "context/images.hpp"
#include "context/permission_manifests.hpp"
#include "context/semantic_version.hpp"
#include "context/url.hpp"

#include <memory>
#include <utility>

namespace brelloc {

host::ApplicationContext build_application_context(host::AssetTable assets) {
    host::AppConfiguration configuration;
    configuration.product_name = app_config::product_name;
    configuration.version = app_config::version;
    configuration.identifier = app_config::identifier;

    configuration.app.windows = app_config::windows();
    configuration.app.security = app_config::security();
    configuration.app.tray_icon = app_config::tray_icon();
    configuration.app.with_global_bridge = app_config::with_global_bridge;
    configuration.app.macos_private_api = app_config::macos_private_api;
    configuration.app.enable_gtk_app_id = app_config::enable_gtk_app_id;

    // The parsed address has its scheme and host lowercased and a "/" path when none is given.
    configuration.build.dev_url = parse_url(app_config::dev_url);
    configuration.build.frontend_dist = app_config::frontend_dist;
    configuration.packaging = app_config::packaging();
    configuration.plugins = app_config::plugins();

    auto page_assets = std::make_unique<host::AssetTable>(std::move(assets));

    // The package copy of the version is parsed, so a constant that is not a valid semantic
    // version throws here.
    host::PackageDescription package{
        .name = std::string(app_config::product_name),
        .version = parse_semantic_version(app_config::version),
        .authors = app_config::authors,
        .description = app_config::description,
        .package_name = app_config::package_name,
    };

    auto manifests = build_permission_manifests();
    // Nothing is granted: the page may send no command of the host's modules and plugins.
    host::GrantedAccess granted;
    host::AccessControlSet access_control(std::move(manifests), std::move(granted));

    // No application image and no plugin scripts are supplied; the window and tray pictures are
    // the built-in ones.
    return host::ApplicationContext{
        .configuration = std::move(configuration),
        .package = std::move(package),
        .app_image = std::nullopt,
        .window_image = window_image(),
        .tray_image = tray_image(),
        .access_control = std::move(access_control),
        .assets = std::move(page_assets),
        .plugin_scripts = std::nullopt,
    };
}

} // namespace brelloc
