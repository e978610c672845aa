#include "app/run_session.h"
#include "support/test_env.h"
#include "platform/data_folder.h"
#include "platform/app_state.h"
#include "platform/update_log.h"

namespace arqtest {
TempDataFolder::TempDataFolder()
{
    arq::app().reset();
    arq::setDataFolder(m_dir.path());
    arq::app().gstrLogFile = m_dir.filePath(QStringLiteral("arqbUpdate.log"));
    arq::setUpdateLogPath(arq::app().gstrLogFile);
}
TempDataFolder::~TempDataFolder()
{
    arq::app().reset();
    arq::setUpdateLogPath({});
}
}
