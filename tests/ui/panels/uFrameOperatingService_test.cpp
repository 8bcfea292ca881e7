// The operating-times viewer in a real window, offscreen: what a schedule looks like (blocks,
// the current period in its colour, header and source line), how faulty schedules end up (log
// lines, an empty or partial column, never a crash), scrolling to the current period and with
// the wheel, and the deferred re-layout when the viewer changes its width.

#include "TestSupport.h"
#include "uFormatSettings.h"
#include "uFrameOperatingService.h"
#include "uHTMLText.h"
#include "uLogging.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

const QColor cCurrent(0x46, 0x63, 0xCA);
const QColor cPeriod(0xD3, 0xD3, 0xD3);

// Three periods, the second one current, a note with a link the producer made, a source with
// address and date.
const char* cSchedule = R"({"id":"S1","sourcename":"Rijkswaterstaat","sourceurl":"https://www.rws.nl",
 "sourcemodified":"2024-03-05 10:15:00",
 "note":"Bediening op afroep via <a href=\"https://www.sluis.nl\">https://www.sluis.nl</a>",
 "periods":[
  {"date":"1 januari - 31 maart","rules":[{"day":"ma-vr","time":"09:00 - 17:00","note":""}]},
  {"IsCurrent":"1","date":"1 april - 31 oktober","note":"Zomerbediening",
   "rules":[{"day":"ma-za","time":"07:00 - 19:00"},{"day":"zo","time":"10:00 - 18:00","note":"op afroep"}]},
  {"date":"1 november - 31 december","rules":[{"day":"dagelijks","time":"09:00 - 16:00"}]}]})";

QString PlainText(const QString& aHTML) {
    QTextDocument doc;
    doc.setHtml(aHTML);
    return doc.toPlainText();
}

// The viewer in a shown top-level window, laid out by its own timer.
struct TViewer {
    QWidget Window;
    TFrameOperatingService* Frame;
    explicit TViewer(int aWidth = 420, int aHeight = 520) : Frame(new TFrameOperatingService(&Window)) {
        Window.resize(aWidth, aHeight);
        Frame->setGeometry(0, 0, aWidth, aHeight);
        Window.show();
        Frame->EnableResize();
    }
    void Load(const QString& aJSON) {
        Frame->LoadFromJSON(aJSON);
        Settle();
    }
    // Runs the deferred layout as the running program would: through the timer.
    void Settle() {
        Frame->RequestResizeContent();
        EXPECT_TRUE(WaitFor([this] { return !Frame->ResizeTimer->isActive(); }));
        QApplication::processEvents();
    }
    std::vector<TPeriodBlock*> Periods() const {
        std::vector<TPeriodBlock*> result;
        for (TRoundedRect* block : Frame->ContentBlocks())
            if (auto* period = dynamic_cast<TPeriodBlock*>(block))
                result.push_back(period);
        return result;
    }
    TSourceBlock* Source() const {
        for (TRoundedRect* block : Frame->ContentBlocks())
            if (auto* source = dynamic_cast<TSourceBlock*>(block))
                return source;
        return nullptr;
    }
    QImage Picture() const { return Frame->grab().toImage(); }
    // The colour a user sees inside a block's left padding, halfway down.
    QColor FillOf(const QWidget* aBlock) const {
        const QPoint p = aBlock->mapTo(Frame, QPoint(2, aBlock->height() / 2));
        return QColor(Picture().pixel(p));
    }
};

// Log lines written while aAction runs.
QString Logged(const std::function<void()>& aAction) {
    TTempDir dir;
    const QString file = dir.File("Log.txt");
    EXPECT_TRUE(TryLogStart(file));
    aAction();
    LogStop();
    return QString::fromUtf8(ReadFile(file));
}

} // namespace

