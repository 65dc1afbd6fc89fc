/*
 * Helpers shared by the editing commands: opening or creating a library with an exit code, turning
 * a command-line argument into a record id, routing the store's progress messages to a bar or
 * stderr, terminal password prompts, and free temporary names. allOrNothing runs a command's steps
 * inside the book's transaction. When the commit is refused it goes through failChange, which
 * reads the book's lastFailure and maps its kind with exitCodeFor. StoreProgress puts its handler
 * in book.events.showMsg for as long as it lives; a second one would replace the first's handler,
 * and either destructor sets it back to nullptr.
 */
#include "app/vlib/edit_common.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/vlib/book_access.h"
#include "app/vlib/command.h"
#include "app/vlib/interrupt.h"

namespace vlib {

namespace {

// An empty string is not all digits, so "" goes to the path lookup instead of being read as an id.
bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// One line from stdin, echo off while a terminal reads it. False at the end of the input.
bool readSecret(const std::string& prompt, std::string& line) {
    // Echo is turned off only on a terminal; piped input is read as it comes.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt.c_str());
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards anything typed before the prompt appeared.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    // Removes the carriage return of a CRLF line before trimming.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = clsFilePath::trim(line);
    // Returns whether a line was read, which can be true with an empty line.
    return got;
}

// Asks for the old password: three tries on a terminal, one otherwise.
bool confirmOld(const std::string& old) {
    // With no old password set there is nothing to confirm.
    if (old.empty()) return true;
    // On a pipe a second attempt would just read the next line, so only one try is given.
    const int tries = isatty(STDIN_FILENO) ? 3 : 1;
    for (int i = 0; i < tries; ++i) {
        std::string entered;
        if (!readSecret("Old password: ", entered)) return false;
        if (entered == old) return true;
        std::fprintf(stderr, "The old password isn't correct, Please input again.\n");
    }
    return false;
}

}  // namespace

bool openForEditing(store::ctreebook& book, const std::string& file, int& code) {
    return (code = openLibraryAs(book, file, false)) == Ok;
}

bool openOrCreateLibrary(store::ctreebook& book, const std::string& file, int& code) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !book.createBookMDB(file)) {
        code = fail(Failed, file + ": cannot create the library");
        return false;
    }
    return openForEditing(book, file, code);
}

int32_t resolveRecord(store::ctreebook& book, const std::string& arg) {
    int32_t id = 0;
    if (allDigits(arg)) {
        // At most 9 digits keep stoi within int32 (999999999 is below 2^31-1); longer numbers give
        // 0 and "no record".
        id = arg.size() <= 9 ? std::stoi(arg) : 0;
        // An all-zero argument such as "0" or "000" names the root, id 1.
        if (id == 0 && arg.find_first_not_of('0') == std::string::npos) id = 1;  // 0: the library
        // An id in range that has no record is turned into 0, e.g. "12" when record 12 does not
        // exist.
        if (id > 0 && !book.getRecByID(id)) id = 0;
    } else {
        // Only slashes ("/" or "\\") name the root; any other text is looked up as a title path
        // starting at id 1.
        id = arg.find_first_not_of("/\\") == std::string::npos ? 1 : book.getIDByPath(arg, 1);
    }
    if (id == 0) fail(Failed, "no record " + arg);
    return id;
}

int32_t resolveClass(store::ctreebook& book, const std::string& arg) {
    const int32_t id = resolveRecord(book, arg);
    // An id of 0 was already reported by resolveRecord, so it is passed through without a second
    // message.
    if (id == 0 || book.pathByid(id)) return id;
    fail(Failed, arg + " is a document, not a class");
    return 0;
}

StoreProgress::StoreProgress(store::ctreebook& book, std::string label, uint64_t total, bool verbose)
    : book_(book) {
    // In verbose mode bar_ stays empty and the handler prints each message instead.
    if (!verbose) bar_.emplace(std::move(label), total);
    book.events.showMsg = [this](int32_t&, const std::string& message, bool&) {
        // Throwing here aborts the store's work in progress, so Ctrl-C takes effect at the next
        // message.
        if (InterruptGuard::requested()) throw InterruptedError();
        if (bar_) bar_->update(++done_);
        else std::fprintf(stderr, "%s\n", message.c_str());
    };
}

// Clearing the handler stops the book from calling into this object after it is destroyed.
StoreProgress::~StoreProgress() { book_.events.showMsg = nullptr; }

store::PasswordPrompts terminalPrompts(bool removing) {
    store::PasswordPrompts prompts;
    prompts.askPassword = [](const std::string& prompt) {
        std::string entered;
        return readSecret(prompt + ": ", entered) ? entered : std::string();
    };
    // "cancel" aborts the change. When removing, "" is answered after the old password is
    // confirmed. The repeat prompt is only asked on a terminal.
    prompts.changePassword = [removing](const std::string& old, const std::string&) -> std::string {
        if (!confirmOld(old)) return "cancel";
        if (removing) return "";
        std::string first, second;
        if (!readSecret("New password: ", first)) return "cancel";
        if (isatty(STDIN_FILENO) && (!readSecret("New password again: ", second) || second != first)) {
            std::fprintf(stderr, "The new password is not correct!\n");
            return "cancel";
        }
        return first;
    };
    return prompts;
}

std::string temporaryBeside(const std::string& target, const std::string& what) {
    std::random_device rd;
    for (;;) {
        // The suffix is a random number below 1000000; the loop tries again until no file has that
        // name.
        std::string candidate = target + "." + what + "-" + std::to_string(rd() % 1000000);
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) return candidate;
    }
}

int allOrNothing(store::ctreebook& book, const std::function<int()>& steps) {
    int code = Ok;
    // code is captured so that a failure of steps, already reported, can be told apart from a
    // refused commit.
    const bool kept = book.inTransaction([&] {
        code = steps();
        return code == Ok;
    });
    // steps failed and printed its reason; the message only adds that the transaction was undone.
    if (code != Ok) return fail(code, "nothing was changed");
    // The steps succeeded but the commit was refused, so the cause comes from the store's last
    // failure.
    return kept ? Ok : failChange(book, "nothing was changed");
}

int exitCodeFor(store::ctreebook::FailureKind kind) {
    using Kind = store::ctreebook::FailureKind;
    switch (kind) {
    case Kind::Busy: return Busy;
    case Kind::ReadOnly:
    case Kind::Permission:
    case Kind::NeedsRecovery: return CannotWrite;
    case Kind::DiskFull:
    case Kind::DiskError: return DiskFull;
    // Every other failure kind exits with 1.
    default: return Failed;
    }
}

int failChange(store::ctreebook& book, const std::string& what) {
    const store::ctreebook::Failure& why = book.lastFailure();
    std::string cause = why.text.empty() ? "the library refused the change" : why.text;
    // The hint is added only when the library is read-only because it is in Jet format.
    if (why.kind == store::ctreebook::FailureKind::ReadOnly && book.myDB() &&
        book.myDB()->format() == engine::Format::Jet)
        cause += " (a Jet library: 'vlib convert' makes a native copy)";
    return fail(exitCodeFor(why.kind), what + ": " + cause);
}

}  // namespace vlib
