#pragma once

// The program's application object: exceptions that reach Qt's event loop are handed to the
// main window's policy instead of ending the process (Qt does not let them cross the loop).

#include <QApplication>

#include <exception>
#include <functional>

class TQuillApplication : public QApplication {
public:
    TQuillApplication(int& aArgc, char** aArgv);
    bool notify(QObject* aReceiver, QEvent* aEvent) override;

    // The application's exception event; unset, an exception is logged and survived.
    std::function<void(const std::exception&)> OnException;
};
