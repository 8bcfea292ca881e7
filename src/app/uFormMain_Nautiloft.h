#pragma once

// The main window's side of the webshop catalogue: the facade, made in the delayed start-up
// with the application settings' endpoint and key and the program's catalogue and cache
// folders, its user errors as warnings in the notification bar, the two filters of the
// catalogue list (the visible chart, the categories), and the wiring of the catalogue page to
// the products on the chart. Main thread only.

#include "uDialogTypes.h"
#include "uLanguageUtils.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TAppSettings;
class TAreaFilter;
class TCategoryFilter;
class TFrameMap;
class TFrameSettings_Nautiloft;
class TNautiloft;
class TObject;

class TFormMainNautiloft {
public:
    using TNotifyProc = std::function<void(TMsgDlgType aType, const QString& aText)>;

    TFormMainNautiloft(TFrameMap* aFrameMap, TNotifyProc aNotify);
    ~TFormMainNautiloft();

    // Makes the facade and loads its catalogue; nothing when it exists.
    void Create(const TAppSettings* aAppSettings, const QString& aCatalogDir, const QString& aCacheDir);
    TNautiloft* Nautiloft() const { return fNautiloft.get(); }
    TAreaFilter* AreaFilter() const { return fAreaFilter.get(); }
    TCategoryFilter* CategoryFilter() const { return fCategoryFilter.get(); }

    // The update run's catalogue update in aLanguage: the webshop's host is asked on the
    // connectivity checker's worker, and the update starts once it answers that it is there.
    void PerformUpdate(TLanguage aLanguage);

    // The catalogue page of the side bar: the filters and the relays to the chart.
    void WirePage(TFrameSettings_Nautiloft* aPage);
    void DoNautiloftUserError(TObject* Sender, int aCode);
    // Registers the catalogue page with the settings factory.
    static void RegisterPage();

private:
    void CopyCategories();

    // The main window frees the map frame before its members: the facade may outlive it.
    QPointer<TFrameMap> fFrameMap;
    TNotifyProc fNotify;
    std::unique_ptr<TNautiloft> fNautiloft;
    std::unique_ptr<TAreaFilter> fAreaFilter;
    std::unique_ptr<TCategoryFilter> fCategoryFilter;
    // Answers to availability questions still under way are dropped once this goes.
    QObject fAnswers;
};
