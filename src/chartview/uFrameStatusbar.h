#pragma once

// A small translucent bar over the map's bottom control strip with one line of HTML about
// the marker under the mouse. It fades in on the first text, stays cHideAfterMs after the
// last text it received and fades out. The map frame makes one on first use and feeds it.
// Main thread only.

#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class TECShapeMarker;

class TFrameStatusbar : public QWidget {
public:
    static constexpr int cHideAfterMs = 5000;
    static constexpr int cFadeMs = 200;
    static constexpr unsigned cFill = 0xBFFFFFFF;

    explicit TFrameStatusbar(QWidget* aOwner = nullptr);

    // An empty text does nothing; otherwise the text shows and the hide timer starts again.
    void SetMsg(const QString& aText);
    void ShowMsg(const QString& aTitle, const QString& aBody);
    void SetPosition(int aX, int aY, int aW, int aH);
    void ShowBar();
    void HideBar(); // nothing while hidden; otherwise fades out and forgets the marker

    // The marker whose text is shown (set by the map frame); cleared when the bar hides.
    TECShapeMarker* Marker() const { return fMarker; }
    void SetMarker(TECShapeMarker* aMarker) { fMarker = aMarker; }
    QString Text() const;
    double Opacity() const;
    bool Showing() const; // visible and not fading out

    QLabel* lblInfoBox = nullptr;
    QTimer* Timer = nullptr;
    QPropertyAnimation* ani_Show = nullptr;
    QPropertyAnimation* ani_Hide = nullptr;

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    void TimerTimer();
    void ani_HideFinish();

    QGraphicsOpacityEffect* fOpacity = nullptr;
    TECShapeMarker* fMarker = nullptr;
};
