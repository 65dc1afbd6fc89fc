#include "aids/ui/explain_at_caret.h"

#include "aids/explain_text.h"

#include "platform/text_pane.h"

#include <QPointer>
#include <QTextDocument>

#include <optional>

namespace aids {
namespace {

// The selection, or the word at the caret; nothing for a selection of more than twice the key
// limit in UTF-16 units, which is too long in any code page and so is not copied at all.
std::optional<std::string> keyAt(const platform::TextPane& box) {
    if (box.hasSelection()) {
        if (box.selectionEnd() - box.selectionStart() > qsizetype(2 * kMaxKeyBytes)) return std::nullopt;
        QString selected = box.selectedText();
        selected.replace(QChar::LineSeparator, '\n');
        return selected.toStdString();
    }
    // Words never cross a line end, so the caret's block of the text is all that is needed.
    qsizetype blockStart = 0;
    const QString block = box.blockText(box.caretOffset(), &blockStart);
    const size_t caret = QStringView(block).left(box.caretOffset() - blockStart).toUcs4().size();
    return wordAtCaret(block.toStdString(), caret);
}

// A tool-tip text Qt would read as markup is given to it escaped.
QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

}  // namespace

void explainAtCaret(ExplainModule& module, ToolTips& tips, platform::TextPane* box, int mode) {
    if (!box || !module.dictionaryOpen()) return;
    const std::optional<std::string> key = keyAt(*box);
    const QString shown = QString::fromStdString(shownText(key ? module.explain(*key, mode) : std::string(), mode));
    if (mode == kExplainPlain)
        box->setToolTip(plainToolTip(shown));
    else if (shown.isEmpty())
        tips.removeToolTip(box->viewport());
    else
        tips.addToolTip(box->viewport(), shown, kExplainTipLook);
}

void explainAfterRelease(ExplainModule& module, ToolTips& tips, platform::TextPane* box, int mode) {
    if (!box) return;
    const QPointer<ToolTips> liveTips(&tips);
    const QPointer<platform::TextPane> liveBox(box);
    QMetaObject::invokeMethod(
        box,
        [&module, liveTips, liveBox, mode] {
            if (liveTips && liveBox) explainAtCaret(module, *liveTips, liveBox.data(), mode);
        },
        Qt::QueuedConnection);
}

}  // namespace aids
