#include "uDemoMarkers.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QUuid>

namespace {

// A round badge in the layer's colour with a white sign: two lock gates, or a bridge deck.
QByteArray IconPng(bool aLock) {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(aLock ? QColor(0x1F, 0x4E, 0x9A) : QColor(0xB0, 0x3A, 0x2E));
        p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::FlatCap));
        if (aLock) {
            p.drawLine(QPointF(8, 6), QPointF(8, 18));
            p.drawLine(QPointF(16, 6), QPointF(16, 18));
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
        } else {
            p.drawLine(QPointF(5, 11), QPointF(19, 11));
            p.drawLine(QPointF(8, 11), QPointF(8, 17));
            p.drawLine(QPointF(16, 11), QPointF(16, 17));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString Real(double aValue) {
    return QString::number(aValue, 'f', 6);
}

QString MarkerLine(const TDemoWork& aWork, const QString& aGroupType, int aIndex) {
    // The marker's properties, one "Key:Value" per line; the keys are the field keys.
    const QString props = QStringList{QStringLiteral("Name:") + aWork.Name,
                                      QStringLiteral("Woonplaats:") + aWork.Place,
                                      QStringLiteral("FairwayName:") + aWork.Waterway,
                                      QStringLiteral("GroupType:") + aGroupType,
                                      QStringLiteral("ImageIndex:0"),
                                      QStringLiteral("ID:") + QString::number(aIndex)}
                              .join(QStringLiteral("\r\n"));
    QStringList entries;
    entries << QStringLiteral("name=") + EscapeMarkerText(aWork.Name)
            << QStringLiteral("desc=") + EscapeMarkerText(aWork.Place)
            << QStringLiteral("prop=") + EscapeMarkerText(props) << QStringLiteral("clickable=true")
            << QStringLiteral("visible=true") << QStringLiteral("lat=") + Real(aWork.Lat)
            << QStringLiteral("lng=") + Real(aWork.Lng)
            << QStringLiteral("title=") + EscapeMarkerText(aWork.Name);
    return entries.join(u';') + u';';
}

} // namespace

QString EscapeMarkerText(const QString& aText) {
    QString out;
    for (QChar c : aText) {
        if (c == u';' || c == u'=' || c == u'\r' || c == u'\n')
            out += u'#' + QString::number(c.unicode()) + u'#';
        else
            out += c;
    }
    return out;
}

const std::vector<TDemoWork>& DemoLocks() {
    static const std::vector<TDemoWork> locks = {
        {QStringLiteral("Lorentzsluizen"), QStringLiteral("Kornwerderzand"), QStringLiteral("Afsluitdijk"),
         53.0727, 5.3362},
        {QStringLiteral("Stevinsluizen"), QStringLiteral("Den Oever"), QStringLiteral("Afsluitdijk"), 52.9352,
         5.0453},
        {QStringLiteral("Krabbersgatsluizen"), QStringLiteral("Enkhuizen"), QStringLiteral("Krabbersgat"),
         52.6981, 5.2894},
        {QStringLiteral("Naviduct"), QStringLiteral("Enkhuizen"), QStringLiteral("Krabbersgat"), 52.7017,
         5.2953},
        {QStringLiteral("Houtribsluizen"), QStringLiteral("Lelystad"), QStringLiteral("Houtribdijk"), 52.5307,
         5.4363},
        {QStringLiteral("Oranjesluizen"), QStringLiteral("Amsterdam"), QStringLiteral("Buiten-IJ"), 52.3795,
         4.9538},
        {QStringLiteral("Prinses Margrietsluis"), QStringLiteral("Lemmer"),
         QStringLiteral("Prinses Margrietkanaal"), 52.8423, 5.7169},
        {QStringLiteral("Johan Frisosluis"), QStringLiteral("Stavoren"), QStringLiteral("Johan Frisokanaal"),
         52.8828, 5.3640},
        {QStringLiteral("Roggebotsluis"), QStringLiteral("Kampen"), QStringLiteral("Drontermeer"), 52.5640,
         5.7880},
    };
    return locks;
}

