#pragma once

// How an exception that reached the event loop is judged and told, and how the user learns that
// the program stopped unexpectedly.

#include <QByteArray>
#include <QString>

#include <exception>

class QWidget;

// "!!! ----------", the error line with aHeadline followed by " (call stack: see #nnnnnn in
// <exceptions log>)", the call stack into the exceptions log, "!!! ----------". Never raises.
void LogExceptionBlock(const QString& aHeadline);

// The headline of an exception that ended start-up or the application loop: a file that would
// not open, a failed read or write of a file (with its error code and path; the standard
// library's file-system errors count as those) and any other exception each have their own.
QString EscapedExceptionHeadline(const std::exception& aError);

// A PNG of aWidget (the main window's layoutMain); empty when there is none or it fails.
QByteArray MakeScreenshotBytes(QWidget* aWidget);

// Tells the user the program stopped unexpectedly: the fatal-error dialog when the language
// module exists, else a plain error box. aScreenshot may be empty. Never raises.
void NotifyFatalError(const QByteArray& aScreenshot);

// A plain error box with the caption "Quillmeres" (stderr when there is no display).
void ShowNativeError(const QString& aText);

// The main window's policy for exceptions that reach the event loop: every one is logged; an
// out-of-memory exception is fatal and ends the program through the fatal-error dialog and
// the shutdown steps; any other is survived. A second exception while one is being handled
// (for example from inside the dialog) is ignored.
class TApplicationExceptionPolicy {
public:
    // aScreenshotSource is the widget whose picture goes with the fatal-error report.
    void SetScreenshotSource(QWidget* aWidget) { fScreenshotSource = aWidget; }
    // Returns true when the exception was fatal (the application has been asked to quit).
    bool DoApplicationException(const std::exception& aError);
    static bool IsFatal(const std::exception& aError);

private:
    QWidget* fScreenshotSource = nullptr;
    bool fHandlingApplicationException = false;
};
