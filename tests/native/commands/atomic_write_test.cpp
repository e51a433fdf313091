/*
 * Checks host::replace_file and host::NamedReplacement, which replace a file's whole contents
 * through a temporary file beside it. The tests show that contents are replaced whole or not at
 * all, the old permission bits are kept, and links are followed to the file at their end. Leftover
 * ".replace-….tmp" files in the target's folder that no writer holds locked are swept, and
 * failures carry the system's text with "(os error N)". The rule cases run the write in a forked
 * child as an ordinary user, sometimes on a 64 KiB tmpfs, and compare a describe() listing of the
 * folder afterwards. The download cases let an outside writer fill the temporary by its path
 * before complete() checks the byte count.
 */
#include "host/replace_file.hpp"

#include "test_support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <thread>

namespace brelloc {
namespace {

using host::replace_file;

namespace fs = std::filesystem;

// The contents shrink and then become empty, so a replacement that did not truncate would leave
// the tail of the longer text; after each write only the target may remain.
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
    // The mask is pinned to 022 so that the expected 0644 does not depend on the runner's umask,
    // and it is restored straight after the call.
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
    // SIGXFSZ is ignored first, so going past the limit makes the write fail with an error instead
    // of killing the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        // Only the soft limit is lowered; the hard limit stays as it was, so the destructor is
        // allowed to raise the soft limit back.
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler, so SIGXFSZ is still ignored for as long as the low
    // limit applies.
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
        // The limit lasts only for this call: 5000 bytes are asked for and 1000 are allowed.
        FileSizeLimit limit(1000);
        status = replace_file(target, std::string(5000, 'x'));
    }
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "File too large (os error 27)");
    EXPECT_EQ(testing::read_file(target), "old record");
    // Besides the old file being intact, the failed temporary has been removed.
    EXPECT_EQ(testing::folder_entries(folder.path()), std::vector<std::string>{"daily-stats.json"});
}

TEST(AtomicWrite, FailuresAreSystemTexts) {
    testing::TemporaryFolder folder;
    // settings.json is made a non-empty folder, so nothing can replace it.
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
    // None of the three failures leaves a temporary behind, and the folder target is still intact.
    EXPECT_EQ(testing::folder_entries(folder.path()), std::vector<std::string>{"settings.json"});
    EXPECT_TRUE(fs::is_directory(folder.path() / "settings.json" / "inside"));
}

