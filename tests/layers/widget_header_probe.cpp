// Compiled as a source of the widget-free library would be: including a
// widget header here must stop the build (see the test layers.widget_free).
#include "platform/db/recordset.h"
#include <QtWidgets/QWidget>
