#pragma once

#include "uNMEAConsumer.h"

#include <QString>

#include <map>

// Turns every distributed sentence into one readable line ("<source name> - <sentence>" by
// default) and hands it to the main thread.
class TNMEAConsumer_Logger : public TNMEAConsumer {
public:
    TNMEAConsumer_Logger();
    ~TNMEAConsumer_Logger() override;

    const char* ClassName() const override { return "TNMEAConsumer_Logger"; }

    QString GetLogFormat() const;
    void SetLogFormat(const QString& aValue);
    TNMEALogEvent GetOnLogQueue() const;
    void SetOnLogQueue(TNMEALogEvent aValue);

    // The display names of the sources by identifier. The logger reads them on its own
    // thread while the main thread may change the source list, so it works on a copy that
    // the owner hands it when the logger starts and whenever a source is added, renamed or
    // deleted. Until a table is given no line is built.
    void SetSourceNames(std::map<int, QString> aNames);

    void LogIt(const QString& aMsg);

protected:
    void ProcessMessage(const TNMEADataMessage& aMsg) override;

private:
    QString fLogFormat = QStringLiteral("%s - %s");
    TNMEALogEvent fOnLogQueue;
    bool fHasSourceNames = false;
    std::map<int, QString> fSourceNames;
};
