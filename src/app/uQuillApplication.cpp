/*
 * Catches a std::exception thrown while an event is delivered and hands it to OnException, or logs
 * it when that is unset; the event then counts as not handled.
 */
#include "uQuillApplication.h"

#include "uFatalError.h"
#include "uFormat.h"
#include "uObject.h"

TQuillApplication::TQuillApplication(int& aArgc, char** aArgv) : QApplication(aArgc, aArgv) {}

bool TQuillApplication::notify(QObject* aReceiver, QEvent* aEvent) {
    try {
        return QApplication::notify(aReceiver, aEvent);
    } catch (const std::exception& e) {
        if (OnException)
            OnException(e);
        else
            LogExceptionBlock(
                Format(QStringLiteral("EXCEPTION - %s: %s"), {ExceptionClassName(e), ExceptionMessage(e)}));
    }
    return false;
}
