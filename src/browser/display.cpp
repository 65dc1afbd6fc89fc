// Showing a document: reading its content from the store and handing it to the viewer for
// its format, or to the operating system.
#include "browser/main_window.h"

#include "browser/picture_pane.h"
#include "pictures/modGDIPlusResize.h"
#include "pictures/picture_browser.h"
#include "platform/chapter_list.h"
#include "platform/colour.h"
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "platform/shell.h"
#include "platform/viewer_manual.h"
#include "reader/form_book.h"
#include "store/content_stream.h"
#include "util/app_path.h"
#include "util/codepage.h"
#include "util/text_charset.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTreeWidget>

#include <cstring>
#include <vector>

namespace browser {

namespace {

std::string s(const QString& text) { return text.toStdString(); }
QString q(const std::string& text) { return QString::fromStdString(text); }

QByteArray toByteArray(const store::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Text made safe as part of a file name inside the temporary folder: no folder parts, no
// characters the desktop's file systems refuse, no leading dots, at most maxBytes bytes of
// UTF-8 (file systems count a name's bytes, and a Chinese character takes three).
QString safeNamePart(const QString& text, int maxBytes) {
    QString safe;
    for (QChar c : text) safe += (c.unicode() < 32 || QString("/\\:*?\"<>|").contains(c)) ? QChar('_') : c;
    while (safe.startsWith('.')) safe.remove(0, 1);
    safe = safe.trimmed();
    int bytes = 0, kept = 0;
    for (const uint codePoint : safe.toUcs4()) {
        bytes += codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
        if (bytes > maxBytes) break;
        kept += codePoint < 0x10000 ? 1 : 2;
    }
    return safe.left(kept);
}

// The temporary file for a document: its title and format as name, never empty, short enough
// for any file system.
std::string temporaryName(clsFilePath& files, const QString& format, const QString& title) {
    const QString name = safeNamePart(title, 200);
    return files.tmpFileName(s(safeNamePart(format, 32)), s(name.isEmpty() ? QString("document") : name));
}

// Text files beyond this size go to the operating system: the text pane would take minutes and
// gigabytes to lay them out.
constexpr qint64 kMaxTextFileBytes = qint64(256) << 20;

// A web address, not a file: an existing file is always taken for a file.
bool looksLikeAddress(const QString& target) {
    if (QFileInfo(target).isFile()) return false;
    return target.contains("://") || clsFilePath::isURL(s(target)) || target.startsWith("about:") ||
           target.startsWith("www.", Qt::CaseInsensitive);
}

// ANSI text decoded a piece at a time, straight to UTF-16: each piece up to its last line end
// (a line end byte never lies inside a character), or, on a line running on, up to its last
// whole character; the rest waits for the next piece.
class AnsiPieces {
public:
    QString decode(const uint8_t* data, size_t size, bool last) {
        if (!pending_.empty()) {
            pending_.insert(pending_.end(), data, data + size);
            data = pending_.data();
            size = pending_.size();
        }
        size_t end = size;
        if (!last) {
            if (const void* lineEnd = memrchr(data, '\n', size)) {
                end = size_t(static_cast<const uint8_t*>(lineEnd) - data) + 1;
            } else {
                end = 0;
                while (end + 4 <= size) end += util::ansiCharLength(data + end, size - end);
            }
        }
        QString text = QString::fromStdU16String(util::ansiToUtf16(data, end));
        pending_ = store::Bytes(data + end, data + size);
        return text;
    }

private:
    store::Bytes pending_;
};

// ANSI bytes as text, a stretch at a time, so that no copy of a long text is held beside it.
QString textOfAnsi(const store::Bytes& bytes) {
    constexpr size_t kStretch = size_t(1) << 20;
    QString text;
    text.reserve(qsizetype(bytes.size()));  // never more characters than bytes
    AnsiPieces pieces;
    for (size_t pos = 0; pos < bytes.size(); pos += kStretch) {
        const size_t size = std::min(kStretch, bytes.size() - pos);
        text += pieces.decode(bytes.data() + pos, size, pos + size == bytes.size());
    }
    return text;
}

// A text document's content in the character set detected; ANSI, by far the most common, a
// stretch at a time.
QString textOf(const store::Bytes& bytes) {
    return util::detectTextCharset(bytes) == util::TextCharset::Ansi ? textOfAnsi(bytes) : q(util::decodeText(bytes));
}

// Text documents longer than this are shown from their first piece while the rest is read.
constexpr int32_t kStreamedTextBytes = 1 << 20;
// The first piece, and the least of it up to its last line end that the character set is
// detected on: detection samples the first 64 KB and needs the rest only to be valid UTF-8
// throughout, which a head cut at a line end is whenever the whole text is; so the head judges
// as the whole text would.
constexpr size_t kHeadBytes = size_t(1) << 17;
constexpr size_t kLeastHeadBytes = size_t(64) << 10;
// The pieces that follow, each a millisecond or two of work on the event loop.
constexpr size_t kPieceBytes = size_t(1) << 17;

const QString kDamagedContent = "The content of this document is damaged and could not be read in full.";

// A document's decoded content: n is its length, -1 when it could not be read, 0 when empty or
// damaged. A long text's content may be left in the stream, read as it is shown.
struct Content {
    int32_t n = -1;
    bool damaged = false;
    store::Bytes bytes;
    std::unique_ptr<store::ContentStream> stream;
    QString format;  // lower case
};

Content readContent(store::ctreebook& book, int32_t id, bool streamLongText = false) {
    Content c;
    std::string gs;
    c.stream = book.openNR(id, gs);
    c.format = q(gs).toLower();
    if (!c.stream) return c;
    c.damaged = c.stream->damaged();
    if (streamLongText && !c.damaged && clsFilePath::isTxtLiked(s(c.format)) && c.stream->size() > kStreamedTextBytes) {
        c.n = c.stream->size();
        return c;
    }
    c.n = c.stream->readAll(c.bytes) ? c.stream->size() : 0;
    c.damaged = c.stream->damaged();
    c.stream.reset();
    return c;
}

// A long text read as it is shown: its head, decoded, is the pane's first piece.
struct TextSource {
    std::unique_ptr<store::ContentStream> stream;
    AnsiPieces pieces;
    QString first;
    bool firstGiven = false;

    platform::TextPane::Feed feed(QString& piece) {
        using Feed = platform::TextPane::Feed;
        if (firstGiven) {
            const store::Bytes& bytes = stream->next(kPieceBytes);
            if (stream->damaged()) return Feed::Failed;
            piece = pieces.decode(bytes.data(), bytes.size(), stream->whole());
        } else {
            piece = std::move(first);
            firstGiven = true;
        }
        return stream->whole() ? Feed::Whole : Feed::More;
    }
};

// Writes the content to the temporary file named by format and title; an empty content gives
// an empty file, even where a document of the same name was written before. Answers the
// file's name.
std::string writeTemporary(clsFilePath& files, const Content& c, const QString& title) {
    const std::string tmp = temporaryName(files, c.format, title);
    if (c.n < 1)
        QFile(q(tmp)).open(QIODevice::WriteOnly | QIODevice::Truncate);
    else
        files.saveBinFile(tmp, c.bytes);
    return tmp;
}

}  // namespace

void MainWindow::showBookDoc(int32_t id) {
    displayingDocument_ = true;
    displayProblems_.clear();
    const auto endDisplay = qScopeGuard([this] { displayingDocument_ = false; });
    platform::BusyPointer busy;  // a long text takes a while to lay out
    ListView1->hide();
    cbook.clearFailure();
    if (rt1->loading()) rt1->setPlainText(QString());  // the rest of the text shown before is not read
    loadingId_ = 0;
    Text1->setText(q(cbook.BTByID(id)));
    Content content = readContent(cbook, id, true);
    const int32_t n = content.n;
    const store::Bytes& bytes = content.bytes;
    const bool read = n >= 0;
    const QString& format = content.format;
    const bool streamed = content.stream != nullptr;
    if (read) {
        const std::string ext = s(format);
        if (streamed) {
            loadTextDocument(std::move(content.stream), id);
        } else if (clsFilePath::isTxtLiked(ext)) {
            setTextDocument(n < 1 ? QString() : textOf(bytes));
        } else if (clsFilePath::isJpgLiked(ext)) {
            showPicBytes(toByteArray(bytes), pictureOwnSize_);
        } else if (!clsFilePath::isLinked(ext)) {
            showDocFile(q(writeTemporary(filePath, content, Text1->text())), format, QString());
        } else {
            std::string work;
            const QString target = q(filePath.getLinkPath(n < 1 ? std::string() : util::ansiToUtf8(bytes), work));
            if (format == "url" && !target.isEmpty()) {
                showDocFile(target, "htm", QString());
            } else if (!target.isEmpty()) {
                if (!filePath.fileExist(s(target))) {
                    showStatus("File " + target + " not exist.", 1);
                    return;
                }
                showLinkedFile(target, q(work));
            }
        }
        if (n > 0 && !streamed) cbook.changeSize(id, n);  // a streamed text's once it is whole
        if (content.damaged) reportDisplayProblem(kDamagedContent);
    }
    QString status = q(cbook.getPPathName(id, false));
    if (read) status += "(" + format + "/" + q(clsFilePath::lenKstr(std::max(n, 0), false)) + ")";
    documentStatus_ = status;
    if (!displayProblems_.isEmpty()) status += "  " + displayProblems_;
    showStatus(status, 1);
    reportStoreFailure();  // a content that could not be read, a size that could not be stored
}

void MainWindow::setTextDocument(QString text) {
    rt1->setPlainText(std::move(text));
    showTextPane();
}

void MainWindow::showTextPane() {
    rt1->setSelection(0, 2);
    chapterList->hide();
    chapterList->setText(QString());  // its chapters come once the text is whole
    Picture3->show();
    rt1->show();
    Picture3->raise();
}

// The head decides the character set; ANSI text is then shown from its head while the rest is
// read on the event loop. A head without a line end far enough on, or in another character set,
// is read whole.
void MainWindow::loadTextDocument(std::unique_ptr<store::ContentStream> stream, int32_t id) {
    auto source = std::make_shared<TextSource>();
    store::Bytes head = stream->next(kHeadBytes);
    const void* lineEnd = memrchr(head.data(), '\n', head.size());
    const size_t headBytes = lineEnd ? size_t(static_cast<const uint8_t*>(lineEnd) - head.data()) + 1 : 0;
    const bool ansi = headBytes >= kLeastHeadBytes && !stream->damaged() &&
                      util::detectTextCharset(store::Bytes(head.begin(), head.begin() + qsizetype(headBytes))) ==
                          util::TextCharset::Ansi;
    if (!ansi) {
        const bool whole = !stream->damaged() && stream->readAll(head);
        setTextDocument(whole ? textOf(head) : QString());
        if (whole) cbook.changeSize(id, stream->size());
        else reportDisplayProblem(kDamagedContent);
        return;
    }
    source->first = source->pieces.decode(head.data(), head.size(), stream->whole());
    const qsizetype expected = qsizetype(double(stream->size()) * double(source->first.size()) / double(headBytes));
    const qsizetype room = stream->size();  // never more characters than bytes
    source->stream = std::move(stream);
    loadingId_ = id;
    loadingSize_ = source->stream->size();
    rt1->loadText([source](QString& piece) { return source->feed(piece); }, room, expected);
    showTextPane();
}

void MainWindow::textDocumentLoaded() {
    chapterList->setText(rt1->toPlainText());
    if (loadingId_ <= 0) return;
    cbook.clearFailure();
    cbook.changeSize(std::exchange(loadingId_, 0), loadingSize_);
    reportStoreFailure();
}

void MainWindow::textDocumentFailed() {
    loadingId_ = 0;
    chapterList->setText(QString());
    showStatus(documentStatus_ + "  " + kDamagedContent, 1);
}

void MainWindow::showDocFile(const QString& fileName, const QString& formatGiven, const QString& workFolder) {
    const QString format = formatGiven.toLower();
    const std::string ext = s(format);
    if (clsFilePath::isHtmLiked(ext) && WebBrowser1) {
        WebBrowser1->widget()->show();
        WebBrowser1->widget()->raise();
        // An address the web viewer refuses is no web address: the system would refuse it too.
        if (looksLikeAddress(fileName)) WebBrowser1->showUrl(fileName);
        else if (!WebBrowser1->showFile(fileName)) handToOS(fileName);
    } else if (clsFilePath::isTxtLiked(ext) && QFileInfo(fileName).size() <= kMaxTextFileBytes) {
        setTextDocument(q(filePath.loadTxtFileWithConv(s(fileName))));
    } else if (clsFilePath::isWMPLiked(ext) && WMP1) {
        showOnViewer(WMP1.get(), fileName);
    } else if (format == "pdf" && PDF1) {
        showOnViewer(PDF1.get(), fileName);
    } else if (clsFilePath::isDocLiked(ext) && FramerControl1) {
        officeShown_ = true;
        showOnViewer(FramerControl1.get(), fileName);
    } else if (clsFilePath::isJpgLiked(ext)) {
        showPicFile(fileName);
    } else if (format == "swf" && FLASH1) {
        showOnViewer(FLASH1.get(), fileName);
    } else {
        handToOS(fileName, workFolder);
    }
}

void MainWindow::showOnViewer(platform::Viewer* viewer, const QString& fileName) {
    viewer->widget()->setGeometry(viewerRect());
    viewer->widget()->show();
    viewer->widget()->raise();
    if (!viewer->showFile(fileName)) handToOS(fileName);
}

void MainWindow::handToOS(const QString& fileName, const QString& workFolder) {
    const auto refused = looksLikeAddress(fileName) ? platform::openAddressWithOS(fileName)
                                                    : platform::openWithOS(fileName, workFolder);
    reportDisplayProblem(refused ? *refused
                                 : (looksLikeAddress(fileName) ? fileName : QFileInfo(fileName).fileName()) +
                                       " was handed to the operating system.");
}

void MainWindow::reportDisplayProblem(const QString& text) {
    if (!displayingDocument_) {
        showStatus(text.isEmpty() ? documentStatus_ : text, 1);
        return;
    }
    if (!text.isEmpty() && !displayProblems_.contains(text))
        displayProblems_ += (displayProblems_.isEmpty() ? "" : "  ") + text;
}

void MainWindow::showLinkedFile(const QString& fileName, const QString& workFolder) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == "url") {
        handToOS(fileName, workFolder);
        return;
    }
    showDocFile(fileName, ext, workFolder);
}

