#include "uDM_Language.h"

#include "uDirectories.h"
#include "uMaritimeConverters.h"

TDM_Language* DM_Language = nullptr;
TDM_EngineLanguage* DM_EngineLanguage = nullptr;

TDM_Language::TDM_Language()
    : UnitLexicon(LangManEngine, "UnitLexicon"), GlobalLexicon(LangManEngine, "GlobalLexicon"),
      InlineLexicon(LangManEngine, "InlineLexicon"), HelperLexicon(LangManEngine, "HelperLexicon"),
      MarkerLexicon(LangManEngine, "MarkerLexicon") {
    LangManEngine.DesignLanguageCode = QStringLiteral("nl");
    LangManEngine.DesignLanguageName = QStringLiteral("Nederlands");
    LangManEngine.DefaultLanguage = QStringLiteral("Nederlands");
    LangManEngine.LanguageFileExt = QStringLiteral(".lng");
    LangManEngine.Signature = QStringLiteral("QUILLMERE_LANGUAGE_FILE");
    // The user's own language files in the data folder, then the installed ones in
    // /usr/share/quillmerefmx/Languages (or beside the program in the build tree).
    if (!gDataProductPath.isEmpty())
        LangManEngine.UserLanguageFolder = gDataProductPath + QStringLiteral("/Languages");
    LangManEngine.DataFolderName = QStringLiteral("quillmerefmx");
    DataModuleCreate();
}

void TDM_Language::DataModuleCreate() {
    DefineLexiconItems();
}

void TDM_Language::DefineLexiconItems() {
    for (const char16_t* text : {
             u"De applicatie is de vorige keer (%s) niet goed afgesloten",
             u"niet verwijderd van de server",
             u"niet aangepast op de server",
             u"niet opgehaald van de server",
             u"niet geplaatst op de server",
             u"niet lokaal verwijderd",
             u"niet lokaal bijgewerkt",
             u"Geen positie ontvangen",
             u"Buiten de cirkel",
         })
        MarkerLexicon.DefineItem(QString::fromUtf16(text));
    for (const char16_t* text : {
             u"Geen of onbekende poort",
             u"Toegang geweigerd",
             u"Poort niet gevonden",
             u"Bestand niet gevonden",
             u"Geen NMEA gevonden",
             u"Fout tijdens lezen van bestand",
             u"Geen server adres opgegeven",
             u"Geen poort opgegeven",
             u"Server is bereikbaar",
             u"Server niet is bereikbaar",
             u"Geen NMEA ontvangen",
             u"Nederland",
             u"Duitsland",
             u"Belgie",
             u"Groot Brittanie",
             u"Frankrijk",
             u"Denemarken",
             u"Zwitserland",
             u"Ontvangen door de NMEA parser",
             u"Ontvangen door bron %s (ID=%d)",
             u"Ontvangen door de main queue",
             u"Verwerkt NMEA zinnen",
             u"NMEA zinnen beschikbaar",
             u"Actief",
             u"Gegevens in de prullenbak",
         })
        InlineLexicon.DefineItem(QString::fromUtf16(text));
}

TDM_EngineLanguage::TDM_EngineLanguage(TLexiconEngine& aEngine)
    : InlineLexicon(aEngine, "EngineInlineLexicon") {}

void InitializeLanguageModules() {
    if (DM_Language)
        return;
    DM_Language = new TDM_Language();
    DM_EngineLanguage = new TDM_EngineLanguage(DM_Language->LangManEngine);
}

void FinalizeLanguageModules() {
    delete DM_EngineLanguage;
    DM_EngineLanguage = nullptr;
    delete DM_Language;
    DM_Language = nullptr;
}

QString UnitText(const QString& aDutch) {
    return DM_Language ? DM_Language->UnitLexicon(aDutch) : aDutch;
}
QString GlobalText(const QString& aDutch) {
    return DM_Language ? DM_Language->GlobalLexicon(aDutch) : aDutch;
}
QString InlineText(const QString& aDutch) {
    return DM_Language ? DM_Language->InlineLexicon(aDutch) : aDutch;
}
QString HelperText(const QString& aDutch) {
    return DM_Language ? DM_Language->HelperLexicon(aDutch) : aDutch;
}
QString MarkerText(const QString& aDutch) {
    return DM_Language ? DM_Language->MarkerLexicon(aDutch) : aDutch;
}
QString EngineText(const QString& aDutch) {
    return DM_EngineLanguage ? DM_EngineLanguage->InlineLexicon(aDutch) : aDutch;
}

TLanguage ProgramLanguage() {
    const TLanguage language =
        DM_Language ? TLanguageHelper::FromISO(DM_Language->LangManEngine.CurrentLanguageCode())
                    : TLanguage::lngNone;
    return language == TLanguage::lngNone ? TLanguage::lngDutch : language;
}

const TFormatSettings& ProgramFormatSettings() {
    return TLanguageHelper::FormatSettings(ProgramLanguage());
}

QString ProgramNumber(double aValue, int aDecimals, int aMinIntDigits) {
    const TFormatSettings& settings = ProgramFormatSettings();
    return FormatFixed(aValue, aMinIntDigits, aDecimals, false, settings.DecimalSeparator,
                       settings.ThousandSeparator);
}
