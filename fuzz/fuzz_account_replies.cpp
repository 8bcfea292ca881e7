// The cloud account service's replies: any text is read as the account client reads its
// answers: the status, the log-in and account flags and the error message, a route list with
// each listed route, the ship data, a stored route's record and the answer to storing one.
// Nothing may crash or hang; a listed route's file name is used only when it is a plain name.
#include "uZevroAPIReplies.h"
#include "uZevroAPI_RemoteRoutesTypes.h"
#include "uZevroAPI_RouteActions.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    TJSONValue value;
    if (TryParseJSONValue(text, value) && value.is_object()) {
        std::int32_t status = 0;
        for (const char* key : {"Status", "code", "Code"})
            if (const auto it = value.find(key); it != value.end())
                (void)ReplyWholeNumber(*it, status);
        QString member;
        for (const char* key : {"LoggedIn", "AccountExists", "ErrorMessage", "message"})
            (void)ReplyMemberText(value, key, member);
        (void)ReplyStringMember(value, "Message");
        if (const auto routes = value.find("routes"); routes != value.end() && routes->is_array()) {
            for (const TJSONValue& item : *routes) {
                TRemoteRoute route;
                route.Clear();
                ReadRouteListItem(item, route);
                if (IsPlainFilename(route.Filename) &&
                    (route.Filename.contains(u'/') || route.Filename == QLatin1String("..")))
                    std::abort();
            }
        }
        TZevroShipData ship;
        ReadShipDataFields(value, ship);
    }
    TRemoteRoute stored;
    stored.Clear();
    RemoteRouteFromJSON(stored, text);
    const TUploadResponse upload(text);
    (void)upload.Id();
    return 0;
}
