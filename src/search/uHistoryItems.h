#pragma once

// The last ten lines searched for or typed as commands in the chart's search bar, newest first,
// stepped through with the arrow keys and kept as a JSON text in the main ini file. Typing
// ahead extends one entry instead of adding one per keystroke: a line equal to an entry plus one
// character takes that entry over.
//
// Lines that carry a secret ("/ENCODE …", "/DECODE …") are never recorded: the history is stored
// in the clear. A history text that does not read is logged by its error only, never by its
// content.

#include "uDateTime.h"

#include <QString>

#include <memory>
#include <vector>

class THistoryItem {
public:
    explicit THistoryItem(const QString& aArgument);
    TDateTime DateLastUsed = 0; // local time of the last use
    QString Argument;
};

inline constexpr int cHistoryLimit = 10;

class THistoryItems {
public:
    // Null for an empty line.
    THistoryItem* AddOrUpdate(const QString& aArgument);
    QString AsJSON() const;
    void FromJSON(const QString& aJSONString);
    THistoryItem* Next();
    THistoryItem* Prev();
    THistoryItem* ItemByArgument(const QString& aValue) const;
    void TrimList();
    void SortByDate();

    int Count() const { return static_cast<int>(fItems.size()); }
    THistoryItem* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
    void Remove(THistoryItem* aItem);

    // Whether a typed line may be kept in the history and the log: not a command that carries
    // a key.
    static bool MayRecord(const QString& aLine);

private:
    int IndexOf(const THistoryItem* aItem) const;
    std::vector<std::unique_ptr<THistoryItem>> fItems;
    THistoryItem* fCurrItem = nullptr;
};
