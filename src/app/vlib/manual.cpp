/*
 * Builds the vlib manual page in roff from the registered commands. It writes a fixed header and
 * description, one subsection per command in name order, and then the exit statuses. writeHelp
 * turns each help text into paragraphs and tagged option paragraphs. Every piece of help text
 * passes through roff(), so backslashes, hyphens and leading dots print as written. It reads the
 * registry, so it must run after the static Command objects exist, as it does when called from
 * main.
 */
#include "app/vlib/manual.h"

#include <regex>
#include <sstream>

#include "app/vlib/command.h"
#include "vyne_config.h"

namespace vlib {

namespace {

// Text as roff reads it literally: backslashes and hyphens escaped, no control character at
// the start of a line.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A bare backslash would begin a roff escape, and \e prints one instead; hyphens become \-
        // so they print as minus signs.
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // A line starting with "." or "'" would be read as a request; the zero-width \& in front makes
    // it text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// One command's help: its paragraphs, and its option lines ("  --name ARG   what it does",
// continued on deeper-indented lines) as tagged paragraphs.
void writeHelp(std::ostringstream& page, const std::string& help) {
    // The lazy group ends at the first run of two or more spaces. "  --set TEXT     replace the
    // text note" gives m[1] "--set TEXT" and m[2] "replace the text note".
    static const std::regex option(R"(^  (-\S.*?)  +(\S.*)$)");
    static const std::regex continued(R"(^ {3,}(\S.*)$)");
    std::istringstream lines(help);
    std::string line;
    std::smatch m;
    // Continuation lines count only directly after an option line, until an empty line ends the
    // option.
    bool inOption = false;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            page << ".PP\n";
            inOption = false;
        } else if (std::regex_match(line, m, option)) {
            page << ".TP\n.B " << roff(m[1]) << "\n" << roff(m[2]) << "\n";
            inOption = true;
        } else if (inOption && std::regex_match(line, m, continued)) {
            page << roff(m[1]) << "\n";
        } else {
            // Every other line, including deep-indented ones outside an option, goes out as plain
            // text.
            page << roff(line) << "\n";
        }
    }
}

}  // namespace

std::string manualPage() {
    std::ostringstream page;
    page << ".TH VLIB 1 \"\" \"VYNE Browser " << VYNE_VERSION << "\" \"User Commands\"\n"
         << ".SH NAME\nvlib \\- make, read and change book libraries\n"
         << ".SH SYNOPSIS\n.B vlib\n.I COMMAND\n[\\fIARGS\\fR...]\n.br\n.B vlib\n.I COMMAND\n.B \\-\\-help\n"
         << ".br\n.B vlib \\-\\-help\n|\n.B \\-\\-version\n"
         << ".SH DESCRIPTION\n"
         << "vlib makes, reads and changes the book libraries that\n.BR vyne-browser (1)\nreads: native "
            "libraries (SQLite files) and, for reading and converting, Jet 4 libraries. Results go to "
            "standard output in UTF\\-8, messages to standard error; long work draws a progress bar "
            "there when it is a terminal.\n"
         << ".SH COMMANDS\n";
    for (const CommandInfo* c : commandsByName()) {
        page << ".SS \"vlib " << roff(c->synopsis) << "\"\n";
        writeHelp(page, c->help);
    }
    page << ".SH \"EXIT STATUS\"\n.TP\n.B 0\nsuccess: every change is on disk\n.TP\n.B 1\n"
         << "the file is not a library, is damaged, or the work failed\n"
         << ".TP\n.B 2\na usage error\n.TP\n.B 3\nthe library is busy: another program is changing it\n"
         << ".TP\n.B 4\nthe library cannot be written: read\\-only, no permission, or an interrupted change "
            "needs write access to be undone\n"
         << ".TP\n.B 5\nthe disk is full or failed\n"
         << ".TP\n.B 130\ninterrupted by Ctrl\\-C (an import is then undone)\n"
         << ".SH \"SEE ALSO\"\n.BR vyne-browser (1)\n";
    return page.str();
}

}  // namespace vlib
