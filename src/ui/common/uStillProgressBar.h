#pragma once

// A progress bar that draws its style's picture once for each state it is in and shows that
// copy at every later paint. A bar lying over the chart is painted again with every frame of
// the chart beneath it, many a second while layers load, and the style's bar across a
// window's width costs a couple of milliseconds a paint; its copy costs a blit. The picture is
// the style's own, made again when anything it shows changes (value, range, size, palette,
// font, state, style). Main thread only.

#include <QImage>
#include <QProgressBar>

class QStyleOptionProgressBar;

class TStillProgressBar : public QProgressBar {
public:
    explicit TStillProgressBar(QWidget* aParent = nullptr);

    // How often the style drew the bar (its copy was shown at the other paints).
    int StyleDrawings() const { return fStyleDrawings; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    struct TLook {
        QSize Size;
        qreal Ratio = 1;
        int Minimum = 0, Maximum = 0, Value = 0;
        qint64 Palette = 0;
        QString Font, Text;
        int State = 0;
        int Orientation = 0;
        bool TextVisible = false, Inverted = false;
        const void* Style = nullptr;
        bool operator==(const TLook&) const = default;
    };
    TLook LookOf(const QStyleOptionProgressBar& aOption) const; // what the picture shows

    QImage fPicture;
    TLook fLook;
    int fStyleDrawings = 0;
};
