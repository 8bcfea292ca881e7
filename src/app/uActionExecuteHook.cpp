/*
 * Connects to the triggered signal of each action it meets and passes the trigger on to
 * OnActionExecute. Take does the connecting, for the window's existing actions in the constructor
 * and for later ones from the event filter on the application.
 */
#include "uActionExecuteHook.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>

namespace {
const char* const cHookedProperty = "qfmxActionHook";
// Starts at 1 because an action without the property reads as 0, which must not equal a hook's id.
int gNextHookId = 1;
} // namespace

TActionExecuteHook::TActionExecuteHook(QObject* aWindow) : QObject(aWindow), fId(gNextHookId++) {
    for (QAction* action : aWindow->findChildren<QAction*>())
        Take(action);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TActionExecuteHook::~TActionExecuteHook() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QString TActionExecuteHook::ActionName(const QAction* aAction) {
    if (!aAction->objectName().isEmpty())
        return aAction->objectName();
    QString text = aAction->text();
    // A doubled ampersand is a literal one, so it is parked while single marks go: "Save &&
    // &Close" becomes "Save & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

bool TActionExecuteHook::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // An action is fully made by the time it is added to a widget.
    if (aEvent->type() == QEvent::ActionAdded)
        if (QAction* action = static_cast<QActionEvent*>(aEvent)->action())
            Take(action);
    return QObject::eventFilter(aWatched, aEvent);
}

void TActionExecuteHook::Take(QAction* aAction) {
    // An action added to a second widget arrives here again; a second connection would report each
    // trigger twice.
    if (aAction->property(cHookedProperty).toInt() == fId)
        return;
    aAction->setProperty(cHookedProperty, fId);
    QObject::connect(aAction, &QAction::triggered, this, [this, aAction] {
        bool handled = false;
        if (OnActionExecute)
            OnActionExecute(aAction, handled);
    });
}
