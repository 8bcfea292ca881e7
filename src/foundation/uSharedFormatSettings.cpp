#include "uSharedFormatSettings.h"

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
const TFormatSettings& FS_Output_NL() {
    static const TFormatSettings s = TFormatSettings::Create(QStringLiteral("nl-NL"));
    return s;
}
const TFormatSettings& FS_Output_EN() {
    static const TFormatSettings s = TFormatSettings::Create(QStringLiteral("en-US"));
    return s;
}
} // namespace uSharedFormatSettings
