/*
 * Checks that saving settings, daily stats and the report PNG survives a writer killed at a random
 * moment. Each of 300 runs forks a child that saves the three files over and over, alternating two
 * versions, and kills it after a random delay. After every kill, each file must hold exactly one
 * complete version. Afterwards one normal save must leave only the three target files. The range
 * of delays comes from timing one round of saves in the parent before the runs.
 */
#include "test_support.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

namespace brelloc {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Two versions of each of the three user files, large enough that a kill often lands inside
// a write.
struct Versions {
    // The two versions of each file differ in both content and length, so a torn or mixed write
    // cannot equal either one.
    json settings[2] = {{{"tone", std::string(120000, 's')}}, {{"tone", std::string(70000, 'p')}}};
    json stats[2] = {{{"date", std::string(90000, '1')}}, {{"date", std::string(150000, '2')}}};
    // The PNG versions are data URLs, the form that save_report_png takes in its dataUrl argument.
    std::string png[2] = {"data:image/png;base64," + std::string(400000, 'Q'),
                          "data:image/png;base64," + std::string(240000, 'g')};
};

// Replies are ignored; whether a save worked is judged only by the files it leaves.
void save_all(testing::FakeApp& app, const Versions& versions, int version) {
    testing::call(app, "save_settings", json{{"settings", versions.settings[version]}});
    testing::call(app, "save_daily_stats", json{{"stats", versions.stats[version]}});
    testing::call(app, "save_report_png",
                  json{{"dataUrl", versions.png[version]}, {"filename", "day.png"}});
}

// Saves the three files over and over, alternating the versions, until it is killed.
[[noreturn]] void run_writer(testing::FakeApp& app, const Versions& versions, int ready_fd) {
    // Has the kernel kill the child if the test process dies, so an assertion that ends the parent
    // leaves no writer running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    char ready = 1;
    (void)!write(ready_fd, &ready, 1);
    for (int round = 0; round < 100000; ++round) {
        save_all(app, versions, round % 2);
    }
    // _exit skips the atexit handlers and static destructors that the forked copy shares with the
    // test process.
    _exit(0);
}

// Counts the entries in folder other than the named target files, which leaves any temporaries
// beside them.
std::size_t temporaries(const fs::path& folder, const std::string& file_a,
                        const std::string& file_b = "") {
    std::size_t count = 0;
    for (const auto& name : testing::folder_entries(folder)) {
        count += name != file_a && name != file_b;
    }
    return count;
}

TEST(KilledWriter, LeavesEveryFileOldOrNewAndWholeAndNoTemporary) {
    testing::UserFolders folders;
    testing::FakeApp app;
    const fs::path downloads = folders.make_downloads();
    const fs::path files[] = {folders.app_data() / "settings.json",
                              folders.app_data() / "daily-stats.json", downloads / "day.png"};
    Versions versions;

    // Saving both versions here gives the expected bytes of each, and the time that saving one
    // version of the three files takes: the span over which the writers are killed.
    std::string expected[3][2];
    const auto start = std::chrono::steady_clock::now();
    for (int version : {0, 1}) {
        save_all(app, versions, version);
        for (int file = 0; file < 3; ++file) {
            expected[file][version] = testing::read_file(files[file]);
            ASSERT_FALSE(expected[file][version].empty());
        }
    }
    // Both versions were saved in the timed span, so halving it gives one round.
    const auto round = (std::chrono::steady_clock::now() - start) / 2;

    // A fixed seed makes the kill moments the same on every run of the program.
    std::mt19937 random(20250314);
    std::uniform_int_distribution<std::int64_t> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(round).count());
    constexpr int runs = 300;
    for (int run = 0; run < runs; ++run) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(ready[0]);
            run_writer(app, versions, ready[1]);
        }
        close(ready[1]);
        char byte = 0;
        // Blocks until the child's ready byte arrives.
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        // The writer must have died from the signal, not by finishing its 100000 rounds.
        ASSERT_TRUE(WIFSIGNALED(status));

        for (int file = 0; file < 3; ++file) {
            const std::string now = testing::read_file(files[file]);
            ASSERT_TRUE(now == expected[file][0] || now == expected[file][1])
                << files[file] << " holds " << now.size() << " bytes after run " << run;
        }
    }
    // This count is only printed. The check that matters follows the next save.
    const std::size_t left_by_kills =
        temporaries(folders.app_data(), "settings.json", "daily-stats.json") +
        temporaries(downloads, "day.png");
    std::cout << "temporary files left after " << runs << " killed writers: " << left_by_kills
              << "\n";

    // The next save of each file finds nothing of the killed writers beside it.
    save_all(app, versions, 0);
    EXPECT_EQ(testing::folder_entries(folders.app_data()),
              (std::vector<std::string>{"daily-stats.json", "settings.json"}));
    EXPECT_EQ(testing::folder_entries(downloads), std::vector<std::string>{"day.png"});
}

} // namespace
} // namespace brelloc