TEST(TFrameOperatingService, SchedulesAsShown) {
    // In the program's language (Dutch here), whatever locale the system runs under.
    const QString modified = QStringLiteral("5 mrt. 2024");
    const struct {
        const char* Why;
        const char* JSON;
        int Periods; // period blocks shown
        int Current; // index of the current block, -1 for none
        const char* Header;
        const char* Source; // plain text of the source line, null for none
        const char* Link;   // link target in the source line, "" for none
        const char* Log;    // a text the log must hold, "" for no error line
    } cases[] = {
        {"a complete schedule", cSchedule, 3, 1, "Rijkswaterstaat",
         "Source: Rijkswaterstaat. Last modified: %DATE%", "https://www.rws.nl", ""},
        {"IsCurrent 0 still marks the period current",
         R"({"periods":[{"date":"a","rules":[]},{"IsCurrent":0,"date":"b","rules":[]}]})", 2, 1, "", nullptr,
         "", ""},
        {"IsCurrent as a text that is no number does not",
         R"({"periods":[{"IsCurrent":"ja","date":"a","rules":[]}]})", 1, -1, "", nullptr, "", ""},
        {"no source name: empty header and no source line, even with an address",
         R"({"sourceurl":"https://www.rws.nl","sourcemodified":"2024-03-05","periods":[{"date":"a","rules":[]}]})",
         1, -1, "", nullptr, "", ""},
        {"a source without date uses the plain mask", R"({"sourcename":"RWS"})", 0, -1, "RWS", "Source: RWS",
         "", ""},
        {"an empty date counts as none", R"({"sourcename":"RWS","sourcemodified":""})", 0, -1, "RWS",
         "Source: RWS", "", ""},
        {"a date with a zone offset is shown in UTC",
         R"({"sourcename":"RWS","sourcemodified":"2024-03-04T23:30:00-02:00"})", 0, -1, "RWS",
         "Source: RWS. Last modified: %DATE%", "", ""},
        {"an address that is no web or mail address is no link",
         R"x({"sourcename":"RWS","sourceurl":"javascript:alert(1)"})x", 0, -1, "RWS", "Source: RWS", "", ""},
        {"markup in the source name stays text", R"({"sourcename":"<b>RWS</b>"})", 0, -1, "<b>RWS</b>",
         "Source: <b>RWS</b>", "", ""},
        {"a period that is no object is skipped with a warning", R"({"periods":[5,{"date":"b","rules":[]}]})",
         1, -1, "", nullptr, "",
         "TFrameOperatingService.LoadFromJSON: period item 0 is not an object, skipped"},
        {"a period without date clears the schedule",
         R"({"sourcename":"RWS","periods":[{"date":"a","rules":[]},{"rules":[]}]})", 0, -1, "RWS", nullptr,
         "",
         "TFrameOperatingService.LoadFromJSON: unexpected error (EJSONException: period without \"date\")"},
        {"a period without rules clears the schedule", R"({"periods":[{"date":"a"}]})", 0, -1, "", nullptr,
         "", "unexpected error (EJSONException: period without \"rules\")"},
        {"a rule that is no object clears the schedule", R"({"periods":[{"date":"a","rules":[1]}]})", 0, -1,
         "", nullptr, "", "unexpected error (EJSONException: rule is not an object)"},
        {"a source date that is no date clears the schedule",
         R"({"sourcename":"RWS","sourcemodified":"gisteren","periods":[{"date":"a","rules":[]}]})", 0, -1,
         "RWS", nullptr, "", "unexpected error (EConvertError: 'gisteren' is not a valid ISO 8601 date)"},
        {"a faulty date without source name is never shown and harms nothing",
         R"({"sourcemodified":"gisteren","periods":[{"date":"a","rules":[]}]})", 1, -1, "", nullptr, "", ""},
        {"text that is no JSON shows nothing and logs the message and the text", "{periods: [", 0, -1, "",
         nullptr, "", "TFrameOperatingService.LoadFromJSON: JSON parse error"},
        {"JSON that is no object shows nothing", "[1,2]", 0, -1, "", nullptr, "",
         "TFrameOperatingService.LoadFromJSON: the schedule is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TViewer viewer;
        const QString log = Logged([&] { viewer.Load(QString::fromUtf8(c.JSON)); });
        const std::vector<TPeriodBlock*> periods = viewer.Periods();
        ASSERT_EQ(static_cast<int>(periods.size()), c.Periods);
        for (int i = 0; i < c.Periods; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(periods[i]->IsCurrent(), i == c.Current);
            EXPECT_EQ(viewer.FillOf(periods[i]), i == c.Current ? cCurrent : cPeriod);
        }
        EXPECT_EQ(viewer.Frame->CurrentPeriodBlock(), c.Current < 0 ? nullptr : periods[c.Current]);
        EXPECT_EQ(viewer.Frame->lblHeader->text(), QString::fromUtf8(c.Header));
        TSourceBlock* source = viewer.Source();
        ASSERT_EQ(source != nullptr, c.Source != nullptr);
        if (source) {
            QString expected = QString::fromUtf8(c.Source);
            expected.replace(QLatin1String("%DATE%"), modified);
            EXPECT_EQ(PlainText(source->HTMLLabel()->text()), expected);
            const bool linked = source->HTMLLabel()->text().contains(QLatin1String("<a href="));
            EXPECT_EQ(linked, *c.Link != 0);
            if (*c.Link) {
                EXPECT_TRUE(source->HTMLLabel()->text().contains(
                    QStringLiteral("<a href=\"%1\">").arg(QString::fromUtf8(c.Link))));
            }
        }
        if (*c.Log)
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.Log))) << log.toStdString();
        else
            EXPECT_FALSE(log.contains(QLatin1String("LoadFromJSON"))) << log.toStdString();
    }
}

