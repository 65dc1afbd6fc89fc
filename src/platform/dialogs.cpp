/*
 * Each helper follows one order: when the matching DialogAnswers function is set, its answer is
 * returned and nothing is shown; otherwise canShowModal is consulted, and on the offscreen
 * platform the helper logs and returns its cancelled value (nothing, false, an empty string or
 * list, -1 or nullopt). Only after both checks is a Qt dialog built and run. pickFont wraps an
 * embedded font dialog in its own QDialog with a colour button, so that font and colour come back
 * together.
 */
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace platform {

// A function-local static, built on first call, so every helper and every test shares the same
// answers until one is changed.
DialogAnswers& dialogAnswers() {
    static DialogAnswers answers;
    return answers;
}

namespace {

// False (and a log line) where no one could answer a real dialog.
bool canShowModal(const QString& what) {
    // Every platform other than offscreen shows the dialog; the log names what was skipped.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) return true;
    qWarning().noquote() << "unanswered dialog skipped on the offscreen platform:" << what;
    return false;
}

// MessageIcon::None and any value outside the enum fall through to NoIcon.
QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void showMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) {
    // The std::function is tested for being set, so only a set answer short-circuits the dialog;
    // an unset one reads as false.
    if (auto& answer = dialogAnswers().message) return answer(title, text, icon);
    if (!canShowModal(title + ": " + text)) return;
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool showMessageOfferingSilence(QWidget* parent, const QString& title, const QString& text) {
    if (auto& answer = dialogAnswers().messageOfferingSilence) return answer(title, text);
    if (!canShowModal(title + ": " + text)) return false;
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    // The check box is parented to box, so it lives until box goes out of scope and can still be
    // read after exec returns.
    auto* silence = new QCheckBox(QObject::tr("Don't show this again"), &box);
    box.setCheckBox(silence);
    box.exec();
    return silence->isChecked();
}

bool askQuestion(QWidget* parent, const QString& title, const QString& question) {
    if (auto& answer = dialogAnswers().question) return answer(title, question);
    if (!canShowModal(title + ": " + question)) return false;
    // Any answer other than Yes, including closing the box, gives false.
    return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

QString pickOpenFile(QWidget* parent, const QString& title, const QString& filter, const QString& start) {
    if (auto& answer = dialogAnswers().openFile) return answer(title, filter, start);
    if (!canShowModal(title)) return {};
    // A start that is a directory is used as it is, else the folder holding it; an empty start
    // gives the Qt dialog an empty directory.
    const QString folder = QFileInfo(start).isDir() ? start : QFileInfo(start).absolutePath();
    // The caller's patterns come first, as the default filter, with all files as the second
    // choice: "*.mdb" becomes "*.mdb;;All files (*)".
    const QString filters = filter.isEmpty() ? QString() : filter + ";;" + QObject::tr("All files (*)");
    return QFileDialog::getOpenFileName(parent, title, start.isEmpty() ? QString() : folder, filters);
}

namespace {

// An empty start stays empty rather than being turned into a path by QFileInfo.
QString folderOf(const QString& start) {
    if (start.isEmpty()) return {};
    return QFileInfo(start).isDir() ? start : QFileInfo(start).absolutePath();
}

}  // namespace

QStringList pickOpenFiles(QWidget* parent, const QString& title, const QString& start) {
    if (auto& answer = dialogAnswers().openFiles) return answer(title, start);
    if (!canShowModal(title)) return {};
    return QFileDialog::getOpenFileNames(parent, title, folderOf(start));
}

QString pickFolder(QWidget* parent, const QString& title, const QString& start) {
    if (auto& answer = dialogAnswers().folder) return answer(title, start);
    if (!canShowModal(title)) return {};
    return QFileDialog::getExistingDirectory(parent, title, folderOf(start));
}

QString pickSaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& start) {
    if (auto& answer = dialogAnswers().saveFile) return answer(title, filter, start);
    if (!canShowModal(title)) return {};
    const QString filters = filter.isEmpty() ? QString() : filter + ";;" + QObject::tr("All files (*)");
    return QFileDialog::getSaveFileName(parent, title, folderOf(start), filters, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

int askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) {
    if (auto& answer = dialogAnswers().choice) return answer(title, text, buttons);
    if (!canShowModal(title + ": " + text)) return -1;
    // NoButton at first, so only the caller's buttons and Cancel appear.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> made;
    // made keeps the buttons in the caller's order, so an index into made is an index into
    // buttons.
    for (const QString& caption : buttons) made.push_back(box.addButton(caption, QMessageBox::AcceptRole));
    // addButton with a caption returns a QPushButton, which makes the cast hold; the first caption
    // becomes the Enter default.
    if (!made.isEmpty()) box.setDefaultButton(static_cast<QPushButton*>(made.front()));
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // Cancel, Esc or closing the box leaves a button outside made, so indexOf gives -1; buttons
    // {"Keep", "Replace"} with Replace clicked give 1.
    return int(made.indexOf(box.clickedButton()));
}

std::optional<QColor> pickColour(QWidget* parent, const QString& title, const QColor& initial) {
    if (auto& answer = dialogAnswers().colour) return answer(title, initial);
    if (!canShowModal(title)) return std::nullopt;
    const QColor chosen = QColorDialog::getColor(initial, parent, title);
    // getColor returns an invalid colour when cancelled, which is turned into nullopt.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<FontChoice> pickFont(QWidget* parent, const QString& title, const FontChoice& initial) {
    if (auto& answer = dialogAnswers().font) return answer(title, initial);
    if (!canShowModal(title)) return std::nullopt;
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    // Qt's font dialog has no colour of its own: it is embedded, and the colour sits below it.
    auto* fonts = new QFontDialog(initial.font, &dialog);
    // Qt::Widget makes the font dialog a child widget inside dialog instead of its own window;
    // NoButtons hides its OK and Cancel, since dialog has its own.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    QColor colour = initial.colour;
    auto* colourButton = new QPushButton(QObject::tr("&Colour..."), &dialog);
    // The lambdas capture colour and colourButton by reference; both stay valid because exec runs
    // inside this function.
    const auto showColour = [&] {
        QPixmap swatch(16, 16);
        swatch.fill(colour);
        colourButton->setIcon(swatch);
    };
    showColour();
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor chosen = QColorDialog::getColor(colour, &dialog, title);
        // A cancelled colour picker keeps the previous colour and swatch.
        if (!chosen.isValid()) return;
        colour = chosen;
        showColour();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(colourButton);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(row);
    // The font is read from the embedded dialog, and the colour from the local that the button
    // updated.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FontChoice{fonts->currentFont(), colour};
}

}  // namespace platform