const std::vector<TDemoWork>& DemoBridges() {
    static const std::vector<TDemoWork> bridges = {
        {QStringLiteral("Ramspolbrug"), QStringLiteral("Ens"), QStringLiteral("Ramsdiep"), 52.6232, 5.8581},
        {QStringLiteral("Ketelbrug"), QStringLiteral("Ketelhaven"), QStringLiteral("Ketelmeer"), 52.5953,
         5.7453},
        {QStringLiteral("Schellingwouderbrug"), QStringLiteral("Amsterdam"), QStringLiteral("Buiten-IJ"),
         52.3812, 4.9625},
        {QStringLiteral("Lemsterbrug"), QStringLiteral("Lemmer"), QStringLiteral("Lemstergeul"), 52.8452,
         5.7110},
    };
    return bridges;
}

TDemoLayerResult WriteDemoLayer(const QString& aFilename, const QString& aGroupTypeKeyword,
                                const QString& aCaption, const std::vector<TDemoWork>& aWorks,
                                const TDemoCoastline& aCoast) {
    TDemoLayerResult result;
    const bool lock = aGroupTypeKeyword == QLatin1String("LOCK");
    QStringList header{
        QStringLiteral("Markers"),
        QStringLiteral("[GroupSettings]"),
        QStringLiteral("GroupType=") + aGroupTypeKeyword,
        QStringLiteral("GUID=") +
            QUuid::createUuidV5(QUuid(QStringLiteral("{6f1c2b1e-3d4a-4c55-9a8e-0b7d5e2f9c10}")),
                                aGroupTypeKeyword)
                .toString(QUuid::WithBraces)
                .toUpper(),
        QStringLiteral("Category=") + aGroupTypeKeyword.toUpper(),
        QStringLiteral("Caption=") + aCaption,
        QStringLiteral("Description=NL=Demo: ") + aCaption,
        QStringLiteral("Colofon=NL=Kustlijnen GSHHG, posities uit openbare bronnen"),
        QStringLiteral("Version=1"),
        QStringLiteral("ProductionVersion=1"),
        QStringLiteral("CanSearch=True"),
        QStringLiteral("CanList=True"),
        QStringLiteral("EnabledHint=True"),
        QStringLiteral("ShowHint=True"),
        QStringLiteral("ShowStatusBarHint=True"),
        QStringLiteral("ShowDetailedView=True"),
        QStringLiteral("ZIndex=10"),
        QStringLiteral("Show=True"),
        QStringLiteral("Clickable=True"),
        QStringLiteral("Visible=True"),
        QStringLiteral("Color=") + (lock ? QStringLiteral("$FF1F4E9A") : QStringLiteral("$FFB03A2E")),
        QStringLiteral("MaxZoom=20"),
        QStringLiteral("MinZoom=8"),
        QStringLiteral("ShowInBoundsRect=True"),
        QStringLiteral("InitialVisible=True"),
        // A click opens the marker's info box, a double click its details.
        QStringLiteral("UseOnMarkerClick=True"),
        QStringLiteral("UseOnMarkerDblClick=True"),
        QStringLiteral("[MarkerSettings]"),
        QStringLiteral("Clickable=True"),
        QStringLiteral("Color=") + (lock ? QStringLiteral("$FF1F4E9A") : QStringLiteral("$FFB03A2E")),
        QStringLiteral("Scale=1"),
        QStringLiteral("[ImageSettings]"),
        QStringLiteral("AnchorType=8"),
        QStringLiteral("[BitmapSettings]"),
        QStringLiteral("[StartBitmaps]=1"),
        QStringLiteral("Graphic0=") + QString::fromLatin1(IconPng(lock).toBase64()),
    };
    QStringList markers;
    int index = 0;
    for (const TDemoWork& work : aWorks) {
        ++index;
        if (!aCoast.Region().Contains(work.Lat, work.Lng)) {
            result.Dropped << work.Name + QStringLiteral(": outside the chart");
            continue;
        }
        const double distance = aCoast.DistanceToShore(work.Lat, work.Lng);
        if (distance > cMaxShoreDistanceM) {
            result.Dropped << work.Name +
                                  QStringLiteral(": %1 m from the nearest shore").arg(qRound(distance));
            continue;
        }
        markers << MarkerLine(work, aGroupTypeKeyword, index);
        ++result.Written;
    }
    const QString text = header.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n[StartMarkers]\r\n") +
                         markers.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QSaveFile file(aFilename);
    if (!file.open(QIODevice::WriteOnly))
        throw EDemoDataError(QStringLiteral("cannot create %1: %2").arg(aFilename, file.errorString()));
    file.write("\xEF\xBB\xBF");
    file.write(text.toUtf8());
    if (!file.commit())
        throw EDemoDataError(QStringLiteral("cannot write %1: %2").arg(aFilename, file.errorString()));
    return result;
}
