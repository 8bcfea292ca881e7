// The news and tips lists: the bounded append, the high-priority subset and paging through
// it, the counters and day comparisons, and the JSON form that keeps the marks.

#include "../model/SettingsTestSupport.h"

#include "uAppSettings.h"
#include "uNewsItems.h"

#include <QBuffer>

#include <cmath>

namespace {

double Today() {
    return std::floor(NowUTC());
}

TNewsItem* AddItem(TNewsItems& aList, const QString& aTitle, double aDate, bool aPrio = false) {
    auto item = std::make_unique<TNewsItem>();
    item->SetTitle(aTitle);
    item->SetDate(aDate);
    item->SetHighPriority(aPrio);
    return aList.Add(std::move(item));
}

} // namespace

TEST(NewsItems, AddCopyOfKeepsTenItemsDroppingTheOldestOrTheFirst) {
    TNewsItems list;
    int changes = 0;
    list.fOnHasChanged = [&changes](TObject*) { ++changes; };
    for (int i = 0; i < 10; ++i)
        AddItem(list, QString::number(i), Today() + 0.5);
    EXPECT_EQ(list.Oldest(), nullptr); // nothing lies before today

    TNewsItem fresh;
    fresh.SetTitle("new");
    fresh.SetMarkAsRead(true);
    list.AddCopyOf(&fresh);
    ASSERT_EQ(list.Count(), 10);
    EXPECT_EQ(list.Item(0)->Title(), "1"); // the first went
    EXPECT_EQ(list.Item(9)->Title(), "new");
    EXPECT_FALSE(list.Item(9)->MarkAsRead());
    EXPECT_EQ(list.Item(9)->GUIDText(), fresh.GUIDText());
    EXPECT_EQ(changes, 1);

    // With an item of an earlier day, that one goes.
    list.Item(4)->SetDate(Today() - 3);
    list.Item(6)->SetDate(Today() - 3);
    const QString oldest = list.Item(4)->Title();
    list.AddCopyOf(&fresh);
    EXPECT_EQ(list.Count(), 10);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_NE(list.Item(i)->Title(), oldest);
    list.AddCopyOf(nullptr);
    EXPECT_EQ(changes, 2);
}

TEST(NewsItems, TheHighPrioritySubsetIsPagedInListOrderAndFollowsChanges) {
    TNewsItems list;
    TNewsItem* first = AddItem(list, "a", Today());
    TNewsItem* second = AddItem(list, "b", Today(), true);
    TNewsItem* third = AddItem(list, "c", Today());
    EXPECT_EQ(list.FirstItem(true), second);
    EXPECT_EQ(list.NextItem(second, true), nullptr);
    EXPECT_EQ(list.PrevItem(second, true), nullptr);
    EXPECT_EQ(list.ItemCount(true), 1);
    EXPECT_EQ(list.NextItem(first, true), second); // not in the subset: the first one follows
    EXPECT_EQ(list.PrevItem(first, true), nullptr);
    EXPECT_EQ(list.NextItem(first), second);
    EXPECT_EQ(list.PrevItem(third), second);
    EXPECT_EQ(list.NextItem(third), nullptr);
    EXPECT_FALSE(list.HasNextItem(nullptr));
    EXPECT_TRUE(list.HasPrevItem(second));

    TNewsItem prio;
    prio.SetHighPriority(true);
    list.AddCopyOf(&prio);
    EXPECT_EQ(list.ItemCount(true), 2);
    EXPECT_TRUE(list.HasHighPriority());

    second->SetMarkAsRead(true);
    list.Item(3)->SetMarkAsRead(true);
    EXPECT_EQ(list.FirstUnreadItem(true), nullptr);
    EXPECT_EQ(list.FirstUnreadItem(), first);
    EXPECT_FALSE(list.HasUnreadHighPriority());

    list.Delete(1);
    EXPECT_EQ(list.ItemCount(true), 1);
    TNewsItems empty;
    EXPECT_THROW(empty.FirstItem(), EArgumentOutOfRange);
    EXPECT_THROW(empty.FirstItem(true), EArgumentOutOfRange);
}