// Decoded straight from the file: a linked file is read only as far as its picture needs.
void MainWindow::showPicFile(const QString& fileName) {
    QImage image;
    try {
        image = modGDIPlusResize::loadPictureFile(fileName);
    } catch (const modGDIPlusResize::PictureLoadError&) {
    }
    showPicture(image, pictureOwnSize_, fileName);
}

bool MainWindow::showPicBytes(const QByteArray& bytes, bool ownSize) {
    QImage image;
    if (bytes.size() > 2) {
        try {
            image = modGDIPlusResize::loadPictureBytes(bytes);
        } catch (const modGDIPlusResize::PictureLoadError&) {
        }
    }
    return showPicture(image, ownSize, Text1->text());
}

bool MainWindow::showPicture(const QImage& image, bool ownSize, const QString& name) {
    Picture1->setPicture(image);
    Picture1->setOwnSize(ownSize);
    pictureShift_ = QPoint();
    layoutPicture();
    Picture1->show();
    Picture1->raise();
    if (image.isNull()) reportDisplayProblem(modGDIPlusResize::PictureLoadError(name).description());
    return !image.isNull();
}

QList<QWidget*> MainWindow::paneList() const {
    QList<QWidget*> panes;
    const auto add = [&panes](const std::unique_ptr<platform::Viewer>& viewer) {
        if (viewer) panes.push_back(viewer->widget());
    };
    add(WebBrowser1);
    add(FramerControl1);
    panes.push_back(Picture3);
    add(FLASH1);
    panes.push_back(Picture1);
    add(PDF1);
    add(WMP1);
    panes.push_back(rt1);
    panes.push_back(ListView1);
    panes.push_back(ListView2);
    return panes;
}

