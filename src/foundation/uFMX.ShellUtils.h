#pragma once

// Starting programs and opening documents, folders and web addresses through the desktop.
// Programs get their arguments as a list, never as a command line built from text, so a
// quote or blank in a file name cannot add arguments. Results are reported as true/false;
// callers that do not care may ignore them.

#include <QString>
#include <QStringList>

// Starts a program detached with exactly these arguments.
bool StartApp(const QString& aExePath, const QStringList& aParams);
// Starts an executable file without arguments, or opens a document or a web address
// (http, https, mailto) with the desktop's handler.
bool StartApp(const QString& aExePath);
// Opens the file's folder in the file manager with the file selected, or just the folder where
// the file manager cannot select.
bool ShowInExplorer(const QString& aFilename);
// Opens a file in the application registered for its type (the text editor for logs).
bool OpenAsTextFile(const QString& aFileName);
// Opens a web address (http, https, mailto) or an existing local document in its default
// application. Other schemes (file:, custom handlers) and executable files are refused:
// addresses come from server data, markers and news.
bool ShowURL(const QString& aUrl);
