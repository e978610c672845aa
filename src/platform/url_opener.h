#pragma once
// The seam through which addresses and files are opened in the user's
// browser. Production uses QDesktopServices; tests install their own opener
// to read the address.
#include <QUrl>
#include <functional>

namespace arq {

using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);   // an empty opener restores the browser
bool openUrl(const QUrl& url);

} // namespace arq
