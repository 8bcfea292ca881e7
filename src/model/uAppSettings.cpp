#include "uAppSettings.h"

#include "uDeployment.h"
#include "uFMX.Base64Utils.h"
#include "uIniFile.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uVersionInfo.h"

#include <QDate>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>

using ordered_json = nlohmann::ordered_json;

const QString TAppSettings::cDefaultUpdateURL =
    QStringLiteral("https://updates.kestrava.nl/quillmerefmx/updates/");
const QString TAppSettings::cDefaultNautiloftURL = QStringLiteral("https://webshop.nautiloft.nl/_api/v2");
const QString TAppSettings::cDefaultNautiloftAPIKey = QStringLiteral("5A1C3E7B9D2F4A6C8E0B1D3F");
int TLocalApp::RunningVersionMajor() {
    return XAID.MajorVersion;
}
int TLocalApp::RunningVersionMinor() {
    return XAID.MinorVersion;
}

namespace {
const QString cSection = QStringLiteral("application");
const QString cMicroSection = QStringLiteral("application_micromessage");
const QString cAppSection = QStringLiteral("application_update");
const QString cLibrarySection = QStringLiteral("application_library");
const QString cDateFormat = QStringLiteral("yyyy-MM-dd");

QString DateToText(double aDate) {
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(aDate))).toString(cDateFormat);
}

bool TextToDate(const QString& aText, double& aDate) {
    const QDate d = QDate::fromString(aText.trimmed(), cDateFormat);
    if (!d.isValid())
        return false;
    aDate = static_cast<double>(QDate(1899, 12, 30).daysTo(d));
    return true;
}

double ReadDate(TIniFile* aIniFile, const QString& aSection, const QString& aKey, const QString& aWarning) {
    const QString text = aIniFile->ReadString(aSection, aKey, DateToText(DEFAULT_DATE));
    double value = DEFAULT_DATE;
    if (!TextToDate(text, value)) {
        Log(aWarning.arg(text), TLogLevel::llWarning);
        value = DEFAULT_DATE;
    }
    return value;
}

