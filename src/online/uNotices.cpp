#include "uNotices.h"

#include "uAtomicFile.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uIniFile.h"
#include "uLogging.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// The smallest notice in the file: the GUID (38 ASCII characters), three one-byte integers
// for the position, two Booleans and four empty strings.
constexpr qint64 cMinStoredNoticeBytes = (2 + 38) + 3 * 2 + 2 + 4 * 2;

const QString cGeneralSection = QStringLiteral("general");

QString MD5Hex(const QByteArray& aBytes) {
    return QString::fromLatin1(QCryptographicHash::hash(aBytes, QCryptographicHash::Md5).toHex());
}

// Ends the list's update bracket however the block is left.
struct TUpdateBracket {
    explicit TUpdateBracket(TNotices& aList) : fList(aList) { fList.BeginUpdate(); }
    ~TUpdateBracket() { fList.EndUpdate(); }
    TNotices& fList;
};

} // namespace

TNotice::TNotice(double aLat, double aLng) : TGeoPoint(aLat, aLng) {}

TNotice::TNotice(TForLoading aTag) : TGeoPoint(aTag) {}

template <typename T> void TNotice::Change(T& aField, const T& aValue) {
    if (aField == aValue)
        return;
    aField = aValue;
    SetHasChanged();
}

void TNotice::SetMarkDeleted(bool aValue) {
    Change(fMarkDeleted, aValue);
}
void TNotice::SetName(const QString& aValue) {
    Change(fName, aValue);
}
void TNotice::SetCategory(const QString& aValue) {
    Change(fCategory, aValue);
}
void TNotice::SetAddress(const QString& aValue) {
    Change(fAddress, aValue);
}
void TNotice::SetNote(const QString& aValue) {
    Change(fNote, aValue);
}
void TNotice::SetIsNew(bool aValue) {
    Change(fIsNew, aValue);
}
void TNotice::SetBookmark(bool aValue) {
    Change(fBookmark, aValue);
}

void TNotice::CopyFrom(const TNotice* aNotice) {
    if (!aNotice)
        return;
    SetLatitude(aNotice->Latitude());
    SetLongitude(aNotice->Longitude());
    SetName(aNotice->Name());
    SetCategory(aNotice->Category());
    SetAddress(aNotice->Address());
    SetNote(aNotice->Note());
    UpdateHashMD5();
}

bool TNotice::IsEqual(const TNotice* aNotice) const {
    return aNotice && aNotice->fHashMD5 == fHashMD5;
}

QString TNotice::UpdateHashMD5() {
    fHashMD5 = MD5Hex((fName + fAddress + fNote).toUtf8());
    return fHashMD5;
}

void TNotice::Write(TWriter* aWriter) const {
    if (!aWriter)
        return;
    TGeoPoint::Write(aWriter);
    aWriter->WriteBoolean(fMarkDeleted);
    aWriter->WriteBoolean(fBookmark);
    aWriter->WriteString(fName);
    aWriter->WriteString(fCategory);
    aWriter->WriteString(fAddress);
    aWriter->WriteString(fNote);
}

void TNotice::Read(TReader* aReader) {
    if (!aReader)
        return;
    TGeoPoint::Read(aReader);
    fMarkDeleted = aReader->ReadBoolean();
    fBookmark = aReader->ReadBoolean();
    fName = aReader->ReadString();
    fCategory = aReader->ReadString();
    fAddress = aReader->ReadString();
    fNote = aReader->ReadString();
}

// ---------------------------------------------------------------------------------------------

TNotices::TNotices()
    : fClusterSettings(std::make_unique<TClusterSettings>()), fBitmap(QStringLiteral(":/marker_warning")),
      fGroupType(TGroupType::gtNotifications) {
    TClusterSettings& c = *fClusterSettings;
    c.Color = 0xFFF5E11C;
    c.TextColor = 0xFF000000;
    c.BorderColor = 0xFF000000;
    c.BorderSize = 2;
    c.FontSize = 11;
    c.Opacity = 100;
    c.SetMinZoom(8);
    c.SetMaxZoom(20);
    c.MaxPixelDistance = 60;
    c.DrawWhenMoving = true;
    c.FillClusterList = true;
    c.Clickable = true;
    c.ZoomWhenClicked = false;
}

TNotices::~TNotices() = default;

TNotice* TNotices::Add(std::unique_ptr<TNotice> aNotice) {
    aNotice->SetParentList(this);
    fItems.push_back(std::move(aNotice));
    return fItems.back().get();
}

