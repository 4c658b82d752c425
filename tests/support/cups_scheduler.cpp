/*
 * Runs a private cupsd for the test process and collects what was printed through it. Shared makes
 * one attempt to start it: Start writes the configuration, points the environment and libcups at
 * the private socket, launches the daemon, waits until it listens and creates the queues. The
 * queues share a shell script as device, which leaves each document in the output folder under the
 * printer's name and the job number. TakeJobs polls the scheduler until new jobs have finished,
 * then reads those files. The destructor stops the daemon and puts the environment back.
 */
#include "support/cups_scheduler.h"

#include "support/byte_writer.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace testing_support {

namespace {

namespace fs = std::filesystem;

// Full paths, because Spawn uses execv, which does not search PATH.
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
constexpr const char* kCupsReject = "/usr/sbin/cupsreject";
// Where the scheduler's helper programs are installed (it runs every backend through one).
constexpr const char* kSystemServerBin = "/usr/lib/cups";

// How long the scheduler may take to come up, and a job to finish.
constexpr auto kStartLimit = std::chrono::seconds(20);
// Covers a whole TakeJobs call, not each job in it.
constexpr auto kJobLimit = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(5);

// The queues' device: the document of each job, as the scheduler hands it
// over, goes to <folder>/<printer>-<job>.out, the folder being the device
// URI's path. Without arguments it lists itself, as backends do.
constexpr const char* kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct pantomime "Unknown" "Pantomime test device"'
    exit 0
fi
out="${DEVICE_URI#pantomime:}/$PRINTER-$1.out"
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$out.part" || exit 1
mv "$out.part" "$out"
)";

// A printer description of one sheet size and one resolution whose printer
// takes raster documents as they are.
std::string Description(const std::string& model, const std::string& size, double widthPt, double lengthPt,
                        int dpi) {
    std::ostringstream d;
    // std::to_string writes six decimals, so A6 becomes "297.640000 419.530000", in points of 1/72
    // inch.
    const std::string dims = std::to_string(widthPt) + " " + std::to_string(lengthPt);
    const std::string res = std::to_string(dpi) + "dpi";
    d << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      << "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PANTO.PPD\"\n*Manufacturer: \"Pantomime\"\n"
      << "*Product: \"(" << model << ")\"\n*ModelName: \"" << model << "\"\n*ShortNickName: \"" << model << "\"\n"
      << "*NickName: \"" << model << "\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
      << "*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
      << "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
      << "*cupsFilter2: \"image/pwg-raster image/pwg-raster 0 -\"\n";
    // Both options offer the same single size, so the choice of one cannot contradict the other.
    for (const char* option : {"PageSize", "PageRegion"}) {
        d << "*OpenUI *" << option << ": PickOne\n*OrderDependency: 10 AnySetup *" << option << "\n"
          << "*Default" << option << ": " << size << "\n"
          << "*" << option << " " << size << ": \"<</PageSize[" << dims << "]>>setpagedevice\"\n"
          << "*CloseUI: *" << option << "\n";
    }
    // The imageable area starts at 0 0 and spans the full sheet, so the printer has no margins.
    d << "*DefaultImageableArea: " << size << "\n*ImageableArea " << size << ": \"0 0 " << dims << "\"\n"
      << "*DefaultPaperDimension: " << size << "\n*PaperDimension " << size << ": \"" << dims << "\"\n"
      << "*OpenUI *Resolution: PickOne\n*OrderDependency: 10 AnySetup *Resolution\n"
      << "*DefaultResolution: " << res << "\n"
      << "*Resolution " << res << ": \"<</HWResolution[" << dpi << " " << dpi << "]>>setpagedevice\"\n"
      << "*CloseUI: *Resolution\n";
    return d.str();
}

bool Executable(const char* path) { return ::access(path, X_OK) == 0; }

// True once something accepts connections on the socket.
bool Listening(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The zeroed structure and the copy of one byte less than the field keep the path terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // The socket's file may exist before anyone listens on it; a connection succeeds only once the
    // daemon has called listen.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

// At most the last 2000 bytes, to keep failure messages short. A file that cannot be opened gives
// an empty string.
std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// Starts a program with its output appended to `log`; the child ends with this process.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& log) {
    // The pointers lead into the caller's strings, which outlive the call. The array is built
    // before the fork, so the child has nothing to allocate before execv.
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Close-on-exec keeps these descriptors out of the started program; the copies made by dup2
    // below do not inherit the flag and stay open.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Taken before the fork for the child to compare with. If this process dies before the child
    // has asked for its death signal, that signal never comes, but the changed parent id shows it
    // and the child exits.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        if (in >= 0) ::dup2(in, 0);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (out >= 0) ::close(out);
    if (in >= 0) ::close(in);
    // Negative when the fork failed. A program that could not be executed still gives a pid, and
    // its exit status is 127.
    return pid;
}

