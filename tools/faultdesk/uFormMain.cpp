/*
 * Shows a frameless window with six tiles, each of which runs one support action. The constructor
 * builds the tiles from a table that ties a picture and texts to a member function. Files, folders
 * and web pages are opened through the functions in fEnv, while the main program is started with
 * the free function StartApp. Failures, and the progress of the extended log, appear in a message
 * bar at the bottom, and the fixed window height grows and shrinks with that bar. Collecting the
 * extended log runs on the window's own thread and handles events while it waits.
 */
#include "uFormMain.h"

#include "uAppVersionInfo.h"
#include "uDM_Language.h"
#include "uFMX.ShellUtils.h"
#include "uFaultsiftRunner.h"
#include "uFrameButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ProgramName = QStringLiteral("QuillmereFMX");

// One row per tile. Switch must be in lower case, because the constructor lowers the arguments
// before comparing them. Title and Descr pass through InlineText, Name and Switch do not.
struct TTileSpec {
    int Image;
    const char* Name;
    const char* Title;
    const char* Descr;
    const char* Switch;
    void (TFormMain::*Action)();
};

// The order is the layout: tiles fill two columns row by row, so the fourth entry lands in the
// second row on the right. showEvent counts on three rows; a seventh tile needs a larger height
// there.
const TTileSpec Tiles[] = {
    {0, "btn1", "OnLine support",
     "Go to the support site to find hints and tips to get even more out of Quillmeres.", "support",
     &TFormMain::DoOnLineSupport},
    {1, "btn2", "Start with log", "Start Quillmeres and show a detailed log after closing the app.",
     "withlog", &TFormMain::DoStartWithLog},
    {2, "btn3", "Show most recent log", "Show the log from the most recent time you started Quillmeres.",
     "showlog", &TFormMain::DoShowLatestLog},
    {3, "btn4", "Factory reset",
     "Restore Quillmeres to its default settings. Your routes and tracks will stay available.",
     "factoryreset", &TFormMain::DoFactoryReset},
    {4, "btn5", "Show log in folder",
     "Show the location of the log from the most recent time you started Quillmeres.", "showloginexplorer",
     &TFormMain::DoShowLogInExplorer},
    {2, "btn6", "Get extended log", "Retrieve the extended log and send it to Quillmeres Support.",
     "getextendedlog", &TFormMain::DoGetExtendedLog},
};

QString Text(const char* aText) {
    return InlineText(QString::fromUtf8(aText));
}

} // namespace

TFaultdeskEnvironment TFaultdeskEnvironment::Default(QWidget* aDialogParent) {
    TFaultdeskEnvironment env;
    env.AppDir = QCoreApplication::applicationDirPath();
    env.AppDocumentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                          QStringLiteral("/Kestrava/QuillmereFMX");
    // A stored setting replaces the built-in address, so support contacts can change without a new
    // build.
    QSettings settings(QStringLiteral("Kestrava"), QStringLiteral("Faultdesk"));
    env.SupportURL =
        settings
            .value(QStringLiteral("SupportURL"), QStringLiteral("https://www.quillmeres.nl/support/contact"))
            .toString();
    env.SupportEmail =
        settings.value(QStringLiteral("SupportEmail"), QStringLiteral("support@quillmeres.nl")).toString();
    // The function keeps the bare parent pointer, so that widget must outlive the environment;
    // null gives a dialog without a parent. A cancelled dialog returns an empty string.
    env.ChooseProgram = [aDialogParent] {
        return QFileDialog::getOpenFileName(aDialogParent, QStringLiteral("Select the Quillmeres program"),
                                            QStringLiteral("QuillmereFMX"),
                                            QStringLiteral("Program files (QuillmereFMX*);;All files (*)"));
    };
    env.ShowFileInExplorer = [](const QString& f) { return ShowInExplorer(f); };
    env.OpenTextFile = [](const QString& f) { return OpenAsTextFile(f); };
    env.OpenURL = [](const QString& u) { return ShowURL(u); };
    return env;
}

