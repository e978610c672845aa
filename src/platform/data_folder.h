#pragma once
#include <QString>

namespace arq {
// The program's data folder (the folder that holds the databases, the
// settings files and the logs): QStandardPaths::AppDataLocation for the
// application "Arquebel". Tests may point it elsewhere.
QString dataFolder();
void setDataFolder(const QString& path);
// Creates the folder (0700) when missing. False when it cannot be made.
bool ensureDataFolder(QString* error = nullptr);
// A path inside the data folder.
QString dataPath(const QString& fileName);
// Sets a file's mode to 0600.
void restrictFile(const QString& path);
}
