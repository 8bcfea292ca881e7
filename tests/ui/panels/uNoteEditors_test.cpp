// The note editors with real pictures: the picture list's text form (PNG and JPEG pictures,
// a broken slot, a picture too large to decode), the field rows of every field type as the
// user sees them, and the feedback link of the share button.

#include "TestSupport.h"
#include "uDlgImageViewer.h"
#include "uFeedback.h"
#include "uFrameNoteProperty.h"
#include "uNotes.h"
#include "uProImageList.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A new QImage holds undefined pixels until it is filled. One even colour lets a test judge a
// picture by sampling a single pixel.
QImage Solid(int aWidth, int aHeight, QColor aColour) {
    QImage image(aWidth, aHeight, QImage::Format_ARGB32);
    image.fill(aColour);
    return image;
}

// The buffer has to be open before save() can write through it into bytes. The result of save() is
// not checked, so a format that Qt cannot write gives an empty or incomplete array instead of an
// error.
QByteArray Encoded(const QImage& aImage, const char* aFormat) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aImage.save(&buffer, aFormat);
    return bytes;
}

// Bitwise CRC-32 in its reflected form, the checksum that closes every PNG chunk. It starts from
// all ones and inverts the result at the end; both steps are needed to match the value a PNG
// reader computes.
quint32 Crc32(const QByteArray& aData) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : aData) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended to 0xFFFFFF89 and disturb the upper 24 bits.
        crc ^= static_cast<unsigned char>(c);
        // Each round shifts out one bit. 0u - (crc & 1u) is 0 for a clear low bit and 0xFFFFFFFF
        // for a set one, so the polynomial is mixed in only when a 1 is shifted out, without a
        // branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose header claims 20000 × 20000 pixels (what a hostile file would say): the
// header is valid, decoding it would need 1.6 GB.
QByteArray HugePng() {
    QByteArray png = Encoded(Solid(4, 4, Qt::red), "PNG");
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type.
    // The width therefore starts at 8 + 4 + 4 = 16 and the height at 20, both big-endian.
    uchar* ihdr = reinterpret_cast<uchar*>(png.data()) + 16;
    qToBigEndian<quint32>(20000, ihdr);
    qToBigEndian<quint32>(20000, ihdr + 4);
    // The checksum covers the chunk type and its data but not the length: 4 + 13 = 17 bytes from
    // offset 12, so the stored CRC sits at 12 + 17 = 29. It must be computed after both sizes are
    // written; with the old CRC a reader would refuse the header as damaged and the size would
    // never matter.
    const quint32 crc = Crc32(png.mid(12, 17));
    qToBigEndian<quint32>(crc, reinterpret_cast<uchar*>(png.data()) + 29);
    return png;
}

// Thresholds instead of an exact match leave room for small colour shifts from scaling and
// drawing. White fails the test because its green and blue are 255.
bool IsRed(QRgb aPixel) {
    return qRed(aPixel) > 200 && qGreen(aPixel) < 60 && qBlue(aPixel) < 60;
}

// The white fill gives every pixel the widget does not paint a known colour that IsRed rejects.
// Coordinates in the result are those of aWidget itself, so a child's position has to be mapped
// first.
QImage Render(QWidget& aWidget) {
    QImage image(aWidget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    aWidget.render(&image);
    return image;
}

} // namespace

// Picture list ---------------------------------------------------------------------------------

TEST(ProImageList, TextFormKeepsSlotsAndBytes) {
    const QByteArray png = Encoded(Solid(8, 6, Qt::red), "PNG");
    // One line per slot: index, equals sign, Base64 of the picture file, CRLF. Slot 1 has nothing
    // after the sign and still counts as a slot.
    const QString text = "0=" + QString::fromLatin1(png.toBase64()) + "\r\n1=\r\n";
    TProImageList list;
    ASSERT_TRUE(list.FromBase64(text));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.HasImage(0));
    EXPECT_EQ(list.Image(0).size(), QSize(8, 6));
    EXPECT_FALSE(list.HasImage(1));
    // Comparing the whole text catches a dropped empty slot, another line ending and any change to
    // the picture's bytes.
    EXPECT_EQ(list.AsBase64(), text);
}

