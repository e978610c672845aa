#pragma once
#include <QString>

namespace arq {
// The program's data folder (the folder that holds the databases, the
// settings files and the logs): QStandardPaths::AppDataLocation for the
// application "Arquebel". Tests may point it elsewhere.
QString dataFolder();
void setDataFolder(const QString& path);
// Creates the folder when missing and makes it the owner's only (0700).
// False when it cannot, with dataFolderProblem's text.
bool ensureDataFolder(QString* error = nullptr);
// The step of ensureDataFolder that the system refused.
enum class DataFolderStep { Create, MakePrivate };
// What the user is told when the system refuses a step on the data folder
// at path with the error number errorNumber (errno): the cause in the
// system's words and what to do.
QString dataFolderProblem(const QString& path, DataFolderStep step, int errorNumber);
// A path inside the data folder.
QString dataPath(const QString& fileName);
// Sets a file's mode to 0600.
void restrictFile(const QString& path);
}
