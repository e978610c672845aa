#include "support/program_window.h"

#include "app/run_session.h"
#include "main_window/frmCollection.h"

namespace arqtest {

frmCollection* programMainWindow()
{
    frmCollection* w = frmCollection::instance();
    w->setSession(arq::runSession());
    return w;
}

} // namespace arqtest