TEST(TFrameOperatingService, ALaterCurrentPeriodIsTheOneScrolledTo) {
    TViewer viewer;
    viewer.Load(QStringLiteral(
        R"({"periods":[{"IsCurrent":"1","date":"a","rules":[]},{"IsCurrent":"1","date":"b","rules":[]}]})"));
    ASSERT_EQ(viewer.Periods().size(), 2u);
    EXPECT_TRUE(viewer.Periods()[0]->IsCurrent()) << "both are drawn as current";
    EXPECT_EQ(viewer.Frame->CurrentPeriodBlock(), viewer.Periods()[1]);
}

TEST(TFrameOperatingService, TextThatIsNoJSONIsLoggedAndKeepsThePreviousSchedule) {
    TViewer viewer;
    viewer.Load(QString::fromUtf8(cSchedule));
    ASSERT_EQ(viewer.Periods().size(), 3u);
    const QString log = Logged([&] { viewer.Load(QStringLiteral("{\"periods\": [1,")); });
    EXPECT_TRUE(log.contains(QLatin1String("TFrameOperatingService.LoadFromJSON: JSON parse error")));
    EXPECT_TRUE(log.contains(QLatin1String("{\"periods\": [1,"))) << "the text itself is logged";
    EXPECT_EQ(viewer.Periods().size(), 3u);
}

