/*
 * Keeps a short list of typed lines, newest first, and turns it to and from JSON. AddOrUpdate
 * reuses or creates an entry, moves it to the front, trims the list and sorts it by date; FromJSON
 * feeds stored entries through the same path and then puts their stored dates back. Next and Prev
 * walk the sorted list with fCurrItem, a plain pointer into entries the list owns, so entries have
 * to leave through Remove, which resets it.
 */
#include "uHistoryItems.h"

#include "uJSONUtils.h"
#include "uLogging.h"

#include <QDateTime>

#include <algorithm>

namespace {

const char* cDateFormat = "yyyy-MM-ddTHH:mm:ss.zzz";

// The stored form carries a "Z" but holds the local clock value as it stands.
QString DateToText(TDateTime aValue) {
    // Qt::UTC labels the clock value without shifting it: a local 14:05:07.250 is written as
    // 14:05:07.250Z.
    return DateTimeToQt(aValue, Qt::UTC).toString(QLatin1String(cDateFormat)) + u'Z';
}

TDateTime TextToDate(const QString& aText) {
    QString text = aText;
    // cDateFormat has no place for the zone letter, so the Z goes before the first parse.
    if (text.endsWith(u'Z') || text.endsWith(u'z'))
        text.chop(1);
    QDateTime value = QDateTime::fromString(text, QLatin1String(cDateFormat));
    // Catches ISO forms the fixed pattern refuses, such as a time without milliseconds.
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid())
        throw std::runtime_error("invalid date \"" + aText.left(40).toStdString() + "\"");
    // setTimeSpec changes the zone and keeps the clock digits, so 14:05 stays 14:05 and undoes
    // DateToText without a shift by the local offset.
    value.setTimeSpec(Qt::UTC);
    return DateTimeFromQt(value);
}

} // namespace

THistoryItem::THistoryItem(const QString& aArgument) : DateLastUsed(NowLocal()), Argument(aArgument) {}

bool THistoryItems::MayRecord(const QString& aLine) {
    // Only the first word counts, in either case: "  /encode abc" gives "/ENCODE" and is refused,
    // "/encoder abc" is accepted. AddOrUpdate does not ask this itself; its caller has to, as
    // FromJSON does.
    const QString command = aLine.trimmed().section(u' ', 0, 0).toUpper();
    return command != QLatin1String("/ENCODE") && command != QLatin1String("/DECODE");
}

// Compares addresses without reading aItem, so a null or already freed pointer just gives -1.
int THistoryItems::IndexOf(const THistoryItem* aItem) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == aItem)
            return static_cast<int>(i);
    return -1;
}

void THistoryItems::Remove(THistoryItem* aItem) {
    const int index = IndexOf(aItem);
    if (index < 0)
        return;
    // The erase below destroys the entry, so the cursor must let go of it first; the next Next or
    // Prev then starts from an end of the list again.
    if (fCurrItem == aItem)
        fCurrItem = nullptr;
    fItems.erase(fItems.begin() + index);
}

THistoryItem* THistoryItems::ItemByArgument(const QString& aValue) const {
    for (const auto& item : fItems)
        if (item->Argument == aValue)
            return item.get();
    return nullptr;
}

THistoryItem* THistoryItems::AddOrUpdate(const QString& aArgument) {
    if (aArgument.isEmpty())
        return nullptr;
    THistoryItem* item = ItemByArgument(aArgument);
    if (!item) {
        // No exact match, so look for the line as it was one character ago: "Oslo" takes over the
        // entry "Osl". Going back from "Oslo" to "Osl" makes a new entry, since only the longer
        // line looks for the shorter one.
        item = ItemByArgument(aArgument.left(aArgument.size() - 1));
        if (item)
            item->Argument = aArgument;
    }
    if (item) {
        item->DateLastUsed = NowLocal();
        // To the front first: a line used again within the same millisecond as the newest
        // still comes out on top of the (stable) sort.
        const auto at = fItems.begin() + IndexOf(item);
        // Moves one entry to the front and keeps the order of the rest: using c in [a, b, c] gives
        // [c, a, b]. Only the owning pointers move, so fCurrItem and pointers held by callers stay
        // valid.
        std::rotate(fItems.begin(), at, at + 1);
    } else {
        fItems.insert(fItems.begin(), std::make_unique<THistoryItem>(aArgument));
        item = fItems.front().get();
    }
    // Trimming comes before sorting because the line just used is at the front now and the cut is
    // made at the back. Sorted first, it could land last and be dropped if the clock had been set
    // back.
    TrimList();
    SortByDate();
    return IndexOf(item) >= 0 ? item : nullptr;
}

