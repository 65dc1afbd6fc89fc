// The web engine's sandbox and the administrator account.
//
// Chromium, under the web viewer, refuses to start as root with its sandbox on and takes the
// whole process with it. Run as root, the program switches the sandbox off before the web
// engine starts, so that web pages still show; as an ordinary user nothing changes.
#pragma once

#include <QString>

namespace platform {

// Call before the web engine starts (before QApplication). As root, and unless the sandbox
// was already switched off from outside, switches it off and keeps the note saying why.
void relaxWebSandboxForRoot();

// What relaxWebSandboxForRoot did, in plain words; empty when it left the sandbox alone.
QString webSandboxNote();

}  // namespace platform
