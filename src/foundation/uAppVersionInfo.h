#pragma once

// The program's version block: the values a version resource would carry, taken from the
// build (project version, product and company name).

#include <QString>

#include <cstdint>

// The value aIdent of the version block ("FileDescription", "FileVersion", "LegalCopyright",
// "ProductName", "ProductVersion"); empty for any other name.
QString GetVersionInfo(const QString& aIdent);
QString FileDescription();
QString LegalCopyright();
QString DateOfRelease(); // not in the version block: empty
QString ProductName();
QString ProductVersion();
QString FileVersion();
QString Comments(); // not in the version block: empty

// The four numbers of the file version.
void GetBuildInfo(std::uint16_t& aV1, std::uint16_t& aV2, std::uint16_t& aV3, std::uint16_t& aV4);
// "V1.V2.V3.V4".
QString Build();
int BuildMajor();
int BuildMinor();