TEST(ProImageList, BadSlotsStayEmptyInTheirPlace) {
    const QByteArray png = Encoded(Solid(8, 6, Qt::blue), "PNG");
    const QByteArray jpeg = Encoded(Solid(10, 10, Qt::green), "JPEG");
    // Lines in any order; a broken Base64 slot, text that is no picture and a huge header.
    const QString text = "3=" + QString::fromLatin1(HugePng().toBase64()) + "\r\n" + "1=!!not*base64**\r\n" +
                         "0=" + QString::fromLatin1(png.toBase64()) + "\r\n" +
                         "2=" + QString::fromLatin1(QByteArray("plain text").toBase64()) + "\r\n" +
                         "4=" + QString::fromLatin1(jpeg.toBase64()) + "\r\n";
    TProImageList list;
    // Loading succeeds although three of the five slots are unusable; a bad slot costs only its
    // own picture.
    ASSERT_TRUE(list.FromBase64(text));
    ASSERT_EQ(list.Count(), 5);
    // Indexed by slot number, not by line order: slot 3 comes first in the text but is the fourth
    // entry here.
    const bool expected[] = {true, false, false, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.HasImage(i), expected[i]) << i;
    // The unusable content is not written back. Slots 1 to 3 become bare lines, which keeps the
    // JPEG at number 4.
    EXPECT_TRUE(list.AsBase64().contains("\r\n1=\r\n2=\r\n3=\r\n4="));
}

TEST(ProImageList, FilesAreCheckedBeforeDecoding) {
    TTempDir dir;
    const QString png = dir.Write("a.png", Encoded(Solid(5, 5, Qt::red), "PNG"));
    // Qt reads GIF but does not write it: a one-pixel red GIF by hand.
    const QString gif =
        dir.Write("b.gif", QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                                      "!\xf9\x04\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00"
                                      "\x01\x00\x00\x02\x02"
                                      "D\x01\x00;",
                                      43));
    const QString bmp = dir.Write("c.bmp", Encoded(Solid(5, 5, Qt::red), "BMP"));
    const QString huge = dir.Write("huge.png", HugePng());
    const QString text = dir.Write("notes.txt", "no picture");
    TProImageList list;
    // AddFromFile returns the index of the new picture, so the expected values run on from one
    // call to the next.
    EXPECT_EQ(list.AddFromFile(png), 0);
    EXPECT_EQ(list.AddFromFile(bmp), 1);
    // GIF reading comes from an optional Qt plugin. The list ends with two or three pictures
    // accordingly, which is why the count further down is compared with list.Count() and not with
    // a fixed number.
    if (QImageReader::supportedImageFormats().contains("gif")) {
        EXPECT_EQ(list.AddFromFile(gif), 2);
    }
    // Two kinds of failure are kept apart: a file that does not exist gives -1, while an existing
    // file that cannot be used as a picture throws EPictureError.
    EXPECT_EQ(list.AddFromFile(dir.File("missing.png")), -1);
    EXPECT_THROW(list.AddFromFile(huge), EPictureError);
    EXPECT_THROW(list.AddFromFile(text), EPictureError);
    // Pictures from files are kept as PNG.
    TProImageList back;
    back.FromBase64(list.AsBase64());
    EXPECT_EQ(back.Count(), list.Count());
    // Slot 1 is the BMP, sampled in the middle of its 5 × 5 pixels after a trip through the text
    // form.
    EXPECT_TRUE(IsRed(back.Image(1).pixel(2, 2)));
}

TEST(ProImageList, DeleteTellsWhichToShowNext) {
    // Next is the index to show after the deletion. Deleting 0 or 1 of 3 keeps the index, as the
    // following picture moves into that place; deleting the last, 2 of 3, steps back to 1;
    // deleting the only one gives -1. An index out of range, 5 of 2, comes back unchanged.
    struct TCase {
        int Count, Delete, Next;
    } cases[] = {{1, 0, -1}, {3, 2, 1}, {3, 0, 0}, {3, 1, 1}, {2, 5, 5}};
    for (const TCase& c : cases) {
        TProImageList list;
        for (int i = 0; i < c.Count; ++i)
            list.AddImage(Solid(2, 2, Qt::red));
        EXPECT_EQ(list.DeleteImage(c.Delete), c.Next) << c.Count << " " << c.Delete;
    }
}

// Field rows -----------------------------------------------------------------------------------

class NotePropertyTest : public ::testing::Test {
protected:
    // Must be declared before fField, whose initialiser calls NewField() on it; members are
    // initialised in order of declaration.
    TNoteFields fFields;
    TNoteField* fField = fFields.NewField();
    int fChanges = 0;
    void SetUp() override {
        fField->SetName(QStringLiteral("Veld"));
        // Hooked up after SetName, so naming the field is not counted.
        fFields.OnHasChanged = [this](TObject*) { ++fChanges; };
    }
    // Sets the field up first and clears the counter after that, so fChanges holds only what the
    // row itself causes. The height is read again after SetField because it depends on the field
    // type, while the width stays 400. Running the pending events lets the layout settle before a
    // test measures or clicks.
    void Show(TFrameNoteProperty& aRow, TNoteFieldType aKind, const QString& aValue) {
        fField->SetKind(aKind);
        fField->SetValue(aValue);
        fChanges = 0;
        aRow.resize(400, aRow.height());
        aRow.SetField(fField);
        aRow.resize(400, aRow.height());
        aRow.show();
        QCoreApplication::processEvents();
    }
};

