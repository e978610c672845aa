#pragma once
// A temporary data folder for one test: points arq::dataFolder() at a fresh
// QTemporaryDir and starts the run's session anew (closed databases, empty
// values), with its update log in the folder.
#include <QTemporaryDir>

namespace arq {
class Session;
struct Databases;
}
#include <QString>

namespace arqtest {

// How many times longer a bound on elapsed time stretches in this build:
// AddressSanitizer checks every memory access and slows the program several
// times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kTimeScale = 5;
#else
constexpr int kTimeScale = 1;
#endif

class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The run's session (the one the program's start-up fills and hands to
    // its main window) and its databases.
    arq::Session& session() const;
    arq::Databases& databases() const;
private:
    QTemporaryDir m_dir;
};
}