// A static local, so the scheduler is destroyed, and with it the daemon stopped, when the process
// exits normally.
std::unique_ptr<CupsScheduler>& SharedSlot() {
    static std::unique_ptr<CupsScheduler> scheduler;
    return scheduler;
}

}  // namespace

// An unset or empty CI, "false" and "0" count as not running under CI.
bool CupsScheduler::MustRun() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

// The outcome of the first call is kept: after a failure later calls return null with the same
// reason at once instead of waiting for another start.
CupsScheduler* CupsScheduler::Shared(std::string& whyNot) {
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // The constructor is private, so std::make_unique could not reach it. If Start fails, this
        // pointer destroys the half-started scheduler, which stops the daemon and restores the
        // environment.
        std::unique_ptr<CupsScheduler> scheduler(new CupsScheduler);
        if (scheduler->Start(failure))
            SharedSlot() = std::move(scheduler);
    }
    whyNot = failure;
    return SharedSlot().get();
}

bool CupsScheduler::Start(std::string& whyNot) {
    // Checked before anything is changed, so a machine without the tools gets the reason and an
    // untouched environment.
    for (const char* tool : {kCupsd, kLpadmin, kCupsReject}) {
        if (!Executable(tool)) {
            whyNot = std::string("no print scheduler here: ") + tool +
                     " is not installed (scripts/install-deps installs cups-daemon and cups-client)";
            return false;
        }
    }
    const std::string root = dir_.Path();
    socket_ = root + "/cups.sock";
    outDir_ = dir_.MakeDir("out");
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "home/.cups", "client", "bin/backend"})
        dir_.MakeDir(sub);
    // The scheduler's helpers come from the system; only the device is ours.
    std::error_code error;
    fs::create_symlink(fs::path(kSystemServerBin) / "daemon", root + "/bin/daemon", error);
    // CUPS picks the backend whose file name equals the scheme of the device URI, so this name
    // must match the "pantomime:" prefix used for the queues.
    const std::string backend = dir_.Write("bin/backend/pantomime", kBackend);
    // Owner-only: the scheduler then runs the device as the owner (it writes into our folder).
    ::chmod(backend.c_str(), 0700);
    dir_.Write("client/client.conf", "");
    dir_.Write("home/.cups/lpoptions", "");
    dir_.Write("cupsd.conf", "Listen " + socket_ +
                                 "\nBrowsing No\nBrowseLocalProtocols none\nDefaultAuthType None\n"
                                 "WebInterface No\nLogLevel warn\nMaxLogSize 0\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // Moves the scheduler's state, cache, spool and logs from the system's folders into the
    // private one.
    dir_.Write("cups-files.conf", "ServerRoot " + root + "\nServerBin " + root + "/bin\nStateDir " + root +
                                      "/state\nCacheDir " + root + "/cache\nRequestRoot " + root +
                                      "/spool\nTempDir " + root + "/spool/tmp\nPrintcap " + root +
                                      "/printcap\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                                      "/log/access_log\nPageLog " + root + "/log/page_log\n");

    // libcups of this process and of the tools: our scheduler, our home, our
    // client configuration, and no default printer named in the environment.
    const std::pair<const char*, std::string> variables[] = {
        {"CUPS_SERVER", socket_}, {"HOME", root + "/home"}, {"CUPS_SERVERROOT", root + "/client"},
        {"LPDEST", ""}, {"PRINTER", ""}};
    // Each old value is saved before it is replaced, with a flag that tells an unset variable from
    // an empty one. An empty new value means unset. This has to come before the first Spawn, since
    // children inherit the environment.
    for (const auto& [name, value] : variables) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old ? old : ""});
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }
    // libcups may have settled on a server before CUPS_SERVER changed, so it is told directly as
    // well.
    cupsSetServer(socket_.c_str());

    const std::string log = root + "/log/cupsd.out";
    // With -f the daemon stays in the foreground, so pid_ is the scheduler itself and not a
    // launcher that exits at once.
    pid_ = Spawn({kCupsd, "-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"}, log);
    if (pid_ < 0) {
        whyNot = std::string("the print scheduler cannot start: ") + std::strerror(errno);
        return false;
    }
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (!Listening(socket_)) {
        int status = 0;
        // The daemon ended early, for example over its configuration. It has been reaped here, so
        // pid_ is cleared to keep the destructor from signalling a pid that may belong to another
        // process by then.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            whyNot = "the print scheduler did not start: " + Tail(log) + Tail(root + "/log/error_log");
            return false;
        }
        // Here pid_ stays set, and the destructor stops the daemon.
        if (std::chrono::steady_clock::now() > limit) {
            whyNot = "the print scheduler did not listen in time: " + Tail(root + "/log/error_log");
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }

    const std::string device = "pantomime:" + outDir_;
    const std::string a6 = dir_.Write("a6.ppd", Description("Pantomime A6 600", "A6", 297.64, 419.53, 600));
    const std::string letter = dir_.Write("letter.ppd", Description("Pantomime Letter 72", "Letter", 612, 792, 72));
    // The chain ends at the first tool that fails. The "raw" queues have no printer description,
    // and the refusing one is created like the plain one before cupsreject closes it to jobs.
    const bool queues = Run({kLpadmin, "-p", kA6At600, "-E", "-v", device, "-P", a6}) &&
                        Run({kLpadmin, "-p", kLetterAt72, "-E", "-v", device, "-P", letter}) &&
                        Run({kLpadmin, "-p", kPlain, "-E", "-v", device, "-m", "raw"}) &&
                        Run({kLpadmin, "-p", kRefusing, "-E", "-v", device, "-m", "raw"}) &&
                        Run({kCupsReject, kRefusing});
    if (!queues) {
        whyNot = "the print scheduler's queues could not be made: " + Tail(log);
        return false;
    }
    return true;
}

