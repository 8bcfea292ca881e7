/*
 * Logs exceptions and tells the user when one ends the program. TApplicationExceptionPolicy writes
 * the exception through LogExceptionBlock and, for a fatal one, sets the shutdown globals, shows
 * the notice with a screenshot and asks Qt to quit. NotifyFatalError tries the full dialog first
 * and falls back on ShowNativeError. Steps that can fail themselves run inside RunLogged, whose
 * result tells NotifyFatalError whether the dialog worked.
 */
#include "uFatalError.h"

#include "uDM_Language.h"
#include "uDlgFatalError.h"
#include "uFileErrors.h"
#include "uFormat.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uObject.h"

#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QWidget>

#include <boost/stacktrace.hpp>

#include <cstdio>
#include <filesystem>
#include <new>
#include <sstream>

namespace {

// The support address shown when not even the dialog can be shown.
const QString cSupportEMail = QStringLiteral("support@quillmere.nl");

// The trace is taken at this call, so frames already unwound by a catch are not in it.
QString StackText() {
    std::ostringstream out;
    out << boost::stacktrace::stacktrace();
    return QString::fromStdString(out.str());
}

} // namespace

// The sequence number is padded with zeros to six digits: 42 is written as #000042.
void LogExceptionBlock(const QString& aHeadline) {
    RunLogged("LogExceptionBlock", [&] {
        Log(QStringLiteral("!!! ----------"));
        // The number is the one the next line gets: the headline itself.
        LogError(aHeadline + Format(QStringLiteral(" (call stack: see #%s in %s)"),
                                    {QStringLiteral("%1").arg(PeekNextLogSeq() + 1, 6, 10, QChar(u'0')),
                                     ExceptionsLogFilename()}));
        LogException(StackText());
        Log(QStringLiteral("!!! ----------"));
    });
}

// The tests run from top to bottom and the first match wins. A std::filesystem error gets the
// EInOutError wording with its first path only, so a failed rename names the source and not the
// target.
QString EscapedExceptionHeadline(const std::exception& aError) {
    const QString className = ExceptionClassName(aError);
    if (dynamic_cast<const EFOpenError*>(&aError))
        return Format(QStringLiteral("Application unexpectedly shut down (EFOpenError) - %s: %s"),
                      {className, ExceptionMessage(aError)});
    if (const auto* io = dynamic_cast<const EInOutError*>(&aError))
        return Format(
            QStringLiteral("Application unexpectedly shut down (EInOutError) - %s (code %d, path %s)"),
            {io->Message(), io->ErrorCode(), io->Path()});
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&aError))
        return Format(
            QStringLiteral("Application unexpectedly shut down (EInOutError) - %s (code %d, path %s)"),
            {ExceptionMessage(aError), fs->code().value(), QString::fromStdString(fs->path1().string())});
    return Format(QStringLiteral("Application unexpectedly shut down - %s: %s"),
                  {className, ExceptionMessage(aError)});
}

QByteArray MakeScreenshotBytes(QWidget* aWidget) {
    if (!aWidget)
        return QByteArray();
    QByteArray bytes;
    RunLogged("MakeScreenshotBytes", [&] {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The buffer writes straight into bytes, so a failed save has to clear what may already be
        // there.
        if (!aWidget->grab().save(&buffer, "PNG"))
            bytes.clear();
    });
    return bytes;
}

void ShowNativeError(const QString& aText) {
    RunLogged("ShowNativeError", [&] {
        // A message box needs a QApplication. Without one, or on the offscreen platform where
        // nobody could close the box, the text goes to stderr.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
            QGuiApplication::platformName() != QStringLiteral("offscreen")) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillmeres"), aText, QMessageBox::Ok);
            box.exec();
        } else {
            std::fprintf(stderr, "Quillmeres: %s\n", aText.toLocal8Bit().constData());
        }
    });
}

// The dialog is tried only when DM_Language exists. If it is missing or the dialog fails, shown
// stays false and the plain box follows, with the untranslated Dutch text when there is no
// language module.
void NotifyFatalError(const QByteArray& aScreenshot) {
    bool shown = false;
    if (DM_Language)
        shown = RunLogged("NotifyFatalError", [&] {
            TDlgFatalError::Execute(
                InlineText(QStringLiteral("Sorry... de applicatie is onverwacht afgebroken.")), QString(),
                QString(), aScreenshot);
        });
    if (!shown) {
        const QString text = QStringLiteral("De applicatie is onverwacht afgebroken. Stuur ons de log naar");
        ShowNativeError((DM_Language ? InlineText(text) : text) + u' ' + cSupportEMail + u'.');
    }
}

bool TApplicationExceptionPolicy::IsFatal(const std::exception& aError) {
    return dynamic_cast<const std::bad_alloc*>(&aError) != nullptr;
}

// The dialog runs an event loop of its own, so another exception can arrive here before the first
// is finished. The flag turns that one away without logging it, and the result is false.
bool TApplicationExceptionPolicy::DoApplicationException(const std::exception& aError) {
    if (fHandlingApplicationException)
        return false;
    fHandlingApplicationException = true;
    // The destructor resets the flag on each way out, also when something below throws; otherwise
    // all later exceptions would be ignored.
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear{fHandlingApplicationException};

    const bool fatal = IsFatal(aError);
    LogExceptionBlock(
        Format(QStringLiteral("EXCEPTION - %s: %s"), {ExceptionClassName(aError), ExceptionMessage(aError)}));
    if (!fatal)
        return false;

    // The shutdown globals are set before the dialog opens, so they already hold while its event
    // loop runs.
    paramShowLogOnExit = false;
    gRestartApplication = false;
    gShouldRunUpdater = false;
    gShutdownReason = TShutdownReason::srFatalException;
    gShutdownReasonDetail = ExceptionClassName(aError);
    NotifyFatalError(MakeScreenshotBytes(fScreenshotSource));
    RunLogged("TFormMain.DoApplicationException",
              [] { Log(QStringLiteral("[Fatal exception] Dialog closed; calling Application.Terminate")); });
    QCoreApplication::quit();
    return true;
}
