#include "uSearchTexts.h"

#include "uSearchEngine.h"

#include <gtest/gtest.h>

namespace {

// Three objects: 0 with two texts, 1 with an accented one, 2 with an empty one (none at all).
TSearchTexts Sample() {
    TSearchTexts texts;
    texts.Add(0, QStringLiteral("Sluis Amstel"));
    texts.Add(0, QStringLiteral("Amstelveen"));
    texts.Add(1, QString::fromUtf8("Café de Kade"));
    texts.Add(2, QString());
    return texts;
}

} // namespace

// What an object's texts match is what TCustomSource::Matches says of each text on its own.
TEST(SearchTexts, MatchesAsEachTextOnItsOwn) {
    const TSearchTexts texts = Sample();
    const struct {
        const char* Search;
        std::vector<int> Objects;
    } cases[] = {
        {"amstel", {0}},      // in both of its texts, listed once
        {"VEEN", {0}},        // case folded
        {"cafe", {1}},        // the accent folded away
        {"e", {0, 1}},        // ascending, each once
        {"amstelamstel", {}}, // never across the end of one text into the next
        {"elam", {}},         // nor from the first text of an object into its second
        {"kade", {1}},        // at the very end of the buffer
        {"", {0, 1}},         // the empty search is in every text there is
        {"rotterdam", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Search);
        EXPECT_EQ(texts.Matching(FoldForSearch(QString::fromUtf8(c.Search))), c.Objects);
    }
    TSearchTexts none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(none.Matching(QStringLiteral("A")).empty());
}

// The buffer is scanned in blocks: a text with a match at every place, of every length around
// the block size, with lookalikes (first and last letter right, a middle letter wrong) before
// and after it, gives what a plain look at each text gives.
TEST(SearchTexts, FindsAMatchWhereverItLies) {
    const struct {
        const char* Needle;
        const char* Lookalike;
    } needles[] = {
        {"K", "X"}, {"KA", "KX"}, {"KAD", "KXD"}, {"KADE", "KXDE"}, {"KADEMUUR STEIGER", "KADEMUUR STXIGER"}};
    for (const auto& n : needles) {
        const std::string needle = n.Needle;
        for (int length = 0; length <= 40; ++length)
            for (int place = 0; place <= length; ++place) {
                SCOPED_TRACE(needle + " " + std::to_string(length) + " " + std::to_string(place));
                // Object 0: padding with the needle's lookalike; object 1 the same with the needle
                // at the place; object 2 a text that holds the needle's start only at its end.
                std::string filler(static_cast<std::size_t>(length), 'B');
                std::string without = filler, with = filler;
                without.insert(static_cast<std::size_t>(place), n.Lookalike);
                with.insert(static_cast<std::size_t>(place), needle);
                TSearchTexts texts;
                texts.Add(0, QString::fromLatin1(without));
                texts.Add(1, QString::fromLatin1(with));
                texts.Add(2, QString::fromLatin1(filler + needle.substr(0, needle.size() - 1)));
                texts.Add(3, QString::fromLatin1(without));
                EXPECT_EQ(texts.Matching(QString::fromStdString(needle)), std::vector<int>{1});
            }
    }

    // Far apart, a hit at the start or at the end of a text after any number of texts
    // without one is that text's, and the next one after it too.
    for (int before = 0; before <= 70; ++before)
        for (const bool atStart : {true, false}) {
            SCOPED_TRACE(std::to_string(before) + (atStart ? " at the start" : " at the end"));
            TSearchTexts texts;
            for (int i = 0; i < before; ++i)
                texts.Add(i, QStringLiteral("Brug"));
            texts.Add(before, atStart ? QStringLiteral("Kade Oost") : QStringLiteral("Oost Kade"));
            for (int i = 1; i <= before; ++i)
                texts.Add(before + i, QStringLiteral("Sluis"));
            texts.Add(2 * before + 1, QStringLiteral("Kade"));
            EXPECT_EQ(texts.Matching(QStringLiteral("KADE")), (std::vector<int>{before, 2 * before + 1}));
        }
}

// Truncating drops the texts of the later objects only; they can be added again.
TEST(SearchTexts, TruncateKeepsTheFirstObjects) {
    TSearchTexts texts = Sample();
    texts.Truncate(1);
    EXPECT_EQ(texts.Matching(FoldForSearch(QStringLiteral("amstel"))), std::vector<int>{0});
    EXPECT_TRUE(texts.Matching(FoldForSearch(QStringLiteral("kade"))).empty());
    texts.Add(1, QStringLiteral("Kademuur"));
    EXPECT_EQ(texts.Matching(FoldForSearch(QStringLiteral("kade"))), std::vector<int>{1});
    texts.Truncate(5); // past the end: nothing goes
    EXPECT_EQ(texts.Matching(QString()), (std::vector<int>{0, 1}));
    texts.Truncate(0);
    EXPECT_TRUE(texts.IsEmpty());
}
