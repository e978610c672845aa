#include "support/program_window.h"

#include "app/run_session.h"
#include "main_window/frmCollection.h"

namespace arqtest {

frmCollection* programMainWindow()
{
    return frmCollection::instance(arq::runSession());
}

} // namespace arqtest
