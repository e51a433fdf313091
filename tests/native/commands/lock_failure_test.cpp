// A program of its own, since every lock it takes fails, as on a file system without locks.
#include "host/replace_file.hpp"

#include "test_support.hpp"

#include <sys/file.h>

#include <gtest/gtest.h>

#include <cerrno>

extern "C" int flock(int, int) noexcept {
    errno = ENOLCK;
    return -1;
}

namespace brelloc {
namespace {

using host::replace_file;

TEST(LockFailure, AWriterThatCannotLockItsFileFailsAndKeepsTheOldOne) {
    testing::TemporaryFolder folder;
    const auto target = folder.path() / "settings.json";
    testing::write_file(target, "old record");

    auto status = replace_file(target, "new record");

    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "No locks available (os error 37)");
    EXPECT_EQ(testing::read_file(target), "old record");
    EXPECT_EQ(testing::folder_entries(folder.path()), std::vector<std::string>{"settings.json"});
}

} // namespace
} // namespace brelloc
