#include "data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_folder;   // empty: the standard place
}

namespace arq {

QString dataFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    // The application data location of "Arquebel" (no organisation name),
    // whatever names the running process was given.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Arquebel");
}

void setDataFolder(const QString& path)
{
    g_folder = path;
}

bool ensureDataFolder(QString* error)
{
    const QString path = dataFolder();
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        if (error)
            *error = QStringLiteral("The data folder %1 cannot be created.").arg(path);
        return false;
    }
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        if (error)
            *error = QStringLiteral("The permissions of the data folder %1 cannot be set.").arg(path);
        return false;
    }
    return true;
}

QString dataPath(const QString& fileName)
{
    return QDir(dataFolder()).filePath(fileName);
}

void restrictFile(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace arq