void MainWindow::hideViewers() {
    officeShown_ = false;
    for (QWidget* pane : paneList()) pane->hide();
    Picture1->setPicture(QImage());  // a large picture need not be kept while others show
    // Each viewer lets go of what it shows: playback stops, the web page is blank.
    for (auto* viewer : {FramerControl1.get(), PDF1.get(), FLASH1.get(), WMP1.get(), WebBrowser1.get()})
        if (viewer) viewer->hideViewer();
    if (FramerControl1) FramerControl1->widget()->move(-10000, -10000);
}

void MainWindow::goNextPrevDoc(int direction) {
    const int step = direction == 1 ? 1 : -1;
    QTreeWidgetItem* node = selectedNode();
    if (!node) return;
    QTreeWidgetItem* found = platform::siblingOf(node, step);
    if (!found) {
        QTreeWidgetItem* nextClass = platform::siblingOf(node->parent(), step);
        if (!nextClass) return;
        selectAndShow(nextClass);
        if (nextClass->childCount() > 0) nextClass->setExpanded(true);  // a refused class stays shut
        found = nextClass->child(0);
        if (!found) return;
    }
    selectAndShow(found);
}

QString MainWindow::showNextNR(int direction) {
    goNextPrevDoc(direction);
    QTreeWidgetItem* node = selectedNode();
    if (!node) return {};
    const int32_t id = platform::idOf(node);
    if (cbook.gsByid(id) != "txt") return {};
    store::Bytes bytes;
    return cbook.getNR(id, bytes) > 0 ? textOf(bytes) : QString();
}

