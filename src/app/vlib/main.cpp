// vlib: the command-line library tool.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/vlib/command.h"
#include "app/vlib/manual.h"
#include "vyne_config.h"

namespace vlib {
namespace {
// A function-local static, so the vector exists before the first Command constructor runs,
// whichever command file's static object is initialised first.
std::vector<CommandInfo>& registry() {
    static std::vector<CommandInfo> r;
    return r;
}
}  // namespace

// Each command file defines one static Command. Constructing it appends the command here, so every
// command is registered before main runs, with no central list.
Command::Command(std::string name, std::string synopsis, std::string help, Run run) {
    registry().push_back({std::move(name), std::move(synopsis), std::move(help), std::move(run)});
}

const std::vector<CommandInfo>& commands() { return registry(); }

// Pointers into the registry, sorted by name for the usage text, shell completion and the manual
// page; registration order itself stays untouched.
std::vector<const CommandInfo*> commandsByName() {
    std::vector<const CommandInfo*> sorted;
    for (const CommandInfo& c : registry()) sorted.push_back(&c);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return sorted;
}

// Prints "vlib: message" to stderr and hands the code back, so callers can write return fail(code,
// text) in one step.
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "vlib: %s\n", message.c_str());
    return code;
}

bool Args::has(const std::string& name) const {
    for (auto& o : options)
        if (o.first == name) return true;
    return false;
}

// The first matching option wins. An absent option gives fallback, while a flag given without a
// value gives "".
std::string Args::value(const std::string& name, const std::string& fallback) const {
    for (auto& o : options)
        if (o.first == name) return o.second;
    return fallback;
}

// Splits raw into options and positionals. A long option takes "--name=value", or the next
// argument when its name is in withValue; a one-letter "-x" must be in known and never takes a
// value. On an error it prints a usage message and returns false, leaving out partly filled.
bool parseArgs(const std::vector<std::string>& raw, const std::vector<std::string>& known,
               const std::vector<std::string>& withValue, Args& out) {
    auto listed = [](const std::vector<std::string>& v, const std::string& s) {
        for (auto& x : v)
            if (x == s) return true;
        return false;
    };
    bool optionsEnded = false;  // after "--" every argument is positional ("-r" as a title)
    for (size_t i = 0; i < raw.size(); ++i) {
        const std::string& a = raw[i];
        if (optionsEnded) {
            out.positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
            // Example: with withValue {"under"}, both "--under=A/B" and "--under A/B" store the
            // option ("under", "A/B").
            std::string name = a.substr(2), value;
            if (auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
            } else if (listed(withValue, name)) {
                if (i + 1 >= raw.size()) {
                    fail(Usage, "option --" + name + " needs a value");
                    return false;
                }
                value = raw[++i];
            }
            // Checked after the split, so "--foo=1" is refused unless foo is listed.
            if (!listed(known, name) && !listed(withValue, name)) {
                fail(Usage, "unknown option --" + name);
                return false;
            }
            out.options.emplace_back(name, value);
        } else if (a.size() == 2 && a[0] == '-' && a[1] != '-') {
            std::string name(1, a[1]);
            if (!listed(known, name)) {
                fail(Usage, "unknown option " + a);
                return false;
            }
            out.options.emplace_back(name, "");
        } else {
            out.positional.push_back(a);
        }
    }
    return true;
}

}  // namespace vlib

namespace {

// The command list comes from the registry, so a new command shows up here without any change to
// this function.
void printUsage(FILE* to) {
    std::fprintf(to, "Usage: vlib COMMAND [ARGS...]\n"
                     "Makes, reads and changes book libraries from the command line.\n\nCommands:\n");
    for (auto* c : vlib::commandsByName()) std::fprintf(to, "  %s\n", c->synopsis.c_str());
    std::fprintf(to, "\n'vlib COMMAND --help' describes a command.\n"
                     "  -h, --help     show this help and exit\n"
                     "  --version      show the version and exit\n"
                     "\nExit status: 0 done (every change is on disk), 1 not a library, damaged or\n"
                     "failed, 2 wrong arguments, 3 the library is busy (another program is changing\n"
                     "it), 4 it cannot be written (read-only, no permission, or an interrupted change\n"
                     "needs write access to be undone), 5 the disk is full or failed, 130 interrupted.\n");
}

}  // namespace

int main(int argc, char** argv) {
    // A file that reaches the size limit fails its write (reported as a full disk) instead of
    // ending the program part way.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printUsage(stderr);
        return vlib::Usage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(stdout);
        return vlib::Ok;
    }
    if (args[0] == "--version") {
        std::printf("vlib (VYNE Browser) %s\n", VYNE_VERSION);
        return vlib::Ok;
    }
    // Not in the usage: the command names one a line, for shell completion; the manual page.
    if (args[0] == "--commands") {
        for (auto* c : vlib::commandsByName()) std::printf("%s\n", c->name.c_str());
        return vlib::Ok;
    }
    if (args[0] == "--man") {
        std::fputs(vlib::manualPage().c_str(), stdout);
        return vlib::Ok;
    }
    for (auto& c : vlib::commands()) {
        if (c.name != args[0]) continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // Help is looked for before the command runs, so "--help" anywhere before "--" shows the
        // synopsis and changes nothing.
        for (auto& a : rest) {
            if (a == "--") break;  // a title "-h" after it is no request for help
            if (a == "--help" || a == "-h") {
                std::printf("Usage: vlib %s\n\n%s\n", c.synopsis.c_str(), c.help.c_str());
                return vlib::Ok;
            }
        }
        return c.run(rest);
    }
    // No command matched the first argument: the error and the usage text both go to stderr, with
    // the usage exit code.
    vlib::fail(vlib::Usage, "unknown command '" + args[0] + "'");
    printUsage(stderr);
    return vlib::Usage;
}
