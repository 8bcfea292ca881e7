// QuillmereFMX: the chart and navigation program.

#include "uProgram.h"
#include "uQuillApplication.h"

int main(int argc, char** argv) {
    TQuillApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("QuillmereFMX"));
    app.setDesktopFileName(QStringLiteral("QuillmereFMX"));
    if (RunApplication(app) == TRunOutcome::roSecondInstance)
        return 0;
    Shutdown();
    FreeMainForm();
    return 0;
}
