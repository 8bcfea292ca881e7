#include "uFormLogInfo.h"

#include "uDM_Language.h"
#include "uLogListeners.h"
#include "uLogWriter.h"
#include "uLoggingTypes.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPointer<TFormLogInfo> FormLogInfo;

} // namespace

TFormLogInfo::TFormLogInfo(QWidget* aOwner)
    : QWidget(aOwner, Qt::Window), fQueue(std::make_shared<TLogLineQueue>()),
      fActive(std::make_shared<std::atomic<bool>>(true)) {
    setObjectName(QStringLiteral("FormLogInfo"));
    setWindowTitle(QStringLiteral("Log"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 500);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    btnPause = new QToolButton(this);
    btnPause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    btnPause->setToolTip(InlineText(QStringLiteral("Pauzeer")));
    btnContinue = new QToolButton(this);
    btnContinue->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    btnContinue->setToolTip(InlineText(QStringLiteral("Ga verder")));
    top->addWidget(btnPause);
    top->addWidget(btnContinue);
    top->addStretch();
    layout->addLayout(top);
    memoLog = new QPlainTextEdit(this);
    memoLog->setReadOnly(true);
    memoLog->setMaximumBlockCount(cMaxLines);
    memoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memoLog, 1);
    StatusBar = new QLabel(this);
    layout->addWidget(StatusBar);
    connect(btnPause, &QToolButton::clicked, this, [this] { btnPauseClick(); });
    connect(btnContinue, &QToolButton::clicked, this, [this] { btnContinueClick(); });

    // The listener runs on the logging threads: it only queues, and holds the queue and the
    // switch by shared pointers, never the window.
    fListener = AddLogListener([queue = fQueue, active = fActive](TLogLevel aLevel, const QString& aLine) {
        if (!active->load())
            return;
        queue->Push(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' +
                    ToString(aLevel) + u' ' + StripLogMarkup(aLine));
    });
    fTimer = new QTimer(this);
    fTimer->setInterval(cFlushIntervalMs);
    connect(fTimer, &QTimer::timeout, this, [this] { Flush(); });
    fTimer->start();
    SetButtons();
}

TFormLogInfo::~TFormLogInfo() {
    RemoveLogListener(fListener);
}

TFormLogInfo* TFormLogInfo::Instance() {
    return FormLogInfo.data();
}

TFormLogInfo* TFormLogInfo::ShowFor(QWidget* aOwner) {
    if (!FormLogInfo)
        FormLogInfo = new TFormLogInfo(aOwner);
    FormLogInfo->show();
    FormLogInfo->raise();
    return FormLogInfo.data();
}

void TFormLogInfo::btnPauseClick() {
    fActive->store(false);
    SetButtons();
}

void TFormLogInfo::btnContinueClick() {
    fActive->store(true);
    SetButtons();
}

void TFormLogInfo::SetButtons() {
    btnPause->setVisible(Active());
    btnContinue->setVisible(!Active());
}

void TFormLogInfo::Flush() {
    std::int64_t dropped = 0;
    QStringList lines = fQueue->TakeAll(dropped);
    if (lines.size() > cMaxBatch) {
        dropped += lines.size() - cMaxBatch;
        lines.remove(0, lines.size() - cMaxBatch);
    }
    if (dropped > 0)
        lines.prepend(QStringLiteral("... %1 lines skipped ...").arg(dropped));
    if (lines.isEmpty())
        return;
    // One append for the batch: the document lays out once.
    QScrollBar* bar = memoLog->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum() - 2;
    DropOldestFor(static_cast<int>(lines.size()));
    memoLog->appendPlainText(lines.join(u'\n'));
    if (atEnd)
        bar->setValue(bar->maximum());
    fShown += lines.size();
    StatusBar->setText(QStringLiteral("%1 lines").arg(fShown));
}

void TFormLogInfo::DropOldestFor(int aNewLines) {
    // The memo's own bound drops what is over it after an append by walking a cursor over
    // those lines, which lays every one of them out: a whole batch of lines that are never
    // shown. They go here first, at the cost of one line's layout; the one line the bound
    // still takes after the append moves the view as it always did.
    QTextDocument* document = memoLog->document();
    const int excess = document->blockCount() + aNewLines - cMaxLines - 1;
    if (excess <= 0 || document->isEmpty())
        return;
    QTextCursor cursor(document);
    cursor.setPosition(document->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}