void MainWindow::refreshTextColour() {
    QPalette palette = rt1->palette();
    palette.setColor(QPalette::Text, platform::colourFromRgb(settings_.textForeColour));
    rt1->setPalette(palette);
    rt1->setFocus();
}

void MainWindow::markRead(bool readed) {
    QTreeWidgetItem* node = selectedNode();
    if (!node) return;
    cbook.clearFailure();
    if (!cbook.changeReaded(platform::idOf(node), readed)) {
        reportStoreFailure();
        return;
    }
    recolourSubtree(node, readed);
}

void MainWindow::recolourSubtree(QTreeWidgetItem* top, bool readed) {
    // Without recursion: a chain of classes opened one inside the other may be very deep.
    std::vector<QTreeWidgetItem*> pending{top};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        const QString tag = platform::tagOf(item);
        // Classes right below the root wear the top-level colour, as when the tree was filled.
        const bool topClass = tag == "lx" && item->parent() && platform::idOf(item->parent()) == 1;
        const uint32_t colour = readed ? cbook.colours.readed
                                : tag == "zlx" || topClass ? cbook.colours.zlx
                                : tag == "lx"              ? cbook.colours.lx
                                                           : cbook.colours.nr;
        item->setForeground(0, platform::colourFromRgb(colour));
        for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
    }
}

