/*
 * Tests how the host folder lookups read the environment. os_error_text joins the system message
 * with the errno number. The data, state and cache folders follow their XDG variables when these
 * hold absolute paths, and fall back under HOME otherwise. download_dir reads user-dirs.dirs from
 * the config home and returns a folder only if it exists. Every case builds a fresh temporary root
 * and sets the variables through a ScopedEnvironment, so each loop iteration starts from its own
 * tree and environment.
 */
#include "host/folders.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brelloc {
namespace {

namespace fs = std::filesystem;

TEST(Folders, OsErrorTextIsTheSystemMessageAndTheNumber) {
    EXPECT_EQ(host::os_error_text(2), "No such file or directory (os error 2)");
    EXPECT_EQ(host::os_error_text(13), "Permission denied (os error 13)");
    EXPECT_EQ(host::os_error_text(21), "Is a directory (os error 21)");
}

// One row of the data-folder table: the variable to set, its value, and where the folder must land
// relative to the temporary root. A nullopt value unsets the variable, and a ROOT/ prefix stands
// for that root.
struct DataFolderCase {
    const char* variable;
    std::optional<std::string> value;
    const char* expected_under_root;
};

// XDG_DATA_HOME goes with roaming_data_dir, XDG_STATE_HOME with local_data_dir and XDG_CACHE_HOME
// with cache_dir. An empty or relative value is ignored just like an unset one.
TEST(Folders, DataFoldersFollowTheXdgVariablesWithHomeDefaults) {
    const DataFolderCase cases[] = {
        {"XDG_DATA_HOME", "ROOT/data", "data/app.id"},
        {"XDG_DATA_HOME", std::nullopt, "home/.local/share/app.id"},
        {"XDG_DATA_HOME", "", "home/.local/share/app.id"},
        {"XDG_DATA_HOME", "relative/data", "home/.local/share/app.id"},
        {"XDG_STATE_HOME", "ROOT/state", "state/app.id"},
        {"XDG_STATE_HOME", std::nullopt, "home/.local/state/app.id"},
        {"XDG_STATE_HOME", "relative", "home/.local/state/app.id"},
        {"XDG_CACHE_HOME", "ROOT/cache", "cache/app.id"},
        {"XDG_CACHE_HOME", std::nullopt, "home/.cache/app.id"},
        {"XDG_CACHE_HOME", "", "home/.cache/app.id"},
        {"XDG_CACHE_HOME", "relative/cache", "home/.cache/app.id"},
    };
    for (const auto& c : cases) {
        testing::TemporaryFolder root;
        testing::ScopedEnvironment environment;
        environment.set("HOME", (root.path() / "home").string());
        std::optional<std::string> value = c.value;
        // ROOT/ becomes an absolute path here: substr(5) drops the five marker characters, so
        // ROOT/data turns into the root followed by data.
        if (value && value->starts_with("ROOT/")) {
            value = (root.path() / value->substr(5)).string();
        }
        environment.set(c.variable, value);
        const std::string_view variable = c.variable;
        auto folder = variable == "XDG_DATA_HOME"    ? host::roaming_data_dir("app.id")
                      : variable == "XDG_STATE_HOME" ? host::local_data_dir("app.id")
                                                     : host::cache_dir("app.id");
        ASSERT_TRUE(folder.ok()) << folder.error();
        EXPECT_EQ(folder.value(), root.path() / c.expected_under_root)
            << c.variable << "=" << c.value.value_or("(unset)");
        // The lookups only compute paths and must not create the folder.
        EXPECT_FALSE(fs::exists(folder.value()));
    }
}

struct DownloadCase {
    const char* user_dirs;              // nullptr: no user-dirs.dirs at all
    std::vector<const char*> folders;   // made under the temporary root
    const char* expected_under_root;    // nullptr: none
};

// As the rows show, a quoted XDG_DOWNLOAD_DIR value starting with $HOME/ or an absolute path wins
// if that folder exists, and gives none if it does not. A value naming the home folder itself
// gives none. An unquoted, relative or commented-out value counts as unset, and then ~/Downloads
// is used only if it exists.
TEST(Folders, DownloadsAreTheUserDirsFolderElseHomeDownloadsAndMustExist) {
    const DownloadCase cases[] = {
        // Set: the named folder, where it exists, whatever else is there.
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", {"home/Downloads"}, "home/Downloads"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", {}, nullptr},
        {"XDG_DOWNLOAD_DIR=\"$HOME/다운로드\"\n", {"home/다운로드", "home/Downloads"}, "home/다운로드"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/다운로드\"\n", {"home/Downloads"}, nullptr},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOWNLOAD_DIR = \"$HOME/Dl\"  \n",
         {"home/Dl"}, "home/Dl"},
        {"XDG_DOWNLOAD_DIR=\"ROOT/elsewhere\"\n", {"elsewhere"}, "elsewhere"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/with \\\"quote\\\"\"\n", {"home/with \"quote\""},
         "home/with \"quote\""},
        // Set to the home folder: disabled.
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", {"home/Downloads"}, nullptr},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", {"home/Downloads"}, nullptr},
        {"XDG_DOWNLOAD_DIR=\"ROOT/home\"\n", {"home/Downloads"}, nullptr},
        // Unset, with ~/Downloads.
        {nullptr, {"home/Downloads"}, "home/Downloads"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", {"home/Downloads"}, "home/Downloads"},
        {"#XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n", {"home/Downloads", "home/Dl"}, "home/Downloads"},
        {"XDG_DOWNLOAD_DIR=\"Dl\"\n", {"home/Downloads", "home/Dl"}, "home/Downloads"},
        {"XDG_DOWNLOAD_DIR=$HOME/Dl\n", {"home/Downloads", "home/Dl"}, "home/Downloads"},
        // Unset, without ~/Downloads.
        {nullptr, {}, nullptr},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", {"home/Desktop"}, nullptr},
    };
    for (const auto& c : cases) {
        testing::TemporaryFolder root;
        testing::ScopedEnvironment environment;
        environment.set("HOME", (root.path() / "home").string());
        environment.set("XDG_CONFIG_HOME", (root.path() / "config").string());
        // HOME always exists here, so a setting that names the home folder is refused for what it
        // names, not for being missing.
        fs::create_directories(root.path() / "home");
        for (const char* folder : c.folders) {
            fs::create_directories(root.path() / folder);
        }
        if (c.user_dirs) {
            std::string text = c.user_dirs;
            // Only the first ROOT is replaced, which is the most any row holds.
            if (auto at = text.find("ROOT"); at != std::string::npos) {
                text.replace(at, 4, root.path().string());
            }
            fs::create_directories(root.path() / "config");
            testing::write_file(root.path() / "config/user-dirs.dirs", text);
        }
        auto downloads = host::download_dir();
        SCOPED_TRACE(c.user_dirs ? c.user_dirs : "(no user-dirs.dirs)");
        if (c.expected_under_root) {
            // lexically_normal lets a result that differs only in redundant separators or dot
            // segments still match. value_or gives a none result a printable path so the mismatch
            // shows.
            EXPECT_EQ(downloads.value_or("(none)").lexically_normal(), root.path() / c.expected_under_root);
        } else {
            // gtest evaluates the streamed message only on failure, that is, only when a value is
            // present, so dereferencing here is reached only then.
            EXPECT_FALSE(downloads.has_value()) << *downloads;
        }
    }
}

// With XDG_CONFIG_HOME unset, user-dirs.dirs is read from HOME/.config.
TEST(Folders, UserDirsAreFoundUnderHomeConfigWithoutXdgConfigHome) {
    testing::TemporaryFolder root;
    testing::ScopedEnvironment environment;
    environment.set("HOME", root.path().string());
    environment.set("XDG_CONFIG_HOME", std::nullopt);
    fs::create_directories(root.path() / ".config");
    fs::create_directories(root.path() / "Downloads");
    testing::write_file(root.path() / ".config/user-dirs.dirs",
                        "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    EXPECT_EQ(host::download_dir(), root.path() / "Downloads");
}

// A regular file at the named path fails the check, since the downloads entry must be a folder.
TEST(Folders, ADownloadsEntryThatIsAFileIsNone) {
    testing::UserFolders folders;
    fs::create_directories(folders.config_home());
    testing::write_file(folders.home() / "Downloads", "not a folder");
    testing::write_file(folders.config_home() / "user-dirs.dirs",
                        "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    EXPECT_FALSE(host::download_dir().has_value());
}

} // namespace
} // namespace brelloc
