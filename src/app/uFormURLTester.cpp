/*
 * Probes a typed address in the background and logs the outcome in the memo. One press runs from
 * btnGoClick to a pool thread, then through QueueToMain to ShowResult. The fTesting flag allows
 * one probe at a time per window, and the shared fAlive flag outlives the window for a late
 * answer.
 */
#include "uFormURLTester.h"

#include "uConnectivityUtils.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uMainThread.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

TFormURLTester::TFormURLTester(QWidget* aOwner) : QDialog(aOwner) {
    setWindowTitle(QStringLiteral("Test URL"));
    resize(520, 320);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    editURL = new QLineEdit(this);
    btnGo = new QToolButton(this);
    btnGo->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    top->addWidget(editURL, 1);
    top->addWidget(btnGo);
    layout->addLayout(top);
    memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    layout->addWidget(memo, 1);
    StatusBar = new QLabel(this);
    layout->addWidget(StatusBar);
    connect(btnGo, &QToolButton::clicked, this,
            [this] { RunLogged("TFormURLTester.btnGoClick", [this] { btnGoClick(); }); });
}

// The queued answer reads this flag on the main thread, where the window is also destroyed, so the
// two cannot overlap.
TFormURLTester::~TFormURLTester() {
    *fAlive = false;
}

void TFormURLTester::SetURL(const QString& aURL) {
    editURL->setText(aURL);
}

void TFormURLTester::btnGoClick() {
    // The disabled button stops clicks, but this method is public and can be called directly
    // during a probe.
    if (fTesting)
        return;
    const QString url = editURL->text();
    fTesting = true;
    btnGo->setEnabled(false);
    StatusBar->setText(Format(QStringLiteral("Testing %s"), {url}));
    // The probe's code and message are read on the pool thread right after it.
    std::shared_ptr<bool> alive = fAlive;
    // The pool thread only carries the window pointer along; it is used after the test of the
    // flag. The address is a copy, so editing the field meanwhile does not change what is
    // reported.
    QThreadPool::globalInstance()->start([this, alive, url] {
        TConnectivityUtils::URLExists(url);
        const int code = TConnectivityUtils::cuErrorCode();
        const QString message = TConnectivityUtils::cuErrorMsg();
        QueueToMain([this, alive, url, code, message] {
            if (*alive)
                ShowResult(url, code, message);
        });
    });
}

void TFormURLTester::ShowResult(const QString& aURL, int aCode, const QString& aMessage) {
    fTesting = false;
    btnGo->setEnabled(true);
    StatusBar->clear();
    memo->appendPlainText(Format(QStringLiteral("URL: %s"), {aURL}));
    memo->appendPlainText(Format(QStringLiteral("Code: %d"), {aCode}));
    memo->appendPlainText(Format(QStringLiteral("Message: %s"), {aMessage}));
    // Called last, with fTesting already cleared, so the handler can start the next test at once.
    if (OnTested)
        OnTested();
}
