#include "uDeployment.h"

#include "uFormat.h"
#include "uIniFile.h"
#include "uLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<TIniFile> gDeploymentIni;
QString gDeploymentFilename;

// Why aKey=aValue is not taken, or empty when it is.
QString RefusalOf(const QString& aKey, const QString& aValue) {
    if (aKey.size() > TDeployment::cMaxValueLength || aValue.size() > TDeployment::cMaxValueLength)
        return Format(QStringLiteral("%d characters, more than the %d a value may hold"),
                      {int(std::max(aKey.size(), aValue.size())), int(TDeployment::cMaxValueLength)});
    if (!aValue.isEmpty() && TDeployment::ServiceAddressKeys().contains(aKey, Qt::CaseInsensitive) &&
        !TDeployment::IsServiceAddress(aValue)) {
        // The address is shown without what may be a password in it.
        const QUrl url(aValue);
        const QString shown = url.isValid() ? url.toDisplayString(QUrl::RemoveUserInfo) : QString();
        return shown.isEmpty() ? QStringLiteral("no https address")
                               : Format(QStringLiteral("%s is no https address"), {shown});
    }
    return QString();
}

} // namespace

QString TDeployment::Find(const QString& aProgramDir) {
    const QDir folder(aProgramDir);
    for (const QString& candidate :
         {folder.filePath(cFileName),
          QDir::cleanPath(folder.filePath(QStringLiteral("../share/quillmerefmx/") + cFileName))})
        if (QFileInfo::exists(candidate))
            return candidate;
    return QString();
}

void TDeployment::Load(const QString& aFilename) {
    gDeploymentIni.reset();
    gDeploymentFilename.clear();
    if (aFilename.isEmpty())
        return;
    const auto unusable = [&](const QString& aWhy) {
        LogError(
            Format(QStringLiteral("TDeployment.Load: %s cannot be used (%s); the built-in addresses stay"),
                   {aFilename, aWhy}));
    };
    std::unique_ptr<TIniFile> file;
    try {
        file = std::make_unique<TIniFile>(aFilename);
    } catch (const EIniFileError& e) {
        unusable(e.Message());
        return;
    }
    if (!file->SectionExists(cSection)) {
        unusable(Format(QStringLiteral("it holds no [%s] section"), {cSection}));
        return;
    }
    // Only what is taken stays in memory: the file as read may hold megabytes of anything.
    const QStringList keys = file->ReadSection(cSection);
    if (keys.isEmpty()) {
        unusable(Format(QStringLiteral("its [%s] section holds no key"), {cSection}));
        return;
    }
    std::vector<std::pair<QString, QString>> accepted;
    for (const QString& key : keys) {
        const QString value = file->ReadString(cSection, key, QString()).trimmed();
        if (const QString why = RefusalOf(key, value); !why.isEmpty()) {
            const QString name = key.size() > 64 ? key.left(64) + QStringLiteral("...") : key;
            LogWarning(
                Format(QStringLiteral("TDeployment.Load: %s of %s is refused (%s); the built-in value stays"),
                       {name, aFilename, why}));
            continue;
        }
        accepted.emplace_back(key, value);
    }
    file->Clear();
    for (const auto& [key, value] : accepted)
        file->WriteString(cSection, key, value);
    gDeploymentIni = std::move(file);
    gDeploymentFilename = aFilename;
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

const QStringList& TDeployment::ServiceAddressKeys() {
    static const QStringList keys{QStringLiteral("accounturl"), QStringLiteral("updateurl"),
                                  QStringLiteral("nautilofturl"), QStringLiteral("supportticketurl"),
                                  QStringLiteral("statisticsurl")};
    return keys;
}

bool TDeployment::IsServiceAddress(const QString& aValue) {
    const QUrl url(aValue, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}
