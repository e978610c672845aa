/*
 * Keeps two default folders in a small ini file, which is read by line position and rewritten
 * whole on each save. The line order in the writer must therefore match the indexes in the reader.
 */
#include "core/rules/utility_folders.h"

#include "platform/data_folder.h"
#include "platform/ini_file.h"

namespace arq {

QString arqbIniPath()
{
    return dataPath(QStringLiteral("ARQB.ini"));
}

UtilityFolders readUtilityFolders(const QString& iniPath)
{
    IniFile ini;
    ini.read(iniPath);   // a missing file leaves no lines
    auto folderAt = [&ini](int i) {
        const QString text = ini.line(i);
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        const QString value = eq < 0 ? text : text.mid(eq + 1);
        return value.trimmed().isEmpty() ? dataFolder() : value;
    };
    return {folderAt(1), folderAt(2)};
}

bool writeUtilityFolders(const UtilityFolders& folders, const QString& iniPath)
{
    IniFile ini;
    ini.setLines({QStringLiteral("[Paths]"), QStringLiteral("defBU=") + folders.defBU,
                  QStringLiteral("defExp=") + folders.defExp});
    return ini.write(iniPath);
}

QString folderOfFile(const QString& filePath)
{
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // For "/a.db" left(0) would be empty, the same answer as for a name without a slash.
    if (slash == 0)
        return QStringLiteral("/");
    return filePath.left(slash);
}

} // namespace arq
