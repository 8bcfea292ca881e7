#include "uFormMain_CleanTracks.h"

#include "uDlgCleanTracks.h"
#include "uFormMain.h"
#include "uSettingsObject.h"

#include <QPointer>

namespace {

// One repair at a time: a second "/TRACK CLEAN" while it runs changes nothing.
QPointer<TDlgCleanTracks> gOpenDialog;

} // namespace

TDlgCleanTracks* StartMainCleanTracks(TFormMain& aOwner) {
    if (gOpenDialog)
        return nullptr;
    TSettings* settings = aOwner.SettingsRoot();
    if (!settings || !settings->Tracks())
        return nullptr;
    gOpenDialog = TDlgCleanTracks::Start(settings->Tracks(), &aOwner);
    return gOpenDialog;
}
