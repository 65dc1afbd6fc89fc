// Runs the built vlib with arguments, feeding input on its standard input (a file, not a
// terminal), and collects its exit code and output.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vlib_test {

struct Result {
    int rc = -1;
    std::string out, err;
};

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// shellPrefix runs before vlib in the same shell ("ulimit -f 64; exec ").
inline Result vlib(const std::vector<std::string>& args, const std::string& input = "",
                   const std::string& shellPrefix = "") {
    testing_support::TempDir dir;
    testing_support::writeFile(dir.file("in"), input);
    std::string cmd = shellPrefix + VLIB_PATH;
    for (const std::string& a : args) cmd.append(" ").append(quoted(a));  // appended: GCC 12 warns falsely (-Wrestrict) on "literal" + a temporary string
    cmd += " <" + quoted(dir.file("in")) + " 2>" + quoted(dir.file("err"));
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = testing_support::readFile(dir.file("err"));
    return r;
}

// count files of size bytes (letters, so they compress) in dir.
inline void makeFiles(const std::filesystem::path& dir, int count, size_t size) {
    std::filesystem::create_directories(dir);
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random() % 16 + 'a');
        testing_support::writeFile((dir / ("file" + std::to_string(i) + ".dat")).string(), bytes);
    }
}

// Runs "vlib import lib folder -v" and kills it with SIGKILL once it has reported `lines`
// files (or ended). The number of lines it reported.
inline int importKilledAfter(const std::string& lib, const std::string& folder, int lines) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        execl(VLIB_PATH, VLIB_PATH, "import", lib.c_str(), folder.c_str(), "-v", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    FILE* progress = fdopen(pipeFds[0], "r");
    int seen = 0;
    char line[4096];
    while (seen < lines && std::fgets(line, sizeof line, progress)) ++seen;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::fclose(progress);
    return seen;
}

}  // namespace vlib_test