void THistoryItems::TrimList() {
    // Goes through Remove rather than shrinking the vector, so that a cursor on a dropped entry is
    // reset.
    while (static_cast<int>(fItems.size()) > cHistoryLimit)
        Remove(fItems.back().get());
}

void THistoryItems::SortByDate() {
    // Stable: lines used within the same millisecond keep the newest-first order they were added in.
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const auto& l, const auto& r) { return l->DateLastUsed > r->DateLastUsed; });
}

THistoryItem* THistoryItems::Next() {
    // Steps towards older entries and stays on the last one: with [c, b, a] and no cursor,
    // repeated calls give c, b, a, a. An empty list gives null.
    const int index = IndexOf(fCurrItem);
    if (fCurrItem == nullptr || index < 0) {
        fCurrItem = fItems.empty() ? nullptr : fItems.front().get();
    } else if (index + 1 < Count()) {
        fCurrItem = fItems[static_cast<size_t>(index + 1)].get();
    }
    return fCurrItem;
}

THistoryItem* THistoryItems::Prev() {
    // The mirror of Next: without a cursor it starts at the oldest entry, then moves towards the
    // newest and stays there.
    const int index = IndexOf(fCurrItem);
    if (fCurrItem == nullptr || index < 0) {
        fCurrItem = fItems.empty() ? nullptr : fItems.back().get();
    } else if (index > 0) {
        fCurrItem = fItems[static_cast<size_t>(index - 1)].get();
    }
    return fCurrItem;
}

QString THistoryItems::AsJSON() const {
    TJSONValue list = TJSONValue::array();
    for (const auto& item : fItems) {
        TJSONValue entry = TJSONValue::object();
        entry["dateLastUsed"] = DateToText(item->DateLastUsed).toStdString();
        entry["argument"] = item->Argument.toStdString();
        list.push_back(std::move(entry));
    }
    TJSONValue root = TJSONValue::object();
    root["listHelper"] = std::move(list);
    return QString::fromStdString(root.dump());
}

// Adds to the entries already held instead of replacing them. An unreadable text or a wrong root
// leaves the list as it was, while a bad element costs only itself.
void THistoryItems::FromJSON(const QString& aJSONString) {
    if (aJSONString.isEmpty())
        return;
    TJSONValue root;
    // Only the parser's message: the text itself may hold lines typed before they were kept
    // out of the history, and the log is no place for them.
    if (!TryParseJSONValue(aJSONString, root, [](const QString& aMessage) {
            LogError(QStringLiteral("THistoryItems.FromJSON: %1").arg(aMessage));
        }))
        return;
    if (!root.is_object() || !root.contains("listHelper") || !root["listHelper"].is_array()) {
        LogError(QStringLiteral("THistoryItems.FromJSON: \"listHelper\" missing or invalid"));
        return;
    }
    for (const auto& element : root["listHelper"]) {
        if (!element.is_object() || !element.contains("argument") || !element["argument"].is_string() ||
            !element.contains("dateLastUsed") || !element["dateLastUsed"].is_string()) {
            LogError(QStringLiteral("THistoryItems.FromJSON: incomplete item, skipped"));
            continue;
        }
        const QString argument = QString::fromStdString(element["argument"].get<std::string>());
        if (!MayRecord(argument))
            continue; // kept by an older version: dropped now
        // Declared outside the try so that the handler can take the entry out again when its date
        // does not parse; otherwise it would stay with the current time AddOrUpdate gave it and
        // pass for the newest.
        THistoryItem* item = nullptr;
        try {
            item = AddOrUpdate(argument);
            if (item)
                item->DateLastUsed =
                    TextToDate(QString::fromStdString(element["dateLastUsed"].get<std::string>()));
        } catch (const std::exception& e) {
            LogError(QStringLiteral("THistoryItems.FromJSON: error processing item: %1")
                         .arg(QString::fromUtf8(e.what())));
            if (item)
                Remove(item);
        }
    }
    // The last date was put back after AddOrUpdate had sorted, so the list needs one more sort.
    SortByDate();
}
