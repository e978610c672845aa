/*
 * Locates the program's data folder, creates it with private permissions and words the message for
 * the user when the system refuses. The folder is worked out on each request from one file-wide
 * override or, without one, from the platform's standard location, so changing the override
 * affects later paths at once. Creation goes through mkdir and chmod directly because the message
 * is built from the errno of the step that failed. File paths are only joined to the folder;
 * nothing here creates it except ensureDataFolder.
 */
#include "data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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
    // An empty path brings the standard place back.
    g_folder = path;
}

namespace {

// Makes the folder and any missing folder above it; 0, else the error
// number of the step the system refused.
int makeFolders(const QByteArray& path)
{
    struct stat st {};
    // The deepest folder is tried first, so the usual case of an existing parent needs one call.
    // With only /a present, /a/b/c fails with ENOENT, the recursion makes /a/b, and the second
    // mkdir below makes /a/b/c.
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    // Saved at once, since the stat call below may overwrite errno.
    const int made = errno;
    // stat follows links, so a link to a folder counts as the folder; anything else of that name
    // is reported as ENOTDIR.
    if (made == EEXIST)
        return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (made != ENOENT)
        return made;
    const qsizetype slash = path.lastIndexOf('/');
    // No parent is left to make, which ends the recursion.
    if (slash <= 0)
        return made;
    if (const int above = makeFolders(path.left(slash)))
        return above;
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    // Another process may have made the folder since the first try; that counts as success.
    return errno == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : errno;
}

} // namespace

bool ensureDataFolder(QString* error)
{
    const QString path = dataFolder();
    // Cleaning removes a trailing slash and ".." parts, which makeFolders relies on when it cuts
    // the path at its last slash.
    const QByteArray native = QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath()));
    auto refuse = [&](DataFolderStep step, int number) {
        if (error)
            *error = dataFolderProblem(path, step, number);
        return false;
    };
    if (const int refused = makeFolders(native))
        return refuse(DataFolderStep::Create, refused);
    // Run for an existing folder too, so wider permissions are narrowed again. Parent folders made
    // on the way keep the mode the umask gave them.
    if (::chmod(native.constData(), S_IRWXU) != 0)
        return refuse(DataFolderStep::MakePrivate, errno);
    return true;
}

QString dataFolderProblem(const QString& path, DataFolderStep step, int errorNumber)
{
    QString cause = QString::fromLocal8Bit(std::strerror(errorNumber));
    // Lower case because the cause follows a colon in mid-sentence; the test guards the access to
    // the first character.
    if (!cause.isEmpty())
        cause[0] = cause[0].toLower();
    const bool create = step == DataFolderStep::Create;
    QString help;
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        if (create) {
            help = QStringLiteral("Give your user account write access to the folder that is to hold it");
        } else {
            cause += QStringLiteral(" (only the folder's owner may set them)");
            // Ends in a comma because " and start Arquebel again." is joined to it.
            help = QStringLiteral("Make your user account the owner of the folder, with read and write access,");
        }
        break;
    case EROFS:
        help = QStringLiteral("Mount that file system for writing");
        break;
    case ENOSPC:
    case EDQUOT:
        help = QStringLiteral("Free some space on that disk");
        break;
    case ENOTDIR:
        help = QStringLiteral("A file stands where a folder of that path must be: move the file away");
        break;
    default:
        help = QStringLiteral("Check that your user account may write there");
        break;
    }
    // The two-argument arg fills both places in one pass, so a "%2" inside the path is left as it
    // is.
    return (create ? QStringLiteral("The data folder %1 cannot be created: %2.  ")
                   : QStringLiteral("The permissions of the data folder %1 cannot be set: %2.  "))
               .arg(path, cause)
        + help + QStringLiteral(" and start Arquebel again.");
}

QString dataPath(const QString& fileName)
{
    // QDir::filePath returns an absolute fileName unchanged, so only relative names land in the
    // folder.
    return QDir(dataFolder()).filePath(fileName);
}

void restrictFile(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace arq
