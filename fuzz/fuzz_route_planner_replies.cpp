// The route planners' replies: any text is handed to each planner's reading of its answer as
// the routing thread hands it over (no line on a map: the points are only collected), and to
// the alternatives and error readers of the second planner. Nothing may crash or hang, and
// every point taken for a route is a valid position.
#include "uECRouting.h"
#include "uVavuveZuzo.h"
#include "uZevro.h"
#include "uZevro_2.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckPoints(const TECThreadDataRoute& aData) {
    for (const TLatLng& point : aData.Points)
        if (!(point.Latitude >= -90 && point.Latitude <= 90 && point.Longitude >= -180 &&
              point.Longitude <= 180))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    for (auto execute : {&Zevro_Execute, &VavuveZuzo_Execute}) {
        TECThreadDataRoute data;
        data.RequestResult = text;
        data.LatLngWayPoints = {QStringLiteral("52.100000"), QStringLiteral("4.250000"),
                                QStringLiteral("52.375000"), QStringLiteral("4.900000")};
        bool valid = false;
        execute(&data, valid);
        CheckPoints(data);
    }
    QString result;
    (void)Zevro2_Parse(text, result);
    QString code, message;
    (void)Zevro2_ParseErrorResponse(text, code, message);
    return 0;
}
