/*
 * Joins text messages that arrive in several TXT sentences. Parse checks the counters first,
 * answers a one-sentence message at once and otherwise files the text in a process-wide table
 * until all parts are there. The table is shared by all callers and guarded by its own mutex,
 * which PendingCount and ClearPending take too.
 */
#include "uParser_TXT.h"

#include "uParserCommon.h"

#include <tuple>

using namespace ParserFields;

namespace {

// Identifies a message under way. The defaulted comparison orders by all three members, as the map
// needs; messages that agree in all three share one entry.
struct TFragmentKey {
    int SourceID;
    int MessageID;
    int TotalFragments;
    auto operator<=>(const TFragmentKey&) const = default;
};

struct TFragmentBuffer {
    std::map<int, QString> ReceivedFragments; // by sentence number
    int TotalFragments = 0;
    std::uint64_t Stamp = 0; // arrival of its first sentence, for dropping the oldest
};

struct TFragmentTable {
    std::mutex Lock;
    std::map<TFragmentKey, TFragmentBuffer> Entries;
    std::uint64_t Clock = 0;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
TFragmentTable& FragmentBuffer() {
    static TFragmentTable table;
    return table;
}

// The NMEA limit for both the total and the sentence number.
constexpr int MaxFragments = 99;

} // namespace

std::unique_ptr<TParsedData> TParser_TXT::Parse(const QStringList& aTokens, const TLogProc& aLog,
                                                int aSourceID) {
    if (aTokens.size() < 5) {
        LogTo(aLog, QStringLiteral("Invalid TXT sentence: Insufficient tokens"));
        return nullptr;
    }
    int total = 0;
    int number = 0;
    // These limits also carry the completeness test below: with every number between 1 and total,
    // a map of total entries can have no gap.
    if (!TryParseInteger(aTokens[1], total) || !TryParseInteger(aTokens[2], number) || total < 1 ||
        total > MaxFragments || number < 1 || number > total) {
        LogTo(aLog, QStringLiteral("Invalid TXT sentence: Unable to parse MessageID or TotalFragments"));
        return nullptr;
    }
    int messageType = 1;
    QString text;
    // Six tokens include the identifier, so the text is token 4; with five it is token 3 and
    // messageType stays 1.
    if (aTokens.size() == 6) {
        if (!TryParseInteger(aTokens[3], messageType)) {
            LogTo(aLog, QStringLiteral("Invalid TXT sentence: Unable to parse MessageType"));
            return nullptr;
        }
        text = aTokens[4];
    } else if (aTokens.size() == 5) {
        text = aTokens[3];
    } else {
        LogTo(aLog, QStringLiteral("Invalid TXT sentence: Unsupported format"));
        return nullptr;
    }

    auto makeResult = [&](QString aText) {
        auto r = std::make_unique<TParsedTXTData>();
        r->fMessageID = messageType;
        r->fTotalFragments = total;
        r->fMessageType = messageType;
        r->fText = std::move(aText);
        return r;
    };
    if (total == 1)
        return makeResult(text); // nothing to wait for

    TFragmentTable& table = FragmentBuffer();
    // Held until return, so finding, filling and removing an entry is one step for other threads.
    // The mutex is not recursive: PendingCount and ClearPending must not be called from here.
    std::lock_guard guard(table.Lock);
    const TFragmentKey key{aSourceID, messageType, total};
    auto it = table.Entries.find(key);
    if (it != table.Entries.end() && number == 1 && it->second.ReceivedFragments.count(1) != 0) {
        // A new first sentence: the earlier message never completed and is given up.
        table.Entries.erase(it);
        it = table.Entries.end();
    }
    if (it == table.Entries.end()) {
        // Makes room before the insertion, so the table never exceeds MaxPending. The linear
        // search is over 32 entries at most.
        if (table.Entries.size() >= MaxPending) {
            auto oldest = table.Entries.begin();
            for (auto e = table.Entries.begin(); e != table.Entries.end(); ++e)
                if (e->second.Stamp < oldest->second.Stamp)
                    oldest = e;
            table.Entries.erase(oldest);
        }
        TFragmentBuffer buffer;
        buffer.TotalFragments = total;
        buffer.Stamp = ++table.Clock;
        it = table.Entries.emplace(key, std::move(buffer)).first;
    }
    // A repeated number replaces the earlier text and does not raise the count.
    it->second.ReceivedFragments[number] = text;
    if (static_cast<int>(it->second.ReceivedFragments.size()) < total)
        return nullptr;
    QString joined;
    // The map iterates by ascending number, so parts arriving as 2, 3, 1 are joined as 1, 2, 3.
    for (const auto& [n, fragment] : it->second.ReceivedFragments)
        joined += fragment;
    table.Entries.erase(it);
    return makeResult(std::move(joined));
}

std::size_t TParser_TXT::PendingCount() {
    TFragmentTable& table = FragmentBuffer();
    std::lock_guard guard(table.Lock);
    return table.Entries.size();
}

void TParser_TXT::ClearPending() {
    TFragmentTable& table = FragmentBuffer();
    std::lock_guard guard(table.Lock);
    table.Entries.clear();
}
