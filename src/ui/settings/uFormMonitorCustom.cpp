/*
 * Builds the common monitor window, a tool bar, a read-only memo and a status bar, and keeps the
 * list of open windows. A message enters through DisplayMessage, which limits the memo and counts,
 * and AddMessage, which also writes it to fWriter while a recording runs. RecordingStart and
 * StopRecording open and close that file through the virtual OpenRecorder and CloseRecorder.
 * Closing a window calls the manager through OnCloseMonitor, which finalizes the window, takes it
 * off the list and lets Qt delete it.
 */
#include "uFormMonitorCustom.h"

#include "uDM_Language.h"
#include "uDirectories.h"
#include "uFMX.ShellUtils.h"
#include "uFileUtils.h"
#include "uFormMonitor_Queue.h"
#include "uFormMonitor_Source.h"
#include "uGuardedCall.h"
#include "uObject.h"
#include "uPalette.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QToolButton* Button(QWidget* aParent, const QString& aText, const QString& aHint) {
    auto* b = new QToolButton(aParent);
    b->setText(aText);
    b->setToolTip(InlineText(aHint));
    b->setAutoRaise(true);
    return b;
}

} // namespace

TFormMonitorCustom::TFormMonitorCustom(QWidget* aOwner) : QWidget(aOwner, Qt::Window) {
    resize(640, 420);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    fToolBar = new QHBoxLayout;
    root->addLayout(fToolBar);
    fBody = new QVBoxLayout;
    root->addLayout(fBody, 1);
    fStatusBar = new QHBoxLayout;
    root->addLayout(fStatusBar);

    btnPause = Button(this, QStringLiteral("||"), QStringLiteral("Pauzeer logging"));
    btnContinue = Button(this, QStringLiteral(">"), QStringLiteral("Hervat logging"));
    rectRecord = Button(this, QStringLiteral("\u25CF"), QStringLiteral("Log opnemen"));
    rectRecord->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::Alarm)));
    rectRecordStop = Button(this, QStringLiteral("\u25A0"), QStringLiteral("Stop opnemen"));
    btnClear = Button(this, QStringLiteral("Clear"), QString());
    btnClear->setToolTip(QString());
    lblStatusMsg = new QLabel(this);
    fToolBar->addWidget(btnPause);
    fToolBar->addWidget(btnContinue);
    fToolBar->addWidget(rectRecord);
    fToolBar->addWidget(rectRecordStop);
    fToolBar->addWidget(lblStatusMsg, 1);
    fToolBar->addWidget(btnClear);

    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setFont(QFont(QStringLiteral("Monospace"), 9));
    fBody->addWidget(Memo);

    lblLineNr = new QLabel(this);
    lblLogged_Value = new QLabel(this);
    fStatusBar->addWidget(lblLineNr);
    fStatusBar->addSpacing(12);
    fStatusBar->addWidget(new QLabel(QStringLiteral("Logged count:"), this));
    fStatusBar->addWidget(lblLogged_Value);
    fStatusBar->addStretch(1);

    connect(btnPause, &QToolButton::clicked, this, [this] { SetPausing(true); });
    connect(btnContinue, &QToolButton::clicked, this, [this] { SetPausing(false); });
    connect(btnClear, &QToolButton::clicked, this, [this] { ClearMonitor(); });
    connect(rectRecord, &QToolButton::clicked, this, [this] { RecordingStart(); });
    connect(rectRecordStop, &QToolButton::clicked, this, [this] { StopRecording(true); });
    // Of each pair of buttons one is visible at a time; SetPausing, RecordingStart and
    // StopRecording swap them.
    btnContinue->setVisible(false);
    rectRecordStop->setVisible(false);
}

// Virtual calls made from here reach the versions of this class only, so a descendant that
// overrides Finalize or CloseRecorder must call Finalize in its own destructor.
TFormMonitorCustom::~TFormMonitorCustom() {
    // Descendants finalize in their own destructors, while they are still whole; this one
    // only closes what the base itself holds.
    if (!fFinalized)
        TFormMonitorCustom::Finalize();
}

void TFormMonitorCustom::showEvent(QShowEvent* aEvent) {
    QWidget::showEvent(aEvent);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. Resetting then would zero the count and stop a running recording.
    if (aEvent->spontaneous())
        return;
    SetStatusMsg(QString());
    lblLineNr->clear();
    fLoggedCount = 0;
    ShowLoggedCount();
    SetPausing(false);
    StopRecording(false);
}

void TFormMonitorCustom::closeEvent(QCloseEvent* aEvent) {
    // The handler finalizes the window while it is still whole; the deletion follows after this
    // event.
    if (OnCloseMonitor)
        OnCloseMonitor(this);
    QWidget::closeEvent(aEvent);
}

