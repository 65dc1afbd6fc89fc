/*
 * When PDF support is built in, tests the office viewer, which converts a document with an office
 * program and shows the PDF, or else passes the file to the system opener. SetUp replaces the
 * system opener with a recorder, and make attaches a status handler. This lets each test read what
 * reached the system and the window.
 */
#include "platform/shell.h"
#include "platform/viewer_kinds.h"
#include "support/temp_dir.h"
#include "viewer_test_support.h"
#include "vyne_config.h"

#include <gtest/gtest.h>

#if VYNE_WITH_PDF
#include <QFile>
#include <QPdfDocument>
#include <QPdfView>
#include <QProcess>
#include <QStackedWidget>
#include <QWidget>

#include <vector>

using testing_support::TempDir;

namespace {

class OfficeViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each URL the viewer gives the system is recorded and reported as opened. TearDown sets
        // an empty function so nothing later calls back into this destroyed fixture.
        platform::setOsOpener([this](const QUrl& url, const QString&) {
            handedToSystem.push_back(url);
            return true;
        });
    }
    void TearDown() override { platform::setOsOpener({}); }

    // The status handler is attached only to a viewer that exists, and status keeps only the
    // latest text.
    std::unique_ptr<platform::Viewer> make(const QString& program, int timeoutMs) {
        auto viewer = platform::makeOfficeViewer(&window, program, timeoutMs);
        if (viewer) viewer->setStatusHandler([this](const QString& text) { status = text; });
        return viewer;
    }

    static int shownPages(platform::Viewer& viewer) {
        // Relies on the viewer's widget being a QStackedWidget. Any page other than a QPdfView
        // with a document counts as 0, so a count above 0 means the converted PDF is on show.
        auto* pane = static_cast<QStackedWidget*>(viewer.widget());
        auto* pdf = qobject_cast<QPdfView*>(pane->currentWidget());
        return pdf && pdf->document() ? pdf->document()->pageCount() : 0;
    }

    ScopedProgramFolder home;
    QWidget window;
    std::vector<QUrl> handedToSystem;
    QString status;
};

TEST_F(OfficeViewerTest, ConvertsAWordDocumentAndShowsItAsPdf) {
    const QString office = platform::findOfficeProgram();
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    // A .doc made by LibreOffice itself from a small text file.
    TempDir source, profile;
    testing_support::writeFile(source.file("letter.txt"), "Dear reader,\nthis is a small document.\n");
    QProcess maker;
    // LibreOffice runs headless with its profile in a temp folder and writes letter.doc into
    // home.tmp, where the viewer is then asked to show it.
    maker.start(office, {"-env:UserInstallation=" + QUrl::fromLocalFile(QString::fromStdString(profile.path())).toString(),
                        "--headless", "--convert-to", "doc", "--outdir", QString::fromStdString(home.tmp("")),
                        QString::fromStdString(source.file("letter.txt"))});
    ASSERT_TRUE(maker.waitForFinished(90000));
    const QString doc = QString::fromStdString(home.tmp("letter.doc"));
    ASSERT_TRUE(QFile::exists(doc));

    auto viewer = make(office, 90000);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->showFile(doc));
    EXPECT_TRUE(status.startsWith("Converting letter.doc"));  // the window is told at once
    ASSERT_TRUE(waitUntil([&] { return shownPages(*viewer) > 0; }, 90000)) << status.toStdString();
    EXPECT_TRUE(handedToSystem.empty());
    // The PDF is named after the whole source name, letter.doc.pdf, and must carry no execute
    // permission for anyone.
    const QString converted = QString::fromStdString(home.tmp("letter.doc.pdf"));
    ASSERT_TRUE(QFile::exists(converted));
    EXPECT_FALSE(QFile::permissions(converted) & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    viewer->hideViewer();
    EXPECT_TRUE(viewer->widget()->isHidden());
}

TEST_F(OfficeViewerTest, FailedOrHungConversionsGoToTheSystem) {
    testing_support::writeFile(home.tmp("hang.sh"), "#!/bin/sh\nsleep 30\n");
    QFile::setPermissions(QString::fromStdString(home.tmp("hang.sh")), QFile::ReadOwner | QFile::ExeOwner);
    // These are three converters that fail in different ways. One exits with failure, one succeeds
    // without writing a PDF, and one sleeps 30 s, far past the 300 ms timeout.
    const QString programs[] = {"/bin/false", "/bin/true", QString::fromStdString(home.tmp("hang.sh"))};
    testing_support::writeFile(home.tmp("sheet.xls"), "not really a spreadsheet");
    const QString sheet = QString::fromStdString(home.tmp("sheet.xls"));
    for (const QString& program : programs) {
        handedToSystem.clear();
        auto viewer = make(program, 300);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->showFile(sheet));
        // Each one must end with the sheet's own local URL at the system within 5 s.
        EXPECT_TRUE(waitUntil([&] { return !handedToSystem.empty(); }, 5000)) << program.toStdString();
        EXPECT_EQ(handedToSystem.at(0), QUrl::fromLocalFile(sheet));
        EXPECT_TRUE(status.contains("sheet.xls"));
    }
}

TEST_F(OfficeViewerTest, AbsentWithoutLibreOffice) {
    // A path with no program behind it and an empty path both give no viewer.
    EXPECT_EQ(make(QString::fromStdString(home.tmp("no-soffice")), 1000), nullptr);
    EXPECT_EQ(make(QString(), 1000), nullptr);
}

}  // namespace
#endif
