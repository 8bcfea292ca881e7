#pragma once

// The admin tasks the update server hands to every installation: per program version the day
// support ends and the day the version stops, each with an HTML text, and free messages. The
// list is kept as "Tasks.json" (UTF-8 with a byte-order mark, compact JSON), can be read with
// its tasks enciphered, and gives the start-up its verdict for the running version.
//
// A start-up verdict can lock the user out of the program, also offline, from the stored file;
// so a version task that does not say clearly which version and which days it means (no or an
// unreadable version number, a missing or unreadable date) is skipped with a warning instead
// of matching every version or ending support at once.

#include "uDateTime.h"
#include "uLoggingTypes.h"
#include "uObject.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QIODevice;

enum class TTaskID { tiNone, tiVersion, tiMessage };
struct TTaskIDHelper {
    static QString ToString(TTaskID aValue);
    static TTaskID FromString(const QString& aText);
};

enum class TVersionOperator { voNone, voEqual, voLessOrEqual };
struct TVersionOperatorHelper {
    static QString ToString(TVersionOperator aValue);
    static TVersionOperator FromString(const QString& aText);
};

enum class TAllowAppToStart { aatsYes, aatsNo, aatsWarn };

// What the start-up needs of a version task.
struct TVersionTaskInfo {
    int Major = 0;
    int Minor = 0;
    TDateTime EOS_Date = 0; // support ends (whole days)
    TDateTime EOL_Date = 0; // end of life (whole days)
    QString EOS_HTML;
    QString EOL_HTML;
};

// The first task, in list order, whose version is equal to or lower than the given one
// decides; without one the answer is aatsYes. aToday and the task dates count as whole days.
TAllowAppToStart AllowAppToStart(const std::vector<TVersionTaskInfo>& aTasks, int aMajor, int aMinor,
                                 TDateTime aToday, std::optional<TVersionTaskInfo>& aTask);

class TAdminTask : public TObject {
public:
    TAdminTask();
    virtual void LoadFromStream(QIODevice& aStream);
    virtual void SaveToStream(QIODevice& aStream) const;
    virtual void Assign(const TAdminTask* aTask);
    virtual QString ClassName() const { return QStringLiteral("TAdminTask"); }
    virtual std::unique_ptr<TAdminTask> NewOfSameClass() const { return std::make_unique<TAdminTask>(); }
    // The task's key-value pairs in file order; all values are texts.
    virtual std::vector<std::pair<QString, QString>> AsJSONObject() const;

    QString Title() const { return fTitle; }
    void SetTitle(const QString& aValue) { fTitle = aValue; }
    TTaskID TaskID() const { return fTaskID; }

protected:
    TTaskID fTaskID = TTaskID::tiNone;
    QString fTitle;
};

class TAdminTask_Message : public TAdminTask {
public:
    TAdminTask_Message();
    void LoadFromStream(QIODevice& aStream) override;
    void SaveToStream(QIODevice& aStream) const override;
    void Assign(const TAdminTask* aTask) override;
    QString ClassName() const override { return QStringLiteral("TAdminTask_Message"); }
    std::unique_ptr<TAdminTask> NewOfSameClass() const override {
        return std::make_unique<TAdminTask_Message>();
    }
    std::vector<std::pair<QString, QString>> AsJSONObject() const override;
    QString Msg() const { return fMessage; }
    void SetMsg(const QString& aValue) { fMessage = aValue; }

private:
    QString fMessage;
};

class TAdminTask_Version : public TAdminTask {
public:
    TAdminTask_Version();
    void LoadFromStream(QIODevice& aStream) override;
    void SaveToStream(QIODevice& aStream) const override;
    void Assign(const TAdminTask* aTask) override;
    QString ClassName() const override { return QStringLiteral("TAdminTask_Version"); }
    std::unique_ptr<TAdminTask> NewOfSameClass() const override {
        return std::make_unique<TAdminTask_Version>();
    }
    std::vector<std::pair<QString, QString>> AsJSONObject() const override;
    bool IsEqual(int aVersionMajor, int aVersionMinor) const;
    bool IsLessOrEqual(int aVersionMajor, int aVersionMinor) const;
    TVersionTaskInfo Info() const;

    int fVersionMinor = 0;
    int fVersionMajor = 0;
    TVersionOperator fVersionOperator = TVersionOperator::voNone;
    TDateTime fEOS_Date = 0;
    QString fEOS_HTML;
    TDateTime fEOL_Date = 0;
    QString fEOL_HTML;
};

using TOnAdminTasksLog = std::function<void(const QString& aValue, TLogLevel aLevel)>;

class TAdminTasks : public TObject {
public:
    TAdminTasks();

    bool FromJSON(const QString& aJSONString); // false (list unchanged) on any error
    QString AsJSON(bool aEncrypted) const;
    void LoadFromFile(const QString& aFilename);
    void LoadFromFile();
    // Through a temporary file and a rename: a failed save keeps the old file whole.
    bool SaveToFile(bool aEncrypted) const;
    void SetKey(const QString& aValue) { fKey = aValue; }
    static QString DefaultKey() { return QStringLiteral("tolvenard"); }
    TAllowAppToStart AllowAppToStart(int aVersionMajor, int aVersionMinor, const TAdminTask_Version*& aTask,
                                     TDateTime aToday) const;
    TAllowAppToStart AllowAppToStart(int aVersionMajor, int aVersionMinor,
                                     const TAdminTask_Version*& aTask) const;
    bool TasksAvailable() const { return !fItems.empty(); }
    TAdminTask* AddTask(std::unique_ptr<TAdminTask> aTask);
    TAdminTask* AddCopyOf(const TAdminTask& aTask);
    void LoadFromStream(QIODevice* aStream, int aVersion);
    void SaveToStream(QIODevice& aStream) const;

    std::size_t Count() const { return fItems.size(); }
    TAdminTask* Items(std::size_t aIndex) const { return fItems[aIndex].get(); }
    void Clear() { fItems.clear(); }
    QString Filename() const { return fFilename; }
    // The list's monitor: the update service holds it while it replaces and saves the tasks.
    std::recursive_mutex& Lock() const { return fLock; }
    void SetOnLog(TOnAdminTasksLog aValue) { fOnLog = std::move(aValue); }

private:
    void Log(const QString& aValue, TLogLevel aLevel) const;
    std::vector<std::unique_ptr<TAdminTask>> fItems;
    QString fFilename;
    QString fKey;
    TOnAdminTasksLog fOnLog;
    mutable std::recursive_mutex fLock;
};

extern TAdminTasks* AdminTasks;
void InitializeAdminTasks();
void FinalizeAdminTasks();