// What is written when a message came without a picture: one transparent pixel, so the
// stored path always names a readable picture.
QImage EmptyPicture() {
    QImage img(1, 1, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

QString PictureBeside(TIniFile* aIniFile, const QString& aName) {
    return QFileInfo(aIniFile->FileName()).absolutePath() + QLatin1Char('/') + aName;
}

bool ImageFromBase64(const QString& aBase64, QImage& aImage) {
    const auto decoded =
        QByteArray::fromBase64Encoding(aBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    QImage img;
    if (!img.loadFromData(*decoded))
        return false;
    aImage = img;
    return true;
}

// Percent-decoding that refuses what is not a well-formed encoding of UTF-8 text.
bool UrlDecodeStrict(const QString& aText, QString& aResult) {
    const QByteArray raw = aText.toUtf8();
    QByteArray bytes;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '%') {
            if (i + 2 >= raw.size())
                return false;
            const QByteArray hex = raw.mid(i + 1, 2);
            bool ok = false;
            const int v = hex.toInt(&ok, 16);
            if (!ok || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                !std::isxdigit(static_cast<unsigned char>(hex[1])))
                return false;
            bytes.append(static_cast<char>(v));
            i += 2;
        } else if (c == '+') {
            bytes.append(' ');
        } else {
            bytes.append(c);
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    aResult = decoder.decode(bytes);
    return !decoder.hasError();
}

QString UrlEncode(const QString& aText) {
    return QString::fromLatin1(QUrl::toPercentEncoding(aText));
}

// Keeps a news-item list as the JSON array it was read from, until the online services
// install their own list.
class TNewsItemsJSON : public TCustomNewsItems {
public:
    void FromJSON(const QString& aJSON) override {
        ordered_json doc;
        QString error = QStringLiteral("JSON parse error: empty text");
        if (!TryParseJSONValue(aJSON, doc, [&error](const QString& aMessage) { error = aMessage; }))
            throw EQuillError(error);
        if (!doc.is_array())
            throw EQuillError(QStringLiteral("not a list of news items"));
        ordered_json items = ordered_json::array();
        for (auto& item : doc)
            if (!item.is_null())
                items.push_back(std::move(item));
        fItems = std::move(items);
        if (fOnHasChanged)
            fOnHasChanged(this);
    }
    QString ToJSON() const override { return QString::fromStdString(fItems.dump()); }
    int Count() const override { return static_cast<int>(fItems.size()); }

private:
    ordered_json fItems = ordered_json::array();
};
} // namespace

// ---------------------------------------------------------------------------------------------

std::function<std::unique_ptr<TCustomNewsItems>()> TCustomNewsItems::Factory;

std::unique_ptr<TCustomNewsItems> TCustomNewsItems::Create() {
    if (Factory)
        return Factory();
    return std::make_unique<TNewsItemsJSON>();
}

// ---------------------------------------------------------------------------------------------

TLocalMicroMessage::TLocalMicroMessage() : fToDate(DEFAULT_DATE), fFromDate(DEFAULT_DATE) {}

void TLocalMicroMessage::CopyFrom(const TMicroMessage* aMicroMsg) {
    if (!aMicroMsg)
        return;
    fTitle = aMicroMsg->fTitle;
    fFromDate = aMicroMsg->fFromDate;
    fToDate = aMicroMsg->fToDate;
    if (!ImageFromBase64(aMicroMsg->fImageBase64, fBitmap))
        Log(QStringLiteral("TLocalMicroMessage.CopyFrom: error converting bitmap"), TLogLevel::llError);
    if (fOnHasChanged)
        fOnHasChanged(this);
}

bool TLocalMicroMessage::MustShow(double aDate) const {
    const double day = std::floor(aDate);
    return std::floor(fFromDate) <= day && day <= std::floor(fToDate);
}

void TLocalMicroMessage::LoadProperties(TIniFile* aIniFile) {
    if (!aIniFile)
        return;
    fTitle = aIniFile->ReadString(cMicroSection, QStringLiteral("micromsgtitle"), QString());
    if (fTitle.isEmpty())
        aIniFile->EraseSection(cMicroSection);
    fFromDate = ReadDate(
        aIniFile, cMicroSection, QStringLiteral("micromsgfromdate"),
        QStringLiteral("TLocalMicroMessage.LoadProperties: invalid fromdate value \"%1\", using default"));
    fToDate = ReadDate(
        aIniFile, cMicroSection, QStringLiteral("micromsgtodate"),
        QStringLiteral("TLocalMicroMessage.LoadProperties: invalid todate value \"%1\", using default"));
    const QString image = aIniFile->ReadString(cMicroSection, QStringLiteral("micromsgimage"), QString());
    if (!image.isEmpty() && QFileInfo::exists(image)) {
        QImage loaded;
        if (loaded.load(image))
            fBitmap = loaded;
        else
            Log(QStringLiteral("Error loading TLocalMicroMessage"), TLogLevel::llError);
    }
}

void TLocalMicroMessage::SaveProperties(TIniFile* aIniFile) {
    if (!aIniFile)
        return;
    if (fTitle.isEmpty()) {
        aIniFile->EraseSection(cMicroSection);
        return;
    }
    aIniFile->WriteString(cMicroSection, QStringLiteral("micromsgtitle"), fTitle);
    aIniFile->WriteString(cMicroSection, QStringLiteral("micromsgfromdate"), DateToText(fFromDate));
    aIniFile->WriteString(cMicroSection, QStringLiteral("micromsgtodate"), DateToText(fToDate));
    const QString image = PictureBeside(aIniFile, QStringLiteral("imgmicromessage.png"));
    SaveSettingsPicture(fBitmap.isNull() ? EmptyPicture() : fBitmap, image, "PNG");
    aIniFile->WriteString(cMicroSection, QStringLiteral("micromsgimage"), image);
}

// ---------------------------------------------------------------------------------------------

TLocalApp::TLocalApp()
    : fVersionMajor(RunningVersionMajor()), fVersionMinor(RunningVersionMinor()), fDate(DEFAULT_DATE) {}

void TLocalApp::UpdateFrom(const TApp* aApp) {
    const bool newer =
        aApp &&
        (aApp->fVersionMajor > RunningVersionMajor() ||
         (aApp->fVersionMajor == RunningVersionMajor() && aApp->fVersionMinor > RunningVersionMinor()));
    if (!newer) {
        fIsNewVersion = false;
        return;
    }
    fTitle = aApp->fTitle;
    fBody = aApp->fBody;
    if (!ImageFromBase64(aApp->fImageBase64, fBitmap))
        Log(QStringLiteral("TLocalApp.UpdateFrom: Error converting bitmap"), TLogLevel::llError);
    fVersionMajor = aApp->fVersionMajor;
    fVersionMinor = aApp->fVersionMinor;
    fIsNewVersion = true;
    fIsUserInformed = false;
    fDate = aApp->fDate;
    fHighPriority = aApp->fHighPriority;
    fURL = aApp->fURL;
    if (fOnHasChanged)
        fOnHasChanged(this);
}

void TLocalApp::SetDownloadedFilename(const QString& aValue) {
    if (aValue == fDownloadedFilename)
        return;
    fDownloadedFilename = aValue;
    if (fOnHasChanged)
        fOnHasChanged(this);
}

bool TLocalApp::GetIsDownloaded() const {
    return !fDownloadedFilename.isEmpty() && QFileInfo::exists(fDownloadedFilename);
}

bool TLocalApp::IsInstalled() const {
    return RunningVersionMajor() == fVersionMajor && RunningVersionMinor() == fVersionMinor;
}

void TLocalApp::LoadProperties(TIniFile* aIniFile) {
    if (!aIniFile)
        return;
    fTitle = aIniFile->ReadString(cAppSection, QStringLiteral("apptitle"), QString());
    if (fTitle.isEmpty())
        aIniFile->EraseSection(cAppSection);
    if (!UrlDecodeStrict(aIniFile->ReadString(cAppSection, QStringLiteral("appbody"), QString()), fBody)) {
        fBody.clear();
        Log(QStringLiteral("TLocalApp.LoadProperties: invalid URL-encoded body, ignored"),
            TLogLevel::llWarning);
    }
    const QString image = aIniFile->ReadString(cAppSection, QStringLiteral("appimage"), QString());
    if (!image.isEmpty() && QFileInfo::exists(image)) {
        QImage loaded;
        if (loaded.load(image))
            fBitmap = loaded;
        else
            Log(QStringLiteral("Error loading TLocalApp"), TLogLevel::llError);
    }
    fVersionMajor =
        aIniFile->ReadInteger(cAppSection, QStringLiteral("appversionmajor"), RunningVersionMajor());
    fVersionMinor =
        aIniFile->ReadInteger(cAppSection, QStringLiteral("appversionminor"), RunningVersionMinor());
    fDate = ReadDate(aIniFile, cAppSection, QStringLiteral("appdate"),
                     QStringLiteral("TLocalApp.LoadProperties: invalid appdate value \"%1\", using default"));
    fHighPriority = aIniFile->ReadBool(cAppSection, QStringLiteral("apphighpriority"), false);
    fURL = aIniFile->ReadString(cAppSection, QStringLiteral("appurl"), QString());
    fIsNewVersion = aIniFile->ReadBool(cAppSection, QStringLiteral("isnewversion"), false);
    fIsUserInformed = aIniFile->ReadBool(cAppSection, QStringLiteral("isuserinformed"), false);
    fDownloadedFilename = aIniFile->ReadString(cAppSection, QStringLiteral("downloadedapp"), QString());
}

void TLocalApp::SaveProperties(TIniFile* aIniFile) {
    if (!aIniFile)
        return;
    if (fTitle.isEmpty()) {
        aIniFile->EraseSection(cAppSection);
        return;
    }
    aIniFile->WriteString(cAppSection, QStringLiteral("apptitle"), fTitle);
    aIniFile->WriteString(cAppSection, QStringLiteral("appbody"), UrlEncode(fBody));
    const QString image = PictureBeside(aIniFile, QStringLiteral("appimage.png"));
    SaveSettingsPicture(fBitmap.isNull() ? EmptyPicture() : fBitmap, image, "PNG");
    aIniFile->WriteString(cAppSection, QStringLiteral("appimage"), image);
    aIniFile->WriteInteger(cAppSection, QStringLiteral("appversionmajor"), fVersionMajor);
    aIniFile->WriteInteger(cAppSection, QStringLiteral("appversionminor"), fVersionMinor);
    aIniFile->WriteString(cAppSection, QStringLiteral("appdate"), DateToText(fDate));
    aIniFile->WriteBool(cAppSection, QStringLiteral("apphighpriority"), fHighPriority);
    aIniFile->WriteString(cAppSection, QStringLiteral("appurl"), fURL);
    aIniFile->WriteBool(cAppSection, QStringLiteral("isnewversion"), fIsNewVersion);
    aIniFile->WriteBool(cAppSection, QStringLiteral("isuserinformed"), fIsUserInformed);
    aIniFile->WriteString(cAppSection, QStringLiteral("downloadedapp"), fDownloadedFilename);
}

// ---------------------------------------------------------------------------------------------

TAppSettings::TAppSettings(TIniFile* aIniFile)
    : TSettingsObject(aIniFile), fUpdateControlfile(QStringLiteral("updates.json")),
      fUpdateURL(TDeployment::Value(QStringLiteral("updateurl"), cDefaultUpdateURL)),
      fNautiloftURL(TDeployment::Value(QStringLiteral("nautilofturl"), cDefaultNautiloftURL)),
      fNautiloftAPIKey(cDefaultNautiloftAPIKey), fTips(TCustomNewsItems::Create()),
      fNews(TCustomNewsItems::Create()), fMicroMsg(std::make_unique<TLocalMicroMessage>()),
      fAppInfo(std::make_unique<TLocalApp>()), fLocalLibrary(std::make_unique<TLocalLibrary>()) {
    ConnectList(fTips.get());
    ConnectList(fNews.get());
    fMicroMsg->fOnHasChanged = [this](TObject* Sender) { DoHasChanged(Sender); };
    fAppInfo->fOnHasChanged = [this](TObject* Sender) { DoHasChanged(Sender); };
}

TAppSettings::~TAppSettings() = default;

void TAppSettings::SetLanguage(TLanguage aValue) {
    fLanguage = aValue;
    if (fLocalLibrary)
        fLocalLibrary->SetLanguage(aValue);
}

void TAppSettings::ConnectList(TCustomNewsItems* aList) {
    aList->fOnHasChanged = [this](TObject* Sender) { DoHasChanged(Sender); };
    aList->fOnRequestSave = [this](TObject* Sender) { DoRequestSave(Sender); };
}

std::unique_ptr<TCustomNewsItems> TAppSettings::LoadList(const QString& aKey, const QString& aError) {
    const QString text = ReadString(cSection, aKey, QString());
    std::unique_ptr<TCustomNewsItems> list = TCustomNewsItems::Create();
    if (!text.isEmpty()) {
        try {
            list->FromJSON(text);
        } catch (...) {
            Log(aError, TLogLevel::llError);
            list = TCustomNewsItems::Create();
        }
    }
    ConnectList(list.get());
    return list;
}

bool TAppSettings::IsCopiedAddress(const QString& aStored, const QString& aKey, const QString& aBuiltIn) {
    return aStored == aBuiltIn || aStored == TDeployment::Value(aKey, aBuiltIn);
}

QString TAppSettings::ReadAddress(const QString& aKey, const QString& aBuiltIn) const {
    const QString installed = TDeployment::Value(aKey, aBuiltIn);
    const QString own = ReadString(cSection, aKey, QString()).trimmed();
    if (own.isEmpty() || IsCopiedAddress(own, aKey, aBuiltIn))
        return installed;
    if (own.size() > TDeployment::cMaxValueLength || !TDeployment::IsServiceAddress(own)) {
        Log(QStringLiteral("TAppSettings: [%1] %2 is no https address; the installation's %3 is used")
                .arg(cSection, aKey, installed),
            TLogLevel::llWarning);
        return installed;
    }
    // Said here, as the installation's addresses were said at start-up: the one in use is the
    // one in the log.
    Log(QStringLiteral("TAppSettings: [%1] %2 of the user's settings is used: %3").arg(cSection, aKey, own),
        TLogLevel::llInfo);
    return own;
}

void TAppSettings::DropCopiedAddress(const QString& aKey, const QString& aBuiltIn) {
    // Earlier versions wrote the address in use here at their first save; such a copy would
    // hide every later change of the installation's deployment file. An address of the user's
    // own stays as it is.
    const QString stored = ReadString(cSection, aKey, QString()).trimmed();
    if (!stored.isEmpty() && IsCopiedAddress(stored, aKey, aBuiltIn))
        fIniFile->DeleteKey(cSection, aKey);
}

void TAppSettings::_LoadProperties() {
    if (!fIniFile)
        return;
    NoteMissingSection(cSection);
    std::lock_guard lock(Monitor());
    fUpdateStartInterval = ReadInteger(cSection, QStringLiteral("updatestartinterval"), 30);
    fUpdateURL = ReadAddress(QStringLiteral("updateurl"), cDefaultUpdateURL);
    fNautiloftURL = ReadAddress(QStringLiteral("nautilofturl"), cDefaultNautiloftURL);
    // Read only, as an administrator sets them: the key is never written out in the clear.
    fNautiloftAPIKey = ReadString(cSection, QStringLiteral("nautiloftkey"), cDefaultNautiloftAPIKey);
    fUpdateControlfile = ReadString(cSection, QStringLiteral("updatecf"), QStringLiteral("updates.json"));
    fTips = LoadList(QStringLiteral("tips"), QStringLiteral("Error TAppSettings: loading fTips"));
    fNews = LoadList(QStringLiteral("news"), QStringLiteral("Error TAppSettings: loading fNews"));
    fMicroMsg->LoadProperties(fIniFile);
    fAppInfo->LoadProperties(fIniFile);
    fLocalLibrary->LoadProperties(fIniFile);
    fHasChanged = false;
}

void TAppSettings::_SaveProperties() {
    if (!fIniFile)
        return;
    std::lock_guard lock(Monitor());
    WriteInteger(cSection, QStringLiteral("updatestartinterval"), fUpdateStartInterval);
    DropCopiedAddress(QStringLiteral("updateurl"), cDefaultUpdateURL);
    WriteString(cSection, QStringLiteral("updatecf"), fUpdateControlfile);
    if (fTips) {
        try {
            WriteString(cSection, QStringLiteral("tips"), fTips->ToJSON());
        } catch (...) {
            Log(QStringLiteral("Error TAppSettings: saving fTips"), TLogLevel::llError);
        }
    }
    if (fNews) {
        try {
            WriteString(cSection, QStringLiteral("news"), fNews->ToJSON());
        } catch (...) {
            Log(QStringLiteral("Error TAppSettings: saving fNews"), TLogLevel::llError);
        }
    }
    fMicroMsg->SaveProperties(fIniFile);
    fAppInfo->SaveProperties(fIniFile);
    fLocalLibrary->SaveProperties(fIniFile);
    fHasChanged = false;
}

void TAppSettings::_FactoryReset() {
    Log(QStringLiteral("TAppSettings.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    EraseSection(cSection);
    EraseSection(cMicroSection);
    EraseSection(cAppSection);
    EraseSection(cLibrarySection);
    _LoadProperties();
}
