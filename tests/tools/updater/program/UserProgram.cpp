// The whole program as main runs it, with a user who goes to the about page, asks for updates
// and, when the page offers the downloaded version, installs it and answers "Ja". Nothing of
// the program is set from here: the update server, its key and the user's settings come from
// the installation and the profile the test made. The only addition is the test's certificate
// authority, which the loopback update server's certificate needs, as a real server's needs the
// system's. Without arguments (the updater's restart) it is the restarted program (RestartStandIn.h).
//
// What the user saw goes, line by line, to the file QFMX_TEST_USER_REPORT.

#include "uCommandEngine.h"
#include "uDM_UpdateService.h"
#include "uDlgYesNo.h"
#include "uFormMain.h"
#include "uFrameSettings_about.h"
#include "uProgram.h"

#include "RestartStandIn.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace {

void Report(const QString& aLine) {
    QFile file(qEnvironmentVariable("QFMX_TEST_USER_REPORT"));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((aLine + u'\n').toUtf8());
}

TFrameSettings_About* AboutPage() {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* page = dynamic_cast<TFrameSettings_About*>(widget); page && page->isVisible())
            return page;
    return nullptr;
}

// The user, one step at a time on a timer of the program's own loop.
class TUser : public QObject {
public:
    explicit TUser(QObject* aParent) : QObject(aParent) {
        fClock.start();
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Step(); });
        timer->start(200);
    }

private:
    enum class TStage {
        sWaitForWindow,
        sWaitForButton,
        sWaitForCheck,
        sWaitForResult,
        sWaitForQuestion,
        sDone
    };

    void Step() {
        // A user gives up after a while; the program is then closed as a user closes it.
        if (fStage != TStage::sDone && fClock.elapsed() > 150000) {
            const TFrameSettings_About* page = AboutPage();
            Report(QStringLiteral("gave up at step %1%2")
                       .arg(int(fStage))
                       .arg(page ? QStringLiteral(" with the summary \"%1\"")
                                       .arg(page->lblUpdateStatusTitle->text())
                                 : QString()));
            Close();
            return;
        }
        TFrameSettings_About* page = AboutPage();
        switch (fStage) {
        case TStage::sWaitForWindow:
            // A question of the first start (the account, say) is put aside.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                Report(QStringLiteral("closed a dialog: ") + dialog->windowTitle());
                dialog->reject();
                break;
            }
            if (FormMain && FormMain->isVisible()) {
                DoCommands(QStringLiteral("/goto about"));
                fStage = TStage::sWaitForButton;
            }
            break;
        case TStage::sWaitForButton:
            // The user waits until the start's own data update has ended a moment ago: a check
            // asked for while another update runs is not started.
            if (!page || !page->btnCheckUpdates->isEnabled() ||
                (page->UpdateService && page->UpdateService->IsUpdating())) {
                fIdleSince.invalidate();
                break;
            }
            if (!fIdleSince.isValid())
                fIdleSince.start();
            if (fIdleSince.elapsed() > 2000) {
                Report(QStringLiteral("check: ") + page->btnCheckUpdates->text());
                page->btnCheckUpdates->click();
                fStage = TStage::sWaitForCheck;
            }
            break;
        case TStage::sWaitForCheck:
            // The check starts once the server was found to answer; the result shown before it
            // went with it.
            if (page && page->ManualUpdate())
                fStage = TStage::sWaitForResult;
            break;
        case TStage::sWaitForResult:
            if (page && page->UpdateResultVisible()) {
                Report(QStringLiteral("summary: ") + page->lblUpdateStatusTitle->text());
                if (!page->lblUpdateNotice->isHidden())
                    Report(QStringLiteral("notice: ") + page->lblUpdateNotice->text());
                if (!page->layoutUpdateInfo->isHidden() && page->btnInstallApp->isEnabled()) {
                    Report(QStringLiteral("offered: ") + page->lblAppVersion->text());
                    page->btnInstallApp->click();
                    fStage = TStage::sWaitForQuestion;
                } else {
                    Report(QStringLiteral("no install offered"));
                    Close();
                }
            }
            break;
        case TStage::sWaitForQuestion:
            if (TDlgConfirm* question = TDlgConfirm::Current(); question && question->isVisible()) {
                Report(QStringLiteral("question: ") + question->lblBody->text());
                fStage = TStage::sDone;
                question->btnOK->click();
            }
            break;
        case TStage::sDone:
            break;
        }
    }
    void Close() {
        fStage = TStage::sDone;
        if (FormMain)
            FormMain->close();
    }

    TStage fStage = TStage::sWaitForWindow;
    QElapsedTimer fClock;
    QElapsedTimer fIdleSince;
};

void StartUser() {
    const QByteArray ca = qgetenv("QFMX_TEST_CA");
    if (!ca.isEmpty()) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                 QSslCertificate::fromPath(QString::fromLocal8Bit(ca)));
        QSslConfiguration::setDefaultConfiguration(config);
    }
    new TUser(QCoreApplication::instance());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return RunAsRestartedProgram();
    // Once the program has made its application object.
    qAddPreRoutine(StartUser);
    return RunQuillmereFMX(argc, argv);
}
