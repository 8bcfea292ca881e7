#pragma once

// What the program learns from the maker's update server and keeps: the server's address,
// the tips and news lists, the current short message for the user and the offer of a newer
// program version (sections "application", "application_micromessage", "application_update";
// the document library keeps "application_library").

#include "uLanguageUtils.h"
#include "uLocalLibrary.h"
#include "uSettingsObject.h"
#include "uUpdateObjects.h"

#include <QImage>

#include <functional>
#include <memory>
#include <mutex>

// What the application group needs of a news-item list (tips or news). The online services
// derive their list from this and install Factory; until then a list that keeps the items as
// the JSON array it read is used, so nothing is lost on a load and save.
class TCustomNewsItems : public TObject {
public:
    // Replaces the list by the JSON text of one; null entries are dropped. Raises on text
    // that is not such a list.
    virtual void FromJSON(const QString& aJSON) = 0;
    virtual QString ToJSON() const = 0;
    virtual int Count() const = 0;

    TNotifyEvent fOnHasChanged;
    TNotifyEvent fOnRequestSave;

    static std::function<std::unique_ptr<TCustomNewsItems>()> Factory;
    static std::unique_ptr<TCustomNewsItems> Create();
};

class TLocalMicroMessage : public TObject {
public:
    TLocalMicroMessage();

    double ToDate() const { return fToDate; }
    double FromDate() const { return fFromDate; }
    const QImage& Bitmap() const { return fBitmap; }
    const QString& Title() const { return fTitle; }

    void CopyFrom(const TMicroMessage* aMicroMsg);
    // True on the from-date, on the to-date and between them (whole days).
    bool MustShow(double aDate) const;
    void LoadProperties(TIniFile* aIniFile);
    void SaveProperties(TIniFile* aIniFile);

    TNotifyEvent fOnHasChanged;

private:
    double fToDate;
    double fFromDate;
    QImage fBitmap;
    QString fTitle;
};

// Why the last download of the announced version was refused by its check: not signed with
// the installation's key of the maker, or not the program's package of that version.
enum class TDownloadRefusal { drNone, drSignature, drPackage };

class TLocalApp : public TObject {
public:
    TLocalApp();

    // The version of the running program.
    static int RunningVersionMajor();
    static int RunningVersionMinor();

    int VersionMajor() const { return fVersionMajor; }
    int VersionMinor() const { return fVersionMinor; }
    double Date() const { return fDate; }
    const QString& Body() const { return fBody; }
    bool HighPriority() const { return fHighPriority; }
    const QString& Title() const { return fTitle; }
    const QString& URL() const { return fURL; }
    const QImage& Bitmap() const { return fBitmap; }
    const QString& DownloadedFilename() const { return fDownloadedFilename; }
    // A change marks the group changed, so that its next save writes the record.
    void SetDownloadedFilename(const QString& aValue);
    bool IsNewVersion() const { return fIsNewVersion; }
    void SetIsNewVersion(bool aValue) { fIsNewVersion = aValue; }
    bool IsUserInformed() const { return fIsUserInformed; }
    void SetIsUserInformed(bool aValue) { fIsUserInformed = aValue; }
    // Set by the update service's download of the announced version, for the about page; not
    // stored: the next check downloads and checks again.
    TDownloadRefusal DownloadRefusal() const { return fDownloadRefusal; }
    void SetDownloadRefusal(TDownloadRefusal aValue) { fDownloadRefusal = aValue; }

    void UpdateFrom(const TApp* aApp);
    bool GetIsDownloaded() const;
    bool IsDownloaded() const { return GetIsDownloaded(); }
    bool IsInstalled() const;
    void LoadProperties(TIniFile* aIniFile);
    void SaveProperties(TIniFile* aIniFile);

    TNotifyEvent fOnHasChanged;

private:
    int fVersionMajor;
    int fVersionMinor;
    double fDate;
    QString fBody;
    bool fHighPriority = false;
    QString fTitle;
    QString fURL;
    QImage fBitmap;
    QString fDownloadedFilename;
    bool fIsNewVersion = false;
    bool fIsUserInformed = false;
    TDownloadRefusal fDownloadRefusal = TDownloadRefusal::drNone;
};

class TAppSettings : public TSettingsObject {
public:
    explicit TAppSettings(TIniFile* aIniFile);
    ~TAppSettings() override;

    // The monitor under which the update service changes and saves this group from its
    // tasks. It is the save lock itself, so that a save of the tree and an update task can
    // never take the two locks in opposite orders.
    static std::recursive_mutex& Monitor() { return SettingsSaveLock(); }

    int fNewMessageCount = 0;
    int fNewTipsCount = 0;

    const QString& UpdateControlfile() const { return fUpdateControlfile; }
    const QString& UpdateURL() const { return fUpdateURL; }
    // The webshop's service and the key that identifies the program to it.
    const QString& NautiloftURL() const { return fNautiloftURL; }
    const QString& NautiloftAPIKey() const { return fNautiloftAPIKey; }
    int UpdateStartInterval() const { return fUpdateStartInterval; }
    TCustomNewsItems* Tips() const { return fTips.get(); }
    TCustomNewsItems* News() const { return fNews.get(); }
    TLocalMicroMessage* MicroMsg() const { return fMicroMsg.get(); }
    TLocalApp* AppInfo() const { return fAppInfo.get(); }
    TLanguage Language() const { return fLanguage; }
    // The library's language, passed on to the library; no changed flag, no report.
    void SetLanguage(TLanguage aValue);
    TLocalLibrary* LocalLibrary() const { return fLocalLibrary.get(); }

    static const QString cDefaultUpdateURL;
    static const QString cDefaultNautiloftURL;
    static const QString cDefaultNautiloftAPIKey;

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    // A service's address: the installation's (uDeployment), unless the user's file names an
    // https address of its own under aKey.
    QString ReadAddress(const QString& aKey, const QString& aBuiltIn) const;
    static bool IsCopiedAddress(const QString& aStored, const QString& aKey, const QString& aBuiltIn);
    void DropCopiedAddress(const QString& aKey, const QString& aBuiltIn);
    std::unique_ptr<TCustomNewsItems> LoadList(const QString& aKey, const QString& aError);
    void ConnectList(TCustomNewsItems* aList);

    QString fUpdateControlfile;
    QString fUpdateURL;
    QString fNautiloftURL;
    QString fNautiloftAPIKey;
    std::unique_ptr<TCustomNewsItems> fTips;
    std::unique_ptr<TCustomNewsItems> fNews;
    std::unique_ptr<TLocalMicroMessage> fMicroMsg;
    std::unique_ptr<TLocalApp> fAppInfo;
    // Created with the group, loaded and saved after the version information.
    std::unique_ptr<TLocalLibrary> fLocalLibrary;
    int fUpdateStartInterval = 30;
    TLanguage fLanguage = TLanguage::lngNone;
};
