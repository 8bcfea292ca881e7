#include "uSharedFormatSettings.h"

#include "uLanguageUtils.h"

const TFormatSettings& FS_Input() {
    static const TFormatSettings s = [] {
        TFormatSettings fs = TFormatSettings::Create();
        fs.DecimalSeparator = u'.';
        fs.ThousandSeparator = u',';
        return fs;
    }();
    return s;
}

const TFormatSettings& FS_Date() {
    static const TFormatSettings s = [] {
        TFormatSettings fs = TFormatSettings::Create();
        fs.DateSeparator = u'-';
        fs.TimeSeparator = u':';
        fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
        fs.ShortTimeFormat = QStringLiteral("hh:nn");
        return fs;
    }();
    return s;
}

const TFormatSettings& FS_Date_Zevro_AreaCatalog() {
    static const TFormatSettings s = [] {
        TFormatSettings fs = TFormatSettings::Create();
        fs.DateSeparator = u'-';
        fs.TimeSeparator = u':';
        fs.ShortDateFormat = QStringLiteral("dd-mm-yyyy");
        return fs;
    }();
    return s;
}

namespace uSharedFormatSettings {
// The same settings as the language utilities' own.
const TFormatSettings& FS_Output_NL() {
    return uLanguageUtils::FS_Output_NL();
}
const TFormatSettings& FS_Output_EN() {
    return uLanguageUtils::FS_Output_EN();
}
} // namespace uSharedFormatSettings
