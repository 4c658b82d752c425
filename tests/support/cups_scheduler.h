// A print scheduler of the tests' own: cupsd started in a private folder,
// listening only on a socket there, with a few queues whose device writes
// each job's document to a file. libcups in this process (and the tools the
// fixture runs) is pointed at it, with a private home and client
// configuration, so no default printer of the machine leaks in. One scheduler
// serves the whole test process; it stops when the process ends.
#pragma once

#include "support/temp_dir.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// One job the scheduler took, once it has finished.
struct PrintedJob {
    int id = 0;
    std::string printer;
    std::string title;
    bool completed = false;  // printed (not aborted or cancelled)
    std::string document;    // what the device was handed
};

class CupsScheduler {
public:
    // The queues. The first two have printer description files, A6 at
    // 600 dpi and Letter at 72 dpi; the plain one states no media and no
    // resolution; the refusing one takes no jobs.
    static constexpr const char* kA6At600 = "pantomime_a6_600";
    static constexpr const char* kLetterAt72 = "pantomime_letter_72";
    static constexpr const char* kPlain = "pantomime_plain";
    static constexpr const char* kRefusing = "pantomime_refusing";

    // The process's scheduler, started on first use; null with the reason
    // when it cannot run on this machine.
    static CupsScheduler* Shared(std::string& whyNot);
    // Whether a missing scheduler fails the tests (under CI) instead of skipping them.
    static bool MustRun();

    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // Makes the printer the user's default destination, with these options
    // of it ("media=na_letter_8.5x11in ..."); an empty name leaves no default.
    void SetDefault(const std::string& printer, const std::string& options = "");

    // The jobs made since the last call, each waited for until it finished.
    std::vector<PrintedJob> TakeJobs();

    // While one lives, libcups talks to a socket where no scheduler listens.
    class Unreachable {
    public:
        explicit Unreachable(CupsScheduler& scheduler);
        ~Unreachable();
        Unreachable(const Unreachable&) = delete;
        Unreachable& operator=(const Unreachable&) = delete;

    private:
        CupsScheduler& scheduler_;
    };

private:
    CupsScheduler() = default;
    bool Start(std::string& whyNot);
    // Runs a tool of the scheduler to its end; its output goes to the log.
    bool Run(const std::vector<std::string>& arguments);

    // The environment variables the scheduler's clients are pointed with, as they were.
    struct SavedVariable {
        std::string name;
        bool set = false;
        std::string value;
    };

    TempDir dir_;
    std::vector<SavedVariable> saved_;
    std::string socket_;
    std::string outDir_;
    pid_t pid_ = -1;
    int lastJob_ = 0;
};

// In a test's SetUp: the shared scheduler, or the test is skipped with one
// line (failed instead under CI, where the scheduler must run).
#define PANTOMIME_REQUIRE_SCHEDULER(scheduler)                                   \
    do {                                                                         \
        std::string whyNot_;                                                     \
        (scheduler) = ::testing_support::CupsScheduler::Shared(whyNot_);         \
        if (!(scheduler)) {                                                      \
            if (::testing_support::CupsScheduler::MustRun()) FAIL() << whyNot_;  \
            GTEST_SKIP() << whyNot_;                                             \
        }                                                                        \
    } while (false)

}  // namespace testing_support
