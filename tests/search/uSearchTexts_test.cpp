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