TEST(AtomicWrite, TemporariesOfWritersThatNoLongerRunAreRemoved) {
    testing::TemporaryFolder folder;
    const fs::path& at = folder.path();
    // Right prefix, twelve characters, ".tmp", and no lock held: this counts as left by a dead
    // writer and is swept.
    testing::write_file(at / ".replace-0123456789ab.tmp", "left by a killed writer");
    testing::write_file(at / ".replace-abcdefghijkl.tmp", "a writer's, still running");
    int running = open((at / ".replace-abcdefghijkl.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    // An exclusive flock stands in for a writer that is still running, so its temporary must be
    // kept.
    ASSERT_EQ(flock(running, LOCK_EX), 0);
    // Its middle is not twelve characters long, so it does not match the temporary pattern and is
    // kept.
    testing::write_file(at / ".replace-short.tmp", "not a temporary name");
    testing::write_file(at / "elsewhere", "the file a link leads to");
    // A link that bears a temporary's name is kept, and the file it points to is left unchanged.
    fs::create_symlink("elsewhere", at / ".replace-zzzzzzzzzzzz.tmp");

    auto status = replace_file(at / "settings.json", "new");
    // The lock is released only after the call, so it is held for the whole sweep.
    close(running);
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(
        testing::folder_entries(at),
        (std::vector<std::string>{".replace-abcdefghijkl.tmp", ".replace-short.tmp",
                                  ".replace-zzzzzzzzzzzz.tmp", "elsewhere", "settings.json"}));
    EXPECT_EQ(testing::read_file(at / "elsewhere"), "the file a link leads to");
}

// The superuser may write any file, so the rules are tried as an ordinary user.
constexpr uid_t ordinary_user = 65534;

// What the folder holds, one line an entry: a folder ends in "/", a link shows where it
// leads, a FIFO is named as one, a file shows its permission bits and contents.
std::vector<std::string> describe(const fs::path& folder) {
    // Walks the whole folder recursively and lists paths relative to it.
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        struct stat info {};
        // lstat, so a link is reported as a link instead of as whatever it points to.
        lstat(entry.path().c_str(), &info);
        std::ostringstream line;
        if (S_ISLNK(info.st_mode)) {
            line << name << " -> " << fs::read_symlink(entry.path()).string();
        } else if (S_ISDIR(info.st_mode)) {
            line << name << "/";
        } else if (S_ISFIFO(info.st_mode)) {
            line << name << " FIFO";
        } else {
            // The mode is written in octal and limited to the permission bits, so it reads as
            // "644" or "600".
            line << name << " " << std::oct << (info.st_mode & 07777) << " "
                 << testing::read_file(entry.path());
        }
        lines.push_back(line.str());
    }
    // Sorted, so the result does not depend on the order in which the directory is read.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// One rule case: a setup run in the child before the write, the contents to write, the expected
// failure text, and the describe() lines expected afterwards.
struct ReplacementCase {
    const char* name;
    std::function<void(const fs::path& folder)> setup;
    std::string contents;
    const char* failure; // nullptr when the replacement succeeds
    std::vector<std::string> after;
    // When true, the test mounts a 64 KiB tmpfs over the folder so that the write runs out of
    // space.
    bool on_a_small_file_system = false;
};

// Sets up the case and replaces "settings.json" in a child process that runs as an ordinary
// user; answers the failure text, or nothing.
std::optional<std::string> replace_as_user(const fs::path& folder, const ReplacementCase& rule) {
    // The pipe carries the child's answer. "\n" stands for success, so a child that dies without
    // writing yields "" and still fails the comparison.
    int result[2];
    if (pipe(result) != 0) {
        return "no pipe";
    }
    pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        std::string answer = "\n";
        // Only when running as root: supplementary groups and the gid must be dropped before
        // setuid, because after it the process may no longer change them.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(ordinary_user) != 0 ||
                               setuid(ordinary_user) != 0)) {
            answer = "could not become an ordinary user";
        } else {
            // Fixes the mask in the child, so new files come out 0644.
            umask(022);
            // The setup also runs as the ordinary user, so the files it makes belong to that user.
            rule.setup(folder);
            auto status = replace_file(folder / "settings.json", rule.contents);
            answer = status ? "\n" : status.error();
        }
        (void)!write(result[1], answer.data(), answer.size());
        // _exit skips the parent's exit-time cleanup and buffered output, which the forked child
        // shares.
        _exit(0);
    }
    close(result[1]);
    std::string answer;
    char buffer[256];
    // Reads until end of file. That comes once the child exits, because the parent already closed
    // its own copy of the write end.
    for (ssize_t count; (count = read(result[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    close(result[0]);
    // Reaps the child so that it does not stay a zombie.
    waitpid(child, nullptr, 0);
    return answer == "\n" ? std::nullopt : std::optional<std::string>(answer);
}

// A file system of 64 KiB mounted over a folder for as long as it lives.
class SmallFileSystem {
  public:
    // A 64 KiB tmpfs owned by the ordinary user with mode 0700: the child can write in it, but
    // more than 64 KiB fails for lack of space. Mounting needs privilege, and a failure only
    // leaves mounted_ false.
    explicit SmallFileSystem(const fs::path& folder) : folder_(folder) {
        const std::string options = "size=64k,mode=0700,uid=" + std::to_string(ordinary_user) +
                                    ",gid=" + std::to_string(ordinary_user);
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) {
            // A lazy detach, so a file still open on the mount does not stop the unmount.
            umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }

  private:
    fs::path folder_;
    bool mounted_ = false;
};

// chmod runs after the write, so the mode is exactly `mode` whatever the umask.
void old_file(const fs::path& path, mode_t mode, std::string_view contents = "old") {
    testing::write_file(path, contents);
    chmod(path.c_str(), mode);
}

// A name of the writer's temporaries that nobody holds, as a killed writer leaves it.
constexpr const char* stale_temporary = ".replace-0123456789ab.tmp";

const ReplacementCase replacement_cases[] = {
    {"ThePermissionBitsAreKept",
     [](const fs::path& at) { old_file(at / "settings.json", 0600); },
     "new",
     nullptr,
     {"settings.json 600 new"}},
    {"ALinkStaysAndItsFileIsReplacedSweepingOnlyItsFolder",
     [](const fs::path& at) {
         fs::create_directory(at / "real");
         old_file(at / "real" / "settings.json", 0640);
         // The target name is a link into real/. The replacement lands in real/, and only the
         // stale temporary in real/ is swept; the one at the top level stays.
         fs::create_symlink("real/settings.json", at / "settings.json");
         old_file(at / stale_temporary, 0644);
         old_file(at / "real" / stale_temporary, 0644);
     },
     "new",
     nullptr,
     {".replace-0123456789ab.tmp 644 old", "real/", "real/settings.json 640 new",
      "settings.json -> real/settings.json"}},
    {"ALinkToAFifoWithoutAReaderFailsAtOnceAndNothingIsSwept",
     [](const fs::path& at) {
         fs::create_directory(at / "real");
         // A FIFO with no reader makes a non-blocking open for writing fail at once with ENXIO.
         // The stale temporary beside it stays, so this failure leaves that folder unswept.
         mkfifo((at / "real" / "pipe").c_str(), 0644);
         old_file(at / "real" / stale_temporary, 0644);
         fs::create_symlink("real/pipe", at / "settings.json");
     },
     "new",
     "No such device or address (os error 6)",
     {"real/", "real/.replace-0123456789ab.tmp 644 old", "real/pipe FIFO",
      "settings.json -> real/pipe"}},
    {"AFolderAtTheTargetIsRefusedAndNothingIsSwept",
     [](const fs::path& at) {
         // Because the target is a folder, the write is refused, and the stale temporary beside it
         // is not swept.
         fs::create_directory(at / "settings.json");
         old_file(at / stale_temporary, 0644);
     },
     "new",
     "Is a directory (os error 21)",
     {".replace-0123456789ab.tmp 644 old", "settings.json/"}},
    {"AChainOfLinksIsFollowedToItsEnd",
     [](const fs::path& at) {
         fs::create_directory(at / "real");
         old_file(at / "real" / "settings.json", 0600);
         fs::create_symlink("settings.json", at / "real" / "link");
         // Two hops: settings.json leads to real/link, which resolves inside real/ to
         // real/settings.json. That file is rewritten and keeps its 600 mode.
         fs::create_symlink("real/link", at / "settings.json");
     },
     "new",
     nullptr,
     {"real/", "real/link -> settings.json", "real/settings.json 600 new",
      "settings.json -> real/link"}},
    {"ALinkToNothingYetCreatesItsFile",
     [](const fs::path& at) {
         fs::create_directory(at / "real");
         // The link points at nothing yet, so the file is created at its destination with 644
         // under umask 022.
         fs::create_symlink("real/settings.json", at / "settings.json");
     },
     "new",
     nullptr,
     {"real/", "real/settings.json 644 new", "settings.json -> real/settings.json"}},
    {"ALoopOfLinksIsRefused",
     [](const fs::path& at) { fs::create_symlink("settings.json", at / "settings.json"); },
     "new",
     "Too many levels of symbolic links (os error 40)",
     {"settings.json -> settings.json"}},
    {"AReadOnlyFileIsRefusedAndKept",
     [](const fs::path& at) { old_file(at / "settings.json", 0444); },
     "new",
     "Permission denied (os error 13)",
     {"settings.json 444 old"}},
    {"AFullFolderIsRefusedAndTheOldFileKeptWhole",
     [](const fs::path& at) { old_file(at / "settings.json", 0644, std::string(20000, 'o')); },
     std::string(100000, 'n'),
     "No space left on device (os error 28)",
     {"settings.json 644 " + std::string(20000, 'o')},
     true},
};

// Lets gtest print a parameter by its name instead of dumping its bytes.
void PrintTo(const ReplacementCase& rule, std::ostream* out) {
    *out << rule.name;
}

class Replacement : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(Replacement, FollowsTheRule) {
    const ReplacementCase& rule = GetParam();
    testing::TemporaryFolder folder;
    // As root, the folder is handed to the ordinary user the child becomes. Otherwise the child
    // stays the current user, who already owns it.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder.path().c_str(), ordinary_user, ordinary_user), 0);
    }
    std::optional<SmallFileSystem> small;
    if (rule.on_a_small_file_system) {
        small.emplace(folder.path());
        if (!small->mounted()) {
            // errno here is the one left by the failed mount, typically when running without
            // privilege.
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
        }
    }
    // small stays mounted until the end of the test, so describe() below lists the tmpfs contents.
    auto failure = replace_as_user(folder.path(), rule);
    if (rule.failure) {
        EXPECT_EQ(failure, std::optional<std::string>(rule.failure));
    } else {
        EXPECT_EQ(failure, std::nullopt);
    }
    auto after = describe(folder.path());
    EXPECT_EQ(after, rule.after);
}

INSTANTIATE_TEST_SUITE_P(Rules, Replacement, ::testing::ValuesIn(replacement_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// More than a pipe holds at once, so the writer must wait for the reader to take it all.
TEST(AtomicWrite, AFifoWithAReaderGetsAllTheBytesAndStaysAFifo) {
    testing::TemporaryFolder folder;
    const fs::path& at = folder.path();
    ASSERT_EQ(mkfifo((at / "pipe").c_str(), 0600), 0);
    old_file(at / stale_temporary, 0644);
    fs::create_symlink("pipe", at / "report.png");
    // Opened non-blocking so that opening the FIFO for reading does not wait for a writer to
    // appear.
    int reader = open((at / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Held open so that the reader does not see the end before the writer comes.
    int keeper = open((at / "pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(keeper, 0);
    std::string contents(300000, 'p');
    contents[0] = '\x89';
    std::string received;
    std::thread reading([&] {
        char buffer[4096];
        pollfd ready{reader, POLLIN, 0};
        // Each poll waits up to 30 seconds; the loop ends once all bytes have arrived or a wait
        // times out.
        while (received.size() < contents.size() && poll(&ready, 1, 30000) == 1) {
            ssize_t count = read(reader, buffer, sizeof buffer);
            if (count > 0) {
                received.append(buffer, static_cast<std::size_t>(count));
            }
        }
        close(reader);
    });
    // The target is a link to the FIFO, so the bytes go into the pipe and the link and FIFO stay
    // as they are.
    auto status = replace_file(at / "report.png", contents);
    reading.join();
    close(keeper);

    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(received, contents);
    // The FIFO and the link survive, and the stale temporary beside them is not swept.
    EXPECT_EQ(describe(at), (std::vector<std::string>{".replace-0123456789ab.tmp 644 old",
                                                       "pipe FIFO", "report.png -> pipe"}));
}

// The web view writes a download into the temporary by its name and may stop short without a
// word: this writes as much of `contents` as the file system takes, as it does, into a file
// of its own under the name when `own_file`.
void write_as_the_web_view(const fs::path& path, std::string_view contents, bool own_file) {
    if (own_file) {
        // Removing the name first makes the open below create a new inode, as a writer that makes
        // its own file would.
        unlink(path.c_str());
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The loop stops when write returns 0 or -1 (for example when the file system is full) and
    // leaves the rest unwritten without reporting anything.
    for (ssize_t written; !contents.empty() && (written = write(fd, contents.data(), contents.size())) > 0;) {
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    close(fd);
}

// written is what lands in the temporary; meant is the byte count handed to complete(), which must
// match it.
struct DownloadCase {
    const char* name;
    std::string written;
    std::uint64_t meant;
    bool own_file;
    const char* failure; // nullptr when the replacement succeeds
    bool on_a_small_file_system = false;
};

const DownloadCase download_cases[] = {
    {"AWholeDownloadReplacesTheFileKeepingItsMode", "new", 3, false, nullptr},
    {"AFileTheWriterMadeOfItsOwnUnderTheNameIsPutInPlace", "new", 3, true, nullptr},
    {"MoreThanMeantIsRefused", "new and more", 3, false, "failed to write whole buffer"},
    {"LessThanMeantIsRefused", "ne", 3, false, "failed to write whole buffer"},
    {"LessThanMeantOnAFullFileSystemGivesTheSystemsReason", std::string(100000, 'n'), 100000, false,
     "No space left on device (os error 28)", true},
};

void PrintTo(const DownloadCase& rule, std::ostream* out) {
    *out << rule.name;
}

class Download : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(Download, IsPutInPlaceOnlyWhenItHoldsAllThatWasMeant) {
    const DownloadCase& rule = GetParam();
    testing::TemporaryFolder folder;
    std::optional<SmallFileSystem> small;
    if (rule.on_a_small_file_system) {
        small.emplace(folder.path());
        if (!small->mounted()) {
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
        }
    }
    // The old file has mode 640. Even a temporary the writer made itself with 0600 ends up as 640,
    // so completing takes the old file's mode.
    old_file(folder.path() / "report.png", 0640);
    {
        // The scope ends the replacement before describe() runs, so no temporary is left in the
        // listing.
        auto begun = host::NamedReplacement::begin(folder.path() / "report.png");
        ASSERT_TRUE(begun.ok()) << begun.error();
        auto& replacement = *begun.value();
        write_as_the_web_view(replacement.temporary(), rule.written, rule.own_file);
        // A size other than meant is refused as "failed to write whole buffer". On a full file
        // system the short write is reported with the system's reason instead.
        auto status = replacement.complete(rule.meant);
        if (rule.failure) {
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error(), rule.failure);
        } else {
            EXPECT_TRUE(status.ok()) << status.error();
        }
    }
    // On any failure the old contents must still be there, unchanged.
    const std::string kept = rule.failure ? "old" : rule.written;
    EXPECT_EQ(describe(folder.path()), std::vector<std::string>{"report.png 640 " + kept});
}

INSTANTIATE_TEST_SUITE_P(Rules, Download, ::testing::ValuesIn(download_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NamedReplacement, OneDroppedBeforeItCompletesLeavesNothing) {
    testing::TemporaryFolder folder;
    {
        auto begun = host::NamedReplacement::begin(folder.path() / "report.png");
        ASSERT_TRUE(begun.ok()) << begun.error();
        write_as_the_web_view(begun.value()->temporary(), "part", false);
        // The temporary lives in the target's own folder; dropping the replacement without
        // completing it removes the temporary.
        EXPECT_EQ(begun.value()->temporary().parent_path(), folder.path());
    }
    EXPECT_EQ(testing::folder_entries(folder.path()), std::vector<std::string>{});
}

TEST(NamedReplacement, ReplacesOnlyARegularFileOrAFreeName) {
    testing::TemporaryFolder folder;
    fs::create_directory(folder.path() / "folder.png");
    mkfifo((folder.path() / "pipe.png").c_str(), 0644);
    // begin refuses a folder at the target with EISDIR and a FIFO with EEXIST, and creates nothing
    // beside either.
    const std::pair<const char*, const char*> cases[] = {
        {"folder.png", "Is a directory (os error 21)"},
        {"pipe.png", "File exists (os error 17)"},
    };
    for (const auto& [name, failure] : cases) {
        auto begun = host::NamedReplacement::begin(folder.path() / name);
        ASSERT_FALSE(begun.ok()) << name;
        EXPECT_EQ(begun.error(), failure);
    }
    EXPECT_EQ(testing::folder_entries(folder.path()), (std::vector<std::string>{"folder.png", "pipe.png"}));
}

} // namespace
} // namespace brelloc