// Ends in a slash, so a file name can be appended directly.
QString TFaultdeskEnvironment::LogDir() const {
    return AppDocumentsDir + QStringLiteral("/Logs/");
}

TFormMain::TFormMain(const QStringList& aArgs, TFaultdeskEnvironment aEnvironment)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), fEnv(std::move(aEnvironment)) {
    setWindowTitle(QStringLiteral("Quillmeres Support Assistant"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* top = new QWidget(this);
    top->setFixedHeight(TopHeight);
    top->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(10, 8, 10, 8);
    auto* imgApp = new QLabel(top);
    imgApp->setFixedSize(48, 48);
    imgApp->setPixmap(TFrameButton::Image(0).pixmap(48, 48));
    lblTitle = new QLabel(QStringLiteral("Quillmeres Support Assistant"), top);
    QFont titleFont(QStringLiteral("Roboto"));
    titleFont.setPixelSize(20);
    lblTitle->setFont(titleFont);
    lblTitle->setStyleSheet(QStringLiteral("color: #424F78;"));
    lblVersion = new QLabel(Build(), top);
    lblVersion->setStyleSheet(QStringLiteral("color: grey;"));
    btnClose = new QToolButton(top);
    btnClose->setText(QStringLiteral("\u2715"));
    btnClose->setAutoRaise(true);
    topLayout->addWidget(imgApp);
    topLayout->addWidget(lblTitle);
    topLayout->addStretch(1);
    topLayout->addWidget(lblVersion);
    topLayout->addWidget(btnClose);
    // Mouse events pass through the picture and the labels to the widgets beneath, so the window
    // can be dragged by them too. The close button is left out because it must receive its clicks.
    for (QWidget* w : std::initializer_list<QWidget*>{imgApp, lblTitle, lblVersion})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    root->addWidget(top);

    auto* grid = new QWidget(this);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(GridMargin, GridMargin, GridMargin, GridMargin);
    gridLayout->setSpacing(0);
    // Accepts "-withlog" as well as "/WithLog". A lone "-" or "/" and arguments without such a
    // prefix are ignored.
    QStringList switches;
    for (const QString& a : aArgs)
        if (a.size() > 1 && (a.startsWith(u'-') || a.startsWith(u'/')))
            switches << a.mid(1).toLower();
    int index = 0;
    for (const TTileSpec& t : Tiles) {
        // The function is held as a member pointer, so the call in the lambda needs the window as
        // its object; that is why it captures both.
        const auto action = t.Action;
        TFrameButton* tile = TFrameButton::New(grid, t.Image, QString::fromLatin1(t.Name), Text(t.Title),
                                               Text(t.Descr), [this, action] { (this->*action)(); });
        tile->setFixedSize(ItemWidth, ItemHeight);
        // With "-withlog" on the command line, the tile "btn2" gets true here and the others
        // false. Several switches can select several tiles.
        tile->SetSelect(switches.contains(QString::fromLatin1(t.Switch)));
        gridLayout->addWidget(tile, index / 2, index % 2);
        fTiles.push_back(tile);
        ++index;
    }
    root->addWidget(grid);

    fLayoutInfo = new QWidget(this);
    fLayoutInfo->setFixedHeight(InfoHeight);
    auto* infoLayout = new QHBoxLayout(fLayoutInfo);
    infoLayout->setContentsMargins(4, 4, 4, 4);
    rectInfo = new QFrame(fLayoutInfo);
    rectInfo->setObjectName(QStringLiteral("rectInfo"));
    rectInfo->setStyleSheet(QStringLiteral(
        "#rectInfo { background: rgba(255, 0, 0, 204); border: 1px solid red; border-radius: 8px; }"));
    auto* rectLayout = new QHBoxLayout(rectInfo);
    rectLayout->setContentsMargins(8, 0, 4, 0);
    lblInfo = new QLabel(rectInfo);
    lblInfo->setStyleSheet(QStringLiteral("color: white;"));
    btnCloseInfo = new QToolButton(rectInfo);
    btnCloseInfo->setText(QStringLiteral("\u2715"));
    btnCloseInfo->setAutoRaise(true);
    rectLayout->addWidget(lblInfo, 1);
    rectLayout->addWidget(btnCloseInfo);
    infoLayout->addWidget(rectInfo);
    root->addWidget(fLayoutInfo);

    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    connect(btnCloseInfo, &QToolButton::clicked, this, &TFormMain::HideMsg);
    // Hides the bar explicitly, which is what MessageShown tests, so the window starts without a
    // message.
    fLayoutInfo->setVisible(false);
}

void TFormMain::showEvent(QShowEvent* aEvent) {
    QWidget::showEvent(aEvent);
    if (fShown)
        return;
    // The size and the centring belong to the first show only; a window that is hidden and shown
    // again keeps the place the user gave it.
    fShown = true;
    // Counts the bar in when a message was set before the first show, because ShowMsg leaves the
    // height alone until then.
    const int height = 3 * ItemHeight + 2 * GridMargin + TopHeight + (MessageShown() ? InfoHeight : 0);
    setFixedSize(2 * ItemWidth + 2 * GridMargin, height);
    // Subtracting the window's own centre turns the centre of the screen into the position of the
    // top left corner. The available area leaves out task bars.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// Uses isHidden and not isVisible: a child of a window that is not on screen yet is never visible,
// even when it has been switched on. A message set before the first show would otherwise be
// missed.
bool TFormMain::MessageShown() const {
    return !fLayoutInfo->isHidden();
}
QString TFormMain::Message() const {
    return lblInfo->text();
}

void TFormMain::ShowMsg(const QString& aMsg) {
    lblInfo->setText(aMsg);
    // A second message only replaces the text. Growing again would leave the window one bar too
    // high, since HideMsg takes the height off once.
    if (MessageShown())
        return;
    if (fShown)
        setFixedHeight(height() + InfoHeight);
    fLayoutInfo->setVisible(true);
}

void TFormMain::HideMsg() {
    // Must do nothing when the bar is already hidden, or each extra call would cut InfoHeight off
    // the window.
    if (!MessageShown())
        return;
    fLayoutInfo->setVisible(false);
    if (fShown)
        setFixedHeight(height() - InfoHeight);
}

void TFormMain::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() == Qt::LeftButton) {
        isDraging = true;
        // Remembers the grabbed point in window coordinates, not screen coordinates; the move
        // handler relies on that.
        fDragStart = aEvent->position();
    }
    QWidget::mousePressEvent(aEvent);
}

void TFormMain::mouseMoveEvent(QMouseEvent* aEvent) {
    // Moves the window by the distance between the pointer and the grabbed point. Pressed at (100,
    // 20) and now at (130, 25), it shifts 30 right and 5 down, which brings the grabbed point back
    // under the pointer.
    if (isDraging)
        move(static_cast<int>(x() + aEvent->position().x() - fDragStart.x()),
             static_cast<int>(y() + aEvent->position().y() - fDragStart.y()));
    QWidget::mouseMoveEvent(aEvent);
}

void TFormMain::mouseReleaseEvent(QMouseEvent* aEvent) {
    isDraging = false;
    QWidget::mouseReleaseEvent(aEvent);
}

// Looks beside this program first and asks the user only when nothing is there. The result can be
// empty, or a path that StartApp still has to test.
QString TFormMain::GetFilename() {
    const QString beside = QDir(fEnv.AppDir).filePath(ProgramName);
    if (QFileInfo(beside).isFile())
        return beside;
    return fEnv.ChooseProgram ? fEnv.ChooseProgram() : QString();
}

void TFormMain::StartApp(const QStringList& aParams) {
    const QString program = GetFilename();
    // The leading "::" is needed: inside the class the plain name means this method and would not
    // reach the free function. The tests run from left to right, so nothing is started without an
    // existing file. A cancelled file dialog ends in the same message.
    if (program.isEmpty() || !QFileInfo(program).isFile() || !::StartApp(program, aParams))
        ShowMsg(Text("Quillmere program not found"));
}

// Searches the folder at each call, so a log written while this window is open is found.
QString TFormMain::GetMostRecentLog() const {
    return TFaultsiftRunner::FindLatestMainLog(fEnv.LogDir());
}

void TFormMain::DoOnLineSupport() {
    if (fEnv.OpenURL)
        fEnv.OpenURL(fEnv.SupportURL);
}

void TFormMain::DoStartWithLog() {
    StartApp({QStringLiteral("-logdetailed"), QStringLiteral("-showlog")});
}

void TFormMain::DoFactoryReset() {
    // Resets nothing itself: the started program receives the switches and does the work.
    StartApp({QStringLiteral("-firsttime"), QStringLiteral("-logdetailed")});
}

void TFormMain::DoShowLatestLog() {
    const QString log = GetMostRecentLog();
    // The file is tested again because it can disappear between the search and the opening. An
    // environment without the opening function does nothing and shows no message.
    if (log.isEmpty() || !QFileInfo::exists(log))
        ShowMsg(Text("Quillmere logfile not found"));
    else if (fEnv.OpenTextFile)
        fEnv.OpenTextFile(log);
}

void TFormMain::DoShowLogInExplorer() {
    const QString log = GetMostRecentLog();
    if (log.isEmpty() || !QFileInfo::exists(log))
        ShowMsg(Text("Quillmere logfile not found"));
    else if (fEnv.ShowFileInExplorer)
        fEnv.ShowFileInExplorer(log);
}

void TFormMain::DoGetExtendedLog() {
    // A second click while Faultsift runs (the window keeps reacting) starts nothing.
    if (fRunning)
        return;
    // LocateFaultsift returns a path even for a missing file, hence the test that follows.
    const QString faultsift = TFaultsiftRunner::LocateFaultsift(fEnv.AppDir);
    if (!QFileInfo(faultsift).isFile()) {
        ShowMsg(Text("Faultsift was not found next to this program."));
        return;
    }
    // Both lookups are done anew for each run, so every bundle gets a name of its own and the
    // newest logs.
    const QString zip = TFaultsiftRunner::MakeZipPath(ProgramName, fEnv.AppDocumentsDir);
    const QStringList logs = TFaultsiftRunner::FindLatestAppLogs(fEnv.LogDir());
    ShowMsg(Text("Collecting the extended log - please wait..."));
    QCoreApplication::processEvents();
    fRunning = true;
    // Blocks until Faultsift ends. The lambda is called between waits of WaitStepMs and handles
    // pending events, so the window keeps repainting. The 30 is passed on as the value of
    // "--days".
    const TFaultsiftResult result = TFaultsiftRunner::Run(
        faultsift, ProgramName, zip, 30, [] { QCoreApplication::processEvents(); }, logs);
    fRunning = false;
    // The order of the tests matters: a run that never started also has a non-zero exit code, and
    // would otherwise get the message of the next branch. Exit code 0 alone does not count as
    // success; the archive must exist as well.
    if (!result.Launched) {
        ShowMsg(Text("The extended log was not collected: ") + result.ErrorMsg);
    } else if (result.ExitCode != 0) {
        ShowMsg(Text("The extended log could not be collected: ") + result.ErrorMsg);
    } else if (QFileInfo::exists(result.ZipPath)) {
        // Shows the archive in its folder before the message appears, as that text speaks of the
        // selected file.
        if (fEnv.ShowFileInExplorer)
            fEnv.ShowFileInExplorer(result.ZipPath);
        ShowMsg(Text("Extended log saved. Please e-mail the selected file to") + u' ' + fEnv.SupportEmail +
                u'.');
    } else {
        ShowMsg(Text("The extended log archive was not created."));
    }
}