TEST(TFrameOperatingService, WhatThePeriodsShow) {
    TViewer viewer;
    viewer.Load(QString::fromUtf8(cSchedule));
    const std::vector<TPeriodBlock*> periods = viewer.Periods();
    ASSERT_EQ(periods.size(), 3u);
    // The current period: white title and remark on the current colour.
    EXPECT_EQ(periods[1]->PeriodLabel()->text(), QStringLiteral("1 april - 31 oktober"));
    EXPECT_EQ(periods[1]->PeriodLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(periods[1]->NoteLabel()->isHidden());
    EXPECT_EQ(periods[1]->NoteLabel()->text(), QStringLiteral("Zomerbediening"));
    EXPECT_EQ(periods[1]->NoteLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(periods[0]->PeriodLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(periods[0]->NoteLabel()->isHidden()) << "no \"note\" key, no remark line";
    // Rules in their columns, on the white grid.
    const TRules_Grid* grid = periods[1]->Grid();
    ASSERT_EQ(grid->Rows().size(), 2u);
    EXPECT_EQ(grid->Rows()[1]->col_Day->Text(), QStringLiteral("zo"));
    EXPECT_EQ(grid->Rows()[1]->col_Time->Text(), QStringLiteral("10:00 - 18:00"));
    EXPECT_EQ(grid->Rows()[1]->col_Note->Text(), QStringLiteral("op afroep"));
    EXPECT_EQ(grid->Rows()[0]->col_Note->Text(), QString()) << "an absent note is empty";
    const QImage picture = viewer.Picture();
    const QPoint inGrid = grid->mapTo(viewer.Frame, QPoint(grid->width() - 3, grid->height() / 2));
    EXPECT_EQ(QColor(picture.pixel(inGrid)), QColor(Qt::white));
    // Blocks stand under each other, without overlap, in the order of the schedule.
    for (size_t i = 1; i < periods.size(); ++i)
        EXPECT_GE(periods[i]->y(), periods[i - 1]->y() + periods[i - 1]->height());
    EXPECT_GE(viewer.Source()->y(), periods[2]->y() + periods[2]->height());
    // The header bar shows the source name in white on the current colour.
    EXPECT_FALSE(viewer.Frame->rectHeader->isHidden());
    EXPECT_EQ(viewer.FillOf(viewer.Frame->rectHeader), cCurrent);
    // The general note stands above the column and keeps the producer's link.
    ASSERT_NE(viewer.Frame->NoteBlock(), nullptr);
    EXPECT_TRUE(viewer.Frame->NoteBlock()->HTMLLabel()->text().contains(
        QLatin1String("<a href=\"https://www.sluis.nl\">https://www.sluis.nl</a>")));
    EXPECT_LE(viewer.Frame->NoteBlock()->y() + viewer.Frame->NoteBlock()->height(),
              viewer.Frame->layoutScrollbox->y());
}

TEST(TFrameOperatingService, ScrollsToTheCurrentPeriod) {
    // Enough periods to overflow a low viewer; the current one far down.
    QString periods;
    for (int i = 0; i < 12; ++i)
        periods += QStringLiteral(R"(%1{%2"date":"periode %3","rules":[{"day":"ma","time":"9-17"}]})")
                       .arg(i ? QStringLiteral(",") : QString(),
                            i == 7 ? QStringLiteral(R"("IsCurrent":"1",)") : QString())
                       .arg(i);
    const QString json = QStringLiteral(R"({"periods":[%1]})").arg(periods);
    TViewer viewer(420, 300);
    viewer.Load(json);
    TPeriodBlock* current = viewer.Frame->CurrentPeriodBlock();
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(viewer.Frame->sbVertical->isHidden()) << "the column is higher than the viewer";
    // The first layout after loading brings the current period to the top.
    EXPECT_EQ(viewer.Frame->rectContent->y(), -current->y());
    const QPoint top = viewer.Frame->layoutScrollbox->mapTo(viewer.Frame, QPoint(10, 3));
    EXPECT_EQ(QColor(viewer.Picture().pixel(top)), cCurrent);

    // Scrolled away and back by a click on the header bar.
    viewer.Frame->sbVertical->setValue(0);
    EXPECT_EQ(viewer.Frame->rectContent->y(), 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), QPointF(20, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 10), QPointF(20, 10), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewer.Frame->rectHeader, &press);
    QApplication::sendEvent(viewer.Frame->rectHeader, &release);
    EXPECT_EQ(viewer.Frame->rectContent->y(), -current->y());

    // The last period cannot come to the top: the column stops at the end of its range.
    viewer.Frame->ScrollTo(viewer.Periods().back());
    EXPECT_EQ(viewer.Frame->sbVertical->value(), viewer.Frame->sbVertical->maximum());
    EXPECT_LT(viewer.Frame->sbVertical->value(), viewer.Periods().back()->y());
    viewer.Frame->ScrollTo(nullptr);
    EXPECT_EQ(viewer.Frame->sbVertical->value(), viewer.Frame->sbVertical->maximum());
}

TEST(TFrameOperatingService, WheelMovesTheColumnByTwentyWithinItsRange) {
    QString periods;
    for (int i = 0; i < 10; ++i)
        periods += QStringLiteral(R"(%1{"date":"periode %2","rules":[{"day":"ma","time":"9-17"}]})")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(i);
    TViewer viewer(420, 300);
    viewer.Load(QStringLiteral(R"({"periods":[%1]})").arg(periods));
    QScrollBar* bar = viewer.Frame->sbVertical;
    ASSERT_GT(bar->maximum(), 40);
    auto wheel = [&](QWidget* aTarget, int aDelta) {
        const QPointF at(10, 10);
        QWheelEvent event(at, aTarget->mapToGlobal(at), QPoint(), QPoint(0, aDelta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(aTarget, &event);
        return event.isAccepted();
    };
    const struct {
        const char* Why;
        int Start;
        int Delta;
        int Expected; // -1: the maximum
    } cases[] = {
        {"one notch down over the column", 0, -120, 20},
        {"one notch up", 40, 120, 20},
        {"never above the top", 10, 120, 0},
        {"never below the end", -1, -120, -1},
        {"a small delta still moves a full step", 40, -15, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // A wheel over a block reaches the scroll area as Qt hands unhandled wheel events to the
        // parents; a test's own events are not handed on, so it turns the wheel over both.
        for (QWidget* target : {viewer.Frame->layoutScrollbox, static_cast<QWidget*>(bar)}) {
            bar->setValue(c.Start < 0 ? bar->maximum() : c.Start);
            EXPECT_TRUE(wheel(target, c.Delta));
            EXPECT_EQ(bar->value(), c.Expected < 0 ? bar->maximum() : c.Expected);
            EXPECT_EQ(viewer.Frame->rectContent->y(), -bar->value());
        }
    }
}

TEST(TFrameOperatingService, ResizeReLaysTheColumnOnceTheTimerRuns) {
    const QString longNote =
        QStringLiteral("Bediening alleen na aanmelding via marifoon kanaal 18 of telefonisch "
                       "bij de brugwachter, minimaal een uur van tevoren");
    const QString json =
        QStringLiteral(
            R"({"periods":[{"date":"hele jaar","rules":[{"day":"ma-vr","time":"06:00 - 22:00","note":"%1"}]}]})")
            .arg(longNote);
    TViewer viewer(420, 400);
    viewer.Load(json);
    TPeriodBlock* block = viewer.Periods().at(0);
    TRule_Row* row = block->Grid()->Rows().at(0);
    const int narrowHeight = row->height();
    EXPECT_EQ(row->height(),
              std::max({row->col_Day->height(), row->col_Time->height(), row->col_Note->height()}) + 4);
    EXPECT_GT(row->col_Note->height(), row->col_Time->height()) << "the long note wraps";

    // Wider: nothing moves until the timer has run, then the note needs fewer lines.
    viewer.Frame->resize(900, 400);
    EXPECT_TRUE(viewer.Frame->ResizeTimer->isActive());
    EXPECT_EQ(block->width(), 420 - 20 - 8) << "not yet re-laid";
    EXPECT_TRUE(WaitFor([&] { return !viewer.Frame->ResizeTimer->isActive(); }));
    EXPECT_EQ(block->width(), 900 - 20 - 8);
    EXPECT_EQ(row->col_Note->x() + row->col_Note->width(), row->width() - 4);
    EXPECT_LT(row->height(), narrowHeight);
    EXPECT_EQ(viewer.FillOf(block), cPeriod);

    // Below the minimum width the column is left as it is; the note column always reaches 150
    // past the time column.
    viewer.Frame->resize(300, 400);
    EXPECT_TRUE(WaitFor([&] { return !viewer.Frame->ResizeTimer->isActive(); }));
    EXPECT_EQ(block->width(), 900 - 20 - 8);
    viewer.Frame->SetMinWidth(0);
    viewer.Settle();
    EXPECT_EQ(block->width(), 300 - 20 - 8);
    EXPECT_EQ(row->col_Note->x() + row->col_Note->width(), row->col_Time->x() + row->col_Time->width() + 150);
    EXPECT_GT(row->col_Note->x() + row->col_Note->width(), row->width()) << "clipped rather than squeezed";

    // With resizing disabled no timer starts at all.
    viewer.Frame->DisableResize();
    viewer.Frame->resize(500, 400);
    EXPECT_FALSE(viewer.Frame->ResizeTimer->isActive());
}

TEST(TFrameOperatingService, OptionsAndTranslation) {
    TViewer viewer;
    viewer.Load(QString::fromUtf8(cSchedule));
    TPeriodBlock* block = viewer.Periods().at(0);
    TRules_Header* header = block->Grid()->Header();
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isHidden());
    EXPECT_EQ(header->col_Day->Text(), QStringLiteral("Day"));

    TTranslatableStrings& strings = viewer.Frame->TranslatableStrings();
    strings.SetHeader_Day(QStringLiteral("Dag"));
    strings.SetHeader_Time(QStringLiteral("Tijd"));
    strings.SetHeader_Note(QStringLiteral("Opmerkingen"));
    strings.SetSourceModifiedMask(QStringLiteral("Bron: %s. Laatst gewijzigd: %s"));
    viewer.Frame->Translate();
    EXPECT_EQ(header->col_Day->Text(), QStringLiteral("Dag"));
    EXPECT_EQ(header->col_Note->Text(), QStringLiteral("Opmerkingen"));
    EXPECT_TRUE(PlainText(viewer.Source()->HTMLLabel()->text())
                    .startsWith(QLatin1String("Bron: Rijkswaterstaat. Laatst")));

    // Hiding the column headings makes the blocks lower; the blocks still do not overlap.
    const int withHeadings = block->height();
    viewer.Frame->Options().SetDisplayColumnHeadings(false);
    EXPECT_TRUE(header->isHidden());
    EXPECT_LT(block->height(), withHeadings);
    EXPECT_GE(viewer.Periods()[1]->y(), block->y() + block->height());

    // Another current colour re-colours the current block.
    viewer.Frame->Options().SetCurrentColor(QColor(0x00, 0x80, 0x00));
    QApplication::processEvents();
    EXPECT_EQ(viewer.FillOf(viewer.Periods()[1]), QColor(0x00, 0x80, 0x00));

    viewer.Frame->Options().SetDisplayHeader(false);
    EXPECT_TRUE(viewer.Frame->rectHeader->isHidden());
    viewer.Frame->Options().SetShowBorders(true);
    EXPECT_TRUE(header->col_Day->StrokeVisible());
    EXPECT_TRUE(viewer.Frame->NoteBlock()->StrokeVisible());
}
