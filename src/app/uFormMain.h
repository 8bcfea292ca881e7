#pragma once

// The main window. For now it holds the chart area (empty) and the application-exception
// policy; the rest of the window is assembled around layoutMain as the program grows.

#include "uFatalError.h"

#include <QMainWindow>

class TFormMain : public QMainWindow {
public:
    TFormMain();
    ~TFormMain() override;

    QWidget* layoutMain = nullptr;
    TApplicationExceptionPolicy& ExceptionPolicy() { return fExceptionPolicy; }

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    TApplicationExceptionPolicy fExceptionPolicy;
    bool fShownOnce = false;
};

extern TFormMain* FormMain;
