// The list page base with a page of seven tagged rows over a collection of its own (offscreen
// platform): check mode, the select-all box and its counter, sorting that keeps the
// selection, the search box and its one re-count per burst, the selected look in pixels, and
// closing a page while its queued work waits.
#include "uFrameSettings_customlist.h"

#include "TestSupport.h"
#include "uMainThread.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QColor cSelectedLook(0xD6, 0xE4, 0xFF);
const QColor cNormalLook(Qt::white);

struct TDocument : TObject {
    explicit TDocument(QString aName) : Name(std::move(aName)) {}
    QString Name;
};

using TDocuments = std::vector<std::unique_ptr<TDocument>>;

// What the page did, kept outside it so that it can be read after the page is gone.
struct TPageLog {
    int Recounts = 0;
    int Displays = 0;
    bool CanUpdateWhileDisplaying = true;
};

class TDocumentsPage : public TFrameSettings_Customlist {
public:
    TDocumentsPage(TDocuments& aDocuments, TPageLog& aLog) : fDocuments(aDocuments), fLog(aLog) {}

    void Display() override {
        ++fLog.Displays;
        TDisplayingGuard displaying(*this);
        fLog.CanUpdateWhileDisplaying = CanUpdate();
        DisplayList(
            SortOrder(),
            [this] {
                for (const auto& document : fDocuments)
                    AddItem(document->Name, document.get());
            },
            Active);
    }
    // The object the program has open (its row is selected after each Display).
    TObject* Active = nullptr;
    int SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const override {
        const int order = aItem1->text().compare(aItem2->text());
        return SortOrder() == TSortOrder::soZA ? -order : order;
    }
    int DeleteTagObject(TObject* aObject) override {
        for (std::size_t i = 0; i < fDocuments.size(); ++i)
            if (fDocuments[i].get() == aObject) {
                fDocuments.erase(fDocuments.begin() + static_cast<std::ptrdiff_t>(i));
                return static_cast<int>(i);
            }
        return -1;
    }
    void DeleteCheckedItems() override {
        for (int i = 0; i < lbSettings->count(); ++i)
            if (lbSettings->item(i)->checkState() == Qt::Checked)
                DeleteTagObject(TagObjectOf(lbSettings->item(i)));
    }
    void SelectItemStyle(QListWidgetItem* aItem) override { aItem->setBackground(cSelectedLook); }
    void UnSelectItemStyle(QListWidgetItem* aItem) override { aItem->setBackground(cNormalLook); }
    void UpdateSelected() override {
        ++fLog.Recounts;
        TFrameSettings_Customlist::UpdateSelected();
    }

private:
    TDocuments& fDocuments;
    TPageLog& fLog;
};

TDocuments SevenDocuments() {
    TDocuments documents;
    for (const char* name : {"Delta", "Alpha", "Golf", "Bravo", "Foxtrot", "Charlie", "Echo"})
        documents.push_back(std::make_unique<TDocument>(QString::fromLatin1(name)));
    return documents;
}

struct TPageHost {
    TDocuments Documents;
    TPageLog Log;
    QWidget Host;
    TDocumentsPage* Page = nullptr;
    explicit TPageHost(TDocuments aDocuments = SevenDocuments(), int aListHeight = 0)
        : Documents(std::move(aDocuments)) {
        Host.resize(360, 600);
        Page = new TDocumentsPage(Documents, Log);
        Page->setParent(&Host);
        Page->setGeometry(0, 0, 360, 600);
        if (aListHeight > 0)
            Page->lbSettings->setFixedHeight(aListHeight);
        Page->Display();
        Host.show();
        QApplication::processEvents();
    }
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < Page->lbSettings->count(); ++i)
            rows << Page->lbSettings->item(i)->text();
        return rows;
    }
    QListWidgetItem* Row(const QString& aText) const {
        const auto found = Page->lbSettings->findItems(aText, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    int Checked() const { return Page->CheckedItemsCount(); }
    void ClickRow(int aRow) {
        QListWidget* list = Page->lbSettings;
        const QPoint at = aRow >= 0 ? list->visualItemRect(list->item(aRow)).center()
                                    : QPoint(20, list->viewport()->height() - 5);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                            list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
    }
    // Rows whose middle shows the selected look, as the user sees the list.
    int RowsLookingSelected() {
        QApplication::processEvents();
        const QImage image = Page->lbSettings->viewport()->grab().toImage();
        int count = 0;
        for (int i = 0; i < Page->lbSettings->count(); ++i) {
            const QRect row = Page->lbSettings->visualItemRect(Page->lbSettings->item(i));
            if (row.bottom() < image.height() &&
                image.pixelColor(row.right() - 10, row.center().y()) == cSelectedLook)
                ++count;
        }
        return count;
    }
};

} // namespace

