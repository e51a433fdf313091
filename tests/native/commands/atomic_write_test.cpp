#include "commands/atomic_write.hpp"

#include "test_support.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>

namespace brelloc {
namespace {

namespace fs = std::filesystem;

TEST(AtomicWrite, CreatesAndReplacesWholeFilesLeavingNothingBeside) {
    testing::TemporaryFolder folder;
    const fs::path target = folder.path() / "settings.json";
    for (std::string_view contents : {"first, longer contents", "second", ""}) {
        auto status = replace_file(target, contents);
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_EQ(testing::read_file(target), contents);
        EXPECT_EQ(testing::folder_entries(folder.path()),
                  std::vector<std::string>{"settings.json"});
    }
}

TEST(AtomicWrite, NewFilesGetTheUsualPermissions) {
    testing::TemporaryFolder folder;
    mode_t old_mask = umask(022);
    auto status = replace_file(folder.path() / "a.png", "x");
    umask(old_mask);
    ASSERT_TRUE(status.ok());
    struct stat info {};
    ASSERT_EQ(stat((folder.path() / "a.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Caps the size of any file this process writes, the way a full disk would stop a write.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit old_{};
    void (*old_handler_)(int);
};

TEST(AtomicWrite, AFailedWriteKeepsTheOldFile) {
    testing::TemporaryFolder folder;
    const fs::path target = folder.path() / "daily-stats.json";
    testing::write_file(target, "old record");
    host::Status status = host::success();
    {
        FileSizeLimit limit(1000);
        status = replace_file(target, std::string(5000, 'x'));
    }
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "File too large (os error 27)");
    EXPECT_EQ(testing::read_file(target), "old record");
    EXPECT_EQ(testing::folder_entries(folder.path()), std::vector<std::string>{"daily-stats.json"});
}

TEST(AtomicWrite, FailuresAreSystemTexts) {
    testing::TemporaryFolder folder;
    fs::create_directories(folder.path() / "settings.json" / "inside");
    const std::pair<fs::path, const char*> cases[] = {
        {folder.path() / "settings.json", "Is a directory (os error 21)"},
        {folder.path() / "missing" / "a.json", "No such file or directory (os error 2)"},
        {folder.path() / std::string(256, 'n'), "File name too long (os error 36)"},
    };
    for (const auto& [path, failure] : cases) {
        auto status = replace_file(path, "{}");
        ASSERT_FALSE(status.ok()) << path;
        EXPECT_EQ(status.error(), failure);
    }
    EXPECT_EQ(testing::folder_entries(folder.path()), std::vector<std::string>{"settings.json"});
    EXPECT_TRUE(fs::is_directory(folder.path() / "settings.json" / "inside"));
}

} // namespace
} // namespace brelloc
