#include "uFormMain.h"

#include "uFormSplash.h"
#include "uGlobalParams.h"
#include "uQuillApplication.h"
#include "uVersionInfo.h"

#include <QShowEvent>

TFormMain* FormMain = nullptr;

TFormMain::TFormMain() {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(GetTitle() + (paramDebugModus ? QStringLiteral(" [DEBUG]") : QString()));
    layoutMain = new QWidget(this);
    layoutMain->setObjectName(QStringLiteral("layoutMain"));
    layoutMain->setAutoFillBackground(true);
    setCentralWidget(layoutMain);
    resize(1280, 800);
    fExceptionPolicy.SetScreenshotSource(layoutMain);
    // With "debugging" the exceptions go to the debugger's view instead of the policy.
    if (auto* app = dynamic_cast<TQuillApplication*>(QCoreApplication::instance()); app && !paramDebugging)
        app->OnException = [this](const std::exception& e) { fExceptionPolicy.DoApplicationException(e); };
    FormMain = this;
}

TFormMain::~TFormMain() {
    if (auto* app = dynamic_cast<TQuillApplication*>(QCoreApplication::instance()))
        app->OnException = nullptr;
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::showEvent(QShowEvent* aEvent) {
    QMainWindow::showEvent(aEvent);
    if (fShownOnce)
        return;
    fShownOnce = true;
    if (FormSplash)
        FormSplash->CloseForm();
}
