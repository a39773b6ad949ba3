/*
 * Runs the sdtool program as a child process and gathers its exit status, output, error text and
 * peak memory into an Outcome. Each run gets its own TempFolder, which holds standard input and,
 * unless the options say otherwise, the output files. The child's environment is built first, then
 * its file descriptors, then it is spawned and waited for; the files are read after that, while
 * the folder still exists. When standard error must be a terminal, drain reads a pseudo-terminal
 * instead of a file.
 */
#include "sdtool_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace sdtool_test {

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

TempFolder::TempFolder() {
    // A writable array, because mkdtemp replaces the X's in place. If it fails, path_ stays empty
    // and the destructor removes nothing.
    char folder[] = "/tmp/sdtool-test-XXXXXX";
    if (mkdtemp(folder) != nullptr) path_ = folder;
}

TempFolder::~TempFolder() {
    // The overload with an error code reports failure without throwing, as a destructor must not
    // throw.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::write(const std::string& name, const std::string& content) const {
    std::string file = path_ + "/" + name;
    // The temporary stream is closed at the end of the statement, so the content is on file before
    // the path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

namespace {

// Everything the terminal side received, read while the child runs so that
// it never blocks on a full terminal buffer.
std::string drain(int master, pid_t pid, int& status, rusage& usage) {
    std::string received;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            received.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;  // EIO once the child has closed its side
    }
    wait4(pid, &status, 0, &usage);
    return received;
}

}  // namespace

Outcome runSdtool(const std::vector<std::string>& args, const RunOptions& options) {
    TempFolder folder;
    std::string in = folder.write("in", options.input);
    std::string out = options.stdoutPath.empty() ? folder.path() + "/out" : options.stdoutPath;
    std::string err = folder.path() + "/err";

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // Settings that would change which providers are found are not inherited; names in
        // options.env are dropped here and added below. An empty value therefore unsets a
        // variable.
        if (name != "TAVSD_INSTALL_DIR" && name != "TAVSD_PROVIDER_PATTERN" && !options.env.count(name))
            environment.push_back(entry);
    }
    for (const auto& [name, value] : options.env) {
        if (!value.empty()) environment.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    // The pointers refer into the strings, so `environment` must not change from here until the
    // spawn.
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvStrings{SDTOOL_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argvStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int master = -1, slave = -1;
    if (options.stderrIsTerminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (options.stderrIsTerminal) {
        posix_spawn_file_actions_adddup2(&actions, slave, 2);
        posix_spawn_file_actions_addclose(&actions, master);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, SDTOOL_PATH, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        rusage usage{};
        if (options.stderrIsTerminal) {
            // The parent's copy must go, or the read in drain would not end when the child exits.
            // The -1 prevents a second close below.
            close(slave);
            slave = -1;
            run.err = drain(master, pid, status, usage);
        } else {
            wait4(pid, &status, 0, &usage);
        }
        // Death by signal follows the shell's convention: signal 11 gives 139.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Linux reports this in KiB, and wait4 gives it for this child alone.
        run.maxRssKiB = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
    if (options.stdoutPath.empty()) run.out = readFile(out);
    if (!options.stderrIsTerminal) run.err = readFile(err);
    return run;
}

Outcome runSdtool(const std::vector<std::string>& args, const std::string& input) {
    RunOptions options;
    options.input = input;
    return runSdtool(args, options);
}

}  // namespace sdtool_test