void MainWindow::chooseTextFont() {
    const auto choice = platform::pickFont(this, "Please Select Font",
                                           {rt1->font(), platform::colourFromRgb(settings_.textForeColour)});
    if (!choice) return;
    rt1->setFont(choice->font);
    settings_.textForeColour = platform::rgbFromColour(choice->colour);
    refreshTextColour();
}

void MainWindow::chooseTextBackColour() {
    const auto colour = platform::pickColour(this, "Please Select Back Color", rt1->palette().color(QPalette::Base));
    if (!colour) return;
    settings_.textBackColour = platform::rgbFromColour(*colour);
    applyTextColours();
}

void MainWindow::openWithOS() {
    QTreeWidgetItem* node = selectedNode();
    if (!node) return;
    const int32_t id = platform::idOf(node);
    const Content content = readContent(cbook, id);
    if (content.n < 0) return;
    osTempFile_ = q(writeTemporary(filePath, content, q(cbook.BTByID(id))));
    handToOS(osTempFile_);
}

// The Word form when the build could make it, otherwise the manual's HTML in the web viewer.
void MainWindow::showUserManual() {
    const QString manual = platform::userManualPath(q(util::appPath()));
    if (manual.isEmpty()) {
        showStatus("VYNEBrowser_UserManual.doc not found.", 1);
        return;
    }
    // The manual takes the viewer area like a document: what played before stops.
    hideViewers();
    showDocFile(manual, manual.endsWith(".doc", Qt::CaseInsensitive) ? "doc" : "htm", QString());
}

