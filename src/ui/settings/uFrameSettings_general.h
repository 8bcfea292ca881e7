#pragma once

// The general settings page: the UI language, the display formats of positions, directions,
// distances, speeds and times with the distance and speed units, the logging choices and
// whether the computer stays awake. Every change is written at once through the group's
// setters; the main window applies it on the group's change notification. The three logging
// switches that must work at once also go straight to the running logger.

#include "uDesignTexts.h"
#include "uFrameSettings_customscrollbox.h"
#include "uMaritimeConverters.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class TGeneralSettings;
class TLanguageSelector;
class TZevroAPIDataModule;

class TFrameSettings_General : public TFrameSettings_CustomScrollbox {
public:
    explicit TFrameSettings_General(QWidget* aOwner = nullptr);
    ~TFrameSettings_General() override;

    static TFrameSettings_General* Edit(QWidget* aOwner, TGeneralSettings* aGeneral);
    static void Register();

    TGeneralSettings* General() const { return fGeneral; }
    void SetGeneral(TGeneralSettings* aValue);
    // The account client that gets the language code; the program's one when not set.
    void SetDataModule(TZevroAPIDataModule* aValue) { fModule = aValue; }

    void Display() override;
    // The language engine has switched (also called by the language chooser).
    void cbLanguage_LangManChangeLanguage();
    // The language step for an ISO code: the account client gets every code, the group and the
    // lists a known language only.
    void ChangeLanguage(const QString& aCode);

    TLanguageSelector* cbLanguage_LangMan = nullptr;
    QComboBox* cbPositionFormat = nullptr;
    QComboBox* cbDirection = nullptr;
    QComboBox* cbDistance = nullptr;
    QComboBox* cbUnitDistance = nullptr;
    QComboBox* cbSpeed = nullptr;
    QComboBox* cbUnitSpeed = nullptr;
    QComboBox* cbTime = nullptr;
    QCheckBox* cbLogGPS = nullptr;
    QCheckBox* cbLogUsage = nullptr;
    QCheckBox* cbLogShowOnExit = nullptr;
    QCheckBox* cbSaveLogPerSession = nullptr;
    QCheckBox* cbPreventSleep = nullptr;

protected:
    void TranslateDesignTexts() override;

private:
    // One format list: the examples of its values in order, and how the stored value is read
    // and a chosen one written.
    struct TFormatList {
        QComboBox* Box;
        std::function<std::vector<int>()> Values;
        std::function<QString(int, TLanguage)> Example;
        std::function<int(const TGeneralSettings&)> Stored;
        std::function<void(TGeneralSettings&, int)> Write;
    };
    // Sets a control's design caption through the lexicon and keeps it for a change of language.
    template <class W> W* Caption(W* aControl, const QString& aDutch) {
        fTexts.Set(aControl, aDutch);
        return aControl;
    }
    void BuildLists();
    void RebuildLists();
    void RebuildList(const TFormatList& aList);
    void ListChanged(const TFormatList& aList);

    TGeneralSettings* fGeneral = nullptr;
    TZevroAPIDataModule* fModule = nullptr;
    std::vector<TFormatList> fLists;
    TDesignTexts fTexts;
};
