#pragma once
// The default folders of the database utilities, kept in ARQB.ini.
#include <QString>

namespace arq {

struct UtilityFolders {
    QString defBU;    // default folder of the backup and restore dialogs
    QString defExp;   // default folder of the export and import dialog
};

QString arqbIniPath();   // data folder + "/ARQB.ini"

// Reads the two folders by line position (line 2 and line 3); a value is the
// text after the first "=" (the whole line when there is none). A missing
// file, or a value that is empty or only blanks, gives the data folder.
UtilityFolders readUtilityFolders(const QString& iniPath = arqbIniPath());
// Writes "[Paths]", "defBU=..." and "defExp=..." anew.
bool writeUtilityFolders(const UtilityFolders& folders, const QString& iniPath = arqbIniPath());

// The folder of a chosen file, without a trailing separator ("/" for a file
// at the root).
QString folderOfFile(const QString& filePath);

} // namespace arq
