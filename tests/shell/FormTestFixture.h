#pragma once

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "FrameTestFixture.h"
#include "LumenToneKeeperFormUnit.h"
#include "QtTestPrinters.h"
#include "VelkStyle.h"

// Records what the desktop is asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

// The real main window, with its real panel on the fake display library, on
// the offscreen platform: no splash wait, a notification area unless a test
// takes it away, and a process exit that is only recorded.
class FormTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        trayAvailable = true;
        processExits = 0;
        TLumenToneKeeperForm::SystemTrayAvailable = [] { return trayAvailable; };
        statusNotifierTray = false;
        TLumenToneKeeperForm::StatusNotifierTray = [] { return statusNotifierTray; };
        TLumenToneKeeperForm::EndProcessAtOnce = [] { ++processExits; };
        RegisterVelkStyle();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
        HideDesktopOpener();
        // Help is looked for under the current directory: the test's own,
        // with the guides of English and Japanese.
        savedDirectory = QDir::currentPath();
        startDirectory = root.filePath("start");
        QDir().mkpath(startDirectory + "/Help");
        QDir::setCurrent(startDirectory);
        for (const char* guide : {"Lumen_Tone_Keeper_UG-en.pdf", "Lumen_Tone_Keeper_UG-ja.pdf"})
            WriteFile(startDirectory + "/Help/" + guide, "%PDF-1.4\n");
    }
    void TearDown() override {
        form.reset();
        QDir::setCurrent(savedDirectory);
        qputenv("PATH", savedPath);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        FrameTest::TearDown();
    }

    TLumenToneKeeperForm& StartForm() {
        form = std::make_unique<TLumenToneKeeperForm>(nullptr, std::chrono::milliseconds(0));
        return *form;
    }
    TLumenToneKeeperFrame& Panel() { return *form->LumenToneKeeperFrame1; }
    TLumenToneKeeperFrame* PanelUnderTest() const override { return form ? form->LumenToneKeeperFrame1 : nullptr; }
    QByteArray StoredColorMode() const {
        const QByteArray text = ReadSettings();
        const qsizetype at = text.indexOf("ColorMode=");
        return at < 0 ? QByteArray() : text.mid(at + 10).split('\n').value(0).trimmed();
    }

    // Help goes to xdg-open where there is one; the tests see the open through
    // Qt's URL handler, so the machine's own opener is kept out of PATH.
    void HideDesktopOpener() {
        savedPath = qgetenv("PATH");
        QStringList kept;
        for (const QString& folder : QString::fromLocal8Bit(savedPath).split(u':', Qt::SkipEmptyParts))
            if (!QFileInfo(QDir(folder).filePath(QStringLiteral("xdg-open"))).exists()) kept << folder;
        qputenv("PATH", kept.join(u':').toLocal8Bit());
    }

    QByteArray savedPath;
    QString savedDirectory;
    QString startDirectory;
    static inline bool trayAvailable = true;
    static inline bool statusNotifierTray = false;
    static inline int processExits = 0;
    OpenedUrls opened;
    std::unique_ptr<TLumenToneKeeperForm> form;
};
