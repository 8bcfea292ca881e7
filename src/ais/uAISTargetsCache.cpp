/*
 * Turns remembered vessel entries into lines of quoted text and back, and uses them to fill in
 * what a live target lacks. Loading cuts the file into lines, each line into fields and the fields
 * into an entry, which Add appends and files by MMSI; saving joins the entries into lines again.
 * Update passes data both ways between a target and its entry. The list owns the entries while the
 * index holds bare pointers to them, so every removal also rebuilds or clears the index.
 */
#include "uAISTargetsCache.h"

#include "uFileUtils.h"
#include "uLogging.h"

#include <QDate>
#include <QFile>
#include <QStringList>

#include <cmath>

namespace {

// An empty field needs no quotes: it is written as nothing between two ";" and read back as empty.
bool NeedsQuotes(const QString& aField) {
    for (QChar c : aField)
        if (c.unicode() <= u' ' || c == u'"' || c == u';')
            return true;
    return false;
}

QString Quoted(const QString& aField) {
    if (!NeedsQuotes(aField))
        return aField;
    QString s = aField;
    // SEA "QUEEN" becomes "SEA ""QUEEN""", which SplitFields turns back into the same text.
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

bool IsBlank(QChar c) {
    return c.unicode() <= u' ';
}

// Splits a line as the cache file was always read: blanks around fields are skipped, a
// quoted field runs to its closing quote (a doubled quote is one), any other field ends at
// ";" or at a blank.
QStringList SplitFields(const QString& aLine) {
    QStringList fields;
    const qsizetype n = aLine.size();
    qsizetype i = 0;
    while (i < n && IsBlank(aLine[i]))
        ++i;
    if (i >= n)
        return fields;
    while (true) {
        QString field;
        if (i < n && aLine[i] == u'"') {
            ++i;
            // A missing closing quote is no error: the field then takes the rest of the line.
            while (i < n) {
                if (aLine[i] == u'"') {
                    if (i + 1 < n && aLine[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += aLine[i++];
            }
        } else {
            // At a ";" the loop does not move and the field is empty, so 1;;2 gives "1", "" and
            // "2".
            const qsizetype start = i;
            while (i < n && aLine[i] != u';' && !IsBlank(aLine[i]))
                ++i;
            field = aLine.mid(start, i - start);
        }
        fields << field;
        while (i < n && IsBlank(aLine[i]))
            ++i;
        if (i >= n)
            break;
        // Without a ";" here the next field starts at once, so the unquoted text A B gives two
        // fields. This is why a name with a blank has to be quoted when written.
        if (aLine[i] == u';') {
            ++i;
            while (i < n && IsBlank(aLine[i]))
                ++i;
            if (i >= n) {
                fields << QString(); // a trailing ";" ends with an empty field
                break;
            }
        }
    }
    return fields;
}

// Reads the first eight characters as year, month and day and gives midnight UTC of that day.
// Shorter text, a part that is no number, or a day not in the calendar, such as 20240230, gives 0.
TDateTime DayFromText(const QString& aText) {
    if (aText.size() < 8)
        return 0;
    bool okY = false, okM = false, okD = false;
    const int y = aText.mid(0, 4).toInt(&okY);
    const int m = aText.mid(4, 2).toInt(&okM);
    const int d = aText.mid(6, 2).toInt(&okD);
    const QDate date(y, m, d);
    if (!okY || !okM || !okD || !date.isValid())
        return 0;
    return DateTimeFromQt(QDateTime(date, QTime(0, 0), Qt::UTC));
}

} // namespace

// ---- TAISTargetCachedItem --------------------------------------------------------------

QString TAISTargetCachedItem::AsString() const {
    const QString day = DateTimeToQt(fDateLastSeen, Qt::UTC).date().toString(QStringLiteral("yyyyMMdd"));
    return QStringList{QString::number(fMMSI), Quoted(fVesselName), Quoted(fCallsign),
                       QString::number(fIMOnumber), Quoted(day)}
        .join(u';');
}

bool TAISTargetCachedItem::FromString(const QString& aLine) {
    const QStringList f = SplitFields(aLine);
    // Both numbers are parsed into locals and stored only after both checks, which keeps the entry
    // unchanged on failure. An IMO field that is present but empty fails too, as it is no number.
    std::int32_t mmsi = fMMSI;
    std::int32_t imo = fIMOnumber;
    bool ok = true;
    if (f.size() > 0)
        mmsi = f[0].toInt(&ok);
    if (!ok)
        return false;
    if (f.size() > 3)
        imo = f[3].toInt(&ok);
    if (!ok)
        return false;
    fMMSI = mmsi;
    fIMOnumber = imo;
    if (f.size() > 1)
        fVesselName = f[1];
    if (f.size() > 2)
        fCallsign = f[2];
    // Other fields missing at the end of a line keep the entry's value, but a missing day resets
    // the date to 0.
    fDateLastSeen = f.size() > 4 ? DayFromText(f[4]) : 0;
    return true;
}

void TAISTargetCachedItem::CopyFrom(const TAISTarget* aTarget) {
    if (!aTarget)
        return;
    // The date last seen is left alone here; Update sets it for a new entry.
    fMMSI = aTarget->MMSI();
    if (aTarget->IMOnumber() != 0)
        fIMOnumber = aTarget->IMOnumber();
    if (!aTarget->Callsign().isEmpty())
        fCallsign = aTarget->Callsign();
    if (!aTarget->VesselName().isEmpty())
        fVesselName = aTarget->VesselName();
}

// ---- TAISTargetsCache ------------------------------------------------------------------

int TAISTargetsCache::LoadFromFile(const QString& aFileName) {
    QFile file(aFileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(file.readAll());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break of the last line starts no line of its own
    int skipped = 0;
    for (QString& line : lines) {
        if (line.endsWith(u'\r') || line.endsWith(u'\n'))
            line.chop(1);
        auto item = std::make_unique<TAISTargetCachedItem>();
        if (!item->FromString(line)) {
            ++skipped;
            continue;
        }
        Add(std::move(item));
    }
    if (skipped > 0)
        LogWarning(QStringLiteral("TAISTargetsCache.LoadFromFile: %1 unreadable lines skipped in '%2'")
                       .arg(skipped)
                       .arg(aFileName));
    // 0 means that no line was skipped, not that entries were loaded: a file that cannot be opened
    // gives 0 as well.
    return skipped;
}

bool TAISTargetsCache::SaveToFile(const QString& aFileName) const {
    QByteArray bytes;
    for (const auto& item : fItems)
        bytes += item->AsString().toLatin1() + "\r\n";
    return SaveFileLogged(QStringLiteral("TAISTargetsCache.SaveToFile"), aFileName, bytes);
}

void TAISTargetsCache::CleanCache() {
    // Both sides are cut to whole days so that the time of day plays no part. With a lifespan of
    // 90 and a present time of 45300.6 the cutoff is 45210: an entry of 45210.0 stays, one of
    // 45209.9 goes.
    const double cutoffDay = std::floor(NowUTC() - fLifespan);
    // Runs from the end, so an erase shifts only entries already checked.
    for (int i = Count() - 1; i >= 0; --i)
        if (std::floor(fItems[static_cast<std::size_t>(i)]->fDateLastSeen) < cutoffDay)
            fItems.erase(fItems.begin() + i);
    // The index may still point at erased entries, so it is rebuilt before anyone looks one up.
    Reindex();
}

// For each of name, IMO number and call sign, a value the target has overwrites the remembered
// one, and a value it lacks is filled from the entry. A target heard with a new name but no call
// sign thus renames its entry and receives the old call sign. An unknown MMSI gets a new entry.
void TAISTargetsCache::Update(TAISTarget* aTarget) {
    if (!aTarget)
        return;
    if (TAISTargetCachedItem* entry = ItemByMMSI(aTarget->MMSI())) {
        entry->fDateLastSeen = NowUTC();
        if (aTarget->VesselName().isEmpty())
            aTarget->SetVesselName(entry->fVesselName);
        else if (aTarget->VesselName() != entry->fVesselName)
            entry->fVesselName = aTarget->VesselName();
        if (aTarget->IMOnumber() == 0)
            aTarget->SetIMOnumber(entry->fIMOnumber);
        else if (aTarget->IMOnumber() != entry->fIMOnumber)
            entry->fIMOnumber = aTarget->IMOnumber();
        if (aTarget->Callsign().isEmpty())
            aTarget->SetCallsign(entry->fCallsign);
        else if (aTarget->Callsign() != entry->fCallsign)
            entry->fCallsign = aTarget->Callsign();
        return;
    }
    auto item = std::make_unique<TAISTargetCachedItem>();
    item->CopyFrom(aTarget);
    item->fDateLastSeen = NowUTC();
    Add(std::move(item));
}

// The entry stays owned by the cache; the pointer is good until Delete, CleanCache or Clear
// removes it.
TAISTargetCachedItem* TAISTargetsCache::ItemByMMSI(std::int32_t aMMSI) const {
    const auto it = fByMMSI.find(aMMSI);
    return it == fByMMSI.end() ? nullptr : it->second;
}

TAISTargetCachedItem* TAISTargetsCache::Add(std::unique_ptr<TAISTargetCachedItem> aItem) {
    if (!aItem)
        return nullptr;
    TAISTargetCachedItem* raw = aItem.get();
    fItems.push_back(std::move(aItem));
    fByMMSI.try_emplace(raw->fMMSI, raw); // the first entry of an MMSI is the one found
    return raw;
}

void TAISTargetsCache::Delete(int aIndex) {
    if (aIndex < 0 || aIndex >= Count())
        throw std::out_of_range("List index out of bounds");
    fItems.erase(fItems.begin() + aIndex);
    // Rebuilding also lets a later entry with the same MMSI take the place of the deleted one.
    Reindex();
}

void TAISTargetsCache::Clear() {
    fItems.clear();
    fByMMSI.clear();
}

// Walks in list order and try_emplace keeps what is already there, so the first of several entries
// with one MMSI is indexed.
void TAISTargetsCache::Reindex() {
    fByMMSI.clear();
    for (const auto& item : fItems)
        fByMMSI.try_emplace(item->fMMSI, item.get());
}
