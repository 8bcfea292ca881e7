/*
 * Runs the dialog for choosing layer kinds against an ini file in a temporary folder and checks
 * what it reads and writes there. A kind counts as chosen only if its key holds "use", and OK
 * writes that word for the checked kinds. The tests drive the dialog through its list, search box
 * and buttons, then compare the resulting set with a newly opened ini file. Leaving with Escape or
 * the close button must not even create the file.
 */
#include "TestSupport.h"
#include "uDlgTestLayers.h"
#include "uIniFile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class DlgTestLayersTest : public ::testing::Test {
protected:
    QString Ini() const { return Dir.File(QStringLiteral("main.ini")); }
    // Finds a row by the kind stored in its user data, so the order of the list doesn't matter.
    // Returns null for a kind without a row, which the first test relies on for gtNone.
    QListWidgetItem* Row(TDlgTestLayers& aDialog, TGroupType aKind) {
        for (int i = 0; i < aDialog.Listbox->count(); ++i)
            if (aDialog.Listbox->item(i)->data(Qt::UserRole).toInt() == int(aKind))
                return aDialog.Listbox->item(i);
        return nullptr;
    }
    TTempDir Dir;
};

TEST_F(DlgTestLayersTest, TheStoredChoiceIsShownAndOnlyUseCounts) {
    {
        TIniFile ini(Ini());
        ini.WriteString(TDlgTestLayers::cSection, TGroupTypeHelper::ToString(TGroupType::gtLocks), "use");
        ini.WriteString(TDlgTestLayers::cSection, TGroupTypeHelper::ToString(TGroupType::gtHarbours), "yes");
        ini.UpdateFile();
    }
    TDlgTestLayers dialog(nullptr, Ini());
    // The empty set does not replace the stored choice: locks, stored as "use", comes back, while
    // harbours with "yes" does not.
    dialog.SetTestGroupTypes(TGroupTypes());
    EXPECT_EQ(dialog.TestGroupTypes(), TGroupTypes({TGroupType::gtLocks}));
    // One less than the number of kinds, because gtNone gets no row.
    EXPECT_EQ(dialog.Listbox->count(), cGroupTypeCount - 1);
    EXPECT_EQ(Row(dialog, TGroupType::gtLocks)->checkState(), Qt::Checked);
    EXPECT_EQ(Row(dialog, TGroupType::gtHarbours)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Row(dialog, TGroupType::gtNone), nullptr);
    EXPECT_EQ(Row(dialog, TGroupType::gtLocks)->text(),
              QStringLiteral("%1 (%2)").arg(TGroupTypeHelper::Caption(TGroupType::gtLocks),
                                            TGroupTypeHelper::ToString(TGroupType::gtLocks)));
}

TEST_F(DlgTestLayersTest, OkStoresEveryCheckedKindAlsoWhenFilteredOut) {
    TDlgTestLayers dialog(nullptr, Ini());
    dialog.SetTestGroupTypes(TGroupTypes());
    const std::vector<TGroupType> chosen = {TGroupType::gtLocks, TGroupType::gtHarbours, TGroupType::gtNotes};
    for (TGroupType kind : chosen)
        dialog.ListboxItemClick(Row(dialog, kind));
    // The filter hides the notes row while it is checked, so OK has to go by the check marks and
    // not by visibility.
    dialog.SearchBox->setText(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    EXPECT_TRUE(Row(dialog, TGroupType::gtNotes)->isHidden());
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.TestGroupTypes(),
              TGroupTypes({TGroupType::gtLocks, TGroupType::gtHarbours, TGroupType::gtNotes}));
    TIniFile ini(Ini());
    for (TGroupType kind : chosen)
        EXPECT_EQ(ini.ReadString(TDlgTestLayers::cSection, TGroupTypeHelper::ToString(kind), QString()),
                  "use");
    // Exactly three keys: unchecked kinds are not written at all.
    EXPECT_EQ(ini.ReadSection(TDlgTestLayers::cSection).size(), 3);
}

TEST_F(DlgTestLayersTest, SelectAllAndNone) {
    TDlgTestLayers dialog(nullptr, Ini());
    // One kind is checked beforehand, so both buttons start from a mixed or full list.
    dialog.SetTestGroupTypes({TGroupType::gtLocks});
    dialog.btnSelectAll->click();
    for (int i = 0; i < dialog.Listbox->count(); ++i)
        EXPECT_EQ(dialog.Listbox->item(i)->checkState(), Qt::Checked);
    dialog.btnSelectNone->click();
    for (int i = 0; i < dialog.Listbox->count(); ++i)
        EXPECT_EQ(dialog.Listbox->item(i)->checkState(), Qt::Unchecked);
}

TEST_F(DlgTestLayersTest, EscapeAndTheCloseButtonStoreNothing) {
    for (const bool escape : {true, false}) {
        TDlgTestLayers dialog(nullptr, Ini());
        dialog.SetTestGroupTypes(TGroupTypes());
        dialog.btnSelectAll->click();
        // Queued before exec(), which blocks until the dialog closes; the zero timer fires once
        // its event loop runs.
        QTimer::singleShot(0, &dialog, [&] {
            if (escape) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&dialog, &key);
            } else {
                dialog.btnClose->click();
            }
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        // Both rounds share one path, so a file written in the first would also fail the second.
        EXPECT_FALSE(QFile::exists(Ini()));
    }
}

} // namespace
