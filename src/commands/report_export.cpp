/*
 * Saves a PNG that arrives as a base64 data URL and returns the saved path as UTF-8 text. The file
 * goes into the downloads folder, or into the application data folder when no downloads folder is
 * found. The steps run in a fixed order: take out the payload, decode it, pick the folder, clean
 * and check the file name, then replace the file. The first failure stops the chain and returns
 * its message.
 */
#include "host/replace_file.hpp"
#include "commands/base64.hpp"
#include "commands/commands.hpp"
#include "commands/file_name.hpp"
#include "commands/record_files.hpp"
#include "host/utf8.hpp"

#include "host/folders.hpp"

namespace brelloc {

namespace fs = std::filesystem;

namespace {

using SavedPath = host::Expected<std::string>;

// The text between the first comma and the next one; the header before it is not examined.
std::optional<std::string_view> data_url_payload(std::string_view data_url) {
    auto comma = data_url.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    // For example, "data:image/png;base64,QUJD" gives "QUJD", and "a,b,c" gives "b".
    auto payload = data_url.substr(comma + 1);
    return payload.substr(0, payload.find(','));
}

host::Expected<fs::path> report_folder(const host::AppHandle& app) {
    // A known downloads folder is used as it is, without being created; otherwise the data folder
    // is used, which app_data_folder creates.
    if (auto downloads = host::download_dir()) {
        return *downloads;
    }
    return app_data_folder(app);
}

} // namespace

SavedPath save_report_png(const host::AppHandle& app, std::string_view data_url,
                          std::string_view filename) {
    auto payload = data_url_payload(data_url);
    if (!payload) {
        return SavedPath::failure("invalid data url");
    }
    // Decoding comes before the folder is chosen, so a bad payload fails without touching any
    // folder.
    auto bytes = decode_base64(*payload);
    if (!bytes) {
        return SavedPath::failure(bytes.error());
    }
    auto folder = report_folder(app);
    if (!folder) {
        return SavedPath::failure(folder.error());
    }
    const std::string name = clean_file_name(filename);
    // The name is checked after cleaning, so the check applies to the name actually written.
    if (auto usable = check_file_name(name); !usable) {
        return SavedPath::failure(usable.error());
    }
    const fs::path path = folder.value() / name;
    const auto& data = bytes.value();
    auto written = host::replace_file(
        path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!written) {
        return SavedPath::failure(written.error());
    }
    // The path is passed through to_valid_utf8 before it is returned, because a file-system path
    // need not be valid UTF-8.
    return host::to_valid_utf8(path.native());
}

} // namespace brelloc
