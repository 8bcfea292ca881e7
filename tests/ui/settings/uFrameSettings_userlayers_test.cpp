// The user-layers page over real collection files: the sort with the user's notes on top,
// who may delete what, an import of three files of which one fails (its name shown as text),
// two GPX exports of one layer into the shares folder, and the actions through a dialog: a
// collection-file export (OK, Cancel and a target that cannot be written), editing a layer, a
// new layer, a single import that opens the edit dialog, the trash and the empty page.

#include "QfmxTestPaths.h"
#include "SettingsTestSupport.h"

#include "uCalloutPopup.h"
#include "uDirectories.h"
#include "uDlgExportUserlayer.h"
#include "uDlgMessage.h"
#include "uDlgNewUserLayer.h"
#include "uDlgTrash.h"
#include "uFrameSettings_userlayers.h"
#include "uGlobalParams.h"
#include "uHTMLText.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Saves what the test sees when QFMX_SCREENSHOT_DIR names a folder (for looking at the pages).
inline void SaveShot(QWidget* aWidget, const QString& aName) {
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

QByteArray ModelFixture(const QString& aName) {
    // cleanPath folds the three steps up: with a fixtures folder of /a/b/c the file is looked up
    // in /model/fixtures.
    return ReadFile(QDir::cleanPath(QStringLiteral(QFMX_FIXTURES_DIR "/../../../model/fixtures/") + aName));
}

// The collection fixture under another name.
QByteArray LayerFile(const QString& aName, bool aCanDelete = true) {
    // The folder is local to this function, so the caller gets the file's bytes and writes them
    // where it wants.
    TTempDir dir;
    const QString file = dir.Write("x.nte", ModelFixture(QStringLiteral("collection_v1.nte")));
    TUserLayer layer;
    layer.LoadFromFile(file);
    layer.SetName(aName);
    layer.SetCanDelete(aCanDelete);
    // Stays true when aCanDelete is false, so a locked layer differs from the others in its delete
    // permission alone.
    layer.SetCanEditStructure(true);
    // Saves without a path, back to the file it was loaded from; the read below relies on that.
    layer.SaveToFile();
    return ReadFile(file);
}

void Settle() {
    // Objects released with deleteLater are not freed by processEvents when it is called outside a
    // running event loop, so their delete events are sent explicitly. The remaining events follow,
    // such as layout and painting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// How many pixels of aRect (in aImage) are dark, as text and outlines are.
int InkIn(const QImage& aImage, const QRect& aRect) {
    int ink = 0;
    // Clipped to the image, so no pixel outside it is read. A rectangle that lies wholly outside
    // becomes empty and gives 0.
    const QRect rect = aRect.intersected(aImage.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += qGray(aImage.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

// aWidget's rectangle in the coordinates of aTop's grab.
QRect RectIn(QWidget* aTop, QWidget* aWidget) {
    // aTop must be an ancestor of aWidget, as mapTo requires. The result fits the pixels of a grab
    // when the device pixel ratio is 1.
    return QRect(aWidget->mapTo(aTop, QPoint(0, 0)), aWidget->size());
}

// The folders the file manager was asked to open (no session bus: the desktop opens the
// folder, which lands here instead).
class TFolderCatcher : public QObject {
    Q_OBJECT
public:
    // The handler is found by its slot name, "Catch", so the class needs Q_OBJECT and the moc file
    // included at the end.
    TFolderCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Catch"); }
    // Taken away again, so that no later file address is sent to a destroyed object.
    ~TFolderCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList Folders;
public slots:
    // Cleaned in the same way as the expected path in the tests, so a trailing slash makes no
    // difference.
    void Catch(const QUrl& aUrl) { Folders << QDir::cleanPath(aUrl.toLocalFile()); }
};

// Writes four layer files into a temporary folder, loads them as collections and opens the page on
// them. Tests find a layer by its file name, because two layers share the name Alpha, and find
// dialogs as visible children of Area. The shares folder and expert mode are globals, which
// TearDown puts back for the next test.
struct UserLayersPage : ::testing::Test {
    void SetUp() override {
        fSavedShares = gSharesDir;
        gSharesDir = Shares.Path();
        Notes.Write("_usernotes.nte", LayerFile(QStringLiteral("Mijn notities")));
        Notes.Write("b.nte", LayerFile(QStringLiteral("Beta")));
        // Has the same name as a.nte but may not be deleted. It serves both the sorting of equal
        // names and the permission tests.
        Notes.Write("c.nte", LayerFile(QStringLiteral("Alpha"), false));
        Notes.Write("a.nte", LayerFile(QStringLiteral("Alpha")));
        // Set after the files are written, so that the collections find them there.
        Collections.SetRootDir(Notes.Path());
        Area.resize(420, 600);
        new QVBoxLayout(&Area);
        Page = TFrameSettings_UserLayers::Edit(&Area, &Collections);
        Area.show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The page goes first, while the collections it shows still exist; they are members and
        // are destroyed after TearDown.
        delete Page;
        TDlgMessage::FreeInstance();
        gSharesDir = fSavedShares;
        paramExpertModus = false;
    }
    QStringList Rows() const {
        QStringList rows;
        // Follows the rows as displayed, giving texts like "Beta:b.nte", so a test can check the
        // order and the tie between equal names in one comparison.
        for (int i = 0; i < Page->lbSettings->count(); ++i) {
            const auto* c = dynamic_cast<TNoteCollection*>(
                TFrameSettings_Customlist::TagObjectOf(Page->lbSettings->item(i)));
            rows << QStringLiteral("%1:%2").arg(c->Name(), c->Filename());
        }
        return rows;
    }
    TNoteCollection* Layer(const QString& aFile) const {
        // Gives null when no collection has this file name; the tests use that to see that a layer
        // has been deleted.
        for (TNoteCollection* c : Collections.NoteCollections())
            if (c->Filename() == aFile)
                return c;
        return nullptr;
    }

    // The dialog of class T the page has open over its window.
    template <class T> T* OpenDialog() const {
        // Settling first frees dialogs that were closed and lets a new one appear. Dialogs that
        // are still there but hidden are skipped, and null means none is open.
        Settle();
        for (T* dialog : Area.findChildren<T*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    static void Retype(QLineEdit* aEdit, const QString& aText) {
        // Select, delete and type as a user would, so the edit gets real key events. An empty
        // aText leaves the field empty.
        aEdit->selectAll();
        QTest::keyClick(aEdit, Qt::Key_Delete);
        QTest::keyClicks(aEdit, aText);
    }

    TNoSessionBus NoBus;
    TFolderCatcher FileManager;
    // Members are destroyed in reverse order: the widgets go before the collections, and the
    // collections before the folders with their files.
    TTempDir Notes, Shares, Imports, EmptyDir;
    TNoteCollections Collections{nullptr};
    TNoteCollections Empty{nullptr};
    QWidget Area;
    TFrameSettings_UserLayers* Page = nullptr;

private:
    QString fSavedShares;
};

} // namespace

TEST_F(UserLayersPage, TheOwnNotesStayOnTopAndEqualNamesGoByFileName) {
    Page->Sort(TSortOrder::soAZ);
    EXPECT_EQ(Rows(),
              (QStringList{"Mijn notities:_usernotes.nte", "Alpha:a.nte", "Alpha:c.nte", "Beta:b.nte"}));
    EXPECT_EQ(Collections.SortOrder(), TSortOrder::soAZ);
    // Only the names turn round. The two Alphas still go by file name, a before c, and the user's
    // notes stay on top.
    Page->Sort(TSortOrder::soZA);
    EXPECT_EQ(Rows(),
              (QStringList{"Mijn notities:_usernotes.nte", "Beta:b.nte", "Alpha:a.nte", "Alpha:c.nte"}));
    SaveShot(&Area, QStringLiteral("userlayers-list.png"));
}

TEST_F(UserLayersPage, ALayerThatMayNotBeDeletedOnlyGoesInExpertMode) {
    QListWidgetItem* locked = Page->ItemByTagobject(Layer(QStringLiteral("c.nte")));
    QListWidgetItem* free = Page->ItemByTagobject(Layer(QStringLiteral("a.nte")));
    ASSERT_TRUE(locked && free);
    EXPECT_FALSE(Page->CanDeleteItem(locked));
    EXPECT_TRUE(Page->CanDeleteItem(free));

    // The multi-delete passes the locked one by.
    locked->setCheckState(Qt::Checked);
    free->setCheckState(Qt::Checked);
    Page->DeleteCheckedItems();
    EXPECT_NE(Layer(QStringLiteral("c.nte")), nullptr);
    EXPECT_EQ(Layer(QStringLiteral("a.nte")), nullptr);
    // The deleted layer's file is kept under its name with a tilde added.
    EXPECT_TRUE(QFileInfo::exists(Notes.File("a.nte~")));

    // The row was made before this switch and is not rebuilt, so the permission is worked out at
    // the moment it is asked for.
    paramExpertModus = true;
    EXPECT_TRUE(Page->CanDeleteItem(Page->ItemByTagobject(Layer(QStringLiteral("c.nte")))));
}

TEST_F(UserLayersPage, ThreeImportsOfWhichOneFailsListTheFailureAsText) {
    // Exports an existing layer first, which gives the import below a real GPX file to read.
    ASSERT_TRUE(Page->ExportLayer_GPX(Layer(QStringLiteral("b.nte"))));
    const QString gpx = Shares.File("b.GPX");
    ASSERT_TRUE(QFileInfo::exists(gpx));
    // Two good files of different formats stand around one that is no collection, so the import
    // has to carry on after a failure. The bad file's name contains a tag, for the check on the
    // HTML.
    const QStringList files{Imports.Write("goed.nte", LayerFile(QStringLiteral("Goed"))),
                            Imports.Write("<i>kapot.nte", "geen collectie"), gpx};
    const int before = Collections.Count();
    Page->ImportFiles(files);
    EXPECT_EQ(Collections.Count(), before + 2);
    const QString errors = Page->ImportErrors().join('\n');
    // The summary of what succeeded is in the same list as the failures.
    EXPECT_TRUE(errors.contains(QStringLiteral("2 bestanden geimporteerd"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("'<i>kapot.nte' kon niet worden geimporteerd")))
        << errors.toStdString();
    ASSERT_NE(TDlgMessage::Instance(), nullptr);
    // The list keeps the file name as it is; the escaping happens when the HTML is made, so the
    // tag in the name is shown and not applied.
    const QString html = TFrameSettings_UserLayers::ImportErrorHTML(Page->ImportErrors());
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;kapot.nte")));
    EXPECT_FALSE(html.contains(QStringLiteral("<i>kapot")));
    // The imported ones are renamed and shown.
    bool renamed = false;
    // The new name and the visibility must belong to the same collection, and one such collection
    // is enough.
    for (TNoteCollection* c : Collections.NoteCollections())
        renamed |= c->Name() == QStringLiteral("Goed (Geïmporteerd)") && c->Visible();
    EXPECT_TRUE(renamed);
}

TEST_F(UserLayersPage, TwoGPXExportsGiveTwoFiles) {
    TNoteCollection* layer = Layer(QStringLiteral("b.nte"));
    ASSERT_TRUE(Page->ExportLayer_GPX(layer));
    // The same layer again: the second export must find a free name and leave the first file
    // alone, hence two files below.
    ASSERT_TRUE(Page->ExportLayer_GPX(layer));
    const QStringList files = QDir(Shares.Path()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString();
    for (const QString& file : files)
        EXPECT_TRUE(ReadFile(Shares.File(file)).contains("<gpx"));
}

TEST_F(UserLayersPage, ASelectedLayerOpensItsPopUpWithinItsPermissions) {
    // c.nte appears twice, so the same layer is seen with its delete button off and then on in
    // expert mode. The user's own notes get no button at all.
    const struct {
        const char* File;
        bool Expert;
        bool HasButton;
        bool CanDelete;
    } cases[] = {
        {"a.nte", false, true, true},
        {"c.nte", false, true, false}, // may not be deleted
        {"c.nte", true, true, true},   // except in expert mode
        {"_usernotes.nte", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 expert %2").arg(c.File).arg(c.Expert).toStdString());
        paramExpertModus = c.Expert;
        QListWidgetItem* item = Page->SelectItemByTagObject(Layer(QString::fromLatin1(c.File)));
        ASSERT_NE(item, nullptr);
        Settle();
        QToolButton* more = Page->ItemMoreButton(item);
        ASSERT_EQ(more != nullptr, c.HasButton);
        // Without a button there is no pop-up to open, so the remaining checks do not apply to
        // this row.
        if (!more)
            continue;
        EXPECT_TRUE(more->isVisible());
        // The button is drawn at the right of the selected row.
        const QImage shown = Page->lbSettings->viewport()->grab().toImage();
        EXPECT_GT(InkIn(shown, RectIn(Page->lbSettings->viewport(), more)), 0);
        QTest::mouseClick(more, Qt::LeftButton);
        Settle();
        EXPECT_TRUE(Page->PopupItem->isVisible());
        EXPECT_EQ(Page->btnDeleteLayer->isEnabled(), c.CanDelete);
        EXPECT_TRUE(Page->rbGPX->isChecked());
        // Closed before the next case, which opens the same pop-up for another layer.
        Page->ItemPopup_Hide();
        EXPECT_FALSE(Page->PopupItem->isVisible());
    }
}

// The item pop-up is a callout: a white card right of the selected row whose arrow points at
// the row's "more" button, with the actions and the export formats written on it.
TEST_F(UserLayersPage, TheItemPopUpIsACalloutPointingAtTheSelectedItem) {
    QListWidgetItem* item = Page->SelectItemByTagObject(Layer(QStringLiteral("b.nte")));
    ASSERT_NE(item, nullptr);
    Settle();
    QToolButton* more = Page->ItemMoreButton(item);
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    Settle();
    TCalloutPopup* popup = Page->PopupItem;
    ASSERT_TRUE(popup->isVisible());
    SaveShot(popup, QStringLiteral("userlayers_item_popup.png"));

    // Where it stands: the arrow's tip at the middle of the button's right edge.
    const QPoint tip = popup->mapToGlobal(popup->ArrowTip());
    const QRect button(more->mapToGlobal(QPoint(0, 0)), more->size());
    // QRect::right() is the last pixel inside: a button at x 100 that is 24 wide gives 123, and
    // its outer edge is 124. One pixel of rounding is allowed.
    EXPECT_NEAR(tip.x(), button.right() + 1, 1);
    EXPECT_NEAR(tip.y(), button.center().y(), 1);

    const QImage shown = popup->grab().toImage();
    const QRect card = popup->CardRect();
    // Leaves room for smoothed edges: nearly opaque and nearly white is enough.
    auto white = [&](int aX, int aY) {
        const QColor c = shown.pixelColor(aX, aY);
        return c.alpha() > 240 && c.red() > 245 && c.green() > 245 && c.blue() > 245;
    };
    // The arrow: white just outside the card's left edge at the tip's height, nothing there
    // well above or below it; the card itself white.
    const QPoint local = popup->ArrowTip();
    // Samples halfway along the arrow, at the height of its tip. The two checks that follow go a
    // full arrow width up and down, which is past its sides.
    EXPECT_TRUE(white(card.left() - TCalloutPopup::cArrowLength / 2, local.y()));
    EXPECT_FALSE(
        white(card.left() - TCalloutPopup::cArrowLength / 2, local.y() - TCalloutPopup::cArrowWidth));
    EXPECT_FALSE(
        white(card.left() - TCalloutPopup::cArrowLength / 2, local.y() + TCalloutPopup::cArrowWidth));
    EXPECT_TRUE(white(card.center().x(), card.top() + 2));
    // Moved up by the corner radius, because the rounded corner itself is not filled.
    EXPECT_TRUE(white(card.right() - 3, card.bottom() - 3 - TCalloutPopup::cRadius));
    // Outside the card and its arrow the pop-up is see-through but for the faint shadow.
    EXPECT_LT(shown.pixelColor(0, 0).alpha(), 60);
    EXPECT_LT(shown.pixelColor(shown.width() - 1, 0).alpha(), 60);

    // The actions are written on the card, the online one hidden.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Page->btnDeleteLayer, Page->btnEditLayer, Page->btnShowLayerList,
                                         Page->btnExportLayer, Page->rbNTE, Page->rbGPX}) {
        SCOPED_TRACE(w->objectName().toStdString());
        ASSERT_TRUE(w->isVisible());
        EXPECT_TRUE(card.contains(RectIn(popup, w)));
        // Being visible does not prove that something is drawn, so the text must also leave dark
        // pixels in the image taken above.
        EXPECT_GT(InkIn(shown, RectIn(popup, w)), 20);
    }
    EXPECT_EQ(Page->btnDeleteLayer->text(), QStringLiteral("Verwijder deze collectie"));
    EXPECT_EQ(Page->rbNTE->text(), QStringLiteral("Quillmere"));
    EXPECT_FALSE(Page->btnSaveOnline->isVisible());
    // An action closes it first.
    Page->btnShowLayerList->click();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(UserLayersPage, ACollectionExportWritesTheCopyWithTheChosenPermissionsOnOK) {
    TNoteCollection* layer = Layer(QStringLiteral("b.nte"));
    // The test flips this permission and compares with the flipped value, so it works whichever
    // value the layer file holds.
    const bool mayEditItems = layer->CanEditItems();
    const QByteArray original = ReadFile(Notes.File("b.nte"));
    // A file of that name is there already: the export gets a name of its own.
    Shares.Write("b.nte", "in use");
    Page->SelectItemByTagObject(layer);
    // GPX is the choice the pop-up starts with, so the collection format has to be picked
    // explicitly.
    Page->rbNTE->setChecked(true);
    Page->btnExportLayer->click();
    // The click returned while the dialog was still open, so the dialog does not block and the
    // test can operate it.
    auto* dialog = OpenDialog<TDlgExportUserlayer>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lblTitle->text(), QStringLiteral("Exporteer Beta"));

    // What the user sees: the title drawn, and the box's tick going when it is clicked.
    QImage before = dialog->grab().toImage();
    EXPECT_GT(InkIn(before, RectIn(dialog, dialog->lblTitle)), 20);
    EXPECT_GT(InkIn(before, RectIn(dialog, dialog->cbCanEditItems)), 20);
    // Clicks near the left end, where the box is drawn, and not in the middle of the widget.
    QTest::mouseClick(dialog->cbCanEditItems, Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, dialog->cbCanEditItems->height() / 2));
    EXPECT_EQ(dialog->cbCanEditItems->isChecked(), !mayEditItems);
    const QImage after = dialog->grab().toImage();
    const QRect box = RectIn(dialog, dialog->cbCanEditItems);
    // The state was checked above; comparing the two images shows that the tick is also painted.
    EXPECT_NE(before.copy(box), after.copy(box));
    SaveShot(dialog, QStringLiteral("userlayers-export-collection.png"));

    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    Settle();
    const QStringList files = QDir(Shares.Path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    // The new name is not fixed here: of the two files, the exported one is whichever is not the
    // "b.nte" placed earlier.
    const QString exported = files.first() == QStringLiteral("b.nte") ? files.last() : files.first();
    EXPECT_TRUE(exported.endsWith(QStringLiteral(".nte"))) << exported.toStdString();
    EXPECT_EQ(ReadFile(Shares.File("b.nte")), "in use");

    TUserLayer copy;
    copy.LoadFromFile(Shares.File(exported));
    EXPECT_EQ(copy.Name(), QStringLiteral("Beta"));
    EXPECT_EQ(copy.Count(), layer->Count());
    EXPECT_EQ(copy.CanEditItems(), !mayEditItems);
    // The layer itself keeps its permissions and its file.
    EXPECT_EQ(layer->CanEditItems(), mayEditItems);
    EXPECT_EQ(ReadFile(Notes.File("b.nte")), original);
    EXPECT_EQ(FileManager.Folders, QStringList{QDir::cleanPath(Shares.Path())});
}

TEST_F(UserLayersPage, ACancelledOrUnwritableCollectionExportLeavesNothingBehind) {
    TNoteCollection* layer = Layer(QStringLiteral("b.nte"));
    const QByteArray original = ReadFile(Notes.File("b.nte"));
    // Three states: empty means the callback has not come, false that it reported no export, true
    // that it reported one.
    std::optional<bool> done;
    Page->ExportLayer_NTE(layer, [&](bool aDone) { done = aDone; });
    auto* dialog = OpenDialog<TDlgExportUserlayer>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->btnClose, Qt::LeftButton);
    Settle();
    EXPECT_EQ(done, std::optional<bool>(false));
    EXPECT_TRUE(QDir(Shares.Path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(FileManager.Folders.isEmpty());

    // A shares folder that cannot be made: a file stands where its parent should be.
    const QString blocker = Shares.Write("blocker", "x");
    // A folder cannot be made below a regular file, so saving fails whatever rights the user has.
    // TearDown restores the global.
    gSharesDir = blocker + QStringLiteral("/Shares");
    TLogCapture log;
    // Cleared, because the false left by the cancelled export would otherwise pass for the answer
    // of this one.
    done.reset();
    Page->ExportLayer_NTE(layer, [&](bool aDone) { done = aDone; });
    dialog = OpenDialog<TDlgExportUserlayer>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    Settle();
    EXPECT_EQ(done, std::optional<bool>(false));
    EXPECT_TRUE(
        log.Text().contains(QStringLiteral("TFrameSettings_UserLayers.ExportLayer_NTE: unable to save ") +
                            gSharesDir + QStringLiteral("/b.nte")))
        << log.Text().toStdString();
    // The failed export left neither a partial file nor a folder: the blocker is still the one
    // file here.
    EXPECT_EQ(QDir(Shares.Path()).entryList(QDir::Files), QStringList{QStringLiteral("blocker")});
    EXPECT_EQ(ReadFile(blocker), "x");
    EXPECT_EQ(ReadFile(Notes.File("b.nte")), original);
    EXPECT_EQ(Layer(QStringLiteral("b.nte")), layer);
    EXPECT_TRUE(FileManager.Folders.isEmpty());
}

TEST_F(UserLayersPage, EditingALayerSavesItAndTellsTheChart) {
    TNoteCollection* layer = Layer(QStringLiteral("b.nte"));
    // One list for both callbacks, so their order is checked along with the names they see.
    QStringList events;
    Page->OnBeforeEditLayer = [&](TObject*, TNoteCollection* aLayer) {
        events << "before:" + aLayer->Name();
    };
    Page->OnLayerChanged = [&](TObject*, TNoteCollection* aLayer) { events << "changed:" + aLayer->Name(); };
    Page->SelectItemByTagObject(layer);
    Page->btnEditLayer->click();
    auto* dialog = OpenDialog<TDlgNewUserLayer>();
    ASSERT_NE(dialog, nullptr);
    // The first callback has already come while the dialog is open, and the layer still has its
    // old name.
    EXPECT_EQ(events, QStringList{"before:Beta"});
    EXPECT_EQ(dialog->editCaption->text(), QStringLiteral("Beta"));
    Retype(dialog->editCaption, QStringLiteral("Gamma"));
    const QImage shown = dialog->grab().toImage();
    EXPECT_GT(InkIn(shown, RectIn(dialog, dialog->editCaption)), 20);
    SaveShot(dialog, QStringLiteral("userlayers-edit.png"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    Settle();

    // The change is reported after OK, and the layer already carries the new name by then.
    EXPECT_EQ(events, (QStringList{"before:Beta", "changed:Gamma"}));
    // Renaming changes the name inside the file; the file itself stays "b.nte", and the layer
    // remains the same object.
    EXPECT_EQ(Layer(QStringLiteral("b.nte")), layer);
    EXPECT_EQ(layer->Name(), QStringLiteral("Gamma"));
    TUserLayer stored;
    stored.LoadFromFile(Notes.File("b.nte"));
    EXPECT_EQ(stored.Name(), QStringLiteral("Gamma"));
    EXPECT_EQ(stored.Count(), layer->Count());
    // The row was updated too, and starts with name and count: "Gamma (3)" for a layer with three
    // items.
    EXPECT_TRUE(
        Page->ItemByTagobject(layer)->text().startsWith(QStringLiteral("Gamma (%1)").arg(layer->Count())));
}

TEST_F(UserLayersPage, ALayerWhoseFileIsGoneIsNotEditedNorListed) {
    TNoteCollection* layer = Layer(QStringLiteral("b.nte"));
    // Removed behind the page's back: the collection is still in memory and in the list, but its
    // file is gone.
    ASSERT_TRUE(QFile::remove(Notes.File("b.nte")));
    bool before = false;
    Page->OnBeforeEditLayer = [&](TObject*, TNoteCollection*) { before = true; };
    std::optional<bool> done;
    Page->EditLayer(layer, [&](bool aDone) { done = aDone; });
    Settle();
    // The callback still comes, with false, so a caller is not left waiting. No dialog opened and
    // OnBeforeEditLayer was not called; a message is shown instead.
    EXPECT_EQ(done, std::optional<bool>(false));
    EXPECT_FALSE(before);
    EXPECT_EQ(OpenDialog<TDlgNewUserLayer>(), nullptr);
    ASSERT_NE(TDlgMessage::Instance(), nullptr);

    bool shown = false;
    Page->OnShowUserCollection = [&](TObject*, TNoteCollection*) { shown = true; };
    Page->SelectItemByTagObject(layer);
    Page->btnShowLayerList->click();
    EXPECT_FALSE(shown);
}

TEST_F(UserLayersPage, ANewLayerGetsAFileOfItsOwnAndIsSelected) {
    const int before = Collections.Count();
    QTest::mouseClick(Page->btnNewUserLayer, Qt::LeftButton);
    auto* dialog = OpenDialog<TDlgNewUserLayer>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsNew());
    // Deliberately the name of an existing layer: equal names are allowed, and the file name has
    // to be free.
    QTest::keyClicks(dialog->editCaption, QStringLiteral("Beta"));
    QTest::keyClicks(dialog->editMenuCaption, QStringLiteral("Duikplaats"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    Settle();

    ASSERT_EQ(Collections.Count(), before + 1);
    // A new layer is added at the end of the collections.
    TNoteCollection* made = Collections.NoteCollections().back();
    EXPECT_EQ(made->Name(), QStringLiteral("Beta"));
    // Named after the layer; the layer named Beta already there lives in "b.nte".
    EXPECT_EQ(made->Filename(), QStringLiteral("Beta.nte"));
    EXPECT_TRUE(QFileInfo::exists(Notes.File(made->Filename()))) << made->Filename().toStdString();
    EXPECT_TRUE(made->Visible());
    EXPECT_EQ(TFrameSettings_Customlist::TagObjectOf(Page->SelectedItem()), made);
    // Loaded from disk, which shows that the menu name was saved and not just kept in memory.
    TUserLayer stored;
    stored.LoadFromFile(Notes.File(made->Filename()));
    EXPECT_EQ(stored.MenuName(), QStringLiteral("Duikplaats"));
}

TEST_F(UserLayersPage, ASingleImportWithoutNameIsNamedAndOpensTheEditDialog) {
    // A GPX of a layer whose name is empty.
    TNoteCollection* layer = Layer(QStringLiteral("b.nte"));
    // Cleared in memory and not saved; the GPX export takes the name from the layer, so the file
    // comes out without one.
    layer->SetName(QString());
    ASSERT_TRUE(Page->ExportLayer_GPX(layer));
    const QString gpx = Shares.File("b.GPX");
    QByteArray text = ReadFile(gpx);
    ASSERT_FALSE(text.isEmpty());
    // A single file opens the edit dialog after the import, with a stand-by name already filled
    // in.
    Page->ImportFiles({gpx});
    TNoteCollection* imported = nullptr;
    for (TNoteCollection* c : Collections.NoteCollections())
        if (c->Name() == QStringLiteral("Geïmporteerde collectie"))
            imported = c;
    ASSERT_NE(imported, nullptr);
    auto* dialog = OpenDialog<TDlgNewUserLayer>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->editCaption->text(), QStringLiteral("Geïmporteerde collectie"));
    Retype(dialog->editCaption, QStringLiteral("Ankerplekken"));
    dialog->memoDescription->setPlainText(QString());
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    Settle();
    // The dialog edits the imported collection itself, so the pointer found before it opened shows
    // the new name.
    EXPECT_EQ(imported->Name(), QStringLiteral("Ankerplekken"));
    EXPECT_EQ(TFrameSettings_Customlist::TagObjectOf(Page->SelectedItem()), imported);
    EXPECT_TRUE(Page->SelectedItem()->text().startsWith(QStringLiteral("Ankerplekken (")));
}

TEST_F(UserLayersPage, ALayerRestoredFromTheTrashComesBackInTheList) {
    QListWidgetItem* item = Page->ItemByTagobject(Layer(QStringLiteral("a.nte")));
    ASSERT_NE(item, nullptr);
    item->setCheckState(Qt::Checked);
    // Deleted through the page, so that the trash has a file to give back.
    Page->DeleteCheckedItems();
    ASSERT_EQ(Layer(QStringLiteral("a.nte")), nullptr);

    Page->btnShowTrash->click();
    Settle();
    TDlgTrash* trash = TDlgTrash::Current();
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->TrashType(), TTrashType::ttUserlayer);
    TTrashSources sources;
    // Points the trash at the test's own folder. This has to be set before the loading starts, so
    // that it looks there.
    sources.UserLayersDir = Notes.Path();
    trash->SetSources(sources);
    trash->LoadTrashAsync();
    // Loading runs in the background, so the test waits until it has ended and there is a list to
    // select from.
    ASSERT_TRUE(WaitFor([&] { return !trash->LoadingTrash() && trash->Trash(); }));
    trash->SelectAll();
    trash->btnRestoreClick();
    // Restoring is asynchronous as well; the layer is looked up once it has finished.
    ASSERT_TRUE(WaitFor([&] { return !trash->Restoring(); }));

    TNoteCollection* restored = Layer(QStringLiteral("a.nte"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Name(), QStringLiteral("Alpha"));
    EXPECT_NE(Page->ItemByTagobject(restored), nullptr);
    // Closes the trash and lets it be freed before TearDown deletes the page.
    trash->Done(TModalResult::mrCancel);
    Settle();
}

TEST_F(UserLayersPage, AnEmptyPageOffersToMakeImportOrRestore) {
    TNoteCollections& none = Empty;
    none.SetRootDir(EmptyDir.Path());
    // Loops over a copy, because Remove changes the list itself. A result of 0 or more means the
    // collection was taken out, and it is then deleted here.
    for (TNoteCollection* c : std::vector<TNoteCollection*>(none.NoteCollections()))
        if (none.Remove(c) >= 0)
            delete c;
    Page->SetUserLayers(&none);
    // The change to the empty tab may come after SetUserLayers returns, so it is waited for.
    ASSERT_TRUE(WaitFor([&] { return Page->TabControl->currentWidget() == Page->tiNoContent; }));
    Settle();
    const QImage shown = Page->grab().toImage();
    EXPECT_EQ(Page->lblNoContent->text(), QStringLiteral("Geen gegevens gevonden"));
    for (QPushButton* button : {Page->btnCreateUserLayer, Page->btnImport2, Page->btnShowTrash2}) {
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
        // Checks that the captions are really drawn, with a lower limit of dark pixels than for
        // the pop-up.
        EXPECT_GT(InkIn(shown, RectIn(Page, button)), 10) << button->objectName().toStdString();
    }
    EXPECT_EQ(Page->btnCreateUserLayer->text(), QStringLiteral("Maak eigen set gegevens"));
    EXPECT_EQ(Page->btnNewUserLayer->text(), QStringLiteral("Nieuw"));
    SaveShot(&Area, QStringLiteral("userlayers-empty.png"));

    // The page's "Maak eigen set gegevens" makes the first layer.
    QTest::mouseClick(Page->btnCreateUserLayer, Qt::LeftButton);
    auto* dialog = OpenDialog<TDlgNewUserLayer>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->editCaption, QStringLiteral("Eerste"));
    QTest::keyClicks(dialog->editMenuCaption, QStringLiteral("Eerste"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    Settle();
    EXPECT_EQ(none.Count(), 1);
    // With its first layer the page leaves the empty tab for the list, again not necessarily at
    // once.
    EXPECT_TRUE(WaitFor([&] { return Page->TabControl->currentWidget() == Page->tiList; }));
}

#include "uFrameSettings_userlayers_test.moc"