TEST_F(NotePropertyTest, YesNoShowsTheAnswer) {
    // Only "y" and "n" select a button. Any other value, the empty one included, leaves both
    // unchecked and shows a dash.
    struct TCase {
        const char* Value;
        bool Yes, No;
        const char* Label;
    } cases[] = {{"y", true, false, "Ja"},
                 {"n", false, true, "Nee"},
                 {"maybe", false, false, "-"},
                 {"", false, false, "-"}};
    for (const TCase& c : cases) {
        TFrameNoteProperty row;
        Show(row, TNoteFieldType::nftYesNo, QString::fromUtf8(c.Value));
        EXPECT_EQ(row.tcValues->currentWidget(), row.tiYesNo);
        EXPECT_EQ(row.rbYes->isChecked(), c.Yes) << c.Value;
        EXPECT_EQ(row.rbNo->isChecked(), c.No) << c.Value;
        EXPECT_EQ(row.lblYesNoValue->text(), QString::fromUtf8(c.Label));
        EXPECT_EQ(row.height(), TFrameNoteProperty::cHeightLine);
        EXPECT_EQ(fChanges, 0) << "showing a value writes nothing back";
        row.SetReadOnly(true);
        EXPECT_EQ(row.tcYesNo->currentWidget(), row.tiYesNo_R);
    }
    TFrameNoteProperty row;
    // Starts from a value that checks neither button, so the first click is a real change. What is
    // stored is the letter, not the Dutch label.
    Show(row, TNoteFieldType::nftYesNo, QStringLiteral("x"));
    QTest::mouseClick(row.rbYes, Qt::LeftButton);
    EXPECT_EQ(fField->Value(), "y");
    EXPECT_EQ(row.lblYesNoValue->text(), "Ja");
    QTest::mouseClick(row.rbNo, Qt::LeftButton);
    EXPECT_EQ(fField->Value(), "n");
}

TEST_F(NotePropertyTest, EditorsByTypeWriteWhatIsTyped) {
    // Typed and Stored differ only for the number: from "12a,5x" the letters are dropped and the
    // comma stays, giving "12,5".
    struct TCase {
        TNoteFieldType Kind;
        int Height;
        const char* Typed;
        const char* Stored;
    } cases[] = {{TNoteFieldType::nftText, 32, "ab 1", "ab 1"},
                 {TNoteFieldType::nftNumber, 32, "12a,5x", "12,5"},
                 {TNoteFieldType::nftTextBlock, 120, "line", "line"}};
    for (const TCase& c : cases) {
        TFrameNoteProperty row;
        Show(row, c.Kind, QString());
        EXPECT_EQ(row.height(), c.Height);
        // The three editors are not all of one widget type, so the casts give the conditional a
        // common one.
        QWidget* editor = c.Kind == TNoteFieldType::nftNumber ? static_cast<QWidget*>(row.editNumberValue)
                          : c.Kind == TNoteFieldType::nftText ? static_cast<QWidget*>(row.editTextValue)
                                                              : static_cast<QWidget*>(row.memoTextBlockValue);
        // Sends one key event per character, so the input passes the editor's own filtering as
        // real typing does; setting the text from code could go round it.
        QTest::keyClicks(editor, QString::fromUtf8(c.Typed));
        EXPECT_EQ(fField->Value(), QString::fromUtf8(c.Stored));
    }
}

TEST_F(NotePropertyTest, InfoIconOnlyWithDescription) {
    TFrameNoteProperty row;
    // A description of only spaces counts as none.
    fField->SetDescription(QStringLiteral("   "));
    Show(row, TNoteFieldType::nftText, QStringLiteral("v"));
    EXPECT_FALSE(row.imgInfo->isVisibleTo(&row));
    fField->SetDescription(QStringLiteral("Uitleg"));
    // The same field is set again to make the row read the new description.
    row.SetField(fField);
    EXPECT_TRUE(row.imgInfo->isVisibleTo(&row));
    EXPECT_EQ(row.imgInfo->toolTip(), "Uitleg");
}

