#pragma once

// Shown when the environment check fails: the program cannot start. Two ways on: start the
// support assistant Faultdesk for a factory reset, or send the log to support as a ticket
// (off the main thread); when that fails the user gets the log and the contact page to send it
// by hand.

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QWidget;
class TSupportTicketSender;

class TFormStartupError : public QDialog {
public:
    TFormStartupError();
    ~TFormStartupError() override;

    QLabel* lblTitle = nullptr;
    QWidget* layoutStartFaultdesk = nullptr;
    QLabel* lblStartFaultdesk = nullptr;
    QPushButton* btnStartFaultdesk = nullptr;
    QWidget* layoutOpenLog = nullptr;
    QLabel* lblOpenLog = nullptr;
    QPushButton* btnOpenLog = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnOK = nullptr;

    // Faultdesk beside the program's own executable (never from the current folder).
    static QString FaultdeskFilename();

    void btnStartFaultdeskClick();
    void btnOpenLogClick();

private:
    void SendSucceeded();
    void SendFailed();

    std::unique_ptr<TSupportTicketSender> fSender;
};
