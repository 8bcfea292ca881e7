/*
 * Checks a small "key=value;" text used as a record: setting, reading and deleting entries. A
 * value that contains the separator is refused, and reading needs the closing separator to see an
 * entry at all.
 */
#include "uParseRecord.h"

#include <gtest/gtest.h>

namespace {

// Fills Text directly instead of through SetValue, so that malformed records can be tested too.
TParseRecord Rec(const char* aText) {
    TParseRecord r;
    r.Text = QString::fromUtf8(aText);
    return r;
}

TEST(TParseRecord, SetReplacesAndRefusesTheSeparator) {
    TParseRecord r;
    EXPECT_EQ(r.Seperator, u';');
    TParseRecordHelper::SetValue(r, "A", "1");
    TParseRecordHelper::SetValue(r, "A", "2");
    EXPECT_EQ(r.Text, "A=2;");
    // A refused value leaves the record as it was; writing it would have split into the entry
    // "B=x" and a loose "y".
    EXPECT_FALSE(TParseRecordHelper::SetValue(r, "B", "x;y"));
    EXPECT_EQ(r.Text, "A=2;");
}

TEST(TParseRecord, GetMatchesWholeKeys) {
    struct TCase {
        const char* Text;
        const char* Key;
        const char* Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {"A=1;AB=2;", "AB", "2", "longer key after a shorter one"},
        {"AB=2;", "A", "", "a key that is the start of another is no match"},
        {"TextColor=1;Color=5;", "Color", "5", "a key that is the end of another is no match"},
        {"Key;Key=3;", "Key", "3", "a piece without '=' matches nothing and the search goes on"},
        {"A=1", "A", "", "no separator: nothing is read"},
        {"", "A", "", "empty text"},
        {"a=1;", "A", "", "reading respects letter case"},
        {"A=1=2;", "A", "1", "the value ends at the next '='"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TParseRecordHelper::GetValue(Rec(c.Text), c.Key), c.Expected) << c.Why;
}

TEST(TParseRecord, DeleteRemovesWholeEntriesOnly) {
    TParseRecord r = Rec("TextColor=1;Color=1;");
    TParseRecordHelper::DeleteKeyValue(r, "Color");
    EXPECT_EQ(r.Text, "TextColor=1;");
    r = Rec("A=1;B=2;a=1;");
    // Both "A=1" and "a=1" go, whereas GetValue does tell the two apart.
    TParseRecordHelper::DeleteKeyValue(r, "A");
    EXPECT_EQ(r.Text, "B=2;") << "the key's entries without regard to case";
    r = Rec("B=2;");
    TParseRecordHelper::DeleteKeyValue(r, "A");
    EXPECT_EQ(r.Text, "B=2;");
}

} // namespace