void TNotices::Remove(const TNotice* aNotice) {
    std::erase_if(fItems, [aNotice](const auto& p) { return p.get() == aNotice; });
}

void TNotices::SetFilename(const QString& aValue) {
    fFilename = aValue;
}

QString TNotices::MetadataFilename() const {
    const QFileInfo info(fFilename);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ini"));
}

QString TNotices::BackupFilename() const {
    return fFilename + QStringLiteral(".~bkup");
}

bool TNotices::GetIsEmpty() const {
    return fLastUpdated == cNeverUpdated || fItems.empty();
}

void TNotices::SetVisible(bool aValue) {
    if (fVisible == aValue)
        return;
    fVisible = aValue;
    if (fOnHasChanged)
        fOnHasChanged(this, TPropID::pidNotices_Visible);
}

void TNotices::LoadFromFile(const QString& aFilename) {
    SetFilename(aFilename);
    LoadFromFile();
}

bool TNotices::ReadFile(const QString& aFilename) {
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly)) {
        Log(Format("TNotices.LoadFromFile - unable to open %s: %s", {aFilename, file.errorString()}),
            TLogLevel::llError);
        Clear();
        fReadFailed = true;
        return false;
    }
    // Read in one piece: the values are small and many.
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(&buffer);
    return !fReadFailed;
}

void TNotices::LoadFromFile() {
    BeginUpdate();
    LoadMetadataFromIni();
    if (QFileInfo::exists(fFilename)) {
        if (!ReadFile(fFilename)) {
            // A damaged file whose backup reads whole is replaced by the backup.
            const QString backup = BackupFilename();
            bool restored = false;
            if (QFileInfo::exists(backup)) {
                TNotices probe;
                QFile file(backup);
                if (file.open(QIODevice::ReadOnly)) {
                    probe.LoadFromStream(&file);
                    file.close();
                    QString error;
                    if (!probe.ReadFailed() && CopyFileAtomically(backup, fFilename, &error)) {
                        Log(Format("TNotices.LoadFromFile - %s was damaged and is restored from %s",
                                   {fFilename, backup}),
                            TLogLevel::llWarning);
                        restored = ReadFile(fFilename);
                    }
                }
            }
            if (!restored)
                Log(Format("TNotices.LoadFromFile - %s is damaged; it is kept until new notices arrive",
                           {fFilename}),
                    TLogLevel::llError);
        }
        UpdateCounters();
    }
    if (fOnAfterLoad)
        fOnAfterLoad(this);
    EndUpdate();
}

void TNotices::LoadFromStream(TStream* aStream) {
    Clear();
    if (!aStream)
        return;
    fReadFailed = false;
    TReader reader(*aStream);
    try {
        fLastUpdated = reader.ReadDate();
        fHashMD5 = reader.ReadString();
        fTitle = reader.ReadString();
        const std::int32_t count = reader.ReadInteger();
        if (count < 0 || count > reader.BytesLeft() / cMinStoredNoticeBytes)
            throw EReadError(Format("notice count %d does not fit the %d bytes left",
                                    {count, static_cast<qlonglong>(reader.BytesLeft())}));
        for (std::int32_t i = 0; i < count; ++i) {
            TNotice* notice = Add(std::make_unique<TNotice>(TGeoPoint::TForLoading{}));
            notice->Read(&reader);
        }
        SetVisible(reader.ReadBoolean());
        fLoaded = true;
    } catch (const std::exception& e) {
        Log(Format("TNotices.LoadFromStream - error reading from Reader (%s)", {ExceptionMessage(e)}),
            TLogLevel::llError);
        fLoaded = false;
        fReadFailed = true;
    }
    fHasChanged = false;
}

void TNotices::SaveToStream(TStream* aStream) {
    if (!aStream)
        return;
    TWriter writer(*aStream);
    writer.WriteDate(fLastUpdated);
    writer.WriteString(fHashMD5);
    writer.WriteString(fTitle);
    writer.WriteInteger(Count());
    for (const auto& notice : fItems)
        notice->Write(&writer);
    writer.WriteBoolean(fVisible);
    fHasChanged = false;
}

