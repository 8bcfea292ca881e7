/*
 * Keeps a list of administrative tasks, either messages or version notices with two dates, and
 * decides from the version notices whether the program may start. The list is filled from a JSON
 * file, whose task array may be encrypted, or from a binary stream, and can be written back in
 * both forms. A JSON import builds a new list aside and swaps it in under the lock, while a stream
 * load adds to what is there. The start check copies the version tasks into plain records and
 * leaves the verdict to a free function that needs no list or lock.
 */
#include "uAdminTasks.h"

#include "uAtomicFile.h"
#include "uFMX.Encryption.h"
#include "uFormat.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uStreamUtils.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <cmath>

// Owned by the Initialize and Finalize pair below; null before the first and after the second.
TAdminTasks* AdminTasks = nullptr;

void InitializeAdminTasks() {
    // A repeated call keeps the existing object and the tasks in it.
    if (!AdminTasks)
        AdminTasks = new TAdminTasks;
}

void FinalizeAdminTasks() {
    TAdminTasks* tasks = AdminTasks;
    // Cleared before the delete, so code that runs during destruction finds null and not a dying
    // object.
    AdminTasks = nullptr;
    delete tasks;
}

// These texts are written to both the JSON and the stream, so changing one makes stored tasks
// unreadable. tiNone becomes an empty text.
QString TTaskIDHelper::ToString(TTaskID aValue) {
    switch (aValue) {
    case TTaskID::tiVersion:
        return QStringLiteral("version");
    case TTaskID::tiMessage:
        return QStringLiteral("message");
    case TTaskID::tiNone:
        break;
    }
    return QString();
}

// Matches exactly, including case: "Version" gives tiNone.
TTaskID TTaskIDHelper::FromString(const QString& aText) {
    if (aText == QLatin1String("version"))
        return TTaskID::tiVersion;
    if (aText == QLatin1String("message"))
        return TTaskID::tiMessage;
    return TTaskID::tiNone;
}

// Also a storage format: the text, spaces included, must stay equal to what FromString compares
// with.
QString TVersionOperatorHelper::ToString(TVersionOperator aValue) {
    switch (aValue) {
    case TVersionOperator::voEqual:
        return QStringLiteral("equal");
    case TVersionOperator::voLessOrEqual:
        return QStringLiteral("less or equal");
    case TVersionOperator::voNone:
        break;
    }
    return QString();
}

TVersionOperator TVersionOperatorHelper::FromString(const QString& aText) {
    if (aText == QLatin1String("equal"))
        return TVersionOperator::voEqual;
    if (aText == QLatin1String("less or equal"))
        return TVersionOperator::voLessOrEqual;
    return TVersionOperator::voNone;
}

// The first matching task in list order decides, so the order of the list matters when several
// match. Its dates then split time in three: with EOS 1 March and EOL 31 March the answer is yes
// up to 28 February, warn from 1 to 31 March, and no from 1 April. Without a match the answer is
// yes. aTask is filled whenever a task matched, also when the verdict is yes.
TAllowAppToStart AllowAppToStart(const std::vector<TVersionTaskInfo>& aTasks, int aMajor, int aMinor,
                                 TDateTime aToday, std::optional<TVersionTaskInfo>& aTask) {
    aTask.reset();
    for (const TVersionTaskInfo& task : aTasks) {
        if (task.Major < aMajor || (task.Major == aMajor && task.Minor <= aMinor)) {
            aTask = task;
            break;
        }
    }
    if (!aTask)
        return TAllowAppToStart::aatsYes;
    // The fraction of a TDateTime is the time of day. Comparing whole days makes both end dates
    // count in full: on the EOL date at 23:00 the verdict is still a warning.
    const double today = std::floor(aToday);
    if (today < std::floor(aTask->EOS_Date))
        return TAllowAppToStart::aatsYes;
    if (today > std::floor(aTask->EOL_Date))
        return TAllowAppToStart::aatsNo;
    return TAllowAppToStart::aatsWarn;
}