TEST(NewsItems, CountersAndDayComparisons) {
    TNewsItems list;
    EXPECT_TRUE(list.AllRead());
    EXPECT_EQ(list.Newest(), nullptr);
    TNewsItem* old = AddItem(list, "old", DateOf(2024, 1, 1) + 0.9);
    TNewsItem* mid = AddItem(list, "mid", DateOf(2024, 2, 1) + 0.1);
    TNewsItem* also = AddItem(list, "also", DateOf(2024, 2, 1) + 0.8);
    old->SetMarkAsRead(true);
    also->SetMarkAsDeleted(true);
    EXPECT_EQ(list.UnreadCount(), 1);
    EXPECT_FALSE(list.AllRead());
    EXPECT_EQ(list.Newest(), mid); // the first of equal days
    EXPECT_EQ(list.Oldest(), old);
    EXPECT_TRUE(list.HasNewSince(DateOf(2024, 1, 31) + 0.99));
    EXPECT_FALSE(list.HasNewSince(DateOf(2024, 2, 1))); // same day is not later
    list.SortOnUnread();
    EXPECT_EQ(list.Item(2), old);
    list.SortOnDate();
    EXPECT_EQ(list.Item(0), old);

    int saves = 0;
    list.fOnRequestSave = [&saves](TObject*) { ++saves; };
    list.RequestSave();
    EXPECT_EQ(saves, 1);
}

TEST(NewsItems, TheJSONFormKeepsTheMarksAndTheStreamFormDoesNot) {
    TNewsItems list;
    TNewsItem* a = AddItem(list, "Sluis \"Noord\" dicht", DateOf(2024, 3, 4) + 0.5, true);
    a->SetBody("Regel 1<br/>Regel 2 é");
    a->SetMarkAsRead(true);
    AddItem(list, "b", DateOf(2024, 3, 5))->SetMarkAsDeleted(true);
    const QString json = list.AsJSON();
    EXPECT_TRUE(
        json.startsWith(R"({"prioItems":null,"prioItemsFilled":false,"ownsObjects":true,"listHelper":[)"
                        R"({"markAsDeleted":false,"markAsRead":true,"gUID":"{)"))
        << json.toStdString();
    EXPECT_TRUE(json.contains(R"("date":"2024-03-04T12:00:00.000Z","highPriority":true})"));

    TNewsItems back;
    back.FromJSON(json);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.AsJSON(), json);
    EXPECT_TRUE(back.Item(0)->MarkAsRead());
    EXPECT_TRUE(back.Item(1)->MarkAsDeleted());
    EXPECT_EQ(back.ItemByGUID(a->GetGUID()), back.Item(0));
    EXPECT_FALSE(back.NotFound(a));

    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    list.SaveToStream(&out);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TNewsItems streamed;
    streamed.LoadFromStream(&in, 1);
    ASSERT_EQ(streamed.Count(), 2);
    EXPECT_EQ(streamed.Item(0)->Body(), a->Body());
    EXPECT_EQ(streamed.Item(0)->GUIDText(), a->GUIDText());
    EXPECT_FALSE(streamed.Item(0)->MarkAsRead());
    EXPECT_FALSE(streamed.Item(1)->MarkAsDeleted());
    EXPECT_EQ(streamed.ItemCount(true), 1);

    // The plain array older settings hold is read too; anything else is refused unchanged.
    back.FromJSON(R"([null,{"title":"x","markAsRead":true}])");
    ASSERT_EQ(back.Count(), 1);
    EXPECT_TRUE(back.Item(0)->MarkAsRead());
    for (const char* bad : {"{not json", "12", R"({"listHelper":[{"markAsRead":"yes"}]})"})
        EXPECT_THROW(back.FromJSON(bad), EQuillError) << bad;
    EXPECT_EQ(back.Count(), 1);

    // A GUID text that is no GUID raises for the lookups.
    back.FromJSON(R"({"listHelper":[{"gUID":"nonsense"}]})");
    EXPECT_THROW(back.ItemByGUID(a->GetGUID()), EConvertError);
}

TEST(NewsItems, TheApplicationSettingsKeepTheirListsThroughTheFactory) {
    InstallNewsItemsFactory();
    TSettingsFixture fx(QByteArray("[application]\nnews=[{\"title\":\"oud\",\"markAsRead\":true}]\n"));
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
    TAppSettings& app = *fx.Root->AppSettings();
    auto* news = dynamic_cast<TNewsItems*>(app.News());
    ASSERT_NE(news, nullptr);
    ASSERT_EQ(news->Count(), 1);
    TNewsItem item;
    item.SetTitle("nieuw");
    news->AddCopyOf(&item);
    EXPECT_TRUE(app.GetHasChanged());
    fx.Root->SaveProperties();
    TSettingsFixture again(ReadFile(fx.IniPath));
    again.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
    auto* reread = dynamic_cast<TNewsItems*>(again.Root->AppSettings()->News());
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(reread->Count(), 2);
    EXPECT_TRUE(reread->Item(0)->MarkAsRead());
    EXPECT_EQ(reread->Item(1)->Title(), "nieuw");
    TCustomNewsItems::Factory = nullptr;
}