// The new parent takes the memo out of the body layout. aParent must not have a layout yet,
// because Qt accepts only one per widget.
void TFormMonitorCustom::PlaceMemo(QWidget* aParent) {
    auto* layout = new QVBoxLayout(aParent);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo->setParent(aParent);
    layout->addWidget(Memo);
}

// Only sets the flag and swaps the buttons. AddMessage and DisplayMessage do not look at it, so
// the handlers of the descendants must test it before they display.
void TFormMonitorCustom::SetPausing(bool aValue) {
    fIsPausing = aValue;
    btnPause->setVisible(!aValue);
    btnContinue->setVisible(aValue);
}

int TFormMonitorCustom::LineCount() const {
    // An empty document still has one block, so blockCount alone would report 1 for an empty memo.
    return Memo->document()->isEmpty() ? 0 : Memo->document()->blockCount();
}

QString TFormMonitorCustom::MemoText() const {
    return Memo->toPlainText();
}
QString TFormMonitorCustom::StatusText() const {
    return lblStatusMsg->text();
}

void TFormMonitorCustom::SetStatusMsg(const QString& aMsg) {
    lblStatusMsg->setText(aMsg);
}

void TFormMonitorCustom::UpdateLineCounter() {
    lblLineNr->setText(QStringLiteral("%1 of %2").arg(LineCount()).arg(MonitorMaxLines));
}

void TFormMonitorCustom::ShowLoggedCount() {
    lblLogged_Value->setText(QString::number(fLoggedCount));
}

// Used directly for notices about the recording itself, which therefore do not raise the logged
// count.
void TFormMonitorCustom::AddMessage(const QString& aMsg) {
    if (fFinalized)
        return;
    Memo->appendPlainText(aMsg);
    Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
    if (fIsRecording && fWriter) {
        const QByteArray line = aMsg.toUtf8() + "\r\n";
        // Each line is flushed at once, so a write error shows up with the line that caused it.
        if (fWriter->write(line) != line.size() || !fWriter->flush()) {
            // The text is fetched first, because StopRecording releases the writer.
            const QString error = fWriter->errorString();
            // The recording must be off before RecordingFailed, which calls AddMessage again and
            // would otherwise write to the failing file once more.
            StopRecording(false);
            RecordingFailed(error);
        }
    }
}

void TFormMonitorCustom::DisplayMessage(const QString& aMsg) {
    if (fFinalized)
        return;
    // The memo is emptied as a whole, not line by line. After 1000 single-line messages the next
    // one shows as "1 of 1000", while the logged count goes on to 1001.
    if (LineCount() >= MonitorMaxLines)
        Memo->clear();
    AddMessage(aMsg);
    UpdateLineCounter();
    ++fLoggedCount;
    ShowLoggedCount();
}

// A running recording is not affected: only the memo and the count start again.
void TFormMonitorCustom::ClearMonitor() {
    Memo->clear();
    UpdateLineCounter();
    fLoggedCount = 0;
    ShowLoggedCount();
}

QString TFormMonitorCustom::GetRecorderFilename() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
    // A second recording in the same minute (the queue and the parser monitor, or a stop and a
    // start) gets a name of its own instead of replacing the first.
    return GetUniqueFilename(gNMEARecordingsDir + stamp + QStringLiteral(" recording.nmea"));
}

void TFormMonitorCustom::OpenRecorder(const QString& aFilename) {
    // The file stays local until it is open and its first bytes are written. When an error is
    // raised, fWriter is unchanged and the local pointer closes the file.
    auto file = std::make_unique<QFile>(aFilename);
    // Created exclusively: a file that appeared since the name was chosen is not replaced.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw EQuillError(QStringLiteral("%1: %2").arg(aFilename, file->errorString()));
    // The UTF-8 byte order mark, matching the encoding AddMessage writes. The flush makes a write
    // failure surface here instead of at the first message.
    if (file->write("\xEF\xBB\xBF", 3) != 3 || !file->flush())
        throw EQuillError(QStringLiteral("%1: %2").arg(aFilename, file->errorString()));
    fWriter = std::move(file);
}

void TFormMonitorCustom::CloseRecorder() {
    // fWriter is emptied before the close, so a repeated call finds nothing to do.
    std::unique_ptr<QFile> writer = std::move(fWriter);
    if (writer)
        writer->close();
}

// Expects the recording to be stopped already, since the message goes through AddMessage.
void TFormMonitorCustom::RecordingFailed(const QString& aError) {
    const QString msg = InlineText(QStringLiteral("Fout bij openen bestand: ")) + aError;
    SetStatusMsg(msg);
    AddMessage(msg);
}

