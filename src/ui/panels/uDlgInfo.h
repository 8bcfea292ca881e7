#pragma once

// The information dialog ("Informatie"): a diagnostic report of the running program for
// support: version and command line, tile servers, downloaded chart areas, data layers,
// reachability of the online services, the boat-data engine's sources, filter and modes,
// and the program's folders.

#include "uDlgInfoCustom.h"

class TDlgInfo : public TDlgInfoCustom {
public:
    explicit TDlgInfo(QWidget* aOwner = nullptr);

protected:
    void TranslateForm() override;
    void AddReport() override;

private:
    void AddVersion();
    void AddTileServers();
    void AddLocalAreas();
    void AddLayers();
    void AddServices();
    void AddNMEASources();
    void AddNMEAFilter();
    void AddNMEAOther();
    void AddFolders();
};
