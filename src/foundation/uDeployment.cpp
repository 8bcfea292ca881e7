#include "uDeployment.h"

#include "uIniFile.h"
#include "uLogging.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<TIniFile> gDeploymentIni;
QString gDeploymentFilename;

} // namespace

QString TDeployment::Find(const QString& aProgramDir) {
    const QDir folder(aProgramDir);
    for (const QString& candidate :
         {folder.filePath(cFileName),
          QDir::cleanPath(folder.filePath(QStringLiteral("../share/quillmerefmx/") + cFileName))})
        if (QFileInfo(candidate).isFile())
            return candidate;
    return QString();
}

void TDeployment::Load(const QString& aFilename) {
    gDeploymentIni.reset();
    gDeploymentFilename.clear();
    if (aFilename.isEmpty())
        return;
    try {
        gDeploymentIni = std::make_unique<TIniFile>(aFilename);
        gDeploymentFilename = aFilename;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TDeployment.Load: %1 cannot be read (%2); the built-in addresses stay")
                     .arg(aFilename, QString::fromUtf8(e.what())));
    }
}

const TIniFile* TDeployment::Ini() {
    return gDeploymentIni.get();
}

QString TDeployment::Filename() {
    return gDeploymentFilename;
}

QString TDeployment::Value(const QString& aKey, const QString& aDefault) {
    if (!gDeploymentIni)
        return aDefault;
    const QString value = gDeploymentIni->ReadString(cSection, aKey, QString()).trimmed();
    return value.isEmpty() ? aDefault : value;
}
