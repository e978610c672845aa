// Only the widget-free library (arq_data) sees this folder: every Qt Print
// Support header includes this one first, so a data-layer or rules source
// that includes a printing header stops here.
#error "widget-free library: a data-layer or rules source includes a Qt Print Support header; move the code to a window library"
