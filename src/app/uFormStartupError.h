#pragma once

// Shown when the environment check fails: the program cannot start. Two ways on: start the
// support assistant Faultdesk for a factory reset, or send the log to support.

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

class TFormStartupError : public QDialog {
public:
    TFormStartupError();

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
};
