// Runs the built sdtool as a person or a script runs it: with arguments,
// standard input and environment, judged by its output, exit code and peak
// memory.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sdtool_test {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    long maxRssKiB = 0;  // the child's peak resident memory
};

struct RunOptions {
    std::string input;                       // standard input
    std::map<std::string, std::string> env;  // overrides; an empty value removes the variable
    bool stderrIsTerminal = false;           // standard error on a pseudo-terminal
    std::string stdoutPath;                  // standard output to this file instead (e.g. /dev/full)
};

Outcome runSdtool(const std::vector<std::string>& args, const RunOptions& options = {});
Outcome runSdtool(const std::vector<std::string>& args, const std::string& input);

std::string readFile(const std::string& path);

// A folder of its own under /tmp, removed with what it holds at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    // Writes `content` to NAME in the folder; returns the full path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

}  // namespace sdtool_test
