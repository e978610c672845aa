#pragma once
// The Receipt and Disposition pages' controls as tests reach them: by their
// objectName (each side's own: "ComboRecName", "ComboDispName", ...), as a
// user finds them by their labels. A name the page does not have stops the
// test run with the name, rather than failing later on a null pointer.
#include "platform/widgets/nullable_date_picker.h"
#include "transactions/party_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtGlobal>

namespace arqtest {

template <class T> T* partyControl(const arq::PartyPage* page, const char* name)
{
    T* control = page ? page->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!control)
        qFatal("The party page has no control \"%s\" of the type asked", name);
    return control;
}

} // namespace arqtest
