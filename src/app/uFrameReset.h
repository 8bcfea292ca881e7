#pragma once

// The interactive reset ("/RESET"): four pages over the chart's picture. Page 1 explains what
// the reset does (with a warning when the first-run services cannot be reached), page 2 asks
// where the routes and tracks are to be kept, page 3 lists the steps and starts the reset,
// page 4 says it is done. Every "no" and "stop" closes the pages with nothing changed; the
// reset itself is the main window's (OnPerformReset), its progress comes in through
// UpdateProgress and is shown after the running event.
//
// Main thread only.

#include "uUpdateTypes.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPixmap;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class TFrameReset : public QWidget {
public:
    explicit TFrameReset(QWidget* aOwner);
    ~TFrameReset() override;

    // Shows the first page; aServicesAvailable says whether the first-run services answered.
    void PerformReset(bool aServicesAvailable);
    void UpdateProgress(const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg);
    void Close();
    void CheckItem(QListWidgetItem* aItem);
    void SetBackground(const QPixmap& aPicture);

    void btnResetNoClick();
    void btnGotoPage2Click();
    void btnGotoPage3Click();
    void btnSelectUserDirClick();
    // The folder the user picked in the chooser (empty: none picked).
    void UserDirChosen(const QString& aFolder);
    void btnResetClick();
    void btnReadyClick();

    bool MoveUserFiles() const { return fMoveUserFiles; }
    QString UserDir() const;

    std::function<void()> OnClose;
    // The reset: moves the user's files when asked, then the main window resets.
    std::function<void()> OnPerformReset;
    // Copies the documents into the chosen folder; false (with the reason) when refused or
    // incomplete. The reset goes on in the old folder then.
    std::function<bool(const QString& aFolder, QString& aError)> OnMoveUserFiles;
    // Waits between the checked steps (blocking); the tests make it shorter.
    int fStepWaitMs = 500;

    QLabel* BkGndImage = nullptr;
    QStackedWidget* tcReset = nullptr;
    QWidget* tiPage1 = nullptr;
    QWidget* tiPage2 = nullptr;
    QWidget* tiPage3 = nullptr;
    QWidget* tiPage4 = nullptr;
    QWidget* rectNoUpdateService = nullptr;
    QPushButton* btnResetNo = nullptr;
    QPushButton* btnResetYes = nullptr;
    QLineEdit* editUserDir = nullptr;
    QPushButton* btnSelectUserDir = nullptr;
    QPushButton* btnAbort1 = nullptr;
    QPushButton* btnGotoPage3 = nullptr;
    QListWidget* lbProgress = nullptr;
    QListWidgetItem* itemStep1 = nullptr;
    QListWidgetItem* itemStep2 = nullptr;
    QListWidgetItem* itemStep3 = nullptr;
    QListWidgetItem* itemStep4 = nullptr;
    QListWidgetItem* itemStep5 = nullptr;
    QPushButton* btnAbort2 = nullptr;
    QPushButton* btnReset = nullptr;
    QProgressBar* Animation = nullptr;
    QPushButton* btnReady = nullptr;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    QWidget* MakePage(const QString& aTitle);
    void DoPerformReset();
    void Wait(int aMs);

    bool fMoveUserFiles = false;
    bool fClosed = false;
};

// The reset pages while they exist.
extern TFrameReset* FrameReset;
