/*
 * Decides whether a local file or web address may be handed to the operating system, and hands it
 * over through one replaceable opener. openWithOS checks that the path exists, then asks
 * refusalReason, which refuses by lower-cased suffix and then by signatures in the file's first
 * bytes; only then is the opener called with the absolute file URL and a working folder.
 * openAddressWithOS lets through only http and https. setOsOpener swaps the shared opener, and
 * installShellHook routes the utilities' open hook through openWithOS.
 */
#include "platform/shell.h"

#include "util/hooks.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace platform {
namespace {

// Extensions whose files the system runs (or installs, or executes through an interpreter)
// rather than shows.
const QSet<QString>& runnableExtensions() {
    static const QSet<QString> set = {
        "desktop", "sh", "bash", "zsh", "ksh", "csh", "fish", "command", "run", "bin", "appimage",
        "py", "pyw", "pyc", "pl", "rb", "tcl", "lua", "jar", "elf", "exe", "com", "bat", "cmd",
        "msi", "msp", "scr", "pif", "cpl", "hta", "vbs", "vbe", "js", "jse", "wsf", "wsh", "ps1",
        "psm1", "reg", "lnk", "inf", "msc", "gadget", "application",
    };
    return set;
}

// What the first bytes say about a file that would run when opened, or empty.
QString runnableContent(const QByteArray& head) {
    if (head.startsWith("\x7f" "ELF")) return QStringLiteral("an ELF executable");
    if (head.startsWith("MZ")) return QStringLiteral("a Windows executable");
    if (head.startsWith("#!")) return QStringLiteral("a script");
    static const QByteArray machO[] = {QByteArray("\xfe\xed\xfa\xce", 4), QByteArray("\xfe\xed\xfa\xcf", 4),
                                       QByteArray("\xce\xfa\xed\xfe", 4), QByteArray("\xcf\xfa\xed\xfe", 4),
                                       QByteArray("\xca\xfe\xba\xbe", 4)};
    for (const auto& magic : machO)
        if (head.startsWith(magic)) return QStringLiteral("a Mach-O executable");
    // A desktop entry may begin with a byte-order mark, blank lines or comments.
    for (const QByteArray& line : head.split('\n'))
        if (line.trimmed().endsWith("[Desktop Entry]")) return QStringLiteral("a desktop entry");
    return {};
}

// The desktop's opener started in the folder, where it exists; the desktop services otherwise.
bool systemOpen(const QUrl& url, const QString& workFolder) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Only on Unix desktops other than macOS, with xdg-open on the search path and an existing
    // folder, is the opener started detached in that folder; true then means only that the process
    // started.
    if (!xdgOpen.isEmpty() && !workFolder.isEmpty() && QFileInfo(workFolder).isDir())
        return QProcess::startDetached(xdgOpen, {url.toString()}, workFolder);
#endif
    return QDesktopServices::openUrl(url);
}

OsOpener& opener() {
    // The opener is a function-local static built on first use, so a replacement made by
    // setOsOpener is what every later call uses.
    static OsOpener current = systemOpen;
    return current;
}

}  // namespace

std::optional<QString> refusalReason(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // suffix() is the text after the last dot, lower-cased, so "notes.txt.SH" is refused as "sh".
    if (runnableExtensions().contains(info.suffix().toLower()))
        return QStringLiteral("%1 was not opened: files of this type run programs.").arg(name);
    QFile file(path);
    // A file that cannot be opened for reading is judged by its extension alone; only its first
    // 4096 bytes are examined.
    if (file.open(QIODevice::ReadOnly)) {
        const QString what = runnableContent(file.read(4096));
        if (!what.isEmpty()) return QStringLiteral("%1 was not opened: it is %2.").arg(name, what);
    }
    return std::nullopt;
}

std::optional<QString> openWithOS(const QString& path, const QString& workFolder) {
    if (!QFileInfo::exists(path)) return QStringLiteral("File %1 not exist.").arg(path);
    if (auto reason = refusalReason(path)) return reason;
    const QFileInfo file(path);
    if (!opener()(QUrl::fromLocalFile(file.absoluteFilePath()),
                  workFolder.isEmpty() ? file.absolutePath() : workFolder))
        return QStringLiteral("The system could not open %1.").arg(QFileInfo(path).fileName());
    return std::nullopt;
}

std::optional<QString> openAddressWithOS(const QString& address) {
    // fromUserInput turns a bare host name into an http address, so it passes; a local path
    // becomes a file address and fails the scheme check.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        return QStringLiteral("%1 is not a web address.").arg(address);
    if (!opener()(url, QString())) return QStringLiteral("The system could not open %1.").arg(address);
    return std::nullopt;
}

void installShellHook() {
    util::setOpenFileHook([](const std::string& file, const std::string& folder) {
        return !openWithOS(QString::fromStdString(file), QString::fromStdString(folder)).has_value();
    });
}

void setOsOpener(OsOpener replacement) {
    // An empty function restores systemOpen, so opener() never holds one that would throw
    // std::bad_function_call when called.
    opener() = replacement ? std::move(replacement) : OsOpener(systemOpen);
}

}  // namespace platform
