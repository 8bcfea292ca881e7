#pragma once

// Faultdesk's main window: six tiles that open the support site, start QuillmereFMX with
// detailed logging, show its newest log, reset it, show the log in the file manager and collect
// the extended log through Faultsift; a message strip at the bottom reports what went wrong.
//
// The window is borderless and is dragged by its own surface. Switches of the command line
// ("-support", "/GETEXTENDEDLOG", …) only highlight their tiles; nothing runs until a click.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QGridLayout;
class QLabel;
class QToolButton;
class TFrameButton;

// Where Faultdesk looks and how it reaches the desktop. The defaults are the program's own;
// tests give folders of their own.
struct TFaultdeskEnvironment {
    QString AppDir;          // Faultdesk's own folder, where QuillmereFMX and Faultsift are
    QString AppDocumentsDir; // the program's documents folder, with "Logs" and "Support"
    QString SupportURL;
    QString SupportEmail;
    // The file chooser of QuillmereFMX; empty when cancelled.
    std::function<QString()> ChooseProgram;
    std::function<bool(const QString&)> ShowFileInExplorer;
    std::function<bool(const QString&)> OpenTextFile;
    std::function<bool(const QString&)> OpenURL;

    // Faultdesk's folder and settings ("SupportURL", "SupportEmail" of its configuration file).
    static TFaultdeskEnvironment Default(QWidget* aDialogParent);
    QString LogDir() const;
};

class TFormMain : public QWidget {
    Q_OBJECT

public:
    TFormMain(const QStringList& aArgs, TFaultdeskEnvironment aEnvironment);

    static constexpr int ItemWidth = 256;
    static constexpr int ItemHeight = 125;
    static constexpr int GridMargin = 16;
    static constexpr int TopHeight = 65;
    static constexpr int InfoHeight = 33;

    void ShowMsg(const QString& aMsg);
    void HideMsg();
    bool MessageShown() const;
    QString Message() const;
    TFrameButton* Tile(int aIndex) const { return fTiles.at(static_cast<std::size_t>(aIndex)); }
    int TileCount() const { return static_cast<int>(fTiles.size()); }

    // The tile actions.
    void DoOnLineSupport();
    void DoStartWithLog();
    void DoShowLatestLog();
    void DoFactoryReset();
    void DoShowLogInExplorer();
    void DoGetExtendedLog();

    QString GetFilename();
    QString GetMostRecentLog() const;
    void StartApp(const QStringList& aParams);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QToolButton* btnClose = nullptr;
    QFrame* rectInfo = nullptr;
    QLabel* lblInfo = nullptr;
    QToolButton* btnCloseInfo = nullptr;

protected:
    void showEvent(QShowEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    TFaultdeskEnvironment fEnv;
    std::vector<TFrameButton*> fTiles;
    QWidget* fLayoutInfo = nullptr;
    bool fShown = false;
    bool fRunning = false;
    bool isDraging = false;
    QPointF fDragStart;
};
