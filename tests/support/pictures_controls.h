#pragma once
// The Pictures page's controls as tests reach them: by their objectName
// (pageControl, description_controls.h).
#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "main_window/pictures_page.h"
#include "main_window/up_down_control.h"
#include "platform/widgets/nullable_date_picker.h"
#include "support/description_controls.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace arqtest {

template <class T> T* picturesControl(const frmCollection* w, const char* name)
{
    return pageControl<T>(w ? w->tabPictures : nullptr, "Pictures", name);
}

// The data control over the item's Picture rows.
inline arq::AdoDataControl* picturesData(const frmCollection* w)
{
    return picturesControl<arq::AdoDataControl>(w, "AdoPictures");
}

} // namespace arqtest
