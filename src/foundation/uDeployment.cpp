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

// A plain http address with a host and without user information.
bool IsPlainAddress(const QString& aValue) {
    const QUrl url(aValue, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("http") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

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
    if (!aValue.isEmpty() && TDeployment::PlainAddressKeys().contains(aKey, Qt::CaseInsensitive) &&
        !TDeployment::IsServiceAddress(aValue) && !IsPlainAddress(aValue)) {
        const QUrl url(aValue);
        const QString shown = url.isValid() ? url.toDisplayString(QUrl::RemoveUserInfo) : QString();
        return shown.isEmpty() ? QStringLiteral("no http or https address")
                               : Format(QStringLiteral("%s is no http or https address"), {shown});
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
        // Said once, here: the planner's requests then go in the clear.
        if (IsPlainAddress(value) && PlainAddressKeys().contains(key, Qt::CaseInsensitive))
            Log(Format(QStringLiteral("TDeployment.Load: %s=%s is plain http; the requests sent there "
                                      "carry no secret"),
                       {key, value}));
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
    static const QStringList keys{QStringLiteral("accounturl"),    QStringLiteral("updateurl"),
                                  QStringLiteral("nautilofturl"),  QStringLiteral("supportticketurl"),
                                  QStringLiteral("statisticsurl"), QStringLiteral("zevro2url"),
                                  QStringLiteral("vavuvezuzourl")};
    return keys;
}

const QStringList& TDeployment::PlainAddressKeys() {
    static const QStringList keys{QStringLiteral("zevrourl"), QStringLiteral("osrmurl")};
    return keys;
}

bool TDeployment::IsServiceAddress(const QString& aValue) {
    const QUrl url(aValue, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}