void MainWindow::fullScreenShow() {
    QTreeWidgetItem* node = selectedNode();
    if (!node) return;
    const int32_t id = platform::idOf(node);
    const std::string format = s(q(cbook.gsByid(id)).toLower());
    if (clsFilePath::isJpgLiked(format)) {
        openPictureBrowser();
        return;
    }
    if (clsFilePath::isTxtLiked(format) && Picture3->isVisible())
        openFormBook(q(cbook.getPPathName(id, false)), rt1->toPlainText(), int(rt1->selectionStart()));
}

void MainWindow::openPictureBrowser() {
    QTreeWidgetItem* node = selectedNode();
    if (!node) return;
    const bool isDocument = platform::tagOf(node) == "nr";
    QTreeWidgetItem* classNode = isDocument ? node->parent() : node;
    const QString lxName = classNode ? classNode->text(0) : QString();
    platform::BusyPointer busy;
    if (!pictureBrowser_) pictureBrowser_ = new pictures::PictureBrowser(this);
    pictureBrowser_->openOn(cbook, lxName, platform::idOf(node));
    pictureBrowser_->show();
    pictureBrowser_->raise();
    pictureBrowser_->activateWindow();
}

void MainWindow::openFormBook(const QString& title, const QString& text, int caret) {
    if (!formBook_) {
        reader::FormBookLinks links;
        links.nextText = [this](int direction) { return showNextNR(direction); };
        links.handBackCaret = [this](int at, int length) { rt1->setSelection(at, length); };
        links.backPicture = [this](int mode) { return pickBackPicture(q(settings_.textWinBackPicFile), mode); };
        links.speedChanged = [this](int level) { settings_.wSleep = level; };
        links.lookToKeep = [this](const reader::ReaderLook& look) {
            settings_.fullScreenTextFont = look;
            if (!shutDown_) saveSettingsNow();  // the shutdown saves everything itself
        };
        links.explainModule = &explainModule;
        links.nowSeconds = seams_.nowSeconds;
        formBook_ = new reader::FormBook(settings_.fullScreenTextFont, std::move(links), this);
    }
    formBook_->setShared({settings_.wSleep, q(settings_.textWinBackPicFile), settings_.textWinBackPicShowTime,
                          settings_.textWinBackPicStretch, settings_.explainMode});
    formBook_->setTitleStr(title);
    formBook_->setBuffer(text);
    formBook_->setSelstart(caret);
    formBook_->showFullScreen();
    formBook_->raise();
    formBook_->activateWindow();
}

void MainWindow::wheelOverPicture(int steps) {
    QTreeWidgetItem* next = platform::siblingOf(selectedNode(), steps > 0 ? -1 : 1);
    if (!next) return;
    tvw1->setCurrentItem(next);
    tvw1->scrollToItem(next);
    if (platform::tagOf(next) == "nr" && clsFilePath::isJpgLiked(cbook.gsByid(platform::idOf(next)))) {
        treeSelectionHandler();
        Picture1->setFocus();
    }
}

}  // namespace browser
