/*
 * Decides whether the polkit action installed in a folder belongs to a given updater. ReadAction
 * turns the policy file into a TPolkitAction; IsActionFor builds on it, compares the program the
 * action names with the updater, and then looks at who owns and can change the files. The user's
 * side asks this before it starts pkexec, and the privileged step asks it again when it runs under
 * pkexec.
 */
#include "uUpdaterPolkit.h"

#include "uFormat.h"
#include "uUpdateSigningKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <sys/stat.h>

namespace {

// A policy file is a few kilobytes; what is larger is something else.
constexpr qint64 cMaxPolicyBytes = 256 * 1024;

} // namespace

QString TUpdaterPolkit::ActionFile(const QString& aFolder) {
    return QDir(aFolder).filePath(cActionID + QStringLiteral(".policy"));
}

bool TUpdaterPolkit::ReadAction(const QString& aFile, TPolkitAction& aAction, QString& aError) {
    // What the caller passed in is cleared first. A file that turns out malformed further on can
    // leave aAction partly filled, so its contents count only when the result is true.
    aAction = TPolkitAction();
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > cMaxPolicyBytes) {
        aError = Format("the polkit action %s cannot be read", {aFile});
        return false;
    }
    QXmlStreamReader xml(&file);
    // The file names its document type; nothing is fetched or expanded for it.
    bool found = false;
    bool inAction = false;
    bool inDefaults = false;
    // readElementText reads through the closing tag, so the end branch below sees mainly the
    // containers. An XML error also makes atEnd true, which ends the loop.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("action")) {
                // Set anew at each action, so in a file with several actions only the elements of
                // cActionID are taken and the others are skipped.
                inAction = xml.attributes().value(QLatin1String("id")) == cActionID;
                found = found || inAction;
                if (inAction)
                    aAction.ID = cActionID;
            } else if (!inAction) {
                continue;
            } else if (name == QLatin1String("defaults")) {
                inDefaults = true;
            } else if (name == QLatin1String("message")) {
                // A message without xml:lang gives an empty string here, which is the key of the
                // untranslated text.
                const QString language = xml.attributes().value(QLatin1String("xml:lang")).toString();
                aAction.Messages.insert(language, xml.readElementText().simplified());
            } else if (name == QLatin1String("annotate")) {
                const QString key = xml.attributes().value(QLatin1String("key")).toString();
                const QString value = xml.readElementText().trimmed();
                if (key == QLatin1String("org.freedesktop.policykit.exec.path"))
                    aAction.ExecPath = value;
            } else if (inDefaults) {
                // The element's name becomes the key: <allow_active>auth_admin</allow_active>
                // gives Defaults["allow_active"] = "auth_admin".
                aAction.Defaults.insert(name.toString(), xml.readElementText().trimmed());
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("action"))
                inAction = false;
            else if (xml.name() == QLatin1String("defaults"))
                inDefaults = false;
        }
    }
    // Tested before found: a file cut off after the action's start has set found already, but is
    // still refused.
    if (xml.hasError()) {
        aError = Format("the polkit action %s is no policy file: %s", {aFile, xml.errorString()});
        return false;
    }
    if (!found) {
        aError = Format("%s holds no action %s", {aFile, cActionID});
        return false;
    }
    return true;
}

bool TUpdaterPolkit::IsActionFor(const QString& aUpdater, QString& aError, const QString& aFolder) {
    TPolkitAction action;
    if (!ReadAction(ActionFile(aFolder), action, aError))
        return false;
    const QString updater = QFileInfo(aUpdater).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist. Without the isEmpty test, a
    // missing updater and a missing exec.path would compare as equal.
    if (updater.isEmpty() || QFileInfo(action.ExecPath).canonicalFilePath() != updater) {
        aError = Format("the polkit action %s is for %s, not for %s", {cActionID, action.ExecPath, aUpdater});
        return false;
    }
    // What the administrator's password runs is root's alone: the action file, and the
    // updater with every folder above it (TUpdateSigningKey::IsProtected, judged against the
    // action file's owner).
    struct stat info {};
    // Root's ownership has to be settled first, because IsProtected below takes this file's owner
    // as its measure.
    if (::stat(QFile::encodeName(ActionFile(aFolder)).constData(), &info) != 0 || info.st_uid != 0) {
        aError = Format("the polkit action %s does not belong to root", {ActionFile(aFolder)});
        return false;
    }
    QString why;
    if (!TUpdateSigningKey::IsProtected(updater, ActionFile(aFolder), why)) {
        aError = Format("the updater %s is not root's alone: %s", {updater, why});
        return false;
    }
    return true;
}