bool CupsScheduler::Run(const std::vector<std::string>& arguments) {
    const pid_t pid = Spawn(arguments, dir_.Path() + "/log/tools.out");
    if (pid < 0) return false;
    int status = 0;
    // A signal may interrupt the wait; without the retry the tool would be reported as failed
    // while still running.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

CupsScheduler::~CupsScheduler() {
    // The guard matters: kill with -1 would signal every process this user may signal. Waiting for
    // the end makes sure the daemon no longer uses its folder when dir_ is destroyed after this
    // body.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    for (const SavedVariable& v : saved_) {
        if (v.set)
            ::setenv(v.name.c_str(), v.value.c_str(), 1);
        else
            ::unsetenv(v.name.c_str());
    }
    // Null takes libcups back to its default choice of server.
    cupsSetServer(nullptr);
}

// Replaces the whole file, so an earlier default does not linger. SetDefault("pantomime_plain",
// "media=x") writes "Default pantomime_plain media=x".
void CupsScheduler::SetDefault(const std::string& printer, const std::string& options) {
    dir_.Write("home/.cups/lpoptions", printer.empty() ? "" : "Default " + printer + " " + options + "\n");
}

std::vector<PrintedJob> CupsScheduler::TakeJobs() {
    std::vector<PrintedJob> taken;
    const auto limit = std::chrono::steady_clock::now() + kJobLimit;
    for (;;) {
        cups_job_t* jobs = nullptr;
        // Asks for jobs of all printers, all users and all states, since a finished job would be
        // missing from the active ones.
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        // Each pass builds the list anew, because states change and jobs may appear between polls.
        taken.clear();
        bool pending = false;
        for (int i = 0; i < count; ++i) {
            // Job numbers rise, so those up to lastJob_ were returned by an earlier call.
            if (jobs[i].id <= lastJob_) continue;
            // The states below cancelled are the unfinished ones, held and stopped included; such
            // a job keeps the loop going until the limit.
            if (jobs[i].state < IPP_JSTATE_CANCELED) pending = true;
            PrintedJob job;
            job.id = jobs[i].id;
            job.printer = jobs[i].dest ? jobs[i].dest : "";
            job.title = jobs[i].title ? jobs[i].title : "";
            job.completed = jobs[i].state == IPP_JSTATE_COMPLETED;
            taken.push_back(job);
        }
        // The names were copied into strings above, so the array can go.
        cupsFreeJobs(count, jobs);
        // At the limit, jobs still unfinished are returned too, with completed false.
        if (!pending || std::chrono::steady_clock::now() > limit) break;
        std::this_thread::sleep_for(kPoll);
    }
    for (PrintedJob& job : taken) {
        // The same name the device script builds. The script renames its file into place when
        // complete, so a partly written document is not read; a job without a file gets an empty
        // one.
        job.document = LoadBytes(outDir_ + "/" + job.printer + "-" + std::to_string(job.id) + ".out");
        // The maximum, so the result does not depend on the order in which the jobs are listed.
        lastJob_ = std::max(lastJob_, job.id);
    }
    return taken;
}

// Changes the server of libcups alone; the daemon keeps running and CUPS_SERVER keeps its value.
CupsScheduler::Unreachable::Unreachable(CupsScheduler& scheduler) : scheduler_(scheduler) {
    cupsSetServer((scheduler_.dir_.Path() + "/nobody.sock").c_str());
}

// Refers back to the scheduler, which must therefore outlive this object.
CupsScheduler::Unreachable::~Unreachable() { cupsSetServer(scheduler_.socket_.c_str()); }

}  // namespace testing_support