void TNotices::SaveToFile(const QString& aFilename) {
    if (fReadFailed) {
        LogDetailed(
            Format("TNotices.SaveToFile - not saved: the list was read from a damaged %s", {aFilename}),
            TLogLevel::llWarning);
        return;
    }
    if (aFilename.isEmpty())
        return;
    if (QFileInfo::exists(aFilename))
        CopyFileAtomically(aFilename, aFilename + QStringLiteral(".~bkup")); // a failing copy is ignored
    if (!QFileInfo(aFilename).dir().exists())
        return;
    SaveMetadataToIni();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool changed = fHasChanged;
    SaveToStream(&buffer);
    QString error;
    if (!WriteFileAtomically(aFilename, buffer.data(), &error)) {
        fHasChanged = changed;
        throw EQuillError(Format("TNotices.SaveToFile - cannot write %s: %s", {aFilename, error}));
    }
}

void TNotices::SaveMetadataToIni() {
    if (fFilename.isEmpty() || !QFileInfo::exists(fFilename))
        return;
    try {
        TIniFile ini(MetadataFilename());
        ini.WriteInteger(cGeneralSection, QStringLiteral("scale"),
                         static_cast<int>(std::lround(fScale * 1000)));
        fClusterSettings->SaveToIni(&ini);
        ini.UpdateFile();
    } catch (const std::exception& e) {
        Log(QStringLiteral("TNotices.SaveMetadataToIni - Error saving to file: ") + ExceptionMessage(e),
            TLogLevel::llError);
    }
}

void TNotices::LoadMetadataFromIni() {
    if (fFilename.isEmpty())
        return;
    try {
        if (!QFileInfo::exists(MetadataFilename()))
            SaveMetadataToIni();
        if (QFileInfo::exists(MetadataFilename())) {
            TIniFile ini(MetadataFilename());
            fScale = ini.ReadInteger(cGeneralSection, QStringLiteral("scale"), 220) / 1000.0;
            fClusterSettings->LoadFromini(&ini);
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("TNotices.LoadMetadataFromIni - Error loading from file; ") + ExceptionMessage(e),
            TLogLevel::llError);
    }
}

void TNotices::Clear() {
    BeginUpdate();
    if (fHasChanged)
        SaveToFile();
    fItems.clear();
    fLoaded = false;
    fHasChanged = false;
    fHashMD5.clear();
    EndUpdate();
}

void TNotices::ClearTagObjects() {
    for (const auto& notice : fItems) {
        notice->SetTagObject(nullptr);
        notice->SetMarker({});
    }
}

bool TNotices::ContainsNotice(const TNotice* aNotice) const {
    for (const auto& notice : fItems)
        if (notice->IsEqual(aNotice))
            return true;
    return false;
}

void TNotices::UpdateCounters() {
    fCountDeletedNotices = fCountNewNotices = fCountNotices = 0;
    for (const auto& notice : fItems) {
        if (notice->IsNew())
            ++fCountNewNotices;
        else if (notice->MarkDeleted())
            ++fCountDeletedNotices;
        else
            ++fCountNotices;
    }
}

int TNotices::UpdateFrom(const TNotices* aNotices) {
    const TUpdateBracket bracket(*this);
    if (!aNotices)
        return -1;
    if (aNotices->HashMD5() == fHashMD5)
        return -2;
    return ProcessNotices(aNotices);
}

int TNotices::ProcessNotices(const TNotices* aNotices) {
    if (!fLoaded)
        LoadFromFile();
    Clear();
    // The fetched list replaces whatever a damaged file gave.
    fReadFailed = false;
    fLastUpdated = aNotices->LastUpdated();
    fHashMD5 = aNotices->HashMD5();
    for (int i = 0; i < aNotices->Count(); ++i) {
        TNotice* notice = Add(std::make_unique<TNotice>());
        notice->CopyFrom(aNotices->Item(i));
    }
    fHasChanged = true;
    SaveToFile();
    UpdateCounters();
    fLoaded = true;
    return fCountNotices;
}

std::vector<TNoticeMarker> TNotices::ReadNoticeMarkers() const {
    std::vector<TNoticeMarker> markers;
    markers.reserve(fItems.size());
    for (const auto& notice : fItems)
        markers.push_back(TNoticeMarker{notice->Latitude(), notice->Longitude(), notice->Marker()});
    return markers;
}

QString FirstSentence(const QString& aLine) {
    const qsizetype at = aLine.indexOf(QLatin1String("<br/>"));
    return at < 0 ? aLine : aLine.left(at);
}

void InstallNoticesFactory() {
    TCustomNotices::Factory = [] { return std::make_unique<TNotices>(); };
}