TEST(TFrameSettings_Customlist, EdgeCases) {
    struct TCase {
        const char* Name;
        std::function<void(TPageHost&)> Check;
    };
    const TCase cases[] = {
        {"a new page lists its rows sorted A-Z outside check mode",
         [](TPageHost& h) {
             EXPECT_EQ(h.Rows().join(u','), QStringLiteral("Alpha,Bravo,Charlie,Delta,Echo,Foxtrot,Golf"));
             EXPECT_EQ(h.Page->SortOrder(), TSortOrder::soAZ);
             EXPECT_FALSE(h.Page->CheckMode());
             EXPECT_EQ(h.Page->btnEdit->text(), QStringLiteral("Wijzig"));
             EXPECT_FALSE(h.Page->cbSelection->isVisible());
             EXPECT_FALSE(h.Page->lblSelected->isVisible());
             EXPECT_FALSE(h.Page->rectWarning->isVisible());
             EXPECT_FALSE(h.Log.CanUpdateWhileDisplaying)
                 << "change handlers stay quiet while the page fills";
             EXPECT_TRUE(h.Page->CanUpdate());
         }},
        {"all checked, then one unchecked",
         [](TPageHost& h) {
             h.Page->btnEdit->click();
             EXPECT_EQ(h.Page->btnEdit->text(), QStringLiteral("Klaar"));
             EXPECT_TRUE(h.Page->cbSelection->isVisible());
             h.Page->cbSelection->click();
             EXPECT_EQ(h.Checked(), 7);
             EXPECT_TRUE(h.Page->cbSelection->isChecked());
             EXPECT_EQ(h.Page->cbSelection->toolTip(), QStringLiteral("Selecteer niets"));
             h.Row(QStringLiteral("Charlie"))->setCheckState(Qt::Unchecked);
             EXPECT_FALSE(h.Page->cbSelection->isChecked());
             EXPECT_EQ(h.Checked(), 6) << "unchecking the box by the counter leaves the other rows checked";
             EXPECT_EQ(h.Page->cbSelection->toolTip(), QStringLiteral("Selecteer alles"));
             EXPECT_EQ(h.Page->lblSelected->text(), QStringLiteral("6 van 7"));
         }},
        {"3 of 7 checked",
         [](TPageHost& h) {
             h.Page->ShowCheckboxes(true);
             for (const char* name : {"Alpha", "Echo", "Golf"})
                 h.Row(QString::fromLatin1(name))->setCheckState(Qt::Checked);
             EXPECT_EQ(h.Page->lblSelected->text(), QStringLiteral("3 van 7"));
             EXPECT_TRUE(h.Page->lblSelected->isVisible());
             EXPECT_TRUE(h.Page->cbSelection->isEnabled());
             EXPECT_FALSE(h.Page->cbSelection->isChecked());
         }},
        {"leaving check mode clears search and checks and restores the selected row",
         [](TPageHost& h) {
             h.Page->SelectItem(h.Row(QStringLiteral("Delta")));
             h.Page->ShowCheckboxes(true);
             EXPECT_EQ(h.Page->SelectedItem(), nullptr) << "check mode shows no selected row";
             h.Page->cbSelection->click();
             h.Page->SearchBox->setText(QStringLiteral("o"));
             h.Page->btnEdit->click();
             EXPECT_FALSE(h.Page->CheckMode());
             EXPECT_TRUE(h.Page->SearchBox->text().isEmpty());
             EXPECT_EQ(h.Checked(), 0);
             EXPECT_FALSE(h.Page->cbSelection->isChecked());
             EXPECT_FALSE(h.Row(QStringLiteral("Alpha"))->data(Qt::CheckStateRole).isValid())
                 << "no check boxes";
             EXPECT_EQ(h.Page->SelectedItem(), h.Row(QStringLiteral("Delta")));
             EXPECT_EQ(h.RowsLookingSelected(), 1);
         }},
        {"sorting Z-A keeps the selected row; soNone changes nothing",
         [](TPageHost& h) {
             h.Page->SelectItem(h.Row(QStringLiteral("Bravo")));
             h.Page->DoSortList(h.Page->itemSort_ZA);
             EXPECT_EQ(h.Rows().join(u','), QStringLiteral("Golf,Foxtrot,Echo,Delta,Charlie,Bravo,Alpha"));
             EXPECT_EQ(h.Page->SortOrder(), TSortOrder::soZA);
             EXPECT_EQ(h.Page->lbSettings->currentItem(), h.Row(QStringLiteral("Bravo")));
             EXPECT_EQ(h.Page->SelectedItem(), h.Row(QStringLiteral("Bravo")));
             EXPECT_EQ(h.RowsLookingSelected(), 1);
             h.Page->Sort(TSortOrder::soNone);
             EXPECT_EQ(h.Rows().first(), QStringLiteral("Golf"));
             EXPECT_EQ(h.Page->SortOrder(), TSortOrder::soZA);
             h.Page->DoSortList(h.Page->btnEdit); // not a menu item: nothing
             EXPECT_EQ(h.Page->SortOrder(), TSortOrder::soZA);
             h.Page->popupSortPopup();
             EXPECT_TRUE(h.Page->itemSort_ZA->isChecked());
             EXPECT_FALSE(h.Page->itemSort_AZ->isChecked());
         }},
        {"DeleteItem(nil) does nothing; deleting the selected row forgets it",
         [](TPageHost& h) {
             EXPECT_FALSE(h.Page->DeleteItem(nullptr));
             EXPECT_EQ(h.Page->lbSettings->count(), 7);
             EXPECT_EQ(h.Documents.size(), 7u);
             h.Page->SelectItem(h.Row(QStringLiteral("Echo")));
             h.Page->SelectItem(h.Row(QStringLiteral("Golf")));
             EXPECT_TRUE(h.Page->DeleteItem(h.Row(QStringLiteral("Golf"))));
             EXPECT_EQ(h.Page->SelectedItem(), nullptr);
             EXPECT_EQ(h.Documents.size(), 6u);
             EXPECT_EQ(h.Page->ItemByTagobject(h.Documents.front().get())->text(), QStringLiteral("Delta"));
             h.Page->SelectItem(h.Row(QStringLiteral("Alpha")));
             EXPECT_EQ(h.RowsLookingSelected(), 1);
         }},
        {"filling the list again selects the open document's row only",
         [](TPageHost& h) {
             h.Page->SelectItem(h.Row(QStringLiteral("Echo")));
             h.Page->Active = h.Documents[4].get(); // Foxtrot
             h.Page->Display();
             EXPECT_EQ(h.Page->SelectedItem(), h.Row(QStringLiteral("Foxtrot")));
             EXPECT_EQ(h.RowsLookingSelected(), 1);
         }},
        {"a warning disables the list until it is hidden",
         [](TPageHost& h) {
             h.Page->ShowWarning(QStringLiteral("Route wordt opgenomen"));
             EXPECT_TRUE(h.Page->rectWarning->isVisible());
             EXPECT_FALSE(h.Page->TabControl->isEnabled());
             h.Page->HideWarning();
             EXPECT_FALSE(h.Page->rectWarning->isVisible());
             EXPECT_TRUE(h.Page->TabControl->isEnabled());
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPageHost host;
        c.Check(host);
    }
}

TEST(TFrameSettings_Customlist, EmptyListShowsTheNoContentTab) {
    TPageHost host{TDocuments()};
    ASSERT_TRUE(WaitFor([&] { return host.Page->TabControl->currentWidget() == host.Page->tiNoContent; }));
    EXPECT_EQ(host.Page->lblNoContent->text(), QStringLiteral("Geen informatie gevonden"));
    EXPECT_FALSE(host.Page->cbSelection->isEnabled());
    EXPECT_FALSE(host.Page->cbSelection->isChecked());
    EXPECT_FALSE(host.Page->lblSelected->isVisible());
    EXPECT_FALSE(host.Page->DeleteItem(nullptr));
}

TEST(TFrameSettings_Customlist, HeaderButtonsAreNeverNarrowerThan50) {
    const std::pair<int, int> widths[] = {{0, 50}, {20, 50}, {34, 50}, {35, 51}, {60, 76}};
    for (const auto& [caption, button] : widths)
        EXPECT_EQ(HeaderButtonWidth(caption), button) << caption;
    TPageHost host;
    host.Page->btnSort->setText(QStringLiteral("Sorteer op naam en datum van wijziging"));
    host.Page->UpdateHeaderButtonWidths();
    EXPECT_EQ(host.Page->btnSort->width(),
              host.Page->btnSort->fontMetrics().horizontalAdvance(host.Page->btnSort->text()) + 16);
    host.Page->btnSort->setText(QStringLiteral("A"));
    host.Page->UpdateHeaderButtonWidths();
    EXPECT_EQ(host.Page->btnSort->width(), 50);
}

TEST(TFrameSettings_Customlist, SearchBoxOnlyWhenTheRowsDoNotFit) {
    TDocuments five = SevenDocuments();
    five.resize(5);
    TPageHost host{std::move(five), 300};
    ASSERT_EQ(host.Page->lbSettings->contentsRect().height(), 300);
    EXPECT_EQ(host.Page->ItemsVisible(), 5);
    EXPECT_TRUE(host.Page->FitsListbox(host.Page->lbSettings));
    EXPECT_FALSE(host.Page->SearchBox->isVisible());

    host.Documents.push_back(std::make_unique<TDocument>(QStringLiteral("Hotel")));
    host.Page->Display();
    EXPECT_FALSE(host.Page->FitsListbox(host.Page->lbSettings));
    EXPECT_TRUE(host.Page->SearchBox->isVisible());

    // A taller list fits all six again once it is resized.
    host.Page->lbSettings->setFixedHeight(420);
    QApplication::processEvents();
    EXPECT_FALSE(host.Page->SearchBox->isVisible());
}

TEST(TFrameSettings_Customlist, ExactlyOneRowLooksSelected) {
    TPageHost host;
    EXPECT_EQ(host.RowsLookingSelected(), 0);
    host.ClickRow(1);
    EXPECT_EQ(host.Page->SelectedItem(), host.Page->lbSettings->item(1));
    EXPECT_EQ(host.RowsLookingSelected(), 1);
    host.Page->lbSettings->setFixedHeight(7 * 60 + 40); // room below the last row
    QApplication::processEvents();
    host.ClickRow(-1); // empty space below the rows
    EXPECT_EQ(host.Page->SelectedItem(), nullptr);
    EXPECT_EQ(host.RowsLookingSelected(), 0);
    host.ClickRow(4);
    host.ClickRow(2);
    EXPECT_EQ(host.Page->SelectedItem(), host.Page->lbSettings->item(2));
    EXPECT_EQ(host.RowsLookingSelected(), 1);
}

TEST(TFrameSettings_Customlist, BurstOfKeystrokesGivesOneRecount) {
    TPageHost host;
    host.Page->ShowCheckboxes(true);
    host.Row(QStringLiteral("Alpha"))->setCheckState(Qt::Checked);
    host.Page->SearchBox->show();
    const int before = host.Log.Recounts;
    for (const char* text : {"a", "al", "alp", "alph", "alpha", "alph", "alp"})
        host.Page->SearchBox->setText(QString::fromLatin1(text));
    EXPECT_EQ(host.Log.Recounts, before) << "the re-count waits for the burst to end";
    EXPECT_TRUE(host.Row(QStringLiteral("Bravo"))->isHidden()) << "the search filters at once";
    EXPECT_FALSE(host.Row(QStringLiteral("Alpha"))->isHidden());
    ASSERT_TRUE(WaitFor([&] { return host.Log.Recounts > before; }));
    QApplication::processEvents();
    EXPECT_EQ(host.Log.Recounts, before + 1);
    EXPECT_EQ(host.Page->lblSelected->text(), QStringLiteral("1 van 7"));
}

TEST(TFrameSettings_Customlist, BatchDeleteRemovesTheCheckedDocuments) {
    TPageHost host;
    host.Page->ShowCheckboxes(true);
    host.Row(QStringLiteral("Bravo"))->setCheckState(Qt::Checked);
    host.Row(QStringLiteral("Foxtrot"))->setCheckState(Qt::Checked);
    host.Page->btnSelectionDelete->click();
    EXPECT_EQ(host.Documents.size(), 7u) << "the delete runs after the click has ended";
    ASSERT_TRUE(WaitFor([&] { return host.Documents.size() == 5u; }));
    EXPECT_EQ(host.Rows().join(u','), QStringLiteral("Alpha,Charlie,Delta,Echo,Golf"));
}

TEST(TFrameSettings_Customlist, ClosingThePageDropsItsQueuedWork) {
    TPageHost host;
    host.Page->ShowCheckboxes(true);
    host.Row(QStringLiteral("Bravo"))->setCheckState(Qt::Checked);
    host.Page->SearchBox->setText(QStringLiteral("b"));
    host.Page->btnSelectionDelete->click();
    const int recounts = host.Log.Recounts;
    const int displays = host.Log.Displays;
    delete host.Page;
    host.Page = nullptr;
    // A marker queued after the page's work: once it has run, so has (or would have) theirs.
    bool drained = false;
    QueueToMain([&] { drained = true; });
    ASSERT_TRUE(WaitFor([&] { return drained; }));
    EXPECT_EQ(host.Log.Recounts, recounts);
    EXPECT_EQ(host.Log.Displays, displays);
    EXPECT_EQ(host.Documents.size(), 7u) << "nothing was deleted by a closed page";
}
