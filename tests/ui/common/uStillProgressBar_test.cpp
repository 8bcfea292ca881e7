// The bar that keeps a copy of its style's picture (offscreen platform): it looks as the
// style's own bar does in each state, draws the style once per state however often it is
// painted over a changing background, and draws again when its value or size changes.
#include "uStillProgressBar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// A changing background under the bar, as the chart is under the layer-load bar.
class TBackground : public QWidget {
public:
    QColor Colour{40, 90, 160};

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Colour); }
};

struct TBars {
    TBars() {
        host.resize(900, 40);
        still = new TStillProgressBar(&host);
        plain = new QProgressBar(&host);
        for (QProgressBar* bar : {static_cast<QProgressBar*>(still), plain}) {
            bar->setTextVisible(false);
            bar->setRange(0, 4);
            bar->setValue(4);
            bar->setFixedHeight(6);
        }
        still->setGeometry(0, 4, 900, 6);
        plain->setGeometry(0, 24, 900, 6);
        host.show();
    }
    // The largest difference of a colour channel between the two bars' rows, and whether the
    // still bar's rows differ from the background at all.
    int LargestDifference(const QImage& aShot) const {
        int largest = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < aShot.width(); ++x) {
                const QColor a = aShot.pixelColor(x, 4 + y), b = aShot.pixelColor(x, 24 + y);
                largest = std::max({largest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                    std::abs(a.blue() - b.blue())});
            }
        return largest;
    }
    TBackground host;
    TStillProgressBar* still = nullptr;
    QProgressBar* plain = nullptr;
};

} // namespace

TEST(TStillProgressBar, LooksAsTheStylesBarInEachStateAndDrawsTheStyleOncePerState) {
    TBars bars;
    const struct {
        int Value;
        QColor Background;
    } states[] = {{4, QColor(40, 90, 160)},
                  {4, QColor(200, 60, 20)},
                  {4, QColor(250, 250, 250)},
                  {2, QColor(250, 250, 250)},
                  {0, QColor(20, 20, 20)}};
    int drawings = 0;
    int lastValue = -1;
    for (const auto& state : states) {
        bars.still->setValue(state.Value);
        bars.plain->setValue(state.Value);
        bars.host.Colour = state.Background;
        const QImage shot = bars.host.grab().toImage();
        EXPECT_LE(bars.LargestDifference(shot), 1)
            << "value " << state.Value << ", background " << qPrintable(state.Background.name());
        if (state.Value != lastValue)
            ++drawings;
        lastValue = state.Value;
        EXPECT_EQ(bars.still->StyleDrawings(), drawings)
            << "a new background alone shows the copy; a new value draws the style again";
    }

    // A full bar shows its chunk's colour at the middle; an empty one does not.
    bars.still->setValue(4);
    bars.host.Colour = QColor(20, 20, 20);
    const QColor full = bars.host.grab().toImage().pixelColor(450, 7);
    bars.still->setValue(0);
    const QColor empty = bars.host.grab().toImage().pixelColor(450, 7);
    EXPECT_NE(full, empty);

    // A new width is drawn anew, at its own size.
    const int before = bars.still->StyleDrawings();
    bars.still->setGeometry(0, 4, 500, 6);
    bars.plain->setGeometry(0, 24, 500, 6);
    EXPECT_LE(bars.LargestDifference(bars.host.grab().toImage()), 1);
    EXPECT_EQ(bars.still->StyleDrawings(), before + 1);
}