TEST_F(NotePropertyTest, SmallPictureCentredLargeOneFittedAndZoomable) {
    // 40 × 30 fits the picture box and is shown at its own size; 2000 × 1500 has to be scaled
    // down, and only then is there something to zoom.
    struct TCase {
        QSize Picture;
        bool Fitted;
    } cases[] = {{QSize(40, 30), false}, {QSize(2000, 1500), true}};
    for (const TCase& c : cases) {
        TFrameNoteProperty row;
        const QString value =
            "0=" +
            QString::fromLatin1(
                Encoded(Solid(c.Picture.width(), c.Picture.height(), Qt::red), "PNG").toBase64()) +
            "\r\n";
        Show(row, TNoteFieldType::nftImages, value);
        EXPECT_EQ(row.height(), TFrameNoteProperty::cHeightImages);
        EXPECT_EQ(row.tcImages->currentWidget(), row.tiHasImages);
        EXPECT_EQ(row.ImageFitted(), c.Fitted);
        const QImage shot = Render(row);
        // The shot is of the whole row, so points inside Image are mapped to row coordinates
        // before a pixel is read.
        const QPoint centre = row.Image->mapTo(&row, row.Image->rect().center());
        EXPECT_TRUE(IsRed(shot.pixel(centre))) << "the picture shows in the middle";
        // Two pixels in from the box's corner must be background in both cases: around the small
        // picture, and in the band left beside the large one. A picture stretched to fill the box
        // would be red here.
        const QPoint corner = row.Image->mapTo(&row, QPoint(2, 2));
        EXPECT_EQ(IsRed(shot.pixel(corner)), false) << "a picture keeps its proportions inside the box";
        // The click handler toggles the buttons: this call shows them and the second one, at the
        // end of the loop, hides them.
        row.layoutImgMainClick();
        EXPECT_TRUE(row.rectImageButtons->isVisibleTo(&row));
        EXPECT_EQ(row.btnZoomImage->isVisibleTo(&row), c.Fitted);
        bool opened = false;
        // ShowViewer is static and outlives the row, while the replacement captures locals of this
        // loop by reference. It has to be put back before they go out of scope.
        auto saved = TFrameNoteProperty::ShowViewer;
        TFrameNoteProperty::ShowViewer = [&](QWidget*, TProImageList& aImages, int aIndex,
                                             const QString& aTitle) {
            opened = aImages.Count() == 1 && aIndex == 0 && aTitle == "Veld";
        };
        if (c.Fitted)
            QTest::mouseClick(row.btnZoomImage, Qt::LeftButton);
        TFrameNoteProperty::ShowViewer = saved;
        EXPECT_EQ(opened, c.Fitted);
        row.layoutImgMainClick();
        EXPECT_FALSE(row.rectImageButtons->isVisibleTo(&row));
    }
}

TEST_F(NotePropertyTest, AddAndDeletePictures) {
    TTempDir dir;
    const QString a = dir.Write("a.png", Encoded(Solid(20, 20, Qt::red), "PNG"));
    const QString b = dir.Write("b.jpg", Encoded(Solid(20, 20, Qt::green), "JPEG"));
    const QString huge = dir.Write("huge.png", HugePng());
    TFrameNoteProperty row;
    Show(row, TNoteFieldType::nftImages, QString());
    EXPECT_EQ(row.tcImages->currentWidget(), row.tiNoImages);
    EXPECT_TRUE(row.btnAddImage2->isVisibleTo(&row));
    auto saved = TFrameNoteProperty::ChooseImageFiles;
    QString folder;
    // Stands in for the file dialog and records the folder it is asked to start in. The oversized
    // file is in the middle, so b.jpg is added only if the row carries on after a failure.
    TFrameNoteProperty::ChooseImageFiles = [&](QWidget*, const QString& aFolder) {
        folder = aFolder;
        return QStringList{a, huge, b};
    };
    QTest::mouseClick(row.btnAddImage2, Qt::LeftButton);
    EXPECT_EQ(row.Images().Count(), 2) << "the picture too large is skipped";
    // The last picture added becomes the current one; at index 1 of 2 there is a previous picture
    // but no next.
    EXPECT_EQ(row.ImageIndex(), 1);
    EXPECT_TRUE(row.btnPrev->isVisibleTo(&row));
    EXPECT_FALSE(row.btnNext->isVisibleTo(&row));
    // Reads the field's value into a separate list, to show that the pictures reached the field
    // and not just the row.
    TProImageList stored;
    stored.FromBase64(fField->Value());
    EXPECT_EQ(stored.Count(), 2);
    // The next dialog starts in the folder of the chosen files.
    TFrameNoteProperty::ChooseImageFiles = [&](QWidget*, const QString& aFolder) {
        folder = aFolder;
        // An empty list is what a cancelled dialog gives.
        return QStringList();
    };
    row.AddImage();
    EXPECT_EQ(folder, dir.Path());
    TFrameNoteProperty::ChooseImageFiles = saved;

    // The first call removes index 1 and moves to 0, the second removes the picture that is left.
    row.DeleteImage();
    row.DeleteImage();
    EXPECT_TRUE(fField->Value().isEmpty()) << "no pictures left: the value is empty";
    EXPECT_EQ(row.tcImages->currentWidget(), row.tiNoImages);
    row.SetReadOnly(true);
    EXPECT_FALSE(row.btnAddImage2->isVisibleTo(&row));
}

