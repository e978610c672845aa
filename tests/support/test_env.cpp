/*
 * Resets the run's session at both ends of a test: first so the new log path is set on a fresh
 * session, last so its databases are closed before m_dir deletes the folder.
 */
#include "app/run_session.h"
#include "support/test_env.h"
#include "platform/data_folder.h"
#include "platform/session.h"
#include "platform/update_log.h"

namespace arqtest {
TempDataFolder::TempDataFolder()
{
    arq::runSession().reset();
    arq::setDataFolder(m_dir.path());
    arq::runSession().setLogFile(m_dir.filePath(QStringLiteral("arqbUpdate.log")));
    arq::setUpdateLogPath(arq::runSession().logFile());
}
TempDataFolder::~TempDataFolder()
{
    arq::runSession().reset();
    arq::setUpdateLogPath({});
}
arq::Session& TempDataFolder::session() const { return arq::runSession(); }
arq::Databases& TempDataFolder::databases() const { return arq::runSession().databases(); }
}
