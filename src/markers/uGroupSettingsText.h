#pragma once

// Helpers of the group settings' header form (the form itself: TGroupSettings::GetToText and
// LoadFromString).

#include <QString>

// The lines of a marker service's section in a layer header: those after the line that opens
// the section (the writer's "…Service=[NAME]" line, else the first line holding the name) up
// to the next line that starts with "[", joined with CR LF and trimmed; empty when the
// section is not there.
QString ReadServiceSection(const QString& aText, const QString& aSectionName);