TEST(DlgImageViewer, ThumbnailsOnlyForSeveralPictures) {
    TProImageList images;
    images.AddImage(Solid(300, 200, Qt::red));
    TDlgImageViewer single(nullptr);
    single.SetImages(&images);
    single.SetImageIndex(0);
    EXPECT_FALSE(single.layoutThumbnails->isVisibleTo(&single));
    EXPECT_FALSE(single.btnPrev->isVisibleTo(&single));
    images.AddImage(Solid(300, 200, Qt::blue));
    // A null image takes a slot as well, so the viewer has three thumbnails for two pictures.
    images.AddImage(QImage());
    TDlgImageViewer viewer(nullptr);
    viewer.SetImages(&images);
    // The middle of three, so that both the previous and the next button have somewhere to go.
    viewer.SetImageIndex(1);
    viewer.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewer.layoutThumbnails->isVisibleTo(&viewer));
    EXPECT_EQ(viewer.lbThumbnails->count(), 3);
    EXPECT_EQ(viewer.lbThumbnails->currentRow(), 1);
    EXPECT_TRUE(viewer.btnPrev->isVisibleTo(&viewer));
    EXPECT_TRUE(viewer.btnNext->isVisibleTo(&viewer));
    viewer.ShowImage(7); // out of range: nothing changes
    EXPECT_EQ(viewer.ImageIndex(), 1);
    QTest::mouseClick(viewer.btnNext, Qt::LeftButton);
    EXPECT_EQ(viewer.ImageIndex(), 2);
    EXPECT_TRUE(viewer.Image->pixmap().isNull()) << "an empty slot shows no picture";
    // Selecting a thumbnail moves the viewer too, and a picture appears again after the empty
    // slot.
    viewer.lbThumbnails->setCurrentRow(0);
    EXPECT_EQ(viewer.ImageIndex(), 0);
    EXPECT_TRUE(IsRed(viewer.Image->pixmap().toImage().pixel(viewer.Image->pixmap().width() / 2,
                                                             viewer.Image->pixmap().height() / 2)));
}

// Feedback link ----------------------------------------------------------------------------

TEST(Feedback, ValuesArePercentEncoded) {
    const QString url =
        CreateFeedbackURL(QStringLiteral("a b@x.nl"), QStringLiteral("01.02"), QStringLiteral("Q"),
                          QStringLiteral("1.0"), 52.5, 4.25, QString(), QString(), QString());
    // The link stops after long: the last three arguments are empty and their parameters are left
    // out. Comparing only the end leaves the host open.
    EXPECT_TRUE(url.endsWith(QStringLiteral(
        "/quillmere/feedback.asp?email=a%20b%40x.nl&productid=01.02&version=Q&build=1.0&lat=52.5&long=4.25")))
        << url.toStdString();
    // The remark holds characters that would break an unencoded query: & would start a new
    // parameter and % an escape sequence.
    const QString full =
        CreateFeedbackURL(QString(), QString(), QString(), QString(), -1.123456789, 0, QStringLiteral("{g}"),
                          QStringLiteral("Notitie datum: 1"), QStringLiteral("rock & roll %remark% é"));
    const QUrlQuery query(QUrl(full).query());
    EXPECT_EQ(query.queryItemValue("remark", QUrl::FullyDecoded), QStringLiteral("rock & roll %remark% é"));
    EXPECT_EQ(query.queryItemValue("guid", QUrl::FullyDecoded), "{g}");
    // All nine decimals survive; QString::number with its default precision of 6 would give
    // -1.12346.
    EXPECT_EQ(query.queryItemValue("lat"), "-1.123456789");
    // Six fixed parameters plus the three optional ones. Four of the fixed ones are empty here and
    // still sent.
    EXPECT_EQ(query.queryItems().size(), 9);
}
