#pragma once

// Notices to mariners: short-lived official messages about the waterways, each at a position.
// The settings root owns one TNotices (created through TCustomNotices::Factory, which
// InstallNoticesFactory sets), stored in "NtM.dat" in the notices folder with a metadata ini
// file beside it ("NtM.ini": the icon scale and the cluster style). The update service builds
// a fresh list from the server's XML (uNoticesImport) and the main window merges it in with
// UpdateFrom. No lock of its own: the stored list is used on the main thread, readers on other
// threads hold the settings monitor.

#include "uClusterSettings.h"
#include "uGeoPoint.h"
#include "uMarkerTypes.h"
#include "uSettingsObject.h"

#include <QImage>

#include <memory>
#include <vector>

class TECShape;
class TNotices;

class TNotice : public TGeoPoint {
public:
    TNotice(double aLat = 0, double aLng = 0);
    // A notice about to be read from the file, which gives its GUID (no new one is made).
    explicit TNotice(TForLoading);

    TNotices* ParentList() const { return fParentList; }
    void SetParentList(TNotices* aValue) { fParentList = aValue; }
    bool MarkDeleted() const { return fMarkDeleted; }
    void SetMarkDeleted(bool aValue);
    const QString& Name() const { return fName; }
    void SetName(const QString& aValue);
    const QString& Category() const { return fCategory; }
    void SetCategory(const QString& aValue);
    const QString& Address() const { return fAddress; }
    void SetAddress(const QString& aValue);
    const QString& Note() const { return fNote; }
    void SetNote(const QString& aValue);
    const QString& HashMD5() const { return fHashMD5; }
    void SetHashMD5(const QString& aValue) { fHashMD5 = aValue; }
    bool IsNew() const { return fIsNew; }
    void SetIsNew(bool aValue);
    bool Bookmark() const { return fBookmark; }
    void SetBookmark(bool aValue);
    // The notice's marker on the chart while it has one. The chart sets and clears it under
    // the settings monitor, so a reader on another thread (ReadNoticeMarkers) sees either the
    // old marker, kept alive by its copy, or none.
    std::shared_ptr<TECShape> Marker() const { return fMarker.lock(); }
    void SetMarker(std::weak_ptr<TECShape> aValue) { fMarker = std::move(aValue); }

    // Position (through the rounding setters), name, category, address and note, then the
    // hash; nothing for null.
    void CopyFrom(const TNotice* aNotice);
    bool IsEqual(const TNotice* aNotice) const;
    // The MD5 of name, address and note (UTF-8, joined), as 32 lower-case hex digits.
    QString UpdateHashMD5();

    // The notice's part of the notices file, after the position's.
    void Write(TWriter* aWriter) const override;
    void Read(TReader* aReader) override;

private:
    template <typename T> void Change(T& aField, const T& aValue);

    TNotices* fParentList = nullptr;
    bool fMarkDeleted = false;
    QString fName;
    QString fCategory;
    QString fAddress;
    QString fNote; // HTML with "<br/>" line breaks
    QString fHashMD5;
    bool fIsNew = false;
    bool fBookmark = false;
    std::weak_ptr<TECShape> fMarker;
};

class TNotices : public TCustomNotices {
public:
    TNotices();
    ~TNotices() override;
    TNotices(const TNotices&) = delete;
    TNotices& operator=(const TNotices&) = delete;

    // "Never fetched".
    static constexpr double cNeverUpdated = -693594.0;

    int Count() const { return static_cast<int>(fItems.size()); }
    TNotice* Item(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    TNotice* Add(std::unique_ptr<TNotice> aNotice);
    void Remove(const TNotice* aNotice);

    void LoadFromFile(const QString& aFilename);
    void LoadFromFile();
    void SaveToFile(const QString& aFilename);
    void SaveToFile() override { SaveToFile(fFilename); }
    void LoadFromStream(TStream* aStream);
    void SaveToStream(TStream* aStream);
    void SaveMetadataToIni();
    void LoadMetadataFromIni();
    void Clear();
    void ClearTagObjects();
    bool ContainsNotice(const TNotice* aNotice) const;
    void UpdateCounters();
    // Merges a fetched list in: -1 for none, -2 for the same content, else the notice count.
    int UpdateFrom(const TNotices* aNotices);
    int ProcessNotices(const TNotices* aNotices);
    void BeginUpdate() { fIsUpdating = true; }
    void EndUpdate() { fIsUpdating = false; }

    std::vector<TNoticeMarker> ReadNoticeMarkers() const override;

    bool IsUpdating() const { return fIsUpdating; }
    const QString& Filename() const { return fFilename; }
    void SetFilename(const QString& aValue) override;
    bool Loaded() const { return fLoaded; }
    void SetLoaded(bool aValue) { fLoaded = aValue; }
    bool HasChanged() const { return fHasChanged; }
    // True while the list holds what a damaged file gave: it is shown, but never written
    // over the file, until a fetched list replaces it.
    bool ReadFailed() const { return fReadFailed; }
    const QString& HashMD5() const { return fHashMD5; }
    void SetHashMD5(const QString& aValue) { fHashMD5 = aValue; }
    TDateTime LastUpdated() const { return fLastUpdated; }
    void SetLastUpdated(TDateTime aValue) { fLastUpdated = aValue; }
    int CountNewNotices() const { return fCountNewNotices; }
    int CountDeletedNotices() const { return fCountDeletedNotices; }
    int CountNotices() const { return fCountNotices; }
    bool GetIsEmpty() const;
    bool IsEmpty() const { return GetIsEmpty(); }
    TObject* Tagobject() const { return fTagObject; }
    void SetTagobject(TObject* aValue) { fTagObject = aValue; }
    bool Visible() const override { return fVisible; }
    void SetVisible(bool aValue) override;
    TGroupType GroupType() const { return fGroupType; }
    const QString& Name() const { return fName; }
    const QString& Title() const { return fTitle; }
    void SetTitle(const QString& aValue) { fTitle = aValue; }
    TClusterSettings* ClusterSettings() const { return fClusterSettings.get(); }
    const QImage& Bitmap() const { return fBitmap; }
    double Scale() const { return fScale; }
    void SetScale(double aValue) { fScale = aValue; }

    // "NtM.ini" beside "NtM.dat".
    QString MetadataFilename() const;
    // "NtM.dat.~bkup".
    QString BackupFilename() const;

private:
    // Reads aFilename into the list; true when the whole content was read.
    bool ReadFile(const QString& aFilename);

    bool fIsUpdating = false;
    QString fName = QStringLiteral("notification");
    QString fFilename;
    QString fTitle;
    bool fLoaded = false;
    QString fHashMD5;
    TDateTime fLastUpdated = cNeverUpdated;
    bool fHasChanged = false;
    bool fReadFailed = false;
    TObject* fTagObject = nullptr;
    int fCountDeletedNotices = 0;
    int fCountNewNotices = 0;
    int fCountNotices = 0;
    std::unique_ptr<TClusterSettings> fClusterSettings;
    QImage fBitmap;
    double fScale = 0.22;
    bool fVisible = false;
    TGroupType fGroupType;
    std::vector<std::unique_ptr<TNotice>> fItems;
};

// The text before the first "<br/>" (exact), or the whole text.
QString FirstSentence(const QString& aLine);

// Makes the settings root create its notices list as TNotices. Call before the root exists.
void InstallNoticesFactory();
