/*
 * As root on Unix, switches the web engine's sandbox off through its environment variable, unless
 * that variable is already set to a non-empty value, and stores a message saying why, which
 * webSandboxNote returns. On other systems, or for an ordinary user, nothing changes and the note
 * stays empty.
 */
#include "platform/web_sandbox.h"

#include <cstdlib>

#if defined(Q_OS_UNIX) || defined(__unix__)
#include <unistd.h>
#endif

namespace platform {
namespace {

QString& note() {
    static QString text;
    return text;
}

}  // namespace

void relaxWebSandboxForRoot() {
#if defined(Q_OS_UNIX) || defined(__unix__)
    if (geteuid() != 0) return;
    const char* set = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (set && *set) return;  // switched off from outside: that is the caller's choice
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    note() = QStringLiteral(
        "VYNE Browser runs as the administrator (root). The web engine cannot keep its sandbox "
        "under that account, so web pages are shown without it.\n"
        "Start VYNE Browser as an ordinary user to show web pages in the sandbox.");
#endif
}

QString webSandboxNote() { return note(); }

}  // namespace platform