void TFormMonitorCustom::RecordingStart() {
    if (fFinalized || fIsRecording)
        return;
    rectRecord->setVisible(false);
    rectRecordStop->setVisible(true);
    SetStatusMsg(QString());
    fRecorderFilename = GetRecorderFilename();
    // Written before fIsRecording is set, so this line appears in the memo but not in the file.
    AddMessage(InlineText(QStringLiteral("OPNAME START: Opname in bestand ")) + fRecorderFilename);
    fIsRecording = true;
    try {
        OpenRecorder(fRecorderFilename);
    } catch (const std::exception& e) {
        // Puts the buttons and the flag back, so that the user can try again.
        StopRecording(false);
        RecordingFailed(ExceptionMessage(e));
    }
}

// May be called when nothing is being recorded: the buttons are reset, and wasRecording keeps an
// earlier file from being shown again.
void TFormMonitorCustom::StopRecording(bool aShowFile) {
    rectRecord->setVisible(true);
    rectRecordStop->setVisible(false);
    const bool wasRecording = fIsRecording;
    fIsRecording = false;
    RunLogged("TFormMonitorCustom.StopRecording", [this] { CloseRecorder(); });
    if (aShowFile && wasRecording && !fRecorderFilename.isEmpty() && QFileInfo::exists(fRecorderFilename))
        ShowInExplorer(fRecorderFilename);
}

// Once the flag is set, AddMessage, DisplayMessage and RecordingStart do nothing. An override
// tests the flag before calling this version, because afterwards it is always set.
void TFormMonitorCustom::Finalize() {
    if (fFinalized)
        return;
    StopRecording(false);
    fFinalized = true;
}

// Each such character is replaced one for one, so the length stays the same: "a/b\c" becomes
// "a_b_c".
QString MonitorSafeFileName(const QString& aName) {
    QString result = aName;
    for (QChar& c : result)
        if (c == u'/' || c == QChar(0) || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    return result;
}

// --- TMonitorManager ---

TMonitorManager::~TMonitorManager() {
    ClearAllMonitors();
}

// Called after the constructor has ended, so ClassName gives the name of the actual class. Numbers
// start at 1 and are not reused after a close. The close handler refers to this manager, so
// ClearAllMonitors takes it away before the manager goes.
void TMonitorManager::Register(TFormMonitorCustom* aMonitor) {
    fMonitors.emplace_back(aMonitor);
    ++fNextMonitorID;
    aMonitor->setObjectName(QString::fromLatin1(aMonitor->ClassName()) + QString::number(fNextMonitorID));
    aMonitor->OnCloseMonitor = [this](TFormMonitorCustom* aSender) { DoCloseMonitor(aSender); };
    aMonitor->show();
}

void TMonitorManager::DoCloseMonitor(TFormMonitorCustom* aMonitor) {
    if (aMonitor == nullptr)
        return;
    aMonitor->Finalize();
    RemoveMonitor(aMonitor);
    // Qt reads this attribute after the close event has been handled. Deleting here would destroy
    // the window inside its own closeEvent.
    aMonitor->setAttribute(Qt::WA_DeleteOnClose);
}

void TMonitorManager::RemoveMonitor(TFormMonitorCustom* aMonitor) {
    // Entries whose window Qt has already destroyed read as null and are removed in the same pass.
    std::erase_if(fMonitors,
                  [aMonitor](const QPointer<TFormMonitorCustom>& m) { return m == aMonitor || !m; });
}

void TMonitorManager::ClearAllMonitors() {
    // Newest first. A window destroyed along with an earlier one reads as null here and is
    // skipped.
    for (auto it = fMonitors.rbegin(); it != fMonitors.rend(); ++it) {
        TFormMonitorCustom* monitor = it->data();
        if (!monitor)
            continue;
        // Without its handler the window cannot change the list while it is being walked.
        monitor->OnCloseMonitor = nullptr;
        monitor->Finalize();
        delete monitor;
    }
    fMonitors.clear();
}

void TMonitorManager::RefreshMonitors() {
    // The cast gives null for other kinds of monitor and for windows that are gone.
    for (const auto& m : fMonitors)
        if (auto* queue = qobject_cast<TFormMonitor_Queue*>(m.data()))
            queue->RefreshSources();
}

void TMonitorManager::UpdateQueueMonitor() {
    RefreshMonitors();
}

void TMonitorManager::UpdateSourceMonitor(int aSourceID) {
    // Refresh may close nothing, but work on a copy all the same.
    const auto copy = fMonitors;
    for (const auto& m : copy)
        if (auto* source = qobject_cast<TFormMonitor_Source*>(m.data()))
            if (source->Source() != nullptr && source->SourceID() == aSourceID)
                source->Refresh();
}
