/*
 * Exposes a TextPane to accessibility tools through one object that answers both as the widget and
 * as its text interface. Each query reads the pane at the time it is asked (text, caret,
 * selection, rectangles on screen), so nothing is stored here. The factory hands this object out
 * only for widgets whose class name is TextPane's, and installTextPaneAccessibility registers that
 * factory with Qt once per process.
 */
#include "platform/text_pane_accessible.h"

#include "platform/text_pane.h"

#include <QAccessibleWidget>

namespace platform {

namespace {

class TextPaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextPaneAccessible(TextPane* pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

    // Text queries are answered by this same object; every other interface type goes to the
    // widget's default handling.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? pane()->toPlainText() : QAccessibleWidget::text(kind);
    }

    // ---- Text ----
    void selection(int index, int* start, int* end) const override {
        // The pane has at most one selection, so only index 0 reports it; any other index, or no
        // selection, gives 0 to 0.
        const bool has = index == 0 && pane()->hasSelection();
        *start = has ? int(pane()->selectionStart()) : 0;
        *end = has ? int(pane()->selectionEnd()) : 0;
    }
    int selectionCount() const override { return pane()->hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { pane()->setCaretOffset(pane()->caretOffset()); }
    void setSelection(int, int start, int end) override { pane()->setSelection(start, end - start); }
    int cursorPosition() const override { return int(pane()->caretOffset()); }
    void setCursorPosition(int position) override { pane()->setCaretOffset(position); }
    QString text(int start, int end) const override {
        const qsizetype from = std::clamp<qsizetype>(start, 0, pane()->length());
        // A negative end means the text's end; start is clamped into the text and end between
        // start and the length, so start 4 and end -1 on a 10-character text return characters 4
        // to 9.
        const qsizetype to = end < 0 ? pane()->length() : std::clamp<qsizetype>(end, from, pane()->length());
        return pane()->toPlainText().mid(from, to - from);
    }
    int characterCount() const override { return int(pane()->length()); }
    QRect characterRect(int offset) const override {
        const QRect onViewport = pane()->characterRect(offset);
        if (!onViewport.isValid()) return {};
        return QRect(pane()->viewport()->mapToGlobal(onViewport.topLeft()), onViewport.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint at = pane()->viewport()->mapFromGlobal(point);
        if (!pane()->viewport()->rect().contains(at)) return -1;
        return int(pane()->offsetAt(at));
    }
    void scrollToSubstring(int start, int) override {
        // Only an offset that is not on screen scrolls, putting its line at the top; the
        // substring's end is not used.
        if (!pane()->characterRect(start).isValid()) pane()->showOffsetAtTop(start);
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = std::max(offset, int(pane()->length()));
        return {};
    }

private:
    TextPane* pane() const { return static_cast<TextPane*>(widget()); }
};

QAccessibleInterface* textPaneFactory(const QString& className, QObject* object) {
    // The class name alone does not prove a widget, so isWidgetType is checked before the cast.
    if (className == QLatin1String(TextPane::staticMetaObject.className()) && object && object->isWidgetType())
        return new TextPaneAccessible(static_cast<TextPane*>(object));
    return nullptr;
}

}  // namespace

void installTextPaneAccessibility() {
    // The static's initialiser runs once, so the factory is installed a single time however often
    // this is called.
    static const bool installed = [] {
        QAccessible::installFactory(textPaneFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
