// The update-unavailable dialog in its four states, as the user sees it: title, message, the
// left button's text and what each button answers; the message is checked on the rendered card.

#include "TestSupport.h"
#include "uDlgUpdateUnavailable.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <optional>

namespace {

// processEvents() alone does not carry out deleteLater() requests made outside an event loop, so
// those are sent explicitly first. Without this, a closed dialog could live on into the next case.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Lets the table of cases write a set of services inline.
TInternetServices Services(std::initializer_list<TInternetService> aList) {
    TInternetServices set;
    for (TInternetService s : aList)
        set.Include(s);
    return set;
}

// Dark text pixels (the message's blue-grey) inside a widget's area of the card.
int TextPixels(const QImage& aCard, QWidget* aWidget) {
    // Maps the widget to window coordinates, which are also those of the card image, since that is
    // grabbed from the whole dialog.
    const QRect area(aWidget->mapTo(aWidget->window(), QPoint(0, 0)), aWidget->size());
    int count = 0;
    // QRect::bottom() is the last row inside: a top of 10 and a height of 20 give 29. Hence "<="
    // here.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = aCard.pixelColor(x, y);
            // Black and neutral greys have equal red and blue, so only bluish dark pixels count.
            if (c.lightness() < 160 && c.blue() > c.red())
                ++count;
        }
    return count;
}

} // namespace

TEST(TDlgUpdateUnavailable, StatesTextsAndAnswers) {
    // The flags outrank the set of failed services: "no network" also passes a failed service, yet
    // its title and text are about the network. With internet, the set decides between singular
    // and plural, and an empty set takes the plural with nothing between the quotes.
    const struct {
        const char* Why;
        bool Network, Internet;
        TInternetServices Failed;
        const char* Title;
        const char* BodyStart;
        const char* LeftButton;
        TUpdateUnavailableResponse LeftAnswer;
    } cases[] = {
        {"one service down", true, true, Services({TInternetService::isKestravaUpdateService}),
         "Quillmere-service niet bereikbaar",
         "De volgende benodigde service is niet bereikbaar: 'Update Service'. Controleer", "Ga door",
         TUpdateUnavailableResponse::uurContinue},
        {"no network", false, false, Services({TInternetService::isKestravaUpdateService}),
         "Geen netwerkverbinding", "Er is geen actieve netwerkverbinding beschikbaar.", "Werk offline",
         TUpdateUnavailableResponse::uurWorkOffline},
        {"empty set with internet", true, true, TInternetServices(), "Quillmere-services niet bereikbaar",
         "De volgende benodigde services zijn niet bereikbaar: ''. Controleer", "Ga door",
         TUpdateUnavailableResponse::uurContinue},
        {"network without internet", true, false,
         Services({TInternetService::isKestravaUpdateService, TInternetService::isKestravaNtMService}),
         "Geen internetverbinding", "Er is wel een netwerkverbinding, maar er kon geen internettoegang",
         "Werk offline", TUpdateUnavailableResponse::uurWorkOffline},
    };
    const QString shots = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    // Goes up only when a picture is saved, once per case, so the file numbers 0 to 3 follow the
    // table.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // One answer ends a dialog, so every case is opened twice, once for each button.
        for (bool retry : {false, true}) {
            // The optional tells "not answered yet" apart from every real answer.
            std::optional<TUpdateUnavailableResponse> answer;
            QPointer<TDlgUpdateUnavailable> dialog = TDlgUpdateUnavailable::ShowDialog(
                c.Network, c.Internet, c.Failed, [&](TUpdateUnavailableResponse a) { answer = a; });
            ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
            // The global points to the open dialog, and must be null again right after the answer,
            // before Settle has run.
            EXPECT_EQ(DlgUpdateUnavailable, dialog.data());
            EXPECT_EQ(dialog->lblTitle->text(), QLatin1String(c.Title));
            const QString message = dialog->lblMessage->text();
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.BodyStart))) << message.toStdString();
            EXPECT_EQ(dialog->btnOK->text(), QLatin1String(c.LeftButton));
            EXPECT_EQ(dialog->btnRetry->text(), QLatin1String("Probeer opnieuw"));
            EXPECT_TRUE(dialog->btnRetry->isDefault());
            EXPECT_FALSE(dialog->layoutClose->isVisible());
            // Body, empty line, offer, empty line, hint.
            EXPECT_EQ(message.count(QStringLiteral("\r\n\r\n")), 2);
            // The offer to work offline has to appear exactly when the left button gives that
            // answer.
            EXPECT_EQ(message.contains(QLatin1String("Je kunt ook offline werken")),
                      c.LeftAnswer == TUpdateUnavailableResponse::uurWorkOffline);
            // Without network or internet nothing can be said about a single service, so the
            // message must not name one.
            if (!c.Internet || !c.Network) {
                EXPECT_FALSE(message.contains(QLatin1String("Update Service")));
            }

            const QImage card = dialog->grab().toImage();
            // The limits are low on purpose: they tell drawn text from none, without depending on
            // the font.
            EXPECT_GT(TextPixels(card, dialog->lblMessage), 500) << "the message is drawn";
            EXPECT_GT(TextPixels(card, dialog->btnOK), 20) << "the left button has its text";
            EXPECT_GE(dialog->btnOK->width(), dialog->btnOK->sizeHint().width()) << "its text is not cut off";
            if (!retry && !shots.isEmpty())
                card.save(QDir(shots).filePath(QStringLiteral("update-unavailable-%1.png").arg(index++)));

            (retry ? dialog->btnRetry : dialog->btnOK)->click();
            // No events are handled between the click and this check, so the answer has to arrive
            // within click() itself.
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(*answer, retry ? TUpdateUnavailableResponse::uurRetry : c.LeftAnswer);
            EXPECT_EQ(DlgUpdateUnavailable, nullptr);
            Settle();
        }
    }
}

TEST(TDlgUpdateUnavailable, EscapeCountsAsTheLeftButton) {
    std::optional<TUpdateUnavailableResponse> answer;
    QPointer<TDlgUpdateUnavailable> dialog =
        TDlgUpdateUnavailable::ShowDialog(true, true, {}, [&](TUpdateUnavailableResponse a) { answer = a; });
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    // Closes the dialog without using a button. With network and internet present the left button
    // means uurContinue, so that is the answer expected.
    dialog->close();
    // Waits for the answer, unlike the button test, which needs it at once.
    ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, TUpdateUnavailableResponse::uurContinue);
    Settle();
    // The test never deletes the dialog, so a null QPointer proves that it was destroyed after
    // closing.
    EXPECT_TRUE(dialog.isNull());
}