namespace {

QString DateText(TDateTime aValue) {
    return DateTimeToQt(aValue).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// "yyyy-mm-dd" (one-digit months and days too); false for anything else.
bool TryDateFromText(const QString& aText, TDateTime& aValue) {
    const QStringList parts = aText.trimmed().split(u'-');
    if (parts.size() != 3)
        return false;
    bool okY = false, okM = false, okD = false;
    // QDate rejects impossible dates such as 2024-02-30, while the three flags catch parts that
    // are not numbers. aValue is written only after both checks, so a failure keeps the caller's
    // value.
    const QDate date(parts[0].toInt(&okY), parts[1].toInt(&okM), parts[2].toInt(&okD));
    if (!okY || !okM || !okD || !date.isValid())
        return false;
    aValue = DateTimeFromQt(QDateTime(date, QTime(0, 0)));
    return true;
}

// The file's string escapes: \" \\ \b \t \n \f \r, every other unit below U+0020 or above
// U+007F as \u with four upper-case hexadecimal digits.
QString JSONString(const QString& aValue) {
    QString out;
    out.reserve(aValue.size() + 2);
    out += u'"';
    for (const QChar c : aValue) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        default:
            if (u < 0x20 || u > 0x7F)
                out += QLatin1String("\\u") +
                       QStringLiteral("%1").arg(unsigned(u), 4, 16, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Values are written as JSON strings, numbers too, so major version 3 appears as
// "versionmajor":"3". ReadText accepts that form on the way back. The pairs keep the order in
// which they are given.
QString JSONObject(const std::vector<std::pair<QString, QString>>& aPairs) {
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto& [key, value] : aPairs) {
        if (!first)
            out += u',';
        first = false;
        out += JSONString(key) + u':' + JSONString(value);
    }
    return out + u'}';
}

// A text value, or a number's text; false when the key is missing or holds something else.
bool ReadText(const TJSONValue& aObject, const char* aKey, QString& aValue) {
    const auto it = aObject.find(aKey);
    if (it == aObject.end())
        return false;
    if (it->is_string()) {
        aValue = QString::fromStdString(it->get<std::string>());
        return true;
    }
    // Lets a file hold 3 as well as "3". The number keeps its JSON spelling, so 3.5 arrives as
    // "3.5" and fails the later conversion to int.
    if (it->is_number()) {
        aValue = QString::fromStdString(it->dump());
        return true;
    }
    return false;
}

// Accepts a JSON boolean or the texts "true", "false", "-1" and "0", the words in upper or lower
// case. AsJSON writes "True" and "False" as strings, so the text branch is the one that reads its
// files. A JSON number is refused, and on false aValue is unchanged.
bool ReadBooleanValue(const TJSONValue& aObject, const char* aKey, bool& aValue) {
    const auto it = aObject.find(aKey);
    if (it == aObject.end())
        return false;
    if (it->is_boolean()) {
        aValue = it->get<bool>();
        return true;
    }
    if (it->is_string()) {
        const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("-1")) {
            aValue = true;
            return true;
        }
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) {
            aValue = false;
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TAdminTask::TAdminTask() = default;

// Reads in exactly the order SaveToStream writes. The stream has no field names, so a field added
// or moved in one must be added or moved in the other.
void TAdminTask::LoadFromStream(QIODevice& aStream) {
    fTitle = ReadString(aStream);
    fTaskID = TTaskIDHelper::FromString(ReadString(aStream));
}

void TAdminTask::SaveToStream(QIODevice& aStream) const {
    WriteString(aStream, fTitle);
    WriteString(aStream, TTaskIDHelper::ToString(fTaskID));
}

void TAdminTask::Assign(const TAdminTask* aTask) {
    // A null source changes nothing. The derived versions rely on this, as they call this method
    // before looking at the source themselves.
    if (!aTask)
        return;
    fTitle = aTask->fTitle;
    fTaskID = aTask->fTaskID;
}

std::vector<std::pair<QString, QString>> TAdminTask::AsJSONObject() const {
    return {{QStringLiteral("title"), fTitle}, {QStringLiteral("taskid"), TTaskIDHelper::ToString(fTaskID)}};
}

TAdminTask_Message::TAdminTask_Message() {
    fTaskID = TTaskID::tiMessage;
}

void TAdminTask_Message::LoadFromStream(QIODevice& aStream) {
    // The base part comes first in the stream, as in SaveToStream; swapping the two would read the
    // title into the message.
    TAdminTask::LoadFromStream(aStream);
    fMessage = ReadString(aStream);
}

void TAdminTask_Message::SaveToStream(QIODevice& aStream) const {
    TAdminTask::SaveToStream(aStream);
    WriteString(aStream, fMessage);
}

void TAdminTask_Message::Assign(const TAdminTask* aTask) {
    TAdminTask::Assign(aTask);
    // The message is copied only from another message task. dynamic_cast gives null for other
    // classes and for a null source, so both are skipped.
    if (auto* message = dynamic_cast<const TAdminTask_Message*>(aTask))
        fMessage = message->fMessage;
}

std::vector<std::pair<QString, QString>> TAdminTask_Message::AsJSONObject() const {
    auto pairs = TAdminTask::AsJSONObject();
    pairs.emplace_back(QStringLiteral("message"), fMessage);
    return pairs;
}

TAdminTask_Version::TAdminTask_Version() {
    fTaskID = TTaskID::tiVersion;
    // The clock is read once, so a new task starts with two equal dates.
    fEOS_Date = NowLocal();
    fEOL_Date = fEOS_Date;
}

// The fixed sequence after the base part is major, minor, operator, EOS date and text, EOL date
// and text. It must stay the mirror of SaveToStream, because a shifted field would make the ones
// after it read wrong bytes.
void TAdminTask_Version::LoadFromStream(QIODevice& aStream) {
    TAdminTask::LoadFromStream(aStream);
    fVersionMajor = ReadInteger(aStream);
    fVersionMinor = ReadInteger(aStream);
    fVersionOperator = TVersionOperatorHelper::FromString(ReadString(aStream));
    fEOS_Date = ReadDateTime(aStream);
    fEOS_HTML = ReadString(aStream);
    fEOL_Date = ReadDateTime(aStream);
    fEOL_HTML = ReadString(aStream);
}

void TAdminTask_Version::SaveToStream(QIODevice& aStream) const {
    TAdminTask::SaveToStream(aStream);
    WriteInteger(aStream, fVersionMajor);
    WriteInteger(aStream, fVersionMinor);
    WriteString(aStream, TVersionOperatorHelper::ToString(fVersionOperator));
    WriteDateTime(aStream, fEOS_Date);
    WriteString(aStream, fEOS_HTML);
    WriteDateTime(aStream, fEOL_Date);
    WriteString(aStream, fEOL_HTML);
}

void TAdminTask_Version::Assign(const TAdminTask* aTask) {
    TAdminTask::Assign(aTask);
    // As with messages, the version fields are taken over only from a task of this class.
    if (auto* version = dynamic_cast<const TAdminTask_Version*>(aTask)) {
        fVersionMajor = version->fVersionMajor;
        fVersionMinor = version->fVersionMinor;
        fVersionOperator = version->fVersionOperator;
        fEOS_Date = version->fEOS_Date;
        fEOS_HTML = version->fEOS_HTML;
        fEOL_Date = version->fEOL_Date;
        fEOL_HTML = version->fEOL_HTML;
    }
}

std::vector<std::pair<QString, QString>> TAdminTask_Version::AsJSONObject() const {
    auto pairs = TAdminTask::AsJSONObject();
    pairs.emplace_back(QStringLiteral("versionmajor"), QString::number(fVersionMajor));
    pairs.emplace_back(QStringLiteral("versionminor"), QString::number(fVersionMinor));
    pairs.emplace_back(QStringLiteral("versionoperator"), TVersionOperatorHelper::ToString(fVersionOperator));
    // Only the day goes into the JSON; a time of day in the date is lost here, whereas the stream
    // format writes the full TDateTime.
    pairs.emplace_back(QStringLiteral("eos_date"), DateText(fEOS_Date));
    pairs.emplace_back(QStringLiteral("eos_html"), fEOS_HTML);
    pairs.emplace_back(QStringLiteral("eol_date"), DateText(fEOL_Date));
    pairs.emplace_back(QStringLiteral("eol_html"), fEOL_HTML);
    return pairs;
}

bool TAdminTask_Version::IsEqual(int aVersionMajor, int aVersionMinor) const {
    return fVersionMajor == aVersionMajor && fVersionMinor == aVersionMinor;
}

// Compares major first and minor only when the majors are equal: a task for 3.9 is less than 4.0,
// and a task for 4.1 is not.
bool TAdminTask_Version::IsLessOrEqual(int aVersionMajor, int aVersionMinor) const {
    return IsEqual(aVersionMajor, aVersionMinor) || fVersionMajor < aVersionMajor ||
           (fVersionMajor == aVersionMajor && fVersionMinor < aVersionMinor);
}

TVersionTaskInfo TAdminTask_Version::Info() const {
    // Filled by position, so it has to follow the field order of TVersionTaskInfo. The two dates
    // have the same type, and swapping them would still compile.
    return {fVersionMajor, fVersionMinor, fEOS_Date, fEOL_Date, fEOS_HTML, fEOL_HTML};
}

// ---------------------------------------------------------------------------------------------

TAdminTasks::TAdminTasks() : fKey(DefaultKey()) {}

void TAdminTasks::Log(const QString& aValue, TLogLevel aLevel) const {
    // A set handler replaces the program's log. The :: prefix is needed because this method hides
    // the global Log and would otherwise call itself.
    if (fOnLog)
        fOnLog(aValue, aLevel);
    else
        ::Log(aValue, aLevel);
}

// Replaces the list only after the whole text has been accepted; when it returns false the old
// tasks are still there. Single bad entries do not fail the import: they are left out and the rest
// is loaded.
bool TAdminTasks::FromJSON(const QString& aJSONString) {
    TJSONValue root;
    if (!TryParseJSONValue(aJSONString, root, [&](const QString& aMessage) {
            Log(Format(QStringLiteral("TAdminTasks.FromJSON: %s"), {aMessage}), TLogLevel::llError);
            Log(aJSONString, TLogLevel::llError);
        }))
        return false;
    if (!root.is_object()) {
        Log(QStringLiteral("TAdminTasks.FromJSON - Ongeldige JSON root"), TLogLevel::llError);
        return false;
    }
    bool encrypted = false;
    if (!ReadBooleanValue(root, "encrypt", encrypted)) {
        Log(QStringLiteral("TAdminTasks.FromJSON - encrypt flag ontbreekt of ongeldig"), TLogLevel::llError);
        return false;
    }
    // Declared outside the branches because array may point into it, or into root, while the loop
    // below runs.
    TJSONValue deciphered;
    const TJSONValue* array = nullptr;
    if (encrypted) {
        const auto it = root.find("tasks");
        if (it == root.end() || !it->is_string()) {
            Log(QStringLiteral("TAdminTasks.FromJSON - Encrypted JSON mist \"tasks\" veld"),
                TLogLevel::llError);
            return false;
        }
        QString plain;
        const QString cipher = QString::fromStdString(it->get<std::string>());
        // After a failed decryption the text is emptied, so no partial result is parsed. The
        // parser then rejects it, and the import ends through the same error path as malformed
        // content.
        if (!TDM_Encryption::TryDecryptUTF8(cipher, TDM_Encryption::GetKey(fKey), plain))
            plain.clear();
        if (!TryParseJSONValue(plain, deciphered,
                               [&](const QString& aMessage) {
                                   Log(Format(QStringLiteral("TAdminTasks.FromJSON TasksRaw: %s"),
                                              {aMessage}),
                                       TLogLevel::llError);
                                   Log(plain, TLogLevel::llError);
                               }) ||
            !deciphered.is_array()) {
            Log(QStringLiteral("TAdminTasks.FromJSON - \"tasks\" content is geen geldige array"),
                TLogLevel::llError);
            return false;
        }
        array = &deciphered;
    } else {
        const auto it = root.find("tasks");
        if (it == root.end() || !it->is_array()) {
            Log(QStringLiteral("TAdminTasks.FromJSON - JSON mist \"tasks\" veld"), TLogLevel::llError);
            return false;
        }
        array = &*it;
    }

    std::vector<std::unique_ptr<TAdminTask>> tasks;
    for (const TJSONValue& element : *array) {
        // Entries that are not objects, lack a task ID or carry an unknown one are passed over
        // without a log line.
        QString taskId;
        if (!element.is_object() || !ReadText(element, "taskid", taskId))
            continue;
        if (taskId == QLatin1String("version")) {
            auto task = std::make_unique<TAdminTask_Version>();
            // Collects the reason to reject the task. Reading goes on after a problem, so each bad
            // number gets its own warning, while the final message names the last problem found.
            QString problem;
            auto readNumber = [&](const char* aKey, int& aValue, const char* aWarning) {
                QString text;
                if (!ReadText(element, aKey, text)) {
                    problem = Format(QStringLiteral("\"%s\" ontbreekt"), {QString::fromLatin1(aKey)});
                    return;
                }
                bool ok = false;
                const int value = text.toInt(&ok);
                if (!ok) {
                    Log(Format(QString::fromLatin1(aWarning), {text}), TLogLevel::llWarning);
                    problem = Format(QStringLiteral("\"%s\" is ongeldig"), {QString::fromLatin1(aKey)});
                    return;
                }
                aValue = value;
            };
            readNumber("versionmajor", task->fVersionMajor,
                       "TAdminTask_Version: ongeldige VersionMajor-waarde \"%s\"");
            readNumber("versionminor", task->fVersionMinor,
                       "TAdminTask_Version: ongeldige VersionMinor-waarde \"%s\"");
            QString text;
            // A missing operator means equal, but an operator text that is not recognised becomes
            // voNone. Neither rejects the task.
            task->fVersionOperator = ReadText(element, "versionoperator", text)
                                         ? TVersionOperatorHelper::FromString(text)
                                         : TVersionOperator::voEqual;
            // Both dates are required. Without this check a missing one would keep the
            // constructor's current time and look like a real date.
            auto readDate = [&](const char* aKey, TDateTime& aValue) {
                QString dateText;
                if (!ReadText(element, aKey, dateText)) {
                    problem = Format(QStringLiteral("\"%s\" ontbreekt"), {QString::fromLatin1(aKey)});
                    return;
                }
                if (!TryDateFromText(dateText, aValue))
                    problem = Format(QStringLiteral("\"%s\" is ongeldig"), {QString::fromLatin1(aKey)});
            };
            readDate("eos_date", task->fEOS_Date);
            readDate("eol_date", task->fEOL_Date);
            // The HTML texts are optional: a missing one is empty and does not count as a problem.
            if (!ReadText(element, "eos_html", task->fEOS_HTML))
                task->fEOS_HTML.clear();
            if (!ReadText(element, "eol_html", task->fEOL_HTML))
                task->fEOL_HTML.clear();
            // Inside the loop over the entries, so this drops one version task and goes on with
            // the next.
            if (!problem.isEmpty()) {
                Log(Format(QStringLiteral("TAdminTasks.FromJSON - versietaak overgeslagen: %s"), {problem}),
                    TLogLevel::llWarning);
                continue;
            }
            tasks.push_back(std::move(task));
        } else if (taskId == QLatin1String("message")) {
            QString message;
            if (!ReadText(element, "message", message))
                continue;
            auto task = std::make_unique<TAdminTask_Message>();
            task->SetMsg(message);
            tasks.push_back(std::move(task));
        }
    }
    // Locked only for the swap, so parsing and decryption do not hold up other threads. The old
    // tasks are destroyed here, which ends the life of pointers handed out earlier by AddTask and
    // AllowAppToStart.
    std::lock_guard guard(fLock);
    fItems = std::move(tasks);
    return true;
}

QString TAdminTasks::AsJSON(bool aEncrypted) const {
    std::lock_guard guard(fLock);
    // Only the array is encrypted. The "encrypt" flag stays in plain text, as FromJSON has to read
    // it before it knows how to treat "tasks". The encrypted form is a JSON string, the plain form
    // the array itself: {"encrypt":"False","tasks":[...]}.
    QString array = QStringLiteral("[");
    for (std::size_t i = 0; i < fItems.size(); ++i) {
        if (i)
            array += u',';
        array += JSONObject(fItems[i]->AsJSONObject());
    }
    array += u']';
    QString out = QStringLiteral("{") + JSONString(QStringLiteral("encrypt")) + u':' +
                  JSONString(aEncrypted ? QStringLiteral("True") : QStringLiteral("False")) + u',' +
                  JSONString(QStringLiteral("tasks")) + u':';
    if (aEncrypted)
        out += JSONString(TDM_Encryption::EncryptUTF8(array, TDM_Encryption::GetKey(fKey)));
    else
        out += array;
    return out + u'}';
}

void TAdminTasks::LoadFromFile(const QString& aFilename) {
    // The name is remembered, as later calls of SaveToFile and of LoadFromFile without a name use
    // it.
    if (aFilename != fFilename)
        fFilename = aFilename;
    LoadFromFile();
}

void TAdminTasks::LoadFromFile() {
    QFile file(fFilename);
    // No name or no file is a normal case and leaves the tasks as they are, without a log line.
    if (fFilename.isEmpty() || !file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Log(Format(QStringLiteral("TAdminTasks.LoadFromFile: %s"), {file.errorString()}), TLogLevel::llError);
        return;
    }
    QByteArray bytes = file.readAll();
    // SaveToFile puts this UTF-8 byte order mark in front; it is not part of the JSON text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    FromJSON(QString::fromUtf8(bytes));
}

bool TAdminTasks::SaveToFile(bool aEncrypted) const {
    // AsJSON holds the list lock only while it builds the text, so a slow disk does not block
    // other users of the list.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + AsJSON(aEncrypted).toUtf8();
    QString error;
    if (!WriteFileAtomically(fFilename, bytes, &error)) {
        Log(Format(QStringLiteral("TAdminTasks.SaveToFile: %s"), {error}), TLogLevel::llError);
        return false;
    }
    return true;
}

// On return aTask points into the list, or is null when no version task matched. The list keeps
// ownership, so the pointer is good only until the tasks are replaced or destroyed.
TAllowAppToStart TAdminTasks::AllowAppToStart(int aVersionMajor, int aVersionMinor,
                                              const TAdminTask_Version*& aTask, TDateTime aToday) const {
    std::lock_guard guard(fLock);
    aTask = nullptr;
    // Filled side by side with versions. The free function gets plain records, while the second
    // vector keeps the way back to the task objects.
    std::vector<TVersionTaskInfo> infos;
    std::vector<const TAdminTask_Version*> versions;
    for (const auto& item : fItems)
        if (auto* version = dynamic_cast<const TAdminTask_Version*>(item.get())) {
            infos.push_back(version->Info());
            versions.push_back(version);
        }
    std::optional<TVersionTaskInfo> chosen;
    const TAllowAppToStart verdict = ::AllowAppToStart(infos, aVersionMajor, aVersionMinor, aToday, chosen);
    // The free function returns a copy of the record, not its position. This search applies the
    // same version test in the same order, so it stops at the task that gave the verdict; a change
    // to one test must be made in the other too.
    if (chosen)
        for (std::size_t i = 0; i < versions.size(); ++i)
            if (versions[i]->IsLessOrEqual(aVersionMajor, aVersionMinor)) {
                aTask = versions[i];
                break;
            }
    return verdict;
}

TAllowAppToStart TAdminTasks::AllowAppToStart(int aVersionMajor, int aVersionMinor,
                                              const TAdminTask_Version*& aTask) const {
    // Uses the local date, so the verdict changes at local midnight.
    return AllowAppToStart(aVersionMajor, aVersionMinor, aTask, NowLocal());
}

// Takes ownership and returns a pointer for the caller's use. The task stays at its address when
// the vector grows, since only the unique_ptr moves. The task must not be null, as the save
// methods call it without a check.
TAdminTask* TAdminTasks::AddTask(std::unique_ptr<TAdminTask> aTask) {
    std::lock_guard guard(fLock);
    fItems.push_back(std::move(aTask));
    return fItems.back().get();
}

TAdminTask* TAdminTasks::AddCopyOf(const TAdminTask& aTask) {
    // The copy must be of the source's own class, or Assign would leave out the fields of the
    // derived class. AddTask takes the lock itself, so none is held here.
    std::unique_ptr<TAdminTask> copy = aTask.NewOfSameClass();
    copy->Assign(&aTask);
    return AddTask(std::move(copy));
}

// Adds to the present tasks and does not clear them first. Tasks are added one by one, so those
// read before an exception remain in the list.
void TAdminTasks::LoadFromStream(QIODevice* aStream, int) {
    if (!aStream)
        return;
    const std::int32_t count = ReadInteger(*aStream);
    if (count < 0)
        throw EReadError();
    for (std::int32_t i = 0; i < count; ++i) {
        const QString className = ReadString(*aStream);
        std::unique_ptr<TAdminTask> task;
        // The stored class name decides which object reads the bytes that follow. A new task class
        // needs a branch here; an unknown name has to stop the load, because the length of its
        // data is not known and the next task could not be found.
        if (className == QLatin1String("TAdminTask"))
            task = std::make_unique<TAdminTask>();
        else if (className == QLatin1String("TAdminTask_Version"))
            task = std::make_unique<TAdminTask_Version>();
        else if (className == QLatin1String("TAdminTask_Message"))
            task = std::make_unique<TAdminTask_Message>();
        else
            throw EReadError(Format(QStringLiteral("Unknown admin task class \"%s\""), {className}));
        task->LoadFromStream(*aStream);
        AddTask(std::move(task));
    }
}

void TAdminTasks::SaveToStream(QIODevice& aStream) const {
    // Held for the whole write, so that the count at the front stays equal to the number of tasks
    // that follow.
    std::lock_guard guard(fLock);
    WriteInteger(aStream, std::int32_t(fItems.size()));
    for (const auto& task : fItems) {
        // The name goes before the fields because LoadFromStream must create the right object
        // before it can read them.
        WriteString(aStream, task->ClassName());
        task->SaveToStream(aStream);
    }
}
